// The engine's surface contract (what the Java host calls): the game's life cycle, touches in
// surface pixels, and the rule that everything runs on the game's thread, whichever thread
// the host calls from. A small application stands in for the game, noting every event with the
// thread it arrived on. The Threads cases run under ThreadSanitizer too.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/host/SurfaceDriver.h"

namespace {

using engine::SurfaceDriver;
using engine::TouchPhase;

struct Event {
    std::string what;
    std::thread::id thread;
};

// Records what reaches the game; read only after the threads that call the driver are joined.
struct Journal {
    std::vector<Event> events;
    int launches = 0;
    int backgrounds = 0;
    int shutDowns = 0;
    int afterFrames = 0;
    std::vector<std::string> lines() const {
        std::vector<std::string> out;
        for (const Event& e : events) out.push_back(e.what);
        return out;
    }
    void note(std::string what) { events.push_back({std::move(what), std::this_thread::get_id()}); }
};

std::string at(const char* phase, const engine::Touch& touch) {
    char text[64];
    std::snprintf(text, sizeof text, "%s %d %.0f,%.0f", phase, touch.id, static_cast<double>(touch.location.x),
                  static_cast<double>(touch.location.y));
    return text;
}

class StandInApp : public engine::Application {
public:
    explicit StandInApp(Journal& journal) : journal_(journal) {}
    bool applicationDidFinishLaunching() override {
        auto scene = engine::Node::create<engine::Scene>();
        engine::Scene* raw = scene.get();
        engine::TouchListener touches;
        touches.onTouchBegan = [this](engine::Touch& t) {
            journal_.note(at("down", t));
            return true;
        };
        touches.onTouchMoved = [this](engine::Touch& t) { journal_.note(at("move", t)); };
        touches.onTouchEnded = [this](engine::Touch& t) { journal_.note(at("up", t)); };
        touches.onTouchCancelled = [this](engine::Touch& t) { journal_.note(at("cancel", t)); };
        engine::Director::get().getEventDispatcher().addTouchListener(raw, std::move(touches));
        engine::KeyListener keys;
        keys.onKeyReleased = [this](engine::KeyCode code) {
            if (code == engine::KeyCode::Back) journal_.note("back");
        };
        engine::Director::get().getEventDispatcher().addKeyListener(raw, std::move(keys));
        engine::Director::get().runWithScene(std::move(scene));
        engine::Director::get().getScheduler().schedule(
            raw, "tick",
            [this](float) {
                if (onTick) onTick();
            },
            0.0f);
        return launchAnswer;
    }
    void applicationDidEnterBackground() override {
        engine::Director::get().stopAnimation();
        journal_.note("background");
    }
    void applicationWillEnterForeground() override {
        engine::Director::get().startAnimation();
        journal_.note("foreground");
    }

    bool launchAnswer = true;
    std::function<void()> onTick;

private:
    Journal& journal_;
};

engine::SurfaceStart surface(int w = 400, int h = 800, std::string data = "/tmp/unused-data") {
    engine::SurfaceStart start;
    start.widthPixels = w;
    start.heightPixels = h;
    start.assetFolder = "/tmp/unused-assets";
    start.dataFolder = std::move(data);
    start.language = "en";
    return start;
}

class SurfaceDriverTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Director::reset();
        previousSink_ = engine::setLogSink([this](engine::LogLevel, const std::string& line) {
            std::lock_guard<std::mutex> lock(logMutex_);
            logLines.push_back(line);
        });
        SurfaceDriver::Game game;
        game.launch = [this](const engine::SurfaceStart& start) -> engine::Application* {
            ++journal.launches;
            lastStart = start;
            app = std::make_unique<StandInApp>(journal);
            app->launchAnswer = launchAnswer;
            return app.get();
        };
        game.background = [this] { ++journal.backgrounds; };
        game.afterFrame = [this] { ++journal.afterFrames; };
        game.shutDown = [this] {
            ++journal.shutDowns;
            app.reset();
        };
        driver.setGame(std::move(game));
    }
    void TearDown() override {
        driver.end();
        engine::Director::reset();
        engine::setLogSink(previousSink_);
    }

    void frames(int count) {
        for (int i = 0; i < count; ++i) driver.frame(1.0 / 60.0);
    }
    int logCount(const std::string& text) {
        std::lock_guard<std::mutex> lock(logMutex_);
        int n = 0;
        for (const std::string& line : logLines)
            if (line.find(text) != std::string::npos) ++n;
        return n;
    }
    /// Runs `work` on a thread of its own and waits for it, as a phone's UI thread would call.
    template <class F> void fromOtherThread(F work) {
        std::thread other(work);
        other.join();
    }

    SurfaceDriver driver;
    Journal journal;
    std::unique_ptr<StandInApp> app;
    engine::SurfaceStart lastStart;
    bool launchAnswer = true;
    std::vector<std::string> logLines;

