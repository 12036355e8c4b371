import zorvik.quorvex.event.quorvexListener;
import zorvik.quorvex.plugin.quorvexPlugin;

/**
 * An applet that hears every event of its instance and prints one line an
 * event: the method, the instance's name, the values, and for node lists
 * the name of the list's last node (the one under the pointer).
 */
public class EventProbe implements quorvexListener {
    private final quorvexPlugin plugin;

    public EventProbe(quorvexPlugin plugin) {
        this.plugin = plugin;
    }

    public static void start(quorvexPlugin plugin) {
        plugin.addquorvexListener(new EventProbe(plugin));
        System.out.println("started " + plugin.DOMNode_getNodeType(plugin.DOMDOMImplementation_getDocumentNode(0)));
    }

    private String last(int list) {
        if (list == 0) return "0";
        int length = plugin.DOMNodeList_getLength(list);
        if (length <= 0) return "length=" + length;
        return plugin.DOMNode_getNodeName(plugin.DOMNodeList_item(list, length - 1));
    }

    private void mouse(String event, String instance, int modifiers, int x, int y, int clicks, int nodes, int selection) {
        System.out.println(event + " " + instance + " " + modifiers + " " + x + " " + y + " " + clicks + " " + last(nodes)
                + " " + (selection == 0 ? "0" : "selection"));
    }

    private void key(String event, String instance, int modifiers, int key) {
        System.out.println(event + " " + instance + " " + modifiers + " " + key);
    }

    public void mouseClicked(String i, String c, String o, int m, int x, int y, int n, int l, int s) { mouse("mouseClicked", i, m, x, y, n, l, s); }
    public void mousePressed(String i, String c, String o, int m, int x, int y, int n, int l, int s) { mouse("mousePressed", i, m, x, y, n, l, s); }
    public void mouseRelease(String i, String c, String o, int m, int x, int y, int n, int l, int s) { mouse("mouseRelease", i, m, x, y, n, l, s); }
    public void mouseEntered(String i, String c, String o, int m, int x, int y, int n, int l, int s) {}
    public void mouseExited(String i, String c, String o, int m, int x, int y, int n, int l, int s) {}
    public void mouseMoved(String i, String c, String o, int m, int x, int y, int n, int l, int s) {}
    public void mouseDragged(String i, String c, String o, int m, int x, int y, int n, int l, int s) {}
    public void keyPressed(String i, String c, String o, int m, int k) { key("keyPressed", i, m, k); }
    public void keyReleased(String i, String c, String o, int m, int k) { key("keyReleased", i, m, k); }
    public void keyTyped(String i, String c, String o, int m, int k) { key("keyTyped", i, m, k); }
    public void focusGained(String i, String c, String o) {}
    public void focusLost(String i, String c, String o) {}
    public void instanceDelete(String i, String c, String o) { System.out.println("instanceDelete " + i + " " + c + " " + o); }
}
