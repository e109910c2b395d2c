package com.duzezorizovareru.numbrel.e2e;

import com.duzezorizovareru.numbrel.AppActivity;
import com.duzezorizovareru.numbrel.engine.GameRenderer;
import java.io.IOException;
import java.nio.ByteBuffer;
import java.nio.ByteOrder;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.Comparator;
import java.util.HashMap;
import java.util.List;
import java.util.Map;
import java.util.concurrent.ExecutorService;
import java.util.concurrent.Executors;
import java.util.stream.Stream;
import java.util.zip.CRC32;

/**
 * Plays the game through libnumbrel.so as a phone's host would: this thread is the render
 * thread (start, frames, some touches), a "ui" thread sends the taps and the Back key, the
 * host activity answers the date from a thread of its own. Virtual time: every frame is 1/60 s.
 *
 * <pre>EndToEnd full|partial ASSET_FOLDER DATA_FOLDER</pre>
 *
 * full: the full host class. Level 1 (a fresh install opens it) is played by touches to its
 * win; the analytics, texts and language arrive at the host on the render thread only; the
 * progress is in the data folder; a second start on the same folder opens the menus, where
 * the training page opens on a date answered from another thread, and the quit question
 * answered yes closes the game.
 *
 * partial: a host class that lacks nearly every method. Level 1 is still won and saved.
 */
public final class EndToEnd {
    private static final int WIDTH = 1080;
    private static final int HEIGHT = 1920;
    private static final double FRAME = 1.0 / 60.0;
    private static final String DEVICE_LANGUAGE = "de";

    private static final ExecutorService ui = Executors.newSingleThreadExecutor(r -> new Thread(r, "ui"));
    private static String assets;
    private static String data;

    private EndToEnd() {}

    public static void main(String[] args) throws Exception {
        if (args.length != 3 || !(args[0].equals("full") || args[0].equals("partial"))) {
            System.err.println("usage: EndToEnd full|partial ASSET_FOLDER DATA_FOLDER");
            System.exit(2);
        }
        assets = args[1];
        data = args[2];
        try {
            // The JVM's own lookup: the natives bind by their JNI names, nothing is registered.
            System.loadLibrary("numbrel");
            removeFolder(Paths.get(data));
            if (args[0].equals("full")) {
                fullHost();
            } else {
                partialHost();
            }
            System.out.println("end-to-end (" + args[0] + " host): every check passed");
        } catch (Throwable failure) {
            System.out.println("end-to-end (" + args[0] + " host) FAILED: " + failure);
            failure.printStackTrace(System.out);
            System.exit(1);
        } finally {
            ui.shutdownNow();
        }
    }

    // --- The two runs ----------------------------------------------------------------------

    private static void fullHost() throws Exception {
        AppActivity.setLanguage("en");
        AppActivity.expectCallsOn(Thread.currentThread());
        AppActivity.takeCalls();

        check(GameRenderer.start(WIDTH, HEIGHT, assets, data, DEVICE_LANGUAGE), "the game started");
        List<String> calls = takeCalls();
        check(calls.contains("getLang()"), "the game asked the host for its language: " + calls);
        frames(3.0); // the splash, then level 1 on a fresh install
        playLevelOne();
        frames(3.0);

        List<String> level = takeCalls();
        check(level.contains("getLocalisedString(\"TUTE_LEVEL1_01\")"), "the tutorial's texts were asked: " + level);
        check(level.contains("levelStart(\"LEVEL_001_A\")"), "levelStart reached the host: " + level);
        String complete = level.stream().filter(c -> c.startsWith("levelComplete(\"LEVEL_001_A\", ")).findFirst()
                .orElseThrow(() -> new AssertionError("levelComplete reached the host: " + level));
        check(!complete.endsWith(", 0)"), "the win has a score: " + complete);
        check(level.stream().noneMatch(c -> c.startsWith("levelFail")), "no failure was reported: " + level);
        checkAllOnRenderThread();

        // Pausing saves; the progress is on disk, in the store's own format.
        GameRenderer.pause();
        Map<String, Object> saved = readStore();
        check(intValue(saved, "oeerf003") >= 7, "level 1 is saved as completed: " + saved);
        onUi(GameRenderer::resume);
        frames(0.5);
        GameRenderer.end();
        check(!GameRenderer.frame(FRAME), "no frames after the end");

        // The same folder again: a player who has completed level 1 starts on the menus.
        check(GameRenderer.start(WIDTH, HEIGHT, assets, data, DEVICE_LANGUAGE), "the game started again");
        frames(3.0);
        calls = takeCalls();
        check(calls.contains("getLocalisedString(\"LEVELS\")"), "the menus opened: " + calls);
        check(!calls.contains("getLocalisedString(\"TUTE_LEVEL1_01\")"), "level 1 did not open again: " + calls);

        // The daily button asks for the date; the host answers from its own thread.
        AppActivity.answerDateChecks(2026, 12, 25);
        tapFromUi(760, HEIGHT - 800);
        frames(1.0);
        AppActivity.awaitAnswers();
        frames(2.0);
        calls = takeCalls();
        check(calls.contains("calendarCheck()"), "the daily button asked for the date: " + calls);
        check(calls.contains("getLocalisedString(\"STREAK_COUNT\")"), "the training page opened on the date: " + calls);

        // Back to the title page, then Back again: the quit question, answered yes.
        onUi(GameRenderer::back);
        frames(2.0);
        AppActivity.answerQuitWithYes(true);
        GameRenderer.back();
        boolean closed = false;
        for (int i = 0; i < 60 && !closed; ++i) closed = !GameRenderer.frame(FRAME);
        check(closed, "the game asked to close after the quit answer");
        check(takeCalls().contains("showQuitAlert()"), "the quit question reached the host");
        checkAllOnRenderThread();
        GameRenderer.end();

        saved = readStore();
        check("20261225".equals(saved.get("oeerf015")), "the day of the date answer is saved: " + saved);
        check(intValue(saved, "oeerf003") >= 7, "the progress is still there: " + saved);
    }

