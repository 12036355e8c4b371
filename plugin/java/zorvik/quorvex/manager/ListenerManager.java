package zorvik.quorvex.manager;

import java.util.ArrayList;
import java.util.List;
import zorvik.quorvex.awt.event.FocusListener;
import zorvik.quorvex.awt.event.KeyListener;
import zorvik.quorvex.awt.event.MouseListener;
import zorvik.quorvex.awt.event.MouseMotionListener;
import zorvik.quorvex.event.InstanceListener;
import zorvik.quorvex.event.quorvexListener;

/**
 * The listeners of one plug-in instance, by kind, and the dispatch of its
 * events to them. A listener of every event is in the all-events list only;
 * each event goes to it and to the listeners of its kind, in the order they
 * were added. A listener added twice hears an event once.
 */
public final class ListenerManager {
    public final List<quorvexListener> all = new ArrayList<>();
    public final List<MouseListener> mouse = new ArrayList<>();
    public final List<MouseMotionListener> mouseMotion = new ArrayList<>();
    public final List<KeyListener> key = new ArrayList<>();
    public final List<FocusListener> focus = new ArrayList<>();
    public final List<InstanceListener> instance = new ArrayList<>();

    /** Adds the listener unless it is there; true when it was added. */
    public static <T> boolean add(List<T> list, T listener) {
        if (listener == null || list.contains(listener)) return false;
        return list.add(listener);
    }

    public static <T> boolean remove(List<T> list, T listener) {
        return list.remove(listener);
    }

    /** The listeners of a kind with the all-events listeners before them. */
    public <T> List<T> of(List<? extends T> kind) {
        List<T> out = new ArrayList<>(all.size() + kind.size());
        for (quorvexListener l : all) {
            @SuppressWarnings("unchecked")
            T t = (T) l;
            out.add(t);
        }
        out.addAll(kind);
        return out;
    }
}
