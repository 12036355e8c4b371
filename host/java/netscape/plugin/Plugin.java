package netscape.plugin;

import netscape.javascript.JSObject;

/**
 * The browser's side of a plug-in instance's Java object. The browser makes
 * the object after the instance and sets {@code peer} to its own number for
 * the instance; the object is active while the instance lives.
 */
public class Plugin {
    int peer;
    JSObject window;
    private boolean active;

    public Plugin() {}

    /** The browser's number for the instance; 0 before the browser set it. */
    public final int getPeer() {
        return peer;
    }

    /** True from the instance's start to its end. */
    public final boolean isActive() {
        return active;
    }

    /** The browser calls this after making the object. */
    public void init() {
        active = true;
    }

    /** The browser calls this when the instance ends. */
    public void destroy() {
        active = false;
    }

    /** The page's window as a script object; qvview has none. */
    public JSObject getWindow() {
        return window;
    }
}
