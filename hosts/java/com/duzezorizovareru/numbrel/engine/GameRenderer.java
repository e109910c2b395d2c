package com.duzezorizovareru.numbrel.engine;

/**
 * The game in the native library, driven as a drawing surface drives its renderer. A phone's
 * activity calls these from its surface view: {@link #start} when the surface is made,
 * {@link #frame} for every frame drawn, {@link #touch} and {@link #back} for input,
 * {@link #pause} and {@link #resume} with the activity, {@link #end} when it finishes, and the
 * host's audio thread pulls the game's sound through {@link #mix}.
 *
 * <p>Drawing: each {@link #frame} draws into the OpenGL ES 2 context current on the calling
 * thread (RGBA8, depth 24, stencil 8, as a surface view's renderer has it), letterboxed in the
 * surface. With no context current the game still runs and nothing is drawn.
 *
 * <p>Threads: the thread that calls {@link #start} is the game's thread (a surface view's
 * render thread), and frames must come from it. Input, pause and resume may come from any
 * thread; from another one they are queued and run, in order, at the start of the game's next
 * frame. The queue is bounded: waiting moves of one finger are merged, the oldest moves go
 * when many wait, and new fingers are refused when far too many wait (a finger let down is
 * always let up; Back, pause and resume are never dropped). Call {@link #pause} on the game's
 * thread (a surface view's queueEvent) before the surface stops drawing, so progress is saved
 * at once. {@link #end} runs on whatever thread calls it, at once.
 *
 * <p>One game per process. Uses nothing but the JDK, so any Java host can run it.
 */
public final class GameRenderer {
    /** A finger touches the surface. */
    public static final int TOUCH_DOWN = 0;
    /** A finger that is down moves. */
    public static final int TOUCH_MOVE = 1;
    /** A finger leaves the surface. */
    public static final int TOUCH_UP = 2;
    /** The system took the touch away (a dialog, a gesture): it ends without acting. */
    public static final int TOUCH_CANCEL = 3;

    static {
        System.loadLibrary("numbrel");
    }

    private GameRenderer() {}

    /**
     * Starts the game on the calling thread.
     *
     * @param widthPixels the surface's width in pixels
     * @param heightPixels the surface's height in pixels
     * @param assetFolder the folder holding the game's assets (read only)
     * @param dataFolder the app's private folder where progress is kept
     * @param language the device's language tag (such as "en" or "zh-CN"), used when the host
     *     activity names none
     * @return false when the game could not start (the log says why). Call it from the
     *     renderer's onSurfaceChanged, which follows every onSurfaceCreated. Starting again while
     *     a game runs on the same folders and language keeps that game going: a new GL context
     *     (the old one lost) makes the renderer anew and uploads every texture again, and a new
     *     size (a turn, split screen) keeps the game's portrait frame, laid out at the first
     *     start, and fits it into the surface between bars, touches found through the same
     *     letterbox. Other folders or another language end the running game, saved, first.
     */
    public static native boolean start(
            int widthPixels, int heightPixels, String assetFolder, String dataFolder, String language);

    /**
     * Runs one frame.
     *
     * @param elapsedSeconds the time since the previous frame
     * @return false once the game has asked to close (the player confirmed quitting): the host
     *     then calls {@link #end} and finishes
     */
    public static native boolean frame(double elapsedSeconds);

    /**
     * One touch event.
     *
     * @param pointerId the finger, as the platform numbers it
     * @param x pixels from the surface's left edge
     * @param y pixels from the surface's top edge
     * @param action one of {@link #TOUCH_DOWN}, {@link #TOUCH_MOVE}, {@link #TOUCH_UP}, {@link #TOUCH_CANCEL}
     */
    public static native void touch(int pointerId, float x, float y, int action);

    /** The Back key. */
    public static native void back();

    /**
     * The app goes to the background: the game's clock and sound stop, a finger that is down is
     * cancelled, and progress is saved. The pulled sound is silent from this call on, whichever
     * thread makes it.
     */
    public static native void pause();

    /** The app comes back. */
    public static native void resume();

    /**
     * Ends the game: its progress is saved and all it holds is released. Runs at once on the
     * calling thread (after a frame under way), so it works from onDestroy when the surface's
     * GL thread no longer draws.
     */
    public static native void end();

    /**
     * Fills {@code pcm} with the game's next stretch of sound: interleaved stereo (left, right),
     * signed 16-bit, {@code pcm.length / 2} frames at {@code sampleRate} Hz. Music and effects
     * are mixed and resampled to that rate.
     *
     * <p>Call it from the host's own audio thread, not the game's: an {@code AudioTrack} built
     * for {@code ENCODING_PCM_16BIT}, {@code CHANNEL_OUT_STEREO} and {@code MODE_STREAM} at the
     * device's output rate ({@code AudioTrack.getNativeOutputSampleRate}, usually 48000), with a
     * buffer of at least {@code AudioTrack.getMinBufferSize}, is fed by a loop that calls
     * {@code mix(buffer, rate)} and then {@code track.write(buffer, 0, buffer.length)}, whose
     * blocking write paces the loop. A buffer of 10 to 20 ms (480 to 960 frames at 48000 Hz) is
     * enough: the game decodes about a second of music ahead on its own thread. The loop may
     * run for the whole process: before {@link #start}, after {@link #end} and while paused it
     * gets silence, and the sound picks up again after {@link #resume}. Stopping the track on
     * pause saves the device's power; the next pull goes on where the sound stopped.
     *
     * @param pcm the buffer to fill, two values a frame (an odd last value is set to 0)
     * @param sampleRate the rate the host plays the buffer at, 8000 to 192000 Hz; any other
     *     rate gives silence
     */
    public static native void mix(short[] pcm, int sampleRate);
}
