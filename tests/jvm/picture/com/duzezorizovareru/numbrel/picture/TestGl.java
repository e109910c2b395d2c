package com.duzezorizovareru.numbrel.picture;

/** The test's GL thread: an offscreen ES 2 context made current on the calling thread. */
final class TestGl {
    static {
        System.loadLibrary("numbrel_test_gl");
    }

    private TestGl() {}

    /** Makes a width x height context current here: null, or why it could not. */
    static native String open(int width, int height);

    /** Leaves no context current and destroys it, as a host's lost context. */
    static native void close();

    /** Ends a frame as a surface view does: swaps (and here waits for the driver's work). */
    static native void swap();

    /** The surface's pixels, RGBA rows from the top. */
    static native byte[] read(int width, int height);

    static native boolean writePng(String path, int width, int height, byte[] rgba);
}
