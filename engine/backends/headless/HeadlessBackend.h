#pragma once
// The headless backend: no window, no sound device, a virtual clock. Every test, the
// simulator and the benchmarks run the game on it, frame by frame and deterministically.

#include "engine/core/Application.h"
#include "engine/core/Director.h"
#include "engine/core/Input.h"
#include "engine/core/Types.h"

namespace engine {

class HeadlessBackend {
public:
    /// Installs a view factory that gives views of frameSize (points = pixels).
    explicit HeadlessBackend(Size frameSize = Size(1080, 1920));
    ~HeadlessBackend();

    /// Reports launch finished to app. Returns what the app answered.
    bool launch(Application& app);

    /// Runs ticks of `step` seconds (the last one shorter) until `seconds` have passed.
    /// While the frame loop is stopped (background) the clock runs but nothing ticks.
    void advance(double seconds, double step = 1.0 / 60.0);
    /// One tick of dt seconds.
    void tick(double dt);
    /// Virtual seconds since the backend started, ticking or not.
    double now() const { return clock_; }

    // Input, in screen points (origin bottom left). One finger: touch id 0.
    void touchBegan(Vec2 p);
    void touchMoved(Vec2 p);
    void touchEnded(Vec2 p);
    /// Press, then release after `seconds` of ticks (0: same frame).
    void tap(Vec2 p, double holdSeconds = 0.0);
    /// A drag from a to b over `seconds`, with a move event every tick.
    void drag(Vec2 a, Vec2 b, double seconds = 0.1, double step = 1.0 / 60.0);
    /// A key press and release (the Back key is KeyCode::Back).
    void key(KeyCode code);

    // Life cycle.
    void enterBackground();
    void enterForeground();

    Size frameSize() const { return frameSize_; }

private:
    Size frameSize_;
    Application* app_ = nullptr;
    double clock_ = 0.0;
    Vec2 lastTouch_;
};

} // namespace engine
