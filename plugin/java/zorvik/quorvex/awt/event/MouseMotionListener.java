package zorvik.quorvex.awt.event;

/** A listener of the plug-in instance's events; every event names the instance, the listener class and the object first. */
public interface MouseMotionListener {
    void mouseMoved(String instance, String listenerClass, String object, int modifiers, int x, int y, int clickCount, int nodeList, int selectionList);
    void mouseDragged(String instance, String listenerClass, String object, int modifiers, int x, int y, int clickCount, int nodeList, int selectionList);
}
