// Stores on one file from several threads, each with its own instance, as separate processes
// would have: the lock, the temporary names and the notice board are shared between them and
// must hold under ThreadSanitizer too (scripts/test runs these by the "Threads" in their name).

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/storage/SettingsStore.h"
#include "storage/StoreTestSupport.h"

namespace {

using engine::SettingsStore;
using engine::SettingsValue;
using storetest::ScratchFolder;
using Values = std::map<std::string, SettingsValue>;

constexpr int kWriters = 4;
constexpr int32_t kFlushesEach = 40;

// The text is a run of one letter per writer, 100 to 999 long, followed by n in decimal. Writer 1
// at n = 2 gives 100 + (106 + 7) % 900 = 213 times 'l', then "2". Letter, length and suffix all
// follow from w and n, so a text from another writer or another flush does not match.
std::string writerText(int w, int32_t n) {
    return std::string(static_cast<size_t>(100 + (n * 53 + w * 7) % 900), static_cast<char>('k' + w)) +
           std::to_string(n);
}

// Each writer's counter and text agree (or are both absent); the counters, or nothing.
std::optional<std::vector<int32_t>> counters(const Values& values) {
    // A writer with nothing in the file stays at 0, which no real counter uses because the writers
    // count from 1.
    std::vector<int32_t> seen(kWriters, 0);
    for (int w = 0; w < kWriters; ++w) {
        auto count = values.find("count" + std::to_string(w));
        auto text = values.find("text" + std::to_string(w));
        if (count == values.end() && text == values.end()) continue;
        // One key without its partner means that part of a flush became visible, since a writer
        // sets both before flushing.
        if (count == values.end() || text == values.end()) return std::nullopt;
        const int32_t* n = std::get_if<int32_t>(&count->second);
        const std::string* t = std::get_if<std::string>(&text->second);
        if (!n || !t || *t != writerText(w, *n)) return std::nullopt;
        seen[static_cast<size_t>(w)] = *n;
    }
    return seen;
}

TEST(SettingsStoreThreads, FourThreadsFlushingOneFileWhileOthersOpenItKeepEveryValue) {
    ScratchFolder folder;
    const std::string path = folder.file(SettingsStore::fileName);
    {
        SettingsStore store;
        store.open(path);
        store.setInt("oeerf003", 70);
        ASSERT_TRUE(store.flush());
    }
    storetest::LogCapture log;
    std::atomic<bool> go{false};
    std::atomic<int> failedFlushes{0}, writersDone{0}, badOpens{0}, opens{0};
    std::vector<std::thread> threads;
    for (int w = 0; w < kWriters; ++w) {
        // The index is captured by value because the loop changes it; everything else is by
        // reference and outlives the threads, which are joined below.
        threads.emplace_back([&, w] {
            while (!go.load())
                std::this_thread::yield();
            // Opened once and kept for all the flushes, so this instance is not reopened to pick
            // up the other writers' keys. The final check passes only if no flush drops them from
            // the file.
            SettingsStore store;
            store.open(path);
            for (int32_t n = 1; n <= kFlushesEach; ++n) {
                store.setInt("count" + std::to_string(w), n);
                store.setString("text" + std::to_string(w), writerText(w, n));
                if (!store.flush()) ++failedFlushes;
            }
            ++writersDone;
        });
    }
    // Two threads keep starting stores meanwhile, as new processes would.
    for (int r = 0; r < 2; ++r) {
        threads.emplace_back([&] {
            while (!go.load())
                std::this_thread::yield();
            // The body runs before the condition is tested, so each reader opens the file at least
            // once even if the writers are already done.
            do {
                SettingsStore store;
                store.open(path);
                if (!counters(store.contents()) || store.getInt("oeerf003", 0) != 70) ++badOpens;
                ++opens;
            } while (writersDone.load() < kWriters);
        });
    }
    go = true;
    for (std::thread& thread : threads)
        thread.join();

    EXPECT_EQ(failedFlushes.load(), 0);
    EXPECT_EQ(badOpens.load(), 0);
    EXPECT_GT(opens.load(), 0);
    EXPECT_TRUE(log.lines.empty()) << log.lines.front();
    SettingsStore store;
    store.open(path);
    // An empty optional differs from any vector, so a torn pair fails here as well as a counter
    // below 40.
    EXPECT_EQ(counters(store.contents()), std::vector<int32_t>(kWriters, kFlushesEach));
    EXPECT_TRUE(storetest::leftoverTemporaries(folder.path()).empty());
}

TEST(SettingsStoreThreads, StoreOpenedWhileAWriterIsHeldAtEachStepReadsTheWriterFinishedState) {
    using Step = SettingsStore::Step;
    for (Step held : {Step::Locked, Step::TemporaryWritten, Step::PreviousKept, Step::Replaced}) {
        SCOPED_TRACE(static_cast<int>(held));
        ScratchFolder folder;
        const std::string path = folder.file(SettingsStore::fileName);
        {
            SettingsStore store;
            store.open(path);
            store.setInt("serial", 1);
            ASSERT_TRUE(store.flush());
        }
        std::mutex mutex;
        std::condition_variable changed;
        bool reached = false, resume = false;
        std::thread writer([&] {
            SettingsStore store;
            store.open(path);
            // The hook runs inside flush on the writer's thread and stops it at the chosen step;
            // the other steps pass straight through.
            store.setStepHook([&](Step step) {
                if (step != held) return;
                std::unique_lock<std::mutex> hold(mutex);
                reached = true;
                changed.notify_all();
                // Waiting releases the mutex, which lets the main thread see reached and later set
                // resume.
                changed.wait(hold, [&] { return resume; });
            });
            store.setInt("serial", 2);
            EXPECT_TRUE(store.flush());
        });
        {
            std::unique_lock<std::mutex> hold(mutex);
            // The starter is launched only after this, when the writer is already inside its
            // flush; earlier it could rightly read 1.
            changed.wait(hold, [&] { return reached; });
        }
        // Tells a starter that stored nothing (-1) from one that found no serial (0) or the old
        // one (1).
        std::atomic<int32_t> seen{-1};
        std::thread starter([&] {
            SettingsStore store;
            store.open(path); // waits for the held writer's lock
            seen = store.getInt("serial", 0);
        });
        {
            std::lock_guard<std::mutex> hold(mutex);
            resume = true;
        }
        changed.notify_all();
        writer.join();
        starter.join();
        EXPECT_EQ(seen.load(), 2);
    }
}

} // namespace
