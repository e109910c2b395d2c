/*
 * Runs an Application on a virtual clock and feeds it scripted input through the Director. Both
 * advance and drag break their time into calls to tick, which moves the clock and then the
 * Director if it is animating. Touches and keys go straight to the event dispatcher, between
 * ticks.
 */
#include "engine/backends/headless/HeadlessBackend.h"

#include <algorithm>

namespace engine {

HeadlessBackend::HeadlessBackend(Size frameSize) : frameSize_(frameSize) {
    // The size is captured by value, so the factory keeps no pointer to this backend.
    Director::get().setViewFactory([size = frameSize_](const std::string& title, const SurfaceAttributes&) {
        return std::make_unique<View>(title, size);
    });
}

HeadlessBackend::~HeadlessBackend() { Director::get().setViewFactory({}); }

bool HeadlessBackend::launch(Application& app) {
    app_ = &app;
    return app.applicationDidFinishLaunching();
}

void HeadlessBackend::tick(double dt) {
    clock_ += dt;
    Director& director = Director::get();
    if (director.isAnimating()) director.tick(static_cast<float>(dt));
}

void HeadlessBackend::advance(double seconds, double step) {
    if (step <= 0.0) step = 1.0 / 60.0;
    // Count whole steps so long runs do not drift from summing floats.
    double remaining = seconds;
    while (remaining > 1e-9) {
        double dt = std::min(step, remaining);
        // A leftover below 1e-9 joins this step, so rounding cannot add a sliver of a tick: 0.05 s
        // at 1/60 gives three ticks, not four.
        if (remaining - dt < 1e-9) dt = remaining;
        tick(dt);
        remaining -= dt;
    }
}

void HeadlessBackend::touchBegan(Vec2 p) {
    lastTouch_ = p;
    Director::get().getEventDispatcher().touchBegan(0, p);
}

void HeadlessBackend::touchMoved(Vec2 p) {
    lastTouch_ = p;
    Director::get().getEventDispatcher().touchMoved(0, p);
}

void HeadlessBackend::touchEnded(Vec2 p) {
    lastTouch_ = p;
    Director::get().getEventDispatcher().touchEnded(0, p);
}

void HeadlessBackend::tap(Vec2 p, double holdSeconds) {
    touchBegan(p);
    if (holdSeconds > 0.0) advance(holdSeconds);
    touchEnded(p);
}

void HeadlessBackend::drag(Vec2 a, Vec2 b, double seconds, double step) {
    touchBegan(a);
    // Rounds to the nearest whole count, at least one: 0.1 s at 1/60 gives 6 steps, and 0 s gives
    // a single tick of zero length.
    int steps = std::max(1, static_cast<int>(seconds / step + 0.5));
    for (int i = 1; i <= steps; ++i) {
        float t = static_cast<float>(i) / static_cast<float>(steps);
        tick(seconds / steps);
        touchMoved(a + (b - a) * t);
    }
    touchEnded(b);
}

void HeadlessBackend::key(KeyCode code) {
    Director::get().getEventDispatcher().keyPressed(code);
    Director::get().getEventDispatcher().keyReleased(code);
}

void HeadlessBackend::enterBackground() {
    // Before launch has set app_, the global instance is used; with neither, nothing happens.
    if (Application* app = app_ ? app_ : Application::getInstance()) app->applicationDidEnterBackground();
}

void HeadlessBackend::enterForeground() {
    if (Application* app = app_ ? app_ : Application::getInstance()) app->applicationWillEnterForeground();
}

} // namespace engine
