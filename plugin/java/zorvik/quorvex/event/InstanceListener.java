package zorvik.quorvex.event;

/** A listener of the plug-in instance's events; every event names the instance, the listener class and the object first. */
public interface InstanceListener {
    void instanceDelete(String instance, String listenerClass, String object);
}
