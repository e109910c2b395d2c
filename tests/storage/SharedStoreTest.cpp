// One store file shared by several stores and processes: each flush lays its changed keys over
// what is on disk, the file parses at every moment, a writer held or killed at any step of its
// flush leaves the old or the new state for the next process to start, and a lock held too long
// is waited for, then gone around.

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include "StoreTestSupport.h"
#include "engine/storage/SettingsStore.h"

namespace {

using engine::SettingsStore;
using engine::SettingsValue;
using storetest::LogCapture;
using storetest::ScratchFolder;
using Values = std::map<std::string, SettingsValue>;

std::string storePath(const ScratchFolder& folder) {
    return folder.file(SettingsStore::fileName);
}

/// The values of a store file read as bytes, without any store or lock; nothing when it is
/// missing or does not parse.
std::optional<Values> rawValues(const std::string& file) {
    if (!std::filesystem::exists(file)) return std::nullopt;
    Values values;
    const char* reason = nullptr;
    if (!SettingsStore::decode(storetest::readWhole(file), values, reason)) return std::nullopt;
    return values;
}

/// Names in the folder other than the store, its previous copy and its lock.
std::vector<std::string> strayFiles(const ScratchFolder& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
        const std::string name = entry.path().filename().string();
        if (name != SettingsStore::fileName && name != std::string(SettingsStore::fileName) + ".prev" &&
            name != std::string(SettingsStore::fileName) + ".lock")
            names.push_back(name);
    }
    return names;
}

TEST(SettingsStoreSharing, StoresOnOneFileKeepEachOthersKeysAndTheLastWriteOfAKeyWins) {
    ScratchFolder folder;
    const std::string path = storePath(folder);
    SettingsStore first, second;
    first.open(path);
    second.open(path);

    first.setInt("oeerf003", 21);
    first.setString("shared", "first");
    ASSERT_TRUE(first.flush());
    second.setBool("oeerf001", false);
    second.setString("shared", "second");
    ASSERT_TRUE(second.flush());
    // The second store learnt the first's key from the file it wrote over.
    EXPECT_EQ(second.getInt("oeerf003", 0), 21);

    first.setInt("oeerf005", 900);
    ASSERT_TRUE(first.flush());
    EXPECT_FALSE(first.getBool("oeerf001", true));
    EXPECT_EQ(first.getString("shared", ""), "second") << "a key this store did not change again is the file's";

    SettingsStore reader;
    reader.open(path);
    const Values expected{{"oeerf001", false},
                          {"oeerf003", int32_t{21}},
                          {"oeerf005", int32_t{900}},
                          {"shared", std::string("second")}};
    EXPECT_EQ(reader.contents(), expected);
}

// The state writer `w` is in after its flush number `n`: a counter and a text whose length moves
// with it, so a torn or mixed file could not pass for a whole one.
std::string writerText(int w, int32_t n) {
    return std::string(static_cast<size_t>(200 + (n * 37 + w * 11) % 1500), static_cast<char>('a' + w)) +
           std::to_string(n);
}

// Every writer's pair in `values` is one that writer flushed (or absent); fills counters.
bool consistent(const Values& values, int writers, std::vector<int32_t>& counters) {
    counters.assign(static_cast<size_t>(writers), 0);
    for (int w = 0; w < writers; ++w) {
        auto count = values.find("count" + std::to_string(w));
        auto text = values.find("text" + std::to_string(w));
        if (count == values.end() && text == values.end()) continue;
        if (count == values.end() || text == values.end()) return false;
        const int32_t* n = std::get_if<int32_t>(&count->second);
        const std::string* t = std::get_if<std::string>(&text->second);
        if (!n || !t || *t != writerText(w, *n)) return false;
        counters[static_cast<size_t>(w)] = *n;
    }
    return true;
}

