package com.duzezorizovareru.numbrel;

import java.util.ArrayList;
import java.util.HashMap;
import java.util.List;
import java.util.Map;

/**
 * The host activity as the game's native library sees it: every static method the library
 * calls, with the exact signatures, and the three native entry points it exports. Instead of
 * showing dialogs or sending analytics this host writes each call into a log that tests read
 * back; text arguments are logged with every character outside printable ASCII written as its
 * code point, so what arrived can be checked exactly.
 *
 * <p>Like a phone's host it can answer on its own: a date check from a thread of its own
 * ({@link #answerDateChecks}), the quit question at once ({@link #answerQuitWithYes}). And it
 * notes every call that arrives off the game's thread ({@link #expectCallsOn}).
 */
public class AppActivity {
    private static final List<String> calls = new ArrayList<>();
    private static final List<String> offThreadCalls = new ArrayList<>();
    private static final List<Thread> answerThreads = new ArrayList<>();
    private static final Map<String, String> texts = new HashMap<>();
    private static volatile String language = "en";
    private static volatile int levelPathValue = 1;
    private static volatile Thread gameThread;
    private static volatile int[] dateAnswer;
    private static volatile boolean quitWithYes;

    static {
        texts.put("START", "START");
        // Beyond the Basic Multilingual Plane: each of these is a surrogate pair in Java.
        texts.put("GREETING", "H\u00e9llo " + new String(Character.toChars(0x1F600)) + " "
                + new String(Character.toChars(0x1D11E)) + " \u65e5\u672c");
    }

    // --- Called by the game --------------------------------------------------------------

    public static String getLang() {
        record("getLang");
        return language;
    }

    public static String getLocalisedString(String key) {
        record("getLocalisedString", quote(key));
        String text = texts.get(key);
        if (text != null) return text;
        // Unknown keys echo back, so a text of any kind can make the round trip.
        return key.startsWith("ECHO:") ? key.substring(5) : "";
    }

    public static void playLightHaptic() { record("playLightHaptic"); }

    public static void playMediumHaptic() { record("playMediumHaptic"); }

    public static void calendarCheck() {
        record("calendarCheck");
        int[] date = dateAnswer;
        if (date == null) return;
        // As a phone's host does: the date comes from elsewhere, on another thread, later.
        Thread answer = new Thread(() -> passCalendarDate(date[0], date[1], date[2]), "host-date");
        synchronized (answerThreads) {
            answerThreads.add(answer);
        }
        answer.start();
    }

    public static void showNoInternetToast() { record("showNoInternetToast"); }

    public static int getLevelPathValue() {
        record("getLevelPathValue");
        return levelPathValue;
    }

    public static void levelStart(String name) { record("levelStart", quote(name)); }

    public static void levelFail(String name, int score) { record("levelFail", quote(name), Integer.toString(score)); }

    public static void levelComplete(String name, int score) {
        record("levelComplete", quote(name), Integer.toString(score));
    }

    public static void showRatingAlert() { record("showRatingAlert"); }

    public static void showQuitAlert() {
        record("showQuitAlert");
        if (quitWithYes) JNIQuit();
    }

    // --- Exported by the game ------------------------------------------------------------

    public static native void passCalendarDate(int year, int month, int day);

    public static native void failedPassCalendarDate();

    public static native void JNIQuit();

    // --- For tests -----------------------------------------------------------------------

    /** The calls logged since the last take, one a line, and forgets them. */
    public static String takeCalls() {
        synchronized (calls) {
            String all = String.join("\n", calls);
            calls.clear();
            return all;
        }
    }

    public static void setLanguage(String code) { language = code; }

    public static void setLevelPathValue(int value) { levelPathValue = value; }

    /** From now on every date check is answered with this date, from a thread of the host's. */
    public static void answerDateChecks(int year, int month, int day) { dateAnswer = new int[] {year, month, day}; }

    /** Waits for every date answer started so far to have been handed to the game. */
    public static void awaitAnswers() throws InterruptedException {
        List<Thread> started;
        synchronized (answerThreads) {
            started = new ArrayList<>(answerThreads);
            answerThreads.clear();
        }
        for (Thread thread : started) thread.join();
    }

    /** From now on the player says yes to the quit question, so the host calls JNIQuit. */
    public static void answerQuitWithYes(boolean yes) { quitWithYes = yes; }

    /** Calls from the game must arrive on this thread; others are noted (null: no check). */
    public static void expectCallsOn(Thread thread) { gameThread = thread; }

    /** The calls that arrived off the expected thread, with the thread's name, and forgets them. */
    public static String takeOffThreadCalls() {
        synchronized (calls) {
            String all = String.join("\n", offThreadCalls);
            offThreadCalls.clear();
            return all;
        }
    }

    /** Calls passCalendarDate from a thread of its own, as a phone's host does, and waits for it. */
    public static void answerDateFromThread(int year, int month, int day) throws InterruptedException {
        runOnHostThread(() -> passCalendarDate(year, month, day));
    }

    public static void failDateFromThread() throws InterruptedException {
        runOnHostThread(AppActivity::failedPassCalendarDate);
    }

    public static void quitFromThread() throws InterruptedException { runOnHostThread(AppActivity::JNIQuit); }

    private static void runOnHostThread(Runnable work) throws InterruptedException {
        Thread thread = new Thread(work, "host-answer");
        thread.start();
        thread.join();
    }

    private static void record(String method, String... args) {
        String call = method + "(" + String.join(", ", args) + ")";
        Thread expected = gameThread;
        synchronized (calls) {
            calls.add(call);
            if (expected != null && Thread.currentThread() != expected)
                offThreadCalls.add(call + " on " + Thread.currentThread().getName());
        }
    }

    private static String quote(String text) {
        if (text == null) return "null";
        StringBuilder out = new StringBuilder("\"");
        text.codePoints().forEach(cp -> {
            if (cp >= 0x20 && cp < 0x7F && cp != '\\' && cp != '"') out.append((char) cp);
            else out.append(String.format("\\u{%X}", cp));
        });
        return out.append('"').toString();
    }
}
