package com.duzezorizovareru.numbrel.picture;

import com.duzezorizovareru.numbrel.engine.GameRenderer;
import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.util.Comparator;
import java.util.stream.Stream;

/**
 * The library's pictures, drawn as a phone's surface view has it draw: this thread is the GL
 * thread, with an offscreen ES 2 context current (TestGl). Virtual time, 1/60 s a frame.
 *
 * <pre>Picture ASSET_FOLDER DATA_FOLDER SIM_PICTURE_TOOL OUT_FOLDER</pre>
 *
 * The splash, level 1 and a tap into it equal, pixel for pixel, the simulator's pictures of the
 * same script drawn through the same renderer. Turned to landscape the picture sits between
 * bars and a tap on the settings gear where the bars put it opens the settings; turned back,
 * the game is where the simulator's is after the same tap. A pause sent from another thread
 * and a resume here take effect in that order.
 * Paused, frames do not change, and a new context (the old one lost) draws the same picture.
 * A flood of touches from another thread leaves the memory bounded.
 */
public final class Picture {
    private static final int W = 540;
    private static final int H = 960;
    private static final double FRAME = 1.0 / 60.0;
    private static final long FLOOD = 2_000_000;
    private static final long FLOOD_MEMORY_LIMIT = 16L << 20;
    // The settings gear's centre in the game's points (origin bottom left), from a dump.
    private static final float GEAR_X = 494;
    private static final float GEAR_Y = 898;

    private static String assets;
    private static String data;
    private static Path out;

    private Picture() {}

    public static void main(String[] args) throws Exception {
        if (args.length != 4) {
            System.err.println("usage: Picture ASSET_FOLDER DATA_FOLDER SIM_PICTURE_TOOL OUT_FOLDER");
            System.exit(2);
        }
        assets = args[0];
        data = args[1];
        out = Paths.get(args[3]);
        try {
            removeFolder(Paths.get(data));
            removeFolder(out);
            Files.createDirectories(out);
            simulatorPictures(args[2]);
            System.loadLibrary("numbrel");
            run();
            System.out.println("pictures: every check passed");
        } catch (Throwable failure) {
            System.out.println("pictures FAILED: " + failure);
            failure.printStackTrace(System.out);
            System.exit(1);
        }
    }

    /** The reference: the same game, script and seed, drawn by the simulator. */
    private static void simulatorPictures(String tool) throws Exception {
        String script = String.join("\n",
                "seed 1", "size " + W + " " + H, "lang en", "start",
                "wait 0.5", "picture " + out.resolve("sim-splash.png"),
                "wait 2.5", "picture " + out.resolve("sim-level.png"),
                "tap 270 480", "wait 2", "picture " + out.resolve("sim-tapped.png"),
                "tap " + GEAR_X + " " + GEAR_Y, "wait 2", "wait " + FRAME, "picture " + out.resolve("sim-turned.png"), "");
        draw(tool, script, "pictures.sim");
        // The same without the gear's tap: what a tap that missed it would show.
        draw(tool, script.replace("tap " + GEAR_X + " " + GEAR_Y, "wait 0").replace("sim-turned", "sim-no-gear"),
                "no-gear.sim");
    }

    private static void draw(String tool, String script, String name) throws Exception {
        Path file = out.resolve(name);
        Files.write(file, script.getBytes(StandardCharsets.UTF_8));
        Process sim = new ProcessBuilder(tool, file.toString()).inheritIO().start();
        check(sim.waitFor() == 0, "the simulator drew the pictures of " + name);
    }

    private static void run() throws Exception {
        open(W, H);
        check(GameRenderer.start(W, H, assets, data, "en"), "the game started");
        frames(30);
        same(shot("splash", W, H), "sim-splash");
        frames(150);
        same(shot("level", W, H), "sim-level");
        tap(270, 480);
        frames(120);
        byte[] tapped = shot("tapped", W, H);
        same(tapped, "sim-tapped");

        // Turned to landscape (a new surface): the same game, its portrait frame scaled between
        // bars, and a tap on the settings gear where the bars put it presses the gear.
        TestGl.close();
        open(H, W);
        check(GameRenderer.start(H, W, assets, data, "en"), "the game goes on in landscape");
        double scale = (double) W / H;
        double barWidth = (H - W * scale) / 2;
        tap((float) (barWidth + GEAR_X * scale), (float) ((H - GEAR_Y) * scale));
        frames(120);
        byte[] landscape = shot("landscape", H, W);
        int bar = (H - W * W / H) / 2 - 1;
        for (int y = 0; y < W; y += 7) {
            check(isBlack(landscape, H, 0, y) && isBlack(landscape, H, bar, y), "the left bar at row " + y);
            check(isBlack(landscape, H, H - 1, y) && isBlack(landscape, H, H - 1 - bar, y), "the right bar at row " + y);
        }
        check(!isBlack(landscape, H, H / 2, W / 2), "the picture is between the bars");
        // And back: the game is where the simulator's is after the same tap.
        TestGl.close();
        open(W, H);
        check(GameRenderer.start(W, H, assets, data, "en"), "the game goes on in portrait");
        frames(1);
        byte[] turned = shot("turned", W, H);
        same(turned, "sim-turned");
        check(differ(readPng("sim-no-gear"), turned) > 0, "the landscape tap pressed the gear (the settings are open)");

        // Paused, nothing moves; a new context (the old one lost) draws the same picture again.
        GameRenderer.pause();
        frames(1);
        byte[] paused = shot("paused", W, H);
        frames(60);
        equal(paused, shot("paused-later", W, H), "frames while paused");
        TestGl.close();
        frames(2); // no context current: nothing drawn, nothing broken
        open(W, H);
        check(GameRenderer.start(W, H, assets, data, "en"), "the game goes on in a new context");
        frames(1);
        equal(paused, shot("new-context", W, H), "the picture in a new context");
        GameRenderer.resume();
        frames(30);

        // A pause sent from the UI thread, then a resume here before the next frame: they take
        // effect in that order, and the game runs on.
        Thread ui = new Thread(GameRenderer::pause, "ui");
        ui.start();
        ui.join();
        GameRenderer.resume();
        frames(1);
        byte[] resumed = shot("resumed", W, H);
        frames(30);
        check(differ(resumed, shot("resumed-later", W, H)) > 0, "the game runs after a queued pause and a resume here");

        flood();
        GameRenderer.end();
        check(!GameRenderer.frame(FRAME), "no frames after the end");
        TestGl.close();
    }

