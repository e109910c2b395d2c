package com.duzezorizovareru.numbrel.threads;

import java.util.Set;
import java.util.TreeSet;
import java.util.concurrent.atomic.AtomicInteger;

/**
 * The Java end of the channel's thread test: a static method the channel calls from any thread
 * (it notes the calling thread's name), and Java threads that call the channel through a native
 * method the test registers.
 */
public final class HostCalls {
    private static final AtomicInteger pings = new AtomicInteger();
    private static final Set<String> callers = new TreeSet<>();

    private HostCalls() {}

    /** Called by the game's channel. */
    public static void ping() {
        pings.incrementAndGet();
        synchronized (callers) {
            callers.add(Thread.currentThread().getName());
        }
    }

    public static int pings() { return pings.get(); }

    /** The names of the threads ping was called on, comma-separated, in order. */
    public static String callers() {
        synchronized (callers) {
            return String.join(",", callers);
        }
    }

    /** The live threads of that name. */
    public static int liveThreadsNamed(String name) {
        int count = 0;
        for (Thread thread : Thread.getAllStackTraces().keySet())
            if (thread.getName().equals(name)) count++;
        return count;
    }

    /** Calls the channel `times` times from native code on the calling thread. */
    public static native void callThroughChannel(int times);

    /**
     * Starts `count` Java threads named java-N; each calls the channel `times` times, then
     * pings once itself (its VM state must be intact after the channel was used on it).
     */
    public static void callFromJavaThreads(int count, int times) throws InterruptedException {
        Thread[] threads = new Thread[count];
        for (int i = 0; i < count; ++i) {
            threads[i] = new Thread(() -> {
                callThroughChannel(times);
                ping();
            }, "java-" + i);
            threads[i].start();
        }
        for (Thread thread : threads) thread.join();
    }
}