    private static void partialHost() throws Exception {
        check(GameRenderer.start(WIDTH, HEIGHT, assets, data, DEVICE_LANGUAGE), "the game started");
        frames(3.0);
        playLevelOne();
        frames(3.0);
        onUi(GameRenderer::back);
        frames(1.0);
        GameRenderer.end();
        Map<String, Object> saved = readStore();
        check(intValue(saved, "oeerf003") >= 7, "level 1 was won and saved without the host's methods: " + saved);
        int haptics = (Integer) AppActivity.class.getMethod("lightHaptics").invoke(null);
        check(haptics > 0, "the one method the host has was called");
    }

    // --- Level 1 by touches ----------------------------------------------------------------

    /** The tutorial's text steps move on by taps; its three swipe steps take one swipe each. */
    private static void playLevelOne() throws Exception {
        tapSteps(4);
        swipe(0, -400); // up
        tapSteps(3);
        swipe(400, 0); // right
        tapSteps(4);
        swipe(-400, 0); // left
        tapSteps(1);
    }

    /** Taps the middle of the board, one every two seconds (the panel rests between them). */
    private static void tapSteps(int count) throws Exception {
        for (int i = 0; i < count; ++i) {
            tapFromUi(WIDTH / 2f, HEIGHT / 2f);
            frames(2.0);
        }
    }

    /** A tap as a phone's UI thread sends it: queued, it reaches the game at its next frame. */
    private static void tapFromUi(float x, float y) throws Exception {
        onUi(() -> {
            GameRenderer.touch(0, x, y, GameRenderer.TOUCH_DOWN);
            GameRenderer.touch(0, x, y, GameRenderer.TOUCH_UP);
        });
    }

    /** A swipe from low on the board, sent on the render thread over six frames. */
    private static void swipe(float dx, float dy) {
        float x = WIDTH / 2f;
        float y = HEIGHT - 500f;
        GameRenderer.touch(1, x, y, GameRenderer.TOUCH_DOWN);
        for (int i = 1; i <= 6; ++i) {
            check(GameRenderer.frame(FRAME), "the game runs");
            GameRenderer.touch(1, x + dx * i / 6f, y + dy * i / 6f, GameRenderer.TOUCH_MOVE);
        }
        GameRenderer.touch(1, x + dx, y + dy, GameRenderer.TOUCH_UP);
        frames(3.0);
    }

    // --- Helpers ---------------------------------------------------------------------------

    private static void frames(double seconds) {
        long count = Math.round(seconds / FRAME);
        for (long i = 0; i < count; ++i) check(GameRenderer.frame(FRAME), "the game runs");
    }

    private static void onUi(Runnable work) throws Exception {
        ui.submit(work).get();
    }

    private static List<String> takeCalls() {
        String all = AppActivity.takeCalls();
        return all.isEmpty() ? new ArrayList<>() : new ArrayList<>(Arrays.asList(all.split("\n")));
    }

    private static void checkAllOnRenderThread() {
        String off = AppActivity.takeOffThreadCalls();
        check(off.isEmpty(), "every host call came on the render thread, but:\n" + off);
    }

    private static void check(boolean ok, String what) {
        if (!ok) throw new AssertionError(what);
    }

    private static int intValue(Map<String, Object> store, String key) {
        Object value = store.get(key);
        return value instanceof Integer ? (Integer) value : -1;
    }

    /** The settings store's file: "NBSTORE1", a record count, typed records, a CRC-32. */
    private static Map<String, Object> readStore() throws IOException {
        byte[] bytes = Files.readAllBytes(Paths.get(data, "settings.store"));
        check(bytes.length >= 16, "the store has a header and a checksum");
        CRC32 crc = new CRC32();
        crc.update(bytes, 0, bytes.length - 4);
        ByteBuffer in = ByteBuffer.wrap(bytes).order(ByteOrder.LITTLE_ENDIAN);
        check((int) crc.getValue() == in.getInt(bytes.length - 4), "the store's checksum holds");
        byte[] magic = new byte[8];
        in.get(magic);
        check(new String(magic, StandardCharsets.US_ASCII).equals("NBSTORE1"), "the store's magic");
        int count = in.getInt();
        Map<String, Object> values = new HashMap<>();
        for (int i = 0; i < count; ++i) {
            byte type = in.get();
            String key = text(in);
            if (type == 'b') values.put(key, in.get() != 0);
            else if (type == 'i') values.put(key, in.getInt());
            else if (type == 't') values.put(key, text(in));
            else throw new AssertionError("record type " + type + " in the store");
        }
        check(in.position() == bytes.length - 4, "the records fill the store exactly");
        return values;
    }

    private static String text(ByteBuffer in) {
        byte[] bytes = new byte[in.getInt()];
        in.get(bytes);
        return new String(bytes, StandardCharsets.UTF_8);
    }

    private static void removeFolder(Path folder) throws IOException {
        if (!Files.exists(folder)) return;
        try (Stream<Path> paths = Files.walk(folder)) {
            for (Path path : (Iterable<Path>) paths.sorted(Comparator.reverseOrder())::iterator) Files.delete(path);
        }
    }
}
