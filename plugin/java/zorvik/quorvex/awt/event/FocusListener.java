package zorvik.quorvex.awt.event;

/** A listener of the plug-in instance's events; every event names the instance, the listener class and the object first. */
public interface FocusListener {
    void focusGained(String instance, String listenerClass, String object);
    void focusLost(String instance, String listenerClass, String object);
}
