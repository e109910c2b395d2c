// The main-thread task queue: the one object other threads may touch.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "engine/backends/headless/HeadlessBackend.h"
#include "engine/core/Director.h"

using namespace engine;

TEST(TaskQueue, ThreadsPostWhileTheMainThreadTicksAndEveryTaskRunsInOrderOnTheMainThread) {
    Director::reset();
    HeadlessBackend backend;
    constexpr int kThreads = 4;
    constexpr int kTasks = 5000;
    const std::thread::id mainThread = std::this_thread::get_id();
    // Sized up front and filled by the tasks alone. As these run on the main thread, no lock is
    // needed.
    std::vector<std::vector<int>> seen(kThreads);
    std::atomic<bool> offMain{false};
    std::atomic<int> finishedThreads{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kTasks; ++i) {
                // t and i are copied because the task may run after the loop has moved on or the
                // posting thread has ended.
                Director::get().getTaskQueue().post([&, t, i] {
                    if (std::this_thread::get_id() != mainThread) offMain = true;
                    seen[t].push_back(i);
                });
            }
            // Counted after the thread's last post, so once the loop below sees four, every task
            // is in the queue.
            ++finishedThreads;
        });
    }
    while (finishedThreads.load() < kThreads) backend.tick(1.0 / 60.0);
    for (auto& th : threads) th.join();
    // Runs the tasks that were posted after the loop's last tick had taken its share.
    backend.tick(1.0 / 60.0);
    EXPECT_FALSE(offMain.load());
    for (int t = 0; t < kThreads; ++t) {
        ASSERT_EQ(seen[t].size(), static_cast<size_t>(kTasks)) << t;
        // Order is promised per posting thread; how the four threads interleave is left open.
        for (int i = 0; i < kTasks; ++i) ASSERT_EQ(seen[t][i], i) << "thread " << t;
    }
    Director::reset();
}

TEST(TaskQueue, TasksPostedWhileRunningWaitForTheNextTick) {
    Director::reset();
    HeadlessBackend backend;
    int ran = 0;
    Director::get().getTaskQueue().post([&] {
        ++ran;
        // A queue that ran until it was empty would count 2 in the first tick, and a task that
        // posts itself again would keep that tick from ending.
        Director::get().getTaskQueue().post([&] { ++ran; });
    });
    backend.tick(0.01);
    EXPECT_EQ(ran, 1);
    backend.tick(0.01);
    EXPECT_EQ(ran, 2);
    Director::reset();
}
