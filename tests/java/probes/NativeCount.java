import java.lang.reflect.Method;
import java.lang.reflect.Modifier;
import zorvik.quorvex.plugin.quorvexPlugin;

/** The native methods the plug-in's class declares, by reflection. */
public class NativeCount {
    public int count() {
        int natives = 0;
        for (Method m : quorvexPlugin.class.getDeclaredMethods())
            if (Modifier.isNative(m.getModifiers())) ++natives;
        return natives;
    }
}
