package com.duzezorizovareru.numbrel;

import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Paths;
import java.util.HashMap;
import java.util.Map;

/**
 * The host activity of the picture test: English texts from the desktop host's own table
 * (the file named by the system property numbrel.strings), so the library draws the same texts
 * as the simulator it is compared with.
 */
public final class AppActivity {
    private static final Map<String, String> texts = new HashMap<>();

    static {
        try {
            for (String line : Files.readAllLines(Paths.get(System.getProperty("numbrel.strings")),
                    StandardCharsets.UTF_8)) {
                int eq = line.indexOf(" = ");
                if (line.startsWith("#") || eq <= 0) continue;
                texts.put(line.substring(0, eq).trim(), line.substring(eq + 3).replace("\\n", "\n"));
            }
        } catch (IOException e) {
            throw new IllegalStateException("the texts cannot be read", e);
        }
    }

    private AppActivity() {}

    public static String getLang() { return "en"; }

    public static String getLocalisedString(String key) { return texts.getOrDefault(key, ""); }

    public static int getLevelPathValue() { return 1; }

    public static native void passCalendarDate(int year, int month, int day);

    public static native void failedPassCalendarDate();

    public static native void JNIQuit();
}
