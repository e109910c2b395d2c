#pragma once
// The analytics plug-in. The game only initialises it at start-up (its events go through the
// host), so the local build has nothing to send: init() notes itself in the log once.

namespace engine {

class Analytics {
public:
    /// Safe to call more than once; only the first call does anything.
    static void init();
    static bool isInitialised();
};

} // namespace engine
