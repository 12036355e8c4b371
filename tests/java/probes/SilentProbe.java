import zorvik.quorvex.plugin.quorvexPlugin;

/** An applet with no listener: no event reaches Java. */
public class SilentProbe extends EventProbe {
    SilentProbe(quorvexPlugin plugin) {
        super(plugin);
    }

    public static void start(quorvexPlugin plugin) {
        SilentProbe probe = new SilentProbe(plugin);
        // Counted but never added: the plug-in sends, and the class hands the events to no one.
        System.out.println("silent");
    }
}
