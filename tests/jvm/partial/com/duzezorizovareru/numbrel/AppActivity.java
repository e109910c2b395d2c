package com.duzezorizovareru.numbrel;

/**
 * A host activity with almost none of the methods the game calls, under the real class name:
 * the game must still start, play and save through the library. getLang has the wrong result
 * type; only the light haptic is there as the game calls it.
 */
public class AppActivity {
    private static int lightHaptics;

    public static int getLang() { return 7; }

    public static void playLightHaptic() { lightHaptics++; }

    /** How many light haptics the game asked for (read by the test through reflection). */
    public static int lightHaptics() { return lightHaptics; }
}
