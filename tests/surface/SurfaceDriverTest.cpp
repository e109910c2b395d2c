// The engine's surface contract (what the Java host calls): the game's life cycle, touches in
// surface pixels through the letterbox, the bounded queue of calls from other threads, and the
// rule that everything runs on the game's thread, whichever thread the host calls from. No GL
// context is current here: frames run the game and draw nothing (the JVM tests draw). A small application
// stands in for the game, noting every event with the thread it arrived on. The Threads cases run under
// ThreadSanitizer too.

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

#include "engine/backends/surface/SurfaceDriver.h"
#include "engine/core/Application.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"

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
        for (const Event& e : events)
            out.push_back(e.what);
        return out;
    }
    void note(std::string what) { events.push_back({std::move(what), std::this_thread::get_id()}); }
};

std::string at(const char* phase, const engine::Touch& touch) {
    char text[64];
    std::snprintf(text, sizeof text, "%s %d %.0f,%.0f", phase, touch.id,
                  static_cast<double>(touch.location.x), static_cast<double>(touch.location.y));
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
        for (int i = 0; i < count; ++i)
            driver.frame(1.0 / 60.0);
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
        {-1.0, 0.0},                                     // a clock that went back
        {std::numeric_limits<double>::quiet_NaN(), 0.0}, // a host's broken timer
        {std::numeric_limits<double>::infinity(), 0.0},
        {30.0, SurfaceDriver::kLongestStep}, // a stall: timers do not leap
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
    driver.touch(1, 50, 50, TouchPhase::Up);
    driver.resume();
    driver.resume();
    frames(1);
    EXPECT_GT(engine::Director::get().getTotalTime(), before);
    // The pause itself lifted the finger that was down, before the game left: the host's own
    // cancel and lift afterwards find no finger.
    EXPECT_EQ(journal.lines(),
              (std::vector<std::string>{"down 1 50,750", "cancel 1 50,750", "background", "foreground"}));
}

TEST_F(SurfaceDriverTest, StartingAgainKeepsTheGameAndFitsItIntoANewSizeButOtherFoldersRestart) {
    ASSERT_TRUE(driver.start(surface(400, 800)));
    frames(3);
    // The surface was made again, as after a lost GL context: the game under way goes on.
    ASSERT_TRUE(driver.start(surface(400, 800)));
    // Turned to landscape, then back: the same game in the same frame, between bars.
    ASSERT_TRUE(driver.start(surface(1600, 400)));
    EXPECT_EQ(driver.gameSize(), engine::Size(400, 800));
    EXPECT_EQ(driver.surfaceSize(), engine::Size(1600, 400));
    ASSERT_TRUE(driver.start(surface(400, 800)));
    EXPECT_EQ(journal.launches, 1);
    EXPECT_EQ(journal.shutDowns, 0);
    EXPECT_EQ(engine::Director::get().getFrameCount(), 3u);

    // Another folder (or language) is another game: the first ends, saved, first.
    ASSERT_TRUE(driver.start(surface(800, 400, "/tmp/other-data")));
    EXPECT_EQ(journal.launches, 2);
    EXPECT_EQ(journal.shutDowns, 1);
    EXPECT_EQ(engine::Director::get().getFrameCount(), 0u);
    // That one began on a landscape surface: it is laid out in the portrait frame of its height.
    EXPECT_EQ(driver.gameSize(), engine::Size(225, 400));
}

TEST_F(SurfaceDriverTest, TouchesFindTheGameThroughTheLetterboxOfAnyShape) {
    ASSERT_TRUE(driver.start(surface(400, 800)));
    // Landscape, 1600 x 400: the 400 x 800 frame at half size, 700 pixels of bar each side.
    ASSERT_TRUE(driver.start(surface(1600, 400)));
    driver.touch(1, 800, 100, TouchPhase::Down); // (200, 600) in the game
    driver.touch(1, 900, 400, TouchPhase::Up);   // the bottom right corner
    driver.touch(2, 100, 200, TouchPhase::Down); // on the left bar: not the game's
    driver.touch(2, 700, 200, TouchPhase::Move); // nor what that finger does next
    driver.touch(2, 700, 200, TouchPhase::Up);
    // A square surface: the frame is 400 x 800 in 300 x 600, centred across.
    ASSERT_TRUE(driver.start(surface(600, 600)));
    driver.touch(3, 450, 0, TouchPhase::Down); // the top right corner
    driver.touch(3, 450, 0, TouchPhase::Cancel);
    EXPECT_EQ(journal.lines(), (std::vector<std::string>{"down 1 200,600", "up 1 400,0", "down 3 400,800",
                                                         "cancel 3 400,800"}));
    EXPECT_EQ(journal.launches, 1);
}