TEST(SettingsStoreProcesses, FourWritersAndProcessesStartingMeanwhileNeverMeetADamagedFileOrLoseAValue) {
    constexpr int writers = 4;
    const int32_t flushesEach = 60 * storetest::soakFactor();
    ScratchFolder folder;
    const std::string path = storePath(folder);
    {
        SettingsStore store;
        store.open(path);
        store.setInt("oeerf003", 70); // the player's progress, which no writer touches
        ASSERT_TRUE(store.flush());
    }

    // The writers open the store together, so each one's flushes go over the others'.
    int gate[2];
    ASSERT_EQ(pipe(gate), 0);
    std::vector<pid_t> children;
    for (int w = 0; w < writers; ++w) {
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(gate[1]);
            char go = 0;
            if (read(gate[0], &go, 1) != 0) _exit(7);
            LogCapture log;
            SettingsStore store;
            store.open(path);
            for (int32_t n = 1; n <= flushesEach; ++n) {
                store.setInt("count" + std::to_string(w), n);
                store.setString("text" + std::to_string(w), writerText(w, n));
                if (!store.flush()) _exit(3);
                usleep(500); // a game's saves come between moves, not back to back
            }
            _exit(log.lines.empty() ? 0 : 4);
        }
        children.push_back(child);
    }
    close(gate[0]);
    close(gate[1]); // all go

    // Meanwhile processes start, each reading the store as the game does at start-up, and the
    // file itself is read as bytes, with no lock, as often as we can.
    int starts = 0, rawReads = 0;
    std::vector<int32_t> lastSeen(writers, 0);
    auto writersLeft = [&] {
        int left = 0;
        for (pid_t& child : children) {
            if (child <= 0) continue;
            int status = 0;
            if (waitpid(child, &status, WNOHANG) == child) {
                EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a writer failed, status " << status;
                child = 0;
            } else {
                ++left;
            }
        }
        return left;
    };
    do {
        pid_t starter = fork();
        ASSERT_GE(starter, 0);
        if (starter == 0) {
            LogCapture log;
            SettingsStore store;
            store.open(path);
            std::vector<int32_t> counters;
            const bool whole = consistent(store.contents(), writers, counters) && store.getInt("oeerf003", 0) == 70;
            _exit(!log.lines.empty() ? 5 : whole ? 0 : 6);
        }
        for (int look = 0; look < 20; ++look) {
            std::optional<Values> values = rawValues(path);
            ASSERT_TRUE(values.has_value()) << "the store file was missing or did not parse at one moment";
            std::vector<int32_t> counters;
            ASSERT_TRUE(consistent(*values, writers, counters));
            ASSERT_EQ(std::get<int32_t>(values->at("oeerf003")), 70);
            for (int w = 0; w < writers; ++w) {
                ASSERT_GE(counters[static_cast<size_t>(w)], lastSeen[static_cast<size_t>(w)])
                    << "writer " << w << "'s value went back to an older one";
                lastSeen[static_cast<size_t>(w)] = counters[static_cast<size_t>(w)];
            }
            ++rawReads;
        }
        int status = 0;
        ASSERT_EQ(waitpid(starter, &status, 0), starter);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
            << "a process starting meanwhile read a damaged store (status " << status << ")";
        ++starts;
    } while (writersLeft() > 0);
    std::printf("store: %d writers x %d flushes, %d processes started meanwhile, %d unlocked reads of the file\n",
                writers, flushesEach, starts, rawReads);

    // Every writer's last value is there: none wiped another's.
    SettingsStore store;
    store.open(path);
    std::vector<int32_t> counters;
    ASSERT_TRUE(consistent(store.contents(), writers, counters));
    EXPECT_EQ(counters, std::vector<int32_t>(writers, flushesEach));
    EXPECT_EQ(store.getInt("oeerf003", 0), 70);
    EXPECT_TRUE(rawValues(path + ".prev").has_value());
    EXPECT_TRUE(strayFiles(folder).empty()) << strayFiles(folder).front();
}

// A writer that goes on from what the store holds for it, one more each flush, until `stop`
// exists; then it writes the last value it flushed to `result`.
[[noreturn]] void runWriter(const std::string& path, int w, const std::string& stop, const std::string& result) {
    LogCapture log;
    SettingsStore store;
    store.open(path);
    if (!log.lines.empty()) _exit(4); // it met a damaged file
    int32_t n = store.getInt("count" + std::to_string(w), 0);
    while (!std::filesystem::exists(stop)) {
        ++n;
        store.setInt("count" + std::to_string(w), n);
        store.setString("text" + std::to_string(w), writerText(w, n));
        if (!store.flush()) _exit(3);
    }
    storetest::writeWhole(result, std::to_string(n));
    _exit(0);
}

