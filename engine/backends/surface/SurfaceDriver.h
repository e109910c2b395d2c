#pragma once
// The game driven as a host's drawing surface drives its renderer: start, a frame with its
// elapsed time, touches, the Back key, pause, resume and end. One game per process; each frame
// is drawn by the shared GL renderer into the GL context current on the game's thread
// (SurfaceRenderer), and a frame with none current still runs the game.
//
// The game lays itself out once, at its first start, in the portrait frame of that surface
// (portraitFrame). A start again on the same folders keeps the game: a new GL context makes
// the renderer anew, and a new size (rotation, split screen) only fits the same picture into
// the new surface between bars, touches found through the same letterbox.
//
// Threads: the thread that starts the game is the game's thread, and everything the game does
// happens there. A call from any other thread (a phone's UI thread sends touches and the Back
// key) is queued and runs on the game's thread at the start of its next frame, or before the
// next call the game's thread makes itself: every call takes effect in the order it was made
// (a pause sent from the UI thread and then a resume on the GL thread leave the game running). The queue is
// bounded: moves of one finger waiting together become the last of them, past kQueueForMoves waiting calls
// the oldest moves go, and past kQueueLimit new fingers are refused until the game catches up; a finger let
// down is always let up, and Back, pause and resume are never dropped. End is the exception: from another
// thread it runs there and then (after any frame under way), since the host's GL thread may already be gone.
// A frame from another thread is refused: frames belong to the game's thread, which only a new
// start can move.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>

#include "engine/backends/surface/SurfaceRenderer.h"
#include "engine/core/DrawList.h"
#include "engine/core/Types.h"

namespace engine {

class Application;

enum class TouchPhase : int32_t { Down = 0, Move = 1, Up = 2, Cancel = 3 };

/// What a start gives the game: its surface in pixels and its folders.
struct SurfaceStart {
    int32_t widthPixels = 0;
    int32_t heightPixels = 0;
    std::string assetFolder; ///< the game's assets, read only
    std::string dataFolder;  ///< where progress is kept; empty keeps it in memory only
    std::string language;    ///< the device's language code, for when the host names none
};

class SurfaceDriver {
public:
    /// What the program supplies around the engine. All run on the game's thread (shutDown on
    /// the thread that ends the game).
    struct Game {
        /// Sets up the program's services for this start and makes the application object;
        /// null refuses the start.
        std::function<Application*(const SurfaceStart&)> launch;
        /// The game goes to the background: make its progress durable.
        std::function<void()> background;
        /// After each frame (the program's own bookkeeping).
        std::function<void()> afterFrame;
        /// The scenes are gone: save, then drop the application and the services.
        std::function<void()> shutDown;
    };

    /// Longest step one frame may take: after a stall the game's timers do not leap.
    static constexpr double kLongestStep = 0.25;
    /// Waiting calls past which the oldest finger moves are dropped.
    static constexpr size_t kQueueForMoves = 256;
    /// Waiting calls past which new fingers are refused (with their moves and their lift).
    static constexpr size_t kQueueLimit = 4096;

    static SurfaceDriver& get();
    SurfaceDriver();
    ~SurfaceDriver();
    SurfaceDriver(const SurfaceDriver&) = delete;
    SurfaceDriver& operator=(const SurfaceDriver&) = delete;

    void setGame(Game game);

    /// Starts the game on the calling thread, which becomes the game's thread. With a game
    /// already running on the same folders and language, that game goes on and moves to the
    /// calling thread: its picture is fitted into this start's size, and the renderer checks
    /// for a new GL context. Otherwise the running game ends (saved) first. False, with a log
    /// line, when the start is refused.
    bool start(const SurfaceStart& start);
    /// One frame of `seconds` (clamped to 0..kLongestStep), drawn into the GL context current
    /// on this thread. Returns false once there is no game or the game has asked to end (the
    /// host then calls end and closes).
    bool frame(double seconds);
    /// A touch in the surface's pixels, origin top left as a phone reports them.
    void touch(int32_t id, float x, float y, TouchPhase phase);
    void back();
    /// Stops the game's clock and sound, lifts (cancels) every finger that is down, saves.
    void pause();
    void resume();
    /// Ends the game: its progress is saved and everything it made is dropped.
    void end();

    bool isRunning() const { return running_.load(); }
    bool isPaused() const { return paused_.load(); }
    /// Calls waiting for the game's next frame.
    size_t pendingCalls() const;
    /// The frame the game is laid out in (points), and the surface it is drawn into (pixels).
    Size gameSize() const { return gameSize_; }
    Size surfaceSize() const;
    const SurfaceRenderer& renderer() const { return renderer_; }
    SurfaceRenderer& renderer() { return renderer_; }

private:
    struct Call {
        enum class Kind { Touch, Back, Pause, Resume, Start, End } kind = Kind::Touch;
        int32_t id = 0;
        float x = 0, y = 0;
        TouchPhase phase = TouchPhase::Down;
        std::shared_ptr<const SurfaceStart> start;
    };

    bool onGameThread() const;
    /// Queues a call from another thread (or drops it while no game runs); false when it should
    /// run here and now.
    bool queuedFromOtherThread(const Call& call);
    void post(const Call& call);
    void runPending();
    void run(const Call& call);
    bool startNow(const SurfaceStart& start);
    void endNow();
    void touchNow(int32_t id, float x, float y, TouchPhase phase);
    void backNow();
    void pauseNow();
    void resumeNow();
    void draw();

    Game game_;
    // Held by whatever runs the game, so a start from a new thread never overlaps the old
    // thread's last frame.
    mutable std::mutex gameMutex_;
    Application* app_ = nullptr;
    SurfaceStart current_;
    Size gameSize_;
    std::atomic<bool> running_{false};
    std::atomic<bool> paused_{false};
    std::atomic<std::thread::id> gameThread_{};
    std::atomic<uint64_t> refusedFrames_{0};
    // Fingers down in the game, at their last point; the game's thread only.
    std::map<int32_t, Vec2> fingers_;
    SurfaceRenderer renderer_;
    DrawList drawList_;

    mutable std::mutex callsMutex_;
    std::deque<Call> calls_;
    std::deque<Call> runningCalls_;
    std::set<int32_t> refusedFingers_; // let down while the queue was full: their moves and lift go too
    bool saidQueueFull_ = false;
};

} // namespace engine
