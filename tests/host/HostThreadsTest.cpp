// The date entry points called from many host threads at once while the main thread ticks.
// Built and run under ThreadSanitizer too (no JVM here): the entry points may touch nothing but
// the task queue, and every answer must be handled whole on the main thread.

#include <atomic>
#include <thread>
#include <vector>

#include "BridgeFixture.h"

namespace {

constexpr int hostThreads = 6;
constexpr int answersPerThread = 40;

// Thread t answers dates of year 2000 + t; month and day follow from the answer's number, so a
// stored triple that mixes two answers shows.
int monthFor(int answer) {
    return 1 + answer % 12;
}
int dayFor(int answer) {
    return 1 + answer % 28;
}

class HostThreads : public BridgeFixture {};

TEST_F(HostThreads, DateAnswersFromManyThreadsWhileTickingAreHandledWholeOnTheMainThread) {
    // Count what reaches the main thread; the handlers run there, so plain ints are enough.
    int dates = 0;
    int failures = 0;
    CrossPlat::setDateHandlers([&] { ++dates; }, [&] { ++failures; });

    std::atomic<int> running{hostThreads};
    std::vector<std::thread> threads;
    for (int t = 0; t < hostThreads; ++t) {
        threads.emplace_back([t, &running] {
            for (int i = 0; i < answersPerThread; ++i) {
                if (i % 4 == 3) {
                    Java_com_duzezorizovareru_numbrel_AppActivity_failedPassCalendarDate(nullptr, nullptr);
                } else {
                    Java_com_duzezorizovareru_numbrel_AppActivity_passCalendarDate(nullptr, nullptr, 2000 + t,
                                                                                   monthFor(i), dayFor(i));
                }
            }
            --running;
        });
    }

    auto storedTripleIsOneAnswer = [&] {
        if (app->dailyProgress.calendarYear == -1) return app->dailyProgress.calendarMonth == -1 && app->dailyProgress.calendarDay == -1;
        int t = app->dailyProgress.calendarYear - 2000;
        if (t < 0 || t >= hostThreads) return false;
        for (int i = 0; i < answersPerThread; ++i)
            if (app->dailyProgress.calendarMonth == monthFor(i) && app->dailyProgress.calendarDay == dayFor(i)) return true;
        return false;
    };
    while (running.load() > 0) {
        tick();
        ASSERT_TRUE(storedTripleIsOneAnswer())
            << app->dailyProgress.calendarYear << "-" << app->dailyProgress.calendarMonth << "-" << app->dailyProgress.calendarDay;
    }
    for (std::thread& thread : threads)
        thread.join();
    tick(); // the answers posted after the last tick

    EXPECT_EQ(engine::Director::get().getTaskQueue().pendingCount(), 0u);
    EXPECT_EQ(dates, hostThreads * answersPerThread * 3 / 4);
    EXPECT_EQ(failures, hostThreads * answersPerThread / 4);
    EXPECT_TRUE(storedTripleIsOneAnswer());
    EXPECT_NE(app->dailyProgress.calendarYear, -1);
}

TEST_F(HostThreads, QuitFromAnotherThreadOnlyRequestsTheEnd) {
    std::thread host([] { Java_com_duzezorizovareru_numbrel_AppActivity_JNIQuit(nullptr, nullptr); });
    host.join();
    EXPECT_TRUE(engine::Director::get().isEndRequested());
    EXPECT_EQ(engine::Director::get().getTaskQueue().pendingCount(), 0u);
}

} // namespace
