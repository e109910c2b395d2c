#include "engine/backends/surface/SurfaceDriver.h"

#include <cmath>

#include "engine/backends/gl/Frame.h"
#include "engine/core/Application.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"

namespace engine {
namespace {

// Larger than any phone's surface; a bigger one is a host's mistake, not a screen.
constexpr int32_t kLargestSide = 16384;
// How far back a move looks for an earlier move of its finger to replace.
constexpr size_t kCoalesceReach = 16;

// Set while this thread runs the game: a host method the game calls may call back into the
// contract (a dialog answering at once), and that call must wait for the next frame rather
// than run inside the one under way.
thread_local bool insideGame = false;

struct InsideGame {
    InsideGame() { insideGame = true; }
    ~InsideGame() { insideGame = false; }
};

// The same game goes on: the host made its surface again, perhaps of another size.
bool sameGame(const SurfaceStart& a, const SurfaceStart& b) {
    return a.assetFolder == b.assetFolder && a.dataFolder == b.dataFolder && a.language == b.language;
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

size_t SurfaceDriver::pendingCalls() const {
    std::lock_guard<std::mutex> lock(callsMutex_);
    return calls_.size();
}

Size SurfaceDriver::surfaceSize() const {
    return Size(static_cast<float>(current_.widthPixels), static_cast<float>(current_.heightPixels));
}

bool SurfaceDriver::queuedFromOtherThread(const Call& call) {
    if (onGameThread() && !insideGame) return false;
    // With no game there is nothing to queue for; the next start would drop it anyway.
    if (running_.load()) post(call);
    return true;
}

void SurfaceDriver::post(const Call& call) {
    std::lock_guard<std::mutex> lock(callsMutex_);
    if (call.kind != Call::Kind::Touch) {
        calls_.push_back(call);
        return;
    }
    const int32_t id = call.id;
    if (refusedFingers_.count(id)) {
        // A finger refused at its down: the rest of it goes too.
        if (call.phase == TouchPhase::Up || call.phase == TouchPhase::Cancel) refusedFingers_.erase(id);
        return;
    }
    switch (call.phase) {
    case TouchPhase::Down:
        if (calls_.size() >= kQueueLimit) {
            refusedFingers_.insert(id);
            if (!saidQueueFull_)
                logAt(LogLevel::Warning,
                      "touch: %zu calls wait for the game; new touches are dropped until it "
                      "catches up",
                      calls_.size());
            saidQueueFull_ = true;
            return;
        }
        break;
    case TouchPhase::Move: {
        // A later point of the same finger says all an earlier waiting one did.
        size_t looked = 0;
        for (auto it = calls_.rbegin(); it != calls_.rend() && looked < kCoalesceReach; ++it, ++looked) {
            if (it->kind != Call::Kind::Touch || it->phase != TouchPhase::Move) break;
            if (it->id == id) {
                calls_.erase(std::next(it).base());
                break;
            }
        }
        if (calls_.size() >= kQueueForMoves) {
            for (auto it = calls_.begin(); it != calls_.end(); ++it)
                if (it->kind == Call::Kind::Touch && it->phase == TouchPhase::Move) {
                    calls_.erase(it);
                    break;
                }
        }
        break;
    }
    case TouchPhase::Up:
    case TouchPhase::Cancel:
        break;
    }
    calls_.push_back(call);
}

void SurfaceDriver::runPending() {
    {
        std::lock_guard<std::mutex> lock(callsMutex_);
        runningCalls_.clear();
        runningCalls_.swap(calls_);
        saidQueueFull_ = false;
    }
    for (const Call& call : runningCalls_) {
        if (!running_.load() && call.kind != Call::Kind::Start) continue;
        run(call);
    }
    runningCalls_.clear();
}

void SurfaceDriver::run(const Call& call) {
    switch (call.kind) {
    case Call::Kind::Touch:
        touchNow(call.id, call.x, call.y, call.phase);
        break;
    case Call::Kind::Back:
        backNow();
        break;
    case Call::Kind::Pause:
        pauseNow();
        break;
    case Call::Kind::Resume:
        resumeNow();
        break;
    case Call::Kind::Start:
        if (call.start) startNow(*call.start);
        break;
    case Call::Kind::End:
        endNow();
        break;
    }
}

bool SurfaceDriver::start(const SurfaceStart& start) {
    if (insideGame) {
        // Called back from inside a frame: the new start waits for the frame to finish.
        Call call;
        call.kind = Call::Kind::Start;
        call.start = std::make_shared<const SurfaceStart>(start);
        post(call);
        return true;
    }
    std::lock_guard<std::mutex> lock(gameMutex_);
    InsideGame inside;
    // The same game on a new surface: calls sent for it before this start go first, touches
    // through the letterbox they were made in.
    if (running_.load() && sameGame(start, current_)) runPending();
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
        if (sameGame(start, current_)) {
            // The host made its surface again (a new GL context, perhaps a new thread or a new
            // size): the game under way goes on, fitted into the new surface.
            if (gameThread_.load() != std::this_thread::get_id())
                log("start: the game goes on, now on the thread that started it again");
            if (start.widthPixels != current_.widthPixels || start.heightPixels != current_.heightPixels)
                log("start: the surface is now %d x %d; the game's %.0f x %.0f frame is fitted into it",
                    start.widthPixels, start.heightPixels, static_cast<double>(gameSize_.width),
                    static_cast<double>(gameSize_.height));
            gameThread_.store(std::this_thread::get_id());
            current_ = start;
            renderer_.surfaceMadeAgain();
            return true;
        }
        log("start: other folders or another language; the game under way ends first");
        endNow();
    }
    if (!game_.launch) {
        logAt(LogLevel::Error, "start: no game to run; not started");
        return false;
    }
    {
        // Anything sent before this start was meant for no game.
        std::lock_guard<std::mutex> lock(callsMutex_);
        calls_.clear();
        refusedFingers_.clear();
    }
    Director::reset();
    gameSize_ =
        portraitFrame(Size(static_cast<float>(start.widthPixels), static_cast<float>(start.heightPixels)));
    Director::get().setViewFactory([size = gameSize_](const std::string& title, const SurfaceAttributes&) {
        return std::make_unique<View>(title, size);
    });
    gameThread_.store(std::this_thread::get_id());
    running_.store(true);
    paused_.store(false);
    refusedFrames_.store(0);
    fingers_.clear();
    current_ = start;
    app_ = game_.launch(start);
    if (!app_ || !app_->applicationDidFinishLaunching()) {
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
    runPending();
    if (!running_.load()) return false; // a queued end
    double step = std::isfinite(seconds) ? seconds : 0.0;
    if (step < 0.0) step = 0.0;
    if (step > kLongestStep) step = kLongestStep;
    Director& director = Director::get();
    if (director.isAnimating()) director.tick(static_cast<float>(step));
    if (game_.afterFrame) game_.afterFrame();
    if (!running_.load()) return false;
    draw();
    return !Director::get().isEndRequested();
}

void SurfaceDriver::draw() {
    Director::get().buildDrawList(drawList_);
    renderer_.draw(drawList_, gameSize_, current_.widthPixels, current_.heightPixels);
}

void SurfaceDriver::touch(int32_t id, float x, float y, TouchPhase phase) {
    Call call;
    call.kind = Call::Kind::Touch;
    call.id = id;
    call.x = x;
    call.y = y;
    call.phase = phase;
    if (queuedFromOtherThread(call)) return;
    std::lock_guard<std::mutex> lock(gameMutex_);
    InsideGame inside;
    runPending(); // what other threads sent before this call goes first
    touchNow(id, x, y, phase);
}

void SurfaceDriver::touchNow(int32_t id, float x, float y, TouchPhase phase) {
    if (!running_.load()) return;
    if (!std::isfinite(x) || !std::isfinite(y)) return;
    // Surface pixels (origin top left) to the game's points (origin bottom left) through the
    // letterbox the picture is drawn in.
    const Letterbox box = Letterbox::fit(gameSize_, static_cast<float>(current_.widthPixels),
                                         static_cast<float>(current_.heightPixels));
    const Vec2 at = box.toGame({x, y}, gameSize_);
    EventDispatcher& events = Director::get().getEventDispatcher();
    const auto finger = fingers_.find(id);
    if (phase == TouchPhase::Down) {
        // Nothing new starts while paused, nor on the bars beside the picture.
        if (paused_.load() || finger != fingers_.end()) return;
        if (at.x < 0 || at.y < 0 || at.x > gameSize_.width || at.y > gameSize_.height) return;
        fingers_[id] = at;
        events.touchBegan(id, at);
        return;
    }
    // A finger the game never saw go down (or already lifted) has nothing to say.
    if (finger == fingers_.end()) return;
    switch (phase) {
    case TouchPhase::Move:
        finger->second = at;
        events.touchMoved(id, at);
        break;
    case TouchPhase::Up:
        fingers_.erase(finger);
        events.touchEnded(id, at);
        break;
    case TouchPhase::Cancel:
    case TouchPhase::Down:
        fingers_.erase(finger);
        events.touchCancelled(id, at);
        break;
    }
}

void SurfaceDriver::back() {
    Call call;
    call.kind = Call::Kind::Back;
    if (queuedFromOtherThread(call)) return;
    std::lock_guard<std::mutex> lock(gameMutex_);
    InsideGame inside;
    runPending(); // what other threads sent before this call goes first
    backNow();
}

void SurfaceDriver::backNow() {
    if (!running_.load() || paused_.load()) return;
    EventDispatcher& events = Director::get().getEventDispatcher();
    events.keyPressed(KeyCode::Back);
    events.keyReleased(KeyCode::Back);
}

void SurfaceDriver::pause() {
    Call call;
    call.kind = Call::Kind::Pause;
    if (queuedFromOtherThread(call)) return;
    std::lock_guard<std::mutex> lock(gameMutex_);
    InsideGame inside;
    runPending(); // what other threads sent before this call goes first
    pauseNow();
}

void SurfaceDriver::pauseNow() {
    if (!running_.load() || paused_.load()) return;
    paused_.store(true);
    // A finger down as the app leaves is never lifted on this side: its touch is over.
    EventDispatcher& events = Director::get().getEventDispatcher();
    std::map<int32_t, Vec2> down;
    down.swap(fingers_);
    for (const auto& [id, at] : down)
        events.touchCancelled(id, at);
    if (Application* app = app_ ? app_ : Application::getInstance()) app->applicationDidEnterBackground();
    if (game_.background) game_.background();
}

void SurfaceDriver::resume() {
    Call call;
    call.kind = Call::Kind::Resume;
    if (queuedFromOtherThread(call)) return;
    std::lock_guard<std::mutex> lock(gameMutex_);
    InsideGame inside;
    runPending(); // what other threads sent before this call goes first
    resumeNow();
}

void SurfaceDriver::resumeNow() {
    if (!running_.load() || !paused_.load()) return;
    paused_.store(false);
    if (Application* app = app_ ? app_ : Application::getInstance()) app->applicationWillEnterForeground();
}

void SurfaceDriver::end() {
    if (!running_.load()) return;
    if (insideGame) {
        // From inside a frame: the game ends once the frame is over.
        Call call;
        call.kind = Call::Kind::End;
        post(call);
        return;
    }
    // From any thread, at once: the host's GL thread may be gone (an activity destroyed after
    // its surface stopped drawing), and then no frame would ever run a queued end. A frame
    // under way on the game's thread finishes first.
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
    // Textures are gone with the scenes; the renderer frees its own where its context is here.
    renderer_.release();
    drawList_ = DrawList();
    fingers_.clear();
    Director::reset();
    if (const uint64_t refused = refusedFrames_.exchange(0))
        logAt(LogLevel::Warning, "frame: %llu frames came off the game's thread and were skipped",
              static_cast<unsigned long long>(refused));
    {
        std::lock_guard<std::mutex> lock(callsMutex_);
        calls_.clear();
        refusedFingers_.clear();
    }
    running_.store(false);
    paused_.store(false);
    gameThread_.store(std::thread::id());
}

} // namespace engine