TEST(SettingsStoreProcesses, WritersKilledMidFlushAtRandomAndStartedAgainLoseNothingTheyFlushed) {
    constexpr int writers = 4;
    const int kills = 40 * storetest::soakFactor();
    ScratchFolder folder, results;
    const std::string path = storePath(folder);
    const std::string stop = results.file("stop");
    std::vector<pid_t> running(writers, 0);
    auto start = [&](int w) {
        pid_t child = fork();
        if (child == 0) runWriter(path, w, stop, results.file("last" + std::to_string(w)));
        running[static_cast<size_t>(w)] = child;
        return child > 0;
    };
    for (int w = 0; w < writers; ++w)
        ASSERT_TRUE(start(w));

    std::mt19937 random(20261225u);
    std::vector<int32_t> lastSeen(writers, 0);
    int killed = 0, finished = 0, looks = 0;
    bool created = false;
    while (finished < writers) {
        usleep(static_cast<useconds_t>(std::uniform_int_distribution<int>(1000, 8000)(random)));
        ++looks;
        // The file is whole at every look, and no writer's value goes back.
        std::optional<Values> values = rawValues(path);
        if (values) {
            created = true;
            std::vector<int32_t> counters;
            ASSERT_TRUE(consistent(*values, writers, counters));
            for (int w = 0; w < writers; ++w) {
                ASSERT_GE(counters[static_cast<size_t>(w)], lastSeen[static_cast<size_t>(w)]) << "writer " << w;
                lastSeen[static_cast<size_t>(w)] = counters[static_cast<size_t>(w)];
            }
        } else {
            ASSERT_FALSE(created) << "the store file was missing or did not parse at one moment";
        }
        const int victim = std::uniform_int_distribution<int>(0, writers - 1)(random);
        finished = 0;
        for (int w = 0; w < writers; ++w) {
            pid_t& child = running[static_cast<size_t>(w)];
            if (child == 0) {
                ++finished;
                continue;
            }
            int status = 0;
            if (w == victim && killed < kills) {
                kill(child, SIGKILL);
                ASSERT_EQ(waitpid(child, &status, 0), child);
                if (WIFSIGNALED(status) && ++killed == kills) storetest::writeWhole(stop, "");
            } else if (waitpid(child, &status, WNOHANG) != child) {
                continue;
            }
            ASSERT_TRUE(WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) == 0))
                << "writer " << w << " failed, status " << status;
            if (WIFEXITED(status)) {
                child = 0;
                ++finished;
            } else {
                ASSERT_TRUE(start(w)); // started again, as a player opens the game again
            }
        }
    }
    EXPECT_EQ(killed, kills);
    std::vector<int32_t> lastFlushed;
    for (int w = 0; w < writers; ++w)
        lastFlushed.push_back(std::stoi(storetest::readWhole(results.file("last" + std::to_string(w)))));
    std::printf("store: %d writers, %d flushes in all, %d killed mid-run and started again, %d unlocked reads\n",
                writers, lastFlushed[0] + lastFlushed[1] + lastFlushed[2] + lastFlushed[3], killed, looks);

    LogCapture log;
    SettingsStore store;
    store.open(path);
    EXPECT_TRUE(log.lines.empty()) << log.lines.front();
    std::vector<int32_t> counters;
    ASSERT_TRUE(consistent(store.contents(), writers, counters));
    EXPECT_EQ(counters, lastFlushed) << "each writer's last flush is in the file";
    EXPECT_TRUE(strayFiles(folder).empty()) << strayFiles(folder).front();
}

// --- A writer held at each step of its flush --------------------------------------------------

Values serialState(int32_t serial) {
    return {{"serial", serial}, {"text", std::string(static_cast<size_t>(500 + serial * 300), 's')}};
}

void writeSerial(SettingsStore& store, int32_t serial) {
    store.setInt("serial", serial);
    store.setString("text", std::get<std::string>(serialState(serial).at("text")));
}

struct Pipe {
    int fds[2] = {-1, -1};
    Pipe() { EXPECT_EQ(pipe(fds), 0); }
    ~Pipe() {
        for (int fd : fds)
            if (fd >= 0) close(fd);
    }
    void send() const { EXPECT_EQ(write(fds[1], "x", 1), 1); }
    bool receive() const {
        char c = 0;
        return read(fds[0], &c, 1) == 1;
    }
};

const char* stepName(SettingsStore::Step step) {
    switch (step) {
    case SettingsStore::Step::Locked:
        return "locked";
    case SettingsStore::Step::TemporaryWritten:
        return "temporary written";
    case SettingsStore::Step::PreviousKept:
        return "previous kept";
    case SettingsStore::Step::Replaced:
        return "replaced";
    }
    return "";
}

