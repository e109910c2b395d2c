// The host calling the exported entry points from several of its own threads at once — dates,
// failures, bad dates and the quit — while the main thread runs the whole game: menus, the
// training page, daily, campaign and endless games. Built and run under ThreadSanitizer too
// (scripts/test): the entry points may touch nothing but the task queue and the quit flag.

#include <atomic>
#include <chrono>
#include <random>
#include <thread>
#include <vector>

#include "FaultFixture.h"
#include "saved/SavedState.h"
#include "daily/DailyCalendar.h"

namespace {

constexpr int kHostThreads = 4;
constexpr int kFrames = 1800; // thirty seconds of play

class EntryPointThreads : public FaultFixture {
protected:
    void beforeLaunch() override { store().setInt(SavedState::playerLevelKey, 7 * 30); }

    /// One step of a player who keeps moving: whatever the running scene offers.
    void playerStep(std::mt19937& random) {
        const int roll = static_cast<int>(random() % 100);
        if (PlayScene* scene = play()) {
            if (scene->gameEnded()) {
                tapControl(roll < 50 ? "resultsQuitButton" : "resultsNextButton", 0.2);
            } else if (roll < 10) {
                tapControl("startButton", 0.2);
            } else if (roll < 80) {
                swipe(static_cast<int>(random() % 4));
            } else if (roll < 90) {
                pressBack();
            } else {
                tapControl("panelQuitButton", 0.2);
            }
            return;
        }
        if (TitleScene* menu = title()) {
            static const char* const kControls[] = {
                "dailyButton",    "dailyLevelButton1",  "dailyLevelButton2", "dailyLevelButton3",
                "calendarButton", "trainingBackButton", "endlessButton",     "detonatorRow",
                "levelsButton",   "levelSquare2"};
            if (!tapControl(kControls[random() % std::size(kControls)], 0.1)) tick();
            (void)menu;
            return;
        }
        tick();
    }
};

TEST_F(EntryPointThreads, AnswersAndQuitFromHostThreadsWhileTheWholeGameRuns) {
    ASSERT_TRUE(launched);
    advance(2.0);
    ASSERT_NE(title(), nullptr);

    std::atomic<bool> stop{false};
    std::atomic<int> calls{0};
    std::vector<std::thread> hosts;
    for (int t = 0; t < kHostThreads; ++t) {
        hosts.emplace_back([t, &stop, &calls] {
            std::mt19937 random(1234u + static_cast<unsigned>(t));
            while (!stop.load()) {
                // A host answers as fast as it likes, but not faster than the game can take
                // (each new date is a durable save on the main thread).
                if (engine::Director::get().getTaskQueue().pendingCount() > 8) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                    continue;
                }
                const unsigned roll = random() % 100;
                if (roll < 60) {
                    // Mostly today, sometimes the day after or before (a new day to draw), now
                    // and then one that is no date at all.
                    const int day = roll < 5 ? 0 : roll < 15 ? 14 + static_cast<int>(random() % 3) - 1 : 14;
                    Java_com_duzezorizovareru_numbrel_AppActivity_passCalendarDate(nullptr, nullptr, 2024, 3,
                                                                                   day);
                } else if (roll < 95) {
                    Java_com_duzezorizovareru_numbrel_AppActivity_failedPassCalendarDate(nullptr, nullptr);
                } else {
                    Java_com_duzezorizovareru_numbrel_AppActivity_JNIQuit(nullptr, nullptr);
                }
                ++calls;
                std::this_thread::sleep_for(std::chrono::microseconds(200 + random() % 800));
            }
        });
    }

    std::mt19937 player(99u);
    int frames = 0;
    for (int step = 0; frames < kFrames; ++step) {
        const uint64_t before = engine::Director::get().getFrameCount();
        playerStep(player);
        frames += static_cast<int>(engine::Director::get().getFrameCount() - before);
        // Whatever arrived, the stored date is a whole one: never one answer's month with
        // another's day, and never a day that is not in its month.
        if (app->dailyProgress.calendarDateReady) {
            ASSERT_TRUE(daily::isCalendarDate(app->dailyProgress.calendarYear, app->dailyProgress.calendarMonth, app->dailyProgress.calendarDay))
                << app->dailyProgress.calendarYear << "-" << app->dailyProgress.calendarMonth << "-" << app->dailyProgress.calendarDay;
        }
        ASSERT_NE(runningScene(), nullptr);
    }
    stop.store(true);
    for (std::thread& host : hosts)
        host.join();
    tick(); // what was posted after the last frame

    EXPECT_GT(calls.load(), kHostThreads);
    EXPECT_EQ(engine::Director::get().getTaskQueue().pendingCount(), 0u);
    EXPECT_TRUE(engine::Director::get().isEndRequested()) << "a quit came";
    EXPECT_EQ(missingAssets(), 0);
    EXPECT_EQ(errorLines(), 0);
}

} // namespace
