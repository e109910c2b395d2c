#include "engine/host/SurfaceDriver.h"

#include <cmath>

#include "engine/backends/headless/HeadlessBackend.h"
#include "engine/core/Application.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"

namespace engine {
namespace {

// Larger than any phone's surface; a bigger one is a host's mistake, not a screen.
constexpr int32_t kLargestSide = 16384;

// Set while this thread runs the game: a host method the game calls may call back into the
// contract (a dialog answering at once), and that call must wait for the next frame rather
// than run inside the one under way.
thread_local bool insideGame = false;

struct InsideGame {
    InsideGame() { insideGame = true; }
    ~InsideGame() { insideGame = false; }
};

bool sameSurface(const SurfaceStart& a, const SurfaceStart& b) {
    return a.widthPixels == b.widthPixels && a.heightPixels == b.heightPixels && a.assetFolder == b.assetFolder &&
           a.dataFolder == b.dataFolder && a.language == b.language;
}

} // namespace

SurfaceDriver& SurfaceDriver::get() {
    static SurfaceDriver driver;
    return driver;
}

SurfaceDriver::SurfaceDriver() = default;
SurfaceDriver::~SurfaceDriver() = default;

void SurfaceDriver::setGame(Game game) {
    std::lock_guard<std::mutex> lock(gameMutex_);
    game_ = std::move(game);
}

bool SurfaceDriver::onGameThread() const {
    return running_.load() && gameThread_.load() == std::this_thread::get_id();
}

bool SurfaceDriver::queuedFromOtherThread(TaskQueue::Task task) {
    if (onGameThread() && !insideGame) return false;
    // With no game there is nothing to queue for; the next start would drop it anyway.
    if (running_.load()) calls_.post(std::move(task));
    return true;
}

bool SurfaceDriver::start(const SurfaceStart& start) {
    if (insideGame) {
        // Called back from inside a frame: the new start waits for the frame to finish.
        calls_.post([this, start] { startNow(start); });
        return true;
    }
    std::lock_guard<std::mutex> lock(gameMutex_);
    InsideGame inside;
    return startNow(start);
}

bool SurfaceDriver::startNow(const SurfaceStart& start) {
    if (start.widthPixels <= 0 || start.heightPixels <= 0 || start.widthPixels > kLargestSide ||
        start.heightPixels > kLargestSide) {
        logAt(LogLevel::Error, "start: a surface of %d x %d pixels cannot hold the game; not started",
              start.widthPixels, start.heightPixels);
        return false;
    }
    if (running_.load()) {
        if (sameSurface(start, current_)) {
            // The host made its surface again (a new GL context, perhaps a new thread): the
            // game under way goes on.
            if (gameThread_.load() != std::this_thread::get_id())
                log("start: the game goes on, now on the thread that started it again");
            gameThread_.store(std::this_thread::get_id());
            return true;
        }
        log("start: another surface (%d x %d); the game under way ends first", start.widthPixels,
            start.heightPixels);
        endNow();
    }
    if (!game_.launch) {
        logAt(LogLevel::Error, "start: no game to run; not started");
        return false;
    }
    calls_.clear(); // anything sent before this start was meant for no game
    Director::reset();
    backend_ = std::make_unique<HeadlessBackend>(Size(static_cast<float>(start.widthPixels),
                                                      static_cast<float>(start.heightPixels)));
    gameThread_.store(std::this_thread::get_id());
    running_.store(true);
    paused_.store(false);
    refusedFrames_.store(0);
    current_ = start;
    app_ = game_.launch(start);
    if (!app_ || !backend_->launch(*app_)) {
        logAt(LogLevel::Error, "start: the game did not launch");
        endNow();
        return false;
    }
    return true;
}

bool SurfaceDriver::frame(double seconds) {
    if (!running_.load()) return false;
    if (!onGameThread() || insideGame) {
        // Ticking here would run the game on two threads; the host has its threads crossed.
        if (refusedFrames_.fetch_add(1) == 0)
            logAt(LogLevel::Warning, "frame: called off the game's thread (or inside a frame); skipped");
        return !Director::get().isEndRequested();
    }
    std::lock_guard<std::mutex> lock(gameMutex_);
    InsideGame inside;
    calls_.runPending();
    if (!running_.load()) return false; // a queued end
    double step = std::isfinite(seconds) ? seconds : 0.0;
    if (step < 0.0) step = 0.0;
    if (step > kLongestStep) step = kLongestStep;
    backend_->tick(step);
    if (game_.afterFrame) game_.afterFrame();
    return !Director::get().isEndRequested();
}

void SurfaceDriver::touch(int32_t id, float x, float y, TouchPhase phase) {
    if (queuedFromOtherThread([this, id, x, y, phase] { touchNow(id, x, y, phase); })) return;
    std::lock_guard<std::mutex> lock(gameMutex_);
    InsideGame inside;
    touchNow(id, x, y, phase);
}

void SurfaceDriver::touchNow(int32_t id, float x, float y, TouchPhase phase) {
    if (!running_.load()) return;
    if (!std::isfinite(x) || !std::isfinite(y)) return;
    // A finger that was down when the game paused still ends; nothing new starts meanwhile.
    if (paused_.load() && phase != TouchPhase::Cancel) return;
    // The game's points have their origin at the bottom left; the surface's pixels at the top.
    const Vec2 at(x, static_cast<float>(current_.heightPixels) - y);
    EventDispatcher& events = Director::get().getEventDispatcher();
    switch (phase) {
    case TouchPhase::Down:
        events.touchBegan(id, at);
        break;
    case TouchPhase::Move:
        events.touchMoved(id, at);
        break;
    case TouchPhase::Up:
        events.touchEnded(id, at);
        break;
    case TouchPhase::Cancel:
        events.touchCancelled(id, at);
        break;
    }
}

void SurfaceDriver::back() {
    if (queuedFromOtherThread([this] { backNow(); })) return;
    std::lock_guard<std::mutex> lock(gameMutex_);
    InsideGame inside;
    backNow();
}

void SurfaceDriver::backNow() {
    if (!running_.load() || paused_.load()) return;
    backend_->key(KeyCode::Back);
}

void SurfaceDriver::pause() {
    if (queuedFromOtherThread([this] { pauseNow(); })) return;
    std::lock_guard<std::mutex> lock(gameMutex_);
    InsideGame inside;
    pauseNow();
}

void SurfaceDriver::pauseNow() {
    if (!running_.load() || paused_.load()) return;
    paused_.store(true);
    backend_->enterBackground();
    if (game_.background) game_.background();
}

void SurfaceDriver::resume() {
    if (queuedFromOtherThread([this] { resumeNow(); })) return;
    std::lock_guard<std::mutex> lock(gameMutex_);
    InsideGame inside;
    resumeNow();
}

void SurfaceDriver::resumeNow() {
    if (!running_.load() || !paused_.load()) return;
    paused_.store(false);
    backend_->enterForeground();
}

void SurfaceDriver::end() {
    if (!running_.load()) return;
    if (queuedFromOtherThread([this] { endNow(); })) return;
    std::lock_guard<std::mutex> lock(gameMutex_);
    InsideGame inside;
    endNow();
}

void SurfaceDriver::endNow() {
    if (!running_.load()) return;
    // Scenes go before the application, as their nodes may still ask it things.
    Director::reset();
    if (game_.shutDown) game_.shutDown();
    app_ = nullptr;
    backend_.reset();
    Director::reset();
    if (const uint64_t refused = refusedFrames_.exchange(0))
        logAt(LogLevel::Warning, "frame: %llu frames came off the game's thread and were skipped",
              static_cast<unsigned long long>(refused));
    running_.store(false);
    paused_.store(false);
    gameThread_.store(std::thread::id());
}

} // namespace engine