TEST_F(SurfaceDriverTest, AFrameWithNoGlContextRunsTheGameAndSaysOnceThatItDrawsNothing) {
    ASSERT_TRUE(driver.start(surface()));
    frames(5);
    EXPECT_EQ(engine::Director::get().getFrameCount(), 5u);
    EXPECT_EQ(logCount("no GL context current"), 1);
    EXPECT_EQ(driver.renderer().contextsStarted(), 0);
}

TEST_F(SurfaceDriverTest, StartsThatCannotRunAreRefusedAndLeaveNoGame) {
    const struct { int w, h; } sizes[] = {{0, 800}, {400, 0}, {-1, 800}, {400, 100000}};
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
    EXPECT_EQ(journal.lines(), (std::vector<std::string>{"down 0 10,790", "move 0 20,780", "up 0 30,770",
                                                         "back", "background", "foreground"}));
    for (const Event& e : journal.events)
        EXPECT_EQ(e.thread, gameThread) << e.what;

    // An end from another thread ends the game there and then, as the host's GL thread may be
    // gone; what still waited is dropped with the game.
    fromOtherThread([&] {
        driver.touch(0, 10, 10, TouchPhase::Down);
        driver.end();
    });
    EXPECT_FALSE(driver.isRunning());
    EXPECT_EQ(journal.shutDowns, 1);
    EXPECT_EQ(driver.pendingCalls(), 0u);
    EXPECT_FALSE(driver.frame(1.0 / 60.0));
}

