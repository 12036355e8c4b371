package zorvik.quorvex.awt.event;

/** A listener of the plug-in instance's events; every event names the instance, the listener class and the object first. */
public interface MouseListener {
    void mouseClicked(String instance, String listenerClass, String object, int modifiers, int x, int y, int clickCount, int nodeList, int selectionList);
    void mousePressed(String instance, String listenerClass, String object, int modifiers, int x, int y, int clickCount, int nodeList, int selectionList);
    void mouseRelease(String instance, String listenerClass, String object, int modifiers, int x, int y, int clickCount, int nodeList, int selectionList);
    void mouseEntered(String instance, String listenerClass, String object, int modifiers, int x, int y, int clickCount, int nodeList, int selectionList);
    void mouseExited(String instance, String listenerClass, String object, int modifiers, int x, int y, int clickCount, int nodeList, int selectionList);
}