TEST(SettingsStoreSteps, WriterHeldOrKilledAtEachStepLeavesAWholeFileAndTheNextStartReadsOldOrNew) {
    using Step = SettingsStore::Step;
    for (Step held : {Step::Locked, Step::TemporaryWritten, Step::PreviousKept, Step::Replaced}) {
        for (bool killed : {true, false}) {
            SCOPED_TRACE(std::string(stepName(held)) + (killed ? ", killed" : ", released"));
            ScratchFolder folder;
            const std::string path = storePath(folder);
            {
                SettingsStore store;
                store.open(path);
                writeSerial(store, 0);
                ASSERT_TRUE(store.flush());
                writeSerial(store, 1);
                ASSERT_TRUE(store.flush()); // the store holds 1, its previous copy 0
            }
            Pipe reached, resume;
            pid_t writer = fork();
            ASSERT_GE(writer, 0);
            if (writer == 0) {
                SettingsStore store;
                store.open(path);
                store.setStepHook([&](Step step) {
                    if (step != held) return;
                    reached.send();
                    resume.receive();
                });
                writeSerial(store, 2);
                _exit(store.flush() ? 0 : 3);
            }
            ASSERT_TRUE(reached.receive());

            // Held there, with the lock: the file on disk is whole, and the previous copy too.
            const bool renamed = held == Step::Replaced;
            EXPECT_EQ(rawValues(path), serialState(renamed ? 2 : 1));
            const bool previousMoved = held == Step::PreviousKept || held == Step::Replaced;
            EXPECT_EQ(rawValues(path + ".prev"), serialState(previousMoved ? 1 : 0));

            // A process starting now waits for the lock, then reads a whole state.
            pid_t starter = fork();
            ASSERT_GE(starter, 0);
            if (starter == 0) {
                LogCapture log;
                SettingsStore store;
                store.open(path);
                const int32_t serial = store.getInt("serial", -1);
                const bool whole = serial >= 0 && store.contents() == serialState(serial);
                _exit(!log.lines.empty() ? 20 : whole ? serial : 21);
            }
            int status = 0;
            if (killed) {
                kill(writer, SIGKILL);
                ASSERT_EQ(waitpid(writer, &status, 0), writer);
                EXPECT_TRUE(WIFSIGNALED(status));
            } else {
                resume.send();
                ASSERT_EQ(waitpid(writer, &status, 0), writer);
                EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
            }
            ASSERT_EQ(waitpid(starter, &status, 0), starter);
            ASSERT_TRUE(WIFEXITED(status)) << status;
            const int expected = killed && !renamed ? 1 : 2;
            EXPECT_EQ(WEXITSTATUS(status), expected);

            // The starter held the lock after the writer: whatever the dead writer left is gone.
            EXPECT_TRUE(strayFiles(folder).empty()) << strayFiles(folder).front();
            LogCapture log;
            SettingsStore after;
            after.open(path);
            EXPECT_EQ(after.contents(), serialState(expected));
            EXPECT_TRUE(log.lines.empty());
        }
    }
}

TEST(SettingsStoreSharing, LockHeldTooLongIsWaitedForThenTheFlushGoesOnAndSaysSo) {
    ScratchFolder folder;
    const std::string path = storePath(folder);
    SettingsStore store;
    store.open(path);
    store.setLockWaitMicroseconds(2000);

    // Another process stuck while holding the lock (its own descriptor: flock locks conflict).
    const int held = ::open((path + ".lock").c_str(), O_RDWR | O_CREAT, 0600);
    ASSERT_GE(held, 0);
    ASSERT_EQ(flock(held, LOCK_EX), 0);
    LogCapture log;
    store.setInt("oeerf003", 14);
    EXPECT_TRUE(store.flush());
    store.setInt("oeerf003", 21);
    EXPECT_TRUE(store.flush());
    ASSERT_EQ(log.lines.size(), 1u) << "said once, not at every flush";
    EXPECT_NE(log.lines[0].find("held its lock"), std::string::npos) << log.lines[0];
    close(held);

    SettingsStore reader;
    reader.open(path);
    EXPECT_EQ(reader.getInt("oeerf003", 0), 21);
}

} // namespace