    /** Another thread sends two million touches while this one draws frames. */
    private static void flood() throws Exception {
        frames(10);
        long before = residentBytes();
        Thread ui = new Thread(() -> {
            GameRenderer.touch(5, 270, 700, GameRenderer.TOUCH_DOWN);
            for (long i = 0; i < FLOOD; ++i) GameRenderer.touch(5, 270 + (i % 3), 700, GameRenderer.TOUCH_MOVE);
            GameRenderer.touch(5, 270, 700, GameRenderer.TOUCH_UP);
        }, "ui");
        ui.start();
        long frames = 0;
        while (ui.isAlive()) {
            check(GameRenderer.frame(FRAME), "the game runs through the flood");
            TestGl.swap();
            ++frames;
        }
        ui.join();
        frames(10);
        long grown = residentBytes() - before;
        System.out.println("flood: " + FLOOD + " moves over " + frames + " frames; resident memory grew by "
                + (grown >> 10) + " KiB");
        check(grown < FLOOD_MEMORY_LIMIT, "the flood kept memory bounded: grew by " + grown + " bytes");
    }

    // --- Helpers ---------------------------------------------------------------------------

    private static void open(int width, int height) {
        String why = TestGl.open(width, height);
        check(why == null, "an offscreen GL context: " + why);
    }

    private static void tap(float x, float y) {
        GameRenderer.touch(0, x, y, GameRenderer.TOUCH_DOWN);
        GameRenderer.touch(0, x, y, GameRenderer.TOUCH_UP);
    }

    private static void frames(int count) {
        for (int i = 0; i < count; ++i) {
            check(GameRenderer.frame(FRAME), "the game runs");
            TestGl.swap();
        }
    }

    private static byte[] shot(String name, int width, int height) {
        byte[] rgba = TestGl.read(width, height);
        check(TestGl.writePng(out.resolve("lib-" + name + ".png").toString(), width, height, rgba), "wrote " + name);
        return rgba;
    }

    private static void same(byte[] picture, String reference) throws IOException {
        equal(readPng(reference), picture, "the library's picture against " + reference);
    }

    private static void equal(byte[] expected, byte[] actual, String what) {
        check(expected.length == actual.length, what + ": the sizes differ");
        long differ = differ(expected, actual);
        System.out.println(what + ": " + differ + " pixels differ");
        check(differ == 0, what + ": " + differ + " pixels differ");
    }

    private static long differ(byte[] a, byte[] b) {
        check(a.length == b.length, "pictures of different sizes");
        long differ = 0;
        for (int i = 0; i < a.length; i += 4)
            if (a[i] != b[i] || a[i + 1] != b[i + 1] || a[i + 2] != b[i + 2]) ++differ;
        return differ;
    }

    /** The simulator's picture: the raw RGBA it wrote beside its PNG. */
    private static byte[] readPng(String name) throws IOException {
        return Files.readAllBytes(out.resolve(name + ".png.rgba"));
    }

    private static boolean isBlack(byte[] rgba, int width, int x, int y) {
        int i = (y * width + x) * 4;
        return rgba[i] == 0 && rgba[i + 1] == 0 && rgba[i + 2] == 0;
    }

    private static long residentBytes() throws IOException {
        for (String line : Files.readAllLines(Paths.get("/proc/self/status"))) {
            if (line.startsWith("VmRSS:")) return Long.parseLong(line.replaceAll("[^0-9]", "")) << 10;
        }
        throw new AssertionError("no VmRSS in /proc/self/status");
    }

    private static void check(boolean ok, String what) {
        if (!ok) throw new AssertionError(what);
    }

    private static void removeFolder(Path folder) throws IOException {
        if (!Files.exists(folder)) return;
        try (Stream<Path> paths = Files.walk(folder)) {
            for (Path path : (Iterable<Path>) paths.sorted(Comparator.reverseOrder())::iterator) Files.delete(path);
        }
    }
}
