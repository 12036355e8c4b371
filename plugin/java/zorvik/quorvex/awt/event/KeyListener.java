package zorvik.quorvex.awt.event;

/** A listener of the plug-in instance's events; every event names the instance, the listener class and the object first. */
public interface KeyListener {
    void keyPressed(String instance, String listenerClass, String object, int modifiers, int key);
    void keyReleased(String instance, String listenerClass, String object, int modifiers, int key);
    void keyTyped(String instance, String listenerClass, String object, int modifiers, int key);
}
