import zorvik.quorvex.plugin.quorvexPlugin;

/** Keeps the names of the pointer and focus events it hears, in order. */
public class OrderProbe extends EventProbe {
    private final StringBuilder heard = new StringBuilder();

    public OrderProbe(quorvexPlugin plugin) {
        super(plugin);
    }

    private void note(String event) {
        if (heard.length() > 0) heard.append(' ');
        heard.append(event);
    }

    public String order() {
        String answer = heard.toString();
        heard.setLength(0);
        return answer;
    }

    @Override
    public void mouseEntered(String i, String c, String o, int m, int x, int y, int n, int l, int s) { note("mouseEntered"); }
    @Override
    public void mouseExited(String i, String c, String o, int m, int x, int y, int n, int l, int s) { note("mouseExited"); }
    @Override
    public void focusGained(String i, String c, String o) { note("focusGained"); }
    @Override
    public void focusLost(String i, String c, String o) { note("focusLost"); }
}
