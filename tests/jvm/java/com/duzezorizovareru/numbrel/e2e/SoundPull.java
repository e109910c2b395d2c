package com.duzezorizovareru.numbrel.e2e;

import com.duzezorizovareru.numbrel.engine.GameRenderer;
import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.util.ArrayList;
import java.util.Comparator;
import java.util.List;
import java.util.concurrent.atomic.AtomicBoolean;
import java.util.concurrent.atomic.AtomicLong;
import java.util.stream.Stream;

/**
 * Pulls the game's sound through libnumbrel.so as a phone's audio thread would, with no GL
 * context anywhere. Virtual time: each frame is 1/60 s and is followed by one pull of 800
 * frames at 48000 Hz, so a run's sound is the same sample for sample every time.
 *
 * <pre>SoundPull ASSET_FOLDER DATA_FOLDER</pre>
 *
 * Before a start the pull is silent; after it the intro music is heard; a tap on the settings
 * button adds the button's sound (the same run without the tap is equal up to the tap and
 * differs after it); pause silences the pull at once, from this thread or another, resume
 * brings the music back; an audio thread of its own pulls while the game plays; after the end
 * the pull is silent again.
 */
public final class SoundPull {
    private static final int WIDTH = 1080;
    private static final int HEIGHT = 1920;
    private static final double FRAME = 1.0 / 60.0;
    private static final int RATE = 48000;
    private static final int PULL = RATE / 60; // frames a pull
    // The settings button of level 1, in surface pixels, 3 s in (the splash has handed over).
    private static final float BUTTON_X = 988;
    private static final float BUTTON_Y = HEIGHT - 1795;
    private static final int TAP_FRAME = 180;
    private static final int FRAMES = TAP_FRAME + 60;

    private static String assets;
    private static String data;

    private SoundPull() {}

    public static void main(String[] args) throws Exception {
        if (args.length != 2) {
            System.err.println("usage: SoundPull ASSET_FOLDER DATA_FOLDER");
            System.exit(2);
        }
        assets = args[0];
        data = args[1];
        try {
            System.loadLibrary("numbrel");
            short[] pcm = new short[2 * PULL];
            GameRenderer.mix(pcm, RATE);
            check(rms(pcm) == 0, "silence before the first start");
            GameRenderer.mix(null, RATE); // nothing to fill: nothing happens

            List<short[]> plain = run(false);
            List<short[]> tapped = run(true);

            double intro = 0;
            for (int i = 10; i < TAP_FRAME; ++i) intro = Math.max(intro, rms(plain.get(i)));
            System.out.printf("intro music RMS (loudest pull before the tap): %.1f%n", intro);
            check(intro > 100, "the intro music is heard after the start");
            for (int i = 0; i < TAP_FRAME; ++i) {
                check(java.util.Arrays.equals(plain.get(i), tapped.get(i)),
                        "the two runs sound the same before the tap (pull " + i + ")");
            }
            double added = 0;
            for (int i = TAP_FRAME; i < TAP_FRAME + 10; ++i) {
                added = Math.max(added, rmsOfDifference(tapped.get(i), plain.get(i)));
            }
            System.out.printf("the tap's added sound, RMS of the difference: %.1f%n", added);
            check(added > 100, "the tap adds the button's sound");
            System.out.println("sound pull: every check passed");
        } catch (Throwable failure) {
            System.out.println("sound pull FAILED: " + failure);
            failure.printStackTrace(System.out);
            System.exit(1);
        }
    }