private:
    std::mutex logMutex_;
    engine::LogSink previousSink_;
};

TEST_F(SurfaceDriverTest, TouchesArriveInGamePointsWithTheirPhases) {
    ASSERT_TRUE(driver.start(surface(400, 800)));
    // Surface pixels have their origin at the top left, the game's points at the bottom left.
    driver.touch(3, 10, 790, TouchPhase::Down);
    driver.touch(3, 20, 700, TouchPhase::Move);
    driver.touch(3, 30, 0, TouchPhase::Up);
    driver.touch(4, 200, 400, TouchPhase::Down);
    driver.touch(4, 200, 400, TouchPhase::Cancel);
    // Nowhere on a surface: dropped, not passed on.
    driver.touch(5, std::numeric_limits<float>::quiet_NaN(), 1, TouchPhase::Down);
    driver.back();
    EXPECT_EQ(journal.lines(), (std::vector<std::string>{"down 3 10,10", "move 3 20,100", "up 3 30,800",
                                                         "down 4 200,400", "cancel 4 200,400", "back"}));
}

TEST_F(SurfaceDriverTest, AFrameAdvancesTheClockByItsTimeWithinBounds) {
    ASSERT_TRUE(driver.start(surface()));
    const struct {
        double seconds;
        double step;
    } cases[] = {
        {1.0 / 60.0, 1.0 / 60.0},
        {0.0, 0.0},
        {-1.0, 0.0},                                      // a clock that went back
        {std::numeric_limits<double>::quiet_NaN(), 0.0},  // a host's broken timer
        {std::numeric_limits<double>::infinity(), 0.0},
        {30.0, SurfaceDriver::kLongestStep},              // a stall: timers do not leap
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seconds);
        const double before = engine::Director::get().getTotalTime();
        EXPECT_TRUE(driver.frame(c.seconds));
        EXPECT_NEAR(engine::Director::get().getTotalTime() - before, c.step, 1e-6);
    }
    EXPECT_EQ(journal.afterFrames, 6);
}

TEST_F(SurfaceDriverTest, PauseStopsTheGameAndSavesAndResumeGoesOn) {
    ASSERT_TRUE(driver.start(surface()));
    driver.touch(1, 50, 50, TouchPhase::Down);
    driver.pause();
    driver.pause(); // once is enough
    EXPECT_TRUE(driver.isPaused());
    EXPECT_EQ(journal.backgrounds, 1);
    const double before = engine::Director::get().getTotalTime();
    frames(10);
    EXPECT_EQ(engine::Director::get().getTotalTime(), before) << "a paused game does not tick";
    // Nothing new starts while paused; the finger that was down may still be cancelled.
    driver.touch(2, 60, 60, TouchPhase::Down);
    driver.back();
    driver.touch(1, 50, 50, TouchPhase::Cancel);
    driver.resume();
    driver.resume();
    frames(1);
    EXPECT_GT(engine::Director::get().getTotalTime(), before);
    EXPECT_EQ(journal.lines(),
              (std::vector<std::string>{"down 1 50,750", "background", "cancel 1 50,750", "foreground"}));
}

TEST_F(SurfaceDriverTest, StartingAgainKeepsTheGameOnTheSameSurfaceAndRestartsOnAnother) {
    ASSERT_TRUE(driver.start(surface(400, 800)));
    frames(3);
    // The surface was made again, as after a lost GL context: the game under way goes on.
    ASSERT_TRUE(driver.start(surface(400, 800)));
    EXPECT_EQ(journal.launches, 1);
    EXPECT_EQ(journal.shutDowns, 0);
    EXPECT_EQ(engine::Director::get().getFrameCount(), 3u);

    // Another size (or another folder) is another game: the first ends, saved, first.
    ASSERT_TRUE(driver.start(surface(800, 400)));
    EXPECT_EQ(journal.launches, 2);
    EXPECT_EQ(journal.shutDowns, 1);
    EXPECT_EQ(lastStart.widthPixels, 800);
    ASSERT_TRUE(driver.start(surface(800, 400, "/tmp/other-data")));
    EXPECT_EQ(journal.launches, 3);
    EXPECT_EQ(journal.shutDowns, 2);
    EXPECT_EQ(engine::Director::get().getFrameCount(), 0u);
}

