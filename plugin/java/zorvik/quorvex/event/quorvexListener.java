package zorvik.quorvex.event;

/** A listener of the plug-in instance's events; every event names the instance, the listener class and the object first. */
public interface quorvexListener extends zorvik.quorvex.awt.event.MouseListener, zorvik.quorvex.awt.event.MouseMotionListener,
        zorvik.quorvex.awt.event.KeyListener, zorvik.quorvex.awt.event.FocusListener, InstanceListener {
}