TEST_F(SurfaceDriverTest, ThreadsACallOnTheGameThreadRunsWhatOtherThreadsSentBeforeIt) {
    // The host's UI thread queues a call, then the GL thread makes one of its own before the
    // next frame: the two take effect in the order they were made.
    struct Case {
        const char* what;
        std::function<void(SurfaceDriver&)> before; // on the game's thread, first
        std::function<void(SurfaceDriver&)> queued; // from another thread
        std::function<void(SurfaceDriver&)> here;   // on the game's thread, after it
        bool pausedAfter;
        std::vector<std::string> lines;
    };
    const std::vector<Case> cases = {
        {"a queued pause, then a resume here",
         [](SurfaceDriver&) {},
         [](SurfaceDriver& d) { d.pause(); },
         [](SurfaceDriver& d) { d.resume(); },
         false,
         {"background", "foreground"}},
        {"a queued resume, then a pause here",
         [](SurfaceDriver& d) { d.pause(); },
         [](SurfaceDriver& d) { d.resume(); },
         [](SurfaceDriver& d) { d.pause(); },
         true,
         {"background", "foreground", "background"}},
        {"a queued finger down, then a pause here",
         [](SurfaceDriver&) {},
         [](SurfaceDriver& d) { d.touch(0, 10, 10, TouchPhase::Down); },
         [](SurfaceDriver& d) { d.pause(); },
         true,
         {"down 0 10,790", "cancel 0 10,790", "background"}},
        {"a queued tap, then the surface turned here",
         [](SurfaceDriver&) {},
         [](SurfaceDriver& d) {
             d.touch(0, 10, 10, TouchPhase::Down);
             d.touch(0, 10, 10, TouchPhase::Up);
         },
         // The tap was made on the portrait surface: it is found through that surface's box.
         [](SurfaceDriver& d) { ASSERT_TRUE(d.start(surface(1600, 400))); },
         false,
         {"down 0 10,790", "up 0 10,790"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(driver.start(surface(400, 800)));
        c.before(driver);
        fromOtherThread([&] { c.queued(driver); });
        c.here(driver);
        EXPECT_EQ(driver.pendingCalls(), 0u);
        EXPECT_EQ(driver.isPaused(), c.pausedAfter);
        const double before = engine::Director::get().getTotalTime();
        frames(1);
        EXPECT_EQ(engine::Director::get().getTotalTime() > before, !c.pausedAfter);
        EXPECT_EQ(journal.lines(), c.lines);
        driver.end();
        journal.events.clear();
    }
}

TEST_F(SurfaceDriverTest, ThreadsFramesFromAnotherThreadAreRefusedAndCountedOnce) {
    ASSERT_TRUE(driver.start(surface()));
    fromOtherThread([&] {
        for (int i = 0; i < 5; ++i)
            EXPECT_TRUE(driver.frame(1.0 / 60.0)) << "the game goes on";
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
    driver.end(); // from a thread that is no longer the game's: at once all the same
    EXPECT_FALSE(driver.isRunning());
    EXPECT_EQ(journal.shutDowns, 1);
}

TEST_F(SurfaceDriverTest, ThreadsAFloodOfTouchesStaysBoundedAndKeepsEveryDownLiftAndKey) {
    ASSERT_TRUE(driver.start(surface(400, 800)));
    // Between two frames another thread sends far more than the queue holds: fingers that move
    // on and on (two of them, interleaved), taps, the Back key, pause and resume.
    fromOtherThread([&] {
        driver.touch(0, 0, 0, TouchPhase::Down);
        driver.touch(1, 0, 0, TouchPhase::Down);
        for (int i = 1; i <= 200000; ++i) {
            driver.touch(i % 2, static_cast<float>(i % 400), 0, TouchPhase::Move);
            if (i % 1000 == 0) {
                driver.touch(9, 1, 1, TouchPhase::Down);
                driver.touch(9, 2, 2, TouchPhase::Up);
            }
        }
        driver.touch(0, 5, 5, TouchPhase::Up);
        driver.touch(1, 6, 6, TouchPhase::Up);
        driver.back();
        driver.pause();
        driver.resume();
        // The 400 taps, the two lifts, the keys and the moves the queue keeps.
        EXPECT_LE(driver.pendingCalls(), SurfaceDriver::kQueueForMoves + 807);
        // Taps past the limit are refused whole, down and lift; a finger let down is let up.
        for (int i = 0; i < static_cast<int>(SurfaceDriver::kQueueLimit); ++i) {
            driver.touch(20, 1, 1, TouchPhase::Down);
            driver.touch(20, 2, 2, TouchPhase::Up);
        }
        EXPECT_LE(driver.pendingCalls(), SurfaceDriver::kQueueLimit + 1);
    });
    frames(1);
    EXPECT_EQ(driver.pendingCalls(), 0u);
    int downs = 0, ups = 0, taps = 0, moves = 0;
    std::vector<std::string> rest;
    for (const std::string& line : journal.lines()) {
        if (line.rfind("move", 0) == 0)
            ++moves;
        else if (line.rfind("down 9", 0) == 0 || line.rfind("up 9", 0) == 0)
            ++taps;
        else if (line.rfind("down 20", 0) == 0)
            ++downs;
        else if (line.rfind("up 20", 0) == 0)
            ++ups;
        else
            rest.push_back(line);
    }
    EXPECT_EQ(taps, 400) << "every tap of the flood of moves";
    EXPECT_GT(downs, 0);
    EXPECT_EQ(downs, ups) << "each finger let down is lifted";
    EXPECT_LT(downs, static_cast<int>(SurfaceDriver::kQueueLimit));
    EXPECT_LE(moves, static_cast<int>(SurfaceDriver::kQueueForMoves) + 1);
    EXPECT_EQ(rest, (std::vector<std::string>{"down 0 0,800", "down 1 0,800", "up 0 5,795", "up 1 6,794",
                                              "back", "background", "foreground"}));
    EXPECT_EQ(logCount("new touches are dropped"), 1);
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
    while (running.load() > 0)
        frames(1);
    for (std::thread& sender : senders)
        sender.join();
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
