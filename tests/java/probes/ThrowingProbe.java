import zorvik.quorvex.plugin.quorvexPlugin;

/** An applet whose start fails: qvview reports it and ends with status 4. */
public class ThrowingProbe {
    public static void start(quorvexPlugin plugin) {
        throw new IllegalStateException("the probe refuses to start");
    }
}
