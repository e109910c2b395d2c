#pragma once
// The game driven as a host's drawing surface drives its renderer: start, a frame with its
// elapsed time, touches, the Back key, pause, resume and end. One game per process, on the
// headless backend (the phone build would put its GL renderer behind the same calls).
//
// Threads: the thread that starts the game is the game's thread, and everything the game does
// happens there. A call from any other thread (a phone's UI thread sends touches and the Back
// key) is queued and runs on the game's thread at the start of its next frame, in the order
// the calls were made. A frame from another thread is refused: frames belong to the game's
// thread, which only a new start can move.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "engine/core/TaskQueue.h"
#include "engine/core/Types.h"

namespace engine {

class Application;
class HeadlessBackend;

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
    /// What the program supplies around the engine. All run on the game's thread.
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

    static SurfaceDriver& get();
    SurfaceDriver();
    ~SurfaceDriver();
    SurfaceDriver(const SurfaceDriver&) = delete;
    SurfaceDriver& operator=(const SurfaceDriver&) = delete;

    void setGame(Game game);

    /// Starts the game on the calling thread, which becomes the game's thread. With a game
    /// already running on the same surface size and folders, that game goes on (the surface
    /// was made again) and moves to the calling thread; otherwise it ends (saved) first.
    /// False, with a log line, when the start is refused.
    bool start(const SurfaceStart& start);
    /// One frame of `seconds` (clamped to 0..kLongestStep). Returns false once there is no
    /// game or the game has asked to end (the host then calls end and closes).
    bool frame(double seconds);
    /// A touch in the surface's pixels, origin top left as a phone reports them.
    void touch(int32_t id, float x, float y, TouchPhase phase);
    void back();
    void pause();
    void resume();
    /// Ends the game: its progress is saved and everything it made is dropped.
    void end();

    bool isRunning() const { return running_.load(); }
    bool isPaused() const { return paused_.load(); }
    /// Calls waiting for the game's next frame.
    size_t pendingCalls() const { return calls_.pendingCount(); }

private:
    bool onGameThread() const;
    /// Queues work from another thread (or drops it while no game runs); false when it should
    /// run here and now.
    bool queuedFromOtherThread(TaskQueue::Task task);
    bool startNow(const SurfaceStart& start);
    void endNow();
    void touchNow(int32_t id, float x, float y, TouchPhase phase);
    void backNow();
    void pauseNow();
    void resumeNow();

    Game game_;
    // Held by whatever runs the game, so a start from a new thread never overlaps the old
    // thread's last frame.
    mutable std::mutex gameMutex_;
    std::unique_ptr<HeadlessBackend> backend_;
    Application* app_ = nullptr;
    SurfaceStart current_;
    std::atomic<bool> running_{false};
    std::atomic<bool> paused_{false};
    std::atomic<std::thread::id> gameThread_{};
    TaskQueue calls_;
    std::atomic<uint64_t> refusedFrames_{0};
};

} // namespace engine
