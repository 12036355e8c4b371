import zorvik.quorvex.awt.event.MouseListener;
import zorvik.quorvex.plugin.quorvexPlugin;

/** Keeps the selection's node list of the last mouseRelease it hears. */
public class SelectionProbe implements MouseListener {
    private int selection = -1;
    private int releases = 0;

    public SelectionProbe(quorvexPlugin plugin) {
        plugin.addMouseListener(this);
    }

    public int selection() {
        return selection;
    }

    public int releases() {
        return releases;
    }

    public void mouseRelease(String i, String c, String o, int m, int x, int y, int n, int l, int s) {
        selection = s;
        ++releases;
    }

    public void mouseClicked(String i, String c, String o, int m, int x, int y, int n, int l, int s) {}
    public void mousePressed(String i, String c, String o, int m, int x, int y, int n, int l, int s) {}
    public void mouseEntered(String i, String c, String o, int m, int x, int y, int n, int l, int s) {}
    public void mouseExited(String i, String c, String o, int m, int x, int y, int n, int l, int s) {}
}