TEST_F(SurfaceDriverTest, StartsThatCannotRunAreRefusedAndLeaveNoGame) {
    const struct {
        int w, h;
    } sizes[] = {{0, 800}, {400, 0}, {-1, 800}, {400, 100000}};
    for (const auto& s : sizes) {
        SCOPED_TRACE(std::to_string(s.w) + "x" + std::to_string(s.h));
        EXPECT_FALSE(driver.start(surface(s.w, s.h)));
        EXPECT_FALSE(driver.isRunning());
    }
    EXPECT_EQ(journal.launches, 0);
    EXPECT_EQ(logCount("cannot hold the game"), 4);

    launchAnswer = false; // the game itself refuses
    EXPECT_FALSE(driver.start(surface()));
    EXPECT_FALSE(driver.isRunning());
    EXPECT_EQ(journal.shutDowns, 1) << "what the launch set up is taken down again";
    EXPECT_FALSE(driver.frame(1.0 / 60.0));
    EXPECT_EQ(logCount("did not launch"), 1);
}

TEST_F(SurfaceDriverTest, FrameAnswersFalseOnceTheGameAsksToEndAndAfterTheEnd) {
    ASSERT_TRUE(driver.start(surface()));
    EXPECT_TRUE(driver.frame(1.0 / 60.0));
    engine::Director::get().end(); // as the host's quit answer does
    EXPECT_FALSE(driver.frame(1.0 / 60.0));
    driver.end();
    EXPECT_EQ(journal.shutDowns, 1);
    EXPECT_FALSE(driver.isRunning());
    EXPECT_FALSE(driver.frame(1.0 / 60.0));
    driver.end(); // twice is harmless
    EXPECT_EQ(journal.shutDowns, 1);
    // With no game, input from anywhere is dropped rather than kept for a game to come.
    fromOtherThread([&] {
        driver.touch(0, 1, 1, TouchPhase::Down);
        driver.back();
    });
    driver.touch(0, 1, 1, TouchPhase::Up);
    EXPECT_EQ(driver.pendingCalls(), 0u);
}

TEST_F(SurfaceDriverTest, ACallBackIntoTheContractFromInsideAFrameWaitsForTheNextFrame) {
    ASSERT_TRUE(driver.start(surface(400, 800)));
    int ticks = 0;
    // A host method answering at once from within the game's frame (the game's thread).
    app->onTick = [&] {
        if (++ticks == 1) {
            driver.touch(7, 1, 1, TouchPhase::Down);
            EXPECT_TRUE(driver.frame(1.0 / 60.0)) << "a frame inside a frame is skipped, not run";
        }
    };
    frames(1);
    EXPECT_TRUE(journal.lines().empty());
    EXPECT_EQ(driver.pendingCalls(), 1u);
    frames(1);
    EXPECT_EQ(journal.lines(), std::vector<std::string>{"down 7 1,799"});
    EXPECT_EQ(ticks, 2);
}

// --- Threads ------------------------------------------------------------------------------

TEST_F(SurfaceDriverTest, ThreadsCallsFromAnotherThreadRunOnTheGameThreadInOrderAtTheNextFrame) {
    ASSERT_TRUE(driver.start(surface(400, 800)));
    const std::thread::id gameThread = std::this_thread::get_id();
    fromOtherThread([&] {
        driver.touch(0, 10, 10, TouchPhase::Down);
        driver.touch(0, 20, 20, TouchPhase::Move);
        driver.touch(0, 30, 30, TouchPhase::Up);
        driver.back();
        driver.pause();
        driver.resume();
    });
    EXPECT_TRUE(journal.events.empty()) << "nothing ran on the caller's thread";
    EXPECT_EQ(driver.pendingCalls(), 6u);
    frames(1);
    EXPECT_EQ(driver.pendingCalls(), 0u);
    EXPECT_EQ(journal.lines(), (std::vector<std::string>{"down 0 10,790", "move 0 20,780", "up 0 30,770", "back",
                                                         "background", "foreground"}));
    for (const Event& e : journal.events) EXPECT_EQ(e.thread, gameThread) << e.what;

    // An end from another thread ends the game at the next frame, on the game's thread.
    fromOtherThread([&] { driver.end(); });
    EXPECT_TRUE(driver.isRunning());
    EXPECT_FALSE(driver.frame(1.0 / 60.0));
    EXPECT_FALSE(driver.isRunning());
    EXPECT_EQ(journal.shutDowns, 1);
}