    /** One game from a fresh install: the pulls after each frame, then pause, resume and end. */
    private static List<short[]> run(boolean tap) throws Exception {
        removeFolder(Paths.get(data));
        check(GameRenderer.start(WIDTH, HEIGHT, assets, data, "en"), "the game started");
        List<short[]> pulls = new ArrayList<>();
        for (int i = 0; i < FRAMES; ++i) {
            if (tap && i == TAP_FRAME) {
                GameRenderer.touch(0, BUTTON_X, BUTTON_Y, GameRenderer.TOUCH_DOWN);
                GameRenderer.touch(0, BUTTON_X, BUTTON_Y, GameRenderer.TOUCH_UP);
            }
            check(GameRenderer.frame(FRAME), "the game runs");
            short[] pcm = new short[2 * PULL];
            GameRenderer.mix(pcm, RATE);
            pulls.add(pcm);
        }

        // Paused, the pull is silent however long the host keeps pulling, even when the pause
        // came from another thread and no frame has run since; resumed (from the same thread:
        // the game runs a call from another thread at its next frame), the music goes on.
        short[] pcm = new short[2 * PULL];
        if (tap) {
            Thread ui = new Thread(GameRenderer::pause, "ui");
            ui.start();
            ui.join();
        } else {
            GameRenderer.pause();
        }
        for (int i = 0; i < 30; ++i) {
            GameRenderer.mix(pcm, RATE);
            check(rms(pcm) == 0, "silence while paused");
        }
        if (tap) {
            Thread ui = new Thread(GameRenderer::resume, "ui");
            ui.start();
            ui.join();
        } else {
            GameRenderer.resume();
        }
        double resumed = 0;
        for (int i = 0; i < 30; ++i) {
            GameRenderer.frame(FRAME);
            GameRenderer.mix(pcm, RATE);
            resumed = Math.max(resumed, rms(pcm));
        }
        check(resumed > 100, "the sound comes back after resume: " + resumed);

        if (!tap) audioThreadPulls();

        GameRenderer.end();
        for (int i = 0; i < 3; ++i) {
            GameRenderer.mix(pcm, RATE);
            check(rms(pcm) == 0, "silence after the end");
        }
        return pulls;
    }

    /** An audio thread of its own pulls as fast as it can while this thread plays frames. */
    private static void audioThreadPulls() throws Exception {
        AtomicBoolean running = new AtomicBoolean(true);
        AtomicLong loud = new AtomicLong();
        AtomicLong pulls = new AtomicLong();
        Thread audio = new Thread(() -> {
            short[] pcm = new short[2 * 480];
            while (running.get()) {
                GameRenderer.mix(pcm, 44100);
                pulls.incrementAndGet();
                if (rms(pcm) > 0) loud.incrementAndGet();
            }
        }, "audio");
        audio.start();
        // At least 120 frames, and on until the audio thread has heard something: on a loaded
        // machine it may not be scheduled before the frames are through (bounded all the same).
        final long deadline = System.nanoTime() + 30_000_000_000L;
        for (int i = 0; (i < 120 || loud.get() == 0) && System.nanoTime() < deadline; ++i) {
            if (i >= 120) Thread.sleep(1);
            GameRenderer.frame(FRAME);
            if (i % 20 == 0) GameRenderer.touch(0, BUTTON_X, BUTTON_Y, GameRenderer.TOUCH_DOWN);
            if (i % 20 == 1) GameRenderer.touch(0, BUTTON_X, BUTTON_Y, GameRenderer.TOUCH_UP);
        }
        running.set(false);
        audio.join();
        check(pulls.get() > 0 && loud.get() > 0, "the audio thread heard the game: " + loud + " of " + pulls);
    }

    private static double rms(short[] pcm) {
        double sum = 0;
        for (short s : pcm) sum += (double) s * s;
        return Math.sqrt(sum / pcm.length);
    }

    private static double rmsOfDifference(short[] a, short[] b) {
        double sum = 0;
        for (int i = 0; i < a.length; ++i) {
            double d = a[i] - b[i];
            sum += d * d;
        }
        return Math.sqrt(sum / a.length);
    }

    private static void check(boolean ok, String what) {
        if (!ok) throw new AssertionError(what);
    }

    private static void removeFolder(Path folder) throws IOException {
        if (!Files.exists(folder)) return;
        try (Stream<Path> paths = Files.walk(folder)) {
            for (Path p : (Iterable<Path>) paths.sorted(Comparator.reverseOrder())::iterator) Files.delete(p);
        }
    }
}
