package com.duzezorizovareru.numbrel.partial;

/**
 * A host that falls short of the contract, for the test that the game then keeps its defaults:
 * some methods are missing, some have another signature or are not static, one throws.
 */
public class AppActivity {
    /** Wrong result type: the game looks for ()Ljava/lang/String;. */
    public static int getLang() { return 7; }

    // No getLocalisedString, getLevelPathValue, levelStart, showRatingAlert.

    /** Throws: the game must clear the exception and go on. */
    public static void playLightHaptic() { throw new IllegalStateException("no vibrator"); }

    /** An instance method, not a static one. */
    public void playMediumHaptic() {}

    public void calendarCheck() {}

    /** Throws from a method that returns nothing the game can use. */
    public static void showNoInternetToast() { throw new UnsupportedOperationException("no toast"); }

    /** The score is missing from both signatures. */
    public static void levelFail(String name) {}

    public static void levelComplete(String name) {}

    /** Exists and works, so a host that is partly there still gets this call. */
    public static void showQuitAlert() {}
}