TEST_F(SurfaceDriverTest, ThreadsFramesFromAnotherThreadAreRefusedAndCountedOnce) {
    ASSERT_TRUE(driver.start(surface()));
    fromOtherThread([&] {
        for (int i = 0; i < 5; ++i) EXPECT_TRUE(driver.frame(1.0 / 60.0)) << "the game goes on";
    });
    EXPECT_EQ(engine::Director::get().getFrameCount(), 0u);
    EXPECT_EQ(logCount("off the game's thread"), 1);
    driver.end();
    EXPECT_EQ(logCount("5 frames came off the game's thread"), 1);
}

TEST_F(SurfaceDriverTest, ThreadsANewStartOnANewThreadMovesTheGameThere) {
    ASSERT_TRUE(driver.start(surface()));
    frames(2);
    // A new render thread after the surface was made again: the same game, frames from there.
    std::thread::id renderThread;
    fromOtherThread([&] {
        renderThread = std::this_thread::get_id();
        ASSERT_TRUE(driver.start(surface()));
        EXPECT_TRUE(driver.frame(1.0 / 60.0));
        driver.touch(0, 5, 5, TouchPhase::Down);
    });
    EXPECT_EQ(journal.launches, 1);
    EXPECT_EQ(engine::Director::get().getFrameCount(), 3u);
    ASSERT_EQ(journal.events.size(), 1u);
    EXPECT_EQ(journal.events[0].thread, renderThread);
    // The old thread is no longer the game's: its frames are refused, its calls queued.
    EXPECT_TRUE(driver.frame(1.0 / 60.0));
    EXPECT_EQ(engine::Director::get().getFrameCount(), 3u);
    driver.touch(0, 5, 5, TouchPhase::Up);
    EXPECT_EQ(driver.pendingCalls(), 1u);
    driver.end();
    EXPECT_TRUE(driver.isRunning()) << "an end from a thread that is not the game's waits for a frame";
    EXPECT_EQ(driver.pendingCalls(), 2u);
    ASSERT_TRUE(driver.start(surface())); // back on this thread, which then ends it
    driver.end();
    EXPECT_FALSE(driver.isRunning());
}

TEST_F(SurfaceDriverTest, ThreadsInputFromManyThreadsWhileTheGameRunsArrivesWhole) {
    ASSERT_TRUE(driver.start(surface(400, 800)));
    constexpr int threads = 4;
    constexpr int touchesEach = 50;
    std::atomic<int> running{threads};
    std::vector<std::thread> senders;
    for (int t = 0; t < threads; ++t)
        senders.emplace_back([&, t] {
            for (int i = 0; i < touchesEach; ++i) {
                driver.touch(t, static_cast<float>(i), 0, TouchPhase::Down);
                driver.touch(t, static_cast<float>(i), 0, TouchPhase::Up);
            }
            --running;
        });
    while (running.load() > 0) frames(1);
    for (std::thread& sender : senders) sender.join();
    frames(1);
    // Each thread's touches in its own order, every one on the game's thread.
    std::vector<int> next(threads, 0);
    int seen = 0;
    for (const Event& e : journal.events) {
        int phaseDown = e.what.rfind("down ", 0) == 0;
        int id = 0;
        float x = 0, y = 0;
        ASSERT_EQ(std::sscanf(e.what.c_str() + (phaseDown ? 5 : 3), "%d %f,%f", &id, &x, &y), 3) << e.what;
        ASSERT_TRUE(id >= 0 && id < threads);
        EXPECT_EQ(static_cast<int>(x), next[id] / 2) << e.what;
        EXPECT_EQ(phaseDown, next[id] % 2 == 0) << e.what;
        ++next[id];
        ++seen;
        EXPECT_EQ(e.thread, std::this_thread::get_id());
    }
    EXPECT_EQ(seen, threads * touchesEach * 2);
}

} // namespace
