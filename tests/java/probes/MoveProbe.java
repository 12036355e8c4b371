import java.util.ArrayList;
import java.util.List;
import zorvik.quorvex.plugin.quorvexPlugin;

/** Keeps the node list of every mouseMoved event it hears. */
public class MoveProbe extends EventProbe {
    public final List<Integer> lists = new ArrayList<>();

    public MoveProbe(quorvexPlugin plugin) {
        super(plugin);
    }

    @Override
    public void mouseMoved(String i, String c, String o, int m, int x, int y, int n, int l, int s) {
        lists.add(l);
    }

    public int count() {
        return lists.size();
    }

    public int list(int index) {
        return lists.get(index);
    }
}
