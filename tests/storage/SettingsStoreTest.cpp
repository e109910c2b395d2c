/*
 * Checks that a settings store keeps its values through reopening, other processes, sudden kills,
 * damaged files and failing system calls. The usual path is to set values, flush, and open the
 * same file with a second store, so that what is compared came from disk and not from memory.
 * Damage is written straight into the store file, or handed to the decoder as bytes. Failures come
 * from replaced system calls that share one countdown, which has to be set right before the flush
 * under test. The log is captured where the number of messages matters.
 */
#include "engine/storage/SettingsStore.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <csignal>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "StoreTestSupport.h"

using engine::SettingsStore;
using engine::SettingsValue;
using storetest::LogCapture;
using storetest::ScratchFolder;

namespace {

std::string storePath(const ScratchFolder& folder) {
    return folder.file(SettingsStore::fileName);
}

// Runs `body` in a forked child; answers its exit status (or -1 when it did not exit).
template <typename Body> int inChildProcess(Body body) {
    // The child gets a copy of the parent's memory, so what it stores can reach the parent only
    // through the disk or its exit status.
    pid_t child = fork();
    // _exit skips the exit handlers and stdio buffers copied from the parent, which would
    // otherwise run or print twice. A failed expectation in the child would not reach the parent's
    // test, so the body answers with a number from 0 to 255.
    if (child == 0) _exit(body());
    int status = 0;
    // A failed fork, a failed wait and a child ended by a signal all answer -1, which no exit
    // status can equal.
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

TEST(SettingsStoreValues, MissingKeysAndFreshStoreReadDefaults) {
    ScratchFolder folder;
    LogCapture log;
    SettingsStore store;
    store.openInFolder(folder.path());
    // The same absent key is asked with both defaults, so the answer can only come from the
    // argument.
    EXPECT_TRUE(store.getBool("oeerf001", true));
    EXPECT_FALSE(store.getBool("oeerf001", false));
    EXPECT_EQ(store.getInt("oeerf003", 0), 0);
    EXPECT_EQ(store.getInt("oeerf003", -42), -42);
    EXPECT_EQ(store.getString("oeerf017", "15,40,70,0,0,0"), "15,40,70,0,0,0");
    // Reading a missing key must not add it or mark the store as changed, or a mere look at the
    // settings would cause a write.
    EXPECT_TRUE(store.contents().empty());
    EXPECT_FALSE(store.isDirty());
    // The text after << is evaluated only when the expectation fails, so front() is never called
    // on an empty list.
    EXPECT_TRUE(log.lines.empty()) << log.lines.front();
}

TEST(SettingsStoreValues, TypedValuesSurviveReopenAndWrongTypeReadsDefault) {
    ScratchFolder folder;
    {
        SettingsStore store;
        store.openInFolder(folder.path());
        store.setBool("on", true);
        store.setBool("off", false);
        store.setInt("max", INT32_MAX);
        store.setInt("min", INT32_MIN);
        store.setInt("minusOne", -1);
        store.setString("text", "2024,03,05");
        store.setString("empty", "");
        store.setInt("retyped", 5);
        store.setString("retyped", "now text"); // a write replaces the value and its type
        EXPECT_TRUE(store.isDirty());
        ASSERT_TRUE(store.flush());
        EXPECT_FALSE(store.isDirty());
    }
    SettingsStore store;
    store.openInFolder(folder.path());
    // The defaults here differ from the stored values, so a lost key cannot pass for one that was
    // read back.
    EXPECT_TRUE(store.getBool("on", false));
    EXPECT_FALSE(store.getBool("off", true));
    EXPECT_EQ(store.getInt("max", 0), INT32_MAX);
    EXPECT_EQ(store.getInt("min", 0), INT32_MIN);
    EXPECT_EQ(store.getInt("minusOne", 0), -1);
    EXPECT_EQ(store.getString("text", "x"), "2024,03,05");
    EXPECT_EQ(store.getString("empty", "x"), "");
    EXPECT_EQ(store.getString("retyped", "x"), "now text");

    // Each key read as each other type gives the default back.
    EXPECT_EQ(store.getInt("on", 77), 77);
    EXPECT_EQ(store.getString("on", "d"), "d");
    EXPECT_TRUE(store.getBool("max", true));
    EXPECT_EQ(store.getString("max", "d"), "d");
    EXPECT_EQ(store.getInt("text", 77), 77);
    EXPECT_FALSE(store.getBool("text", false));
    EXPECT_EQ(store.getInt("retyped", 77), 77);

    // Nine writes but eight keys: "retyped" was written twice and counts once.
    ASSERT_EQ(store.contents().size(), 8u);
    EXPECT_STREQ(engine::settingsTypeName(store.contents().at("on")), "bool");
    EXPECT_STREQ(engine::settingsTypeName(store.contents().at("min")), "int");
    EXPECT_STREQ(engine::settingsTypeName(store.contents().at("text")), "text");
}

TEST(SettingsStoreValues, AwkwardTextsRoundTripAsKeysAndValues) {
    const std::vector<std::string> texts = {
        "",
        "\n",
        "two\nlines\r\n",
        "\ttabbed\t",
        "say \"hi\" 'there'",
        "back\\slash\\",
        "%s%n%d%%",
        std::string("\x01\x02\x7f\x80\xfe\xff", 6),
        "Zürich 東京 Привет 🎲",
        "NBSTORE1",
        "key=value; other=1",
        std::string(100000, 'z') + "end",
        " leading and trailing ",
    };
    ScratchFolder folder;
    {
        SettingsStore store;
        store.openInFolder(folder.path());
        for (size_t i = 0; i < texts.size(); ++i) {
            // Each text serves once as a key and once as a value, so both places have to cope with
            // empty text, NUL-free raw bytes, line breaks and 100,000 letters.
            store.setString(texts[i], "value of " + texts[i]);
            store.setString("key" + std::to_string(i), texts[i]);
        }
        ASSERT_TRUE(store.flush());
    }
    SettingsStore store;
    store.openInFolder(folder.path());
    // Thirteen texts give 26 entries. A smaller count would mean that two different keys were
    // taken for the same one.
    EXPECT_EQ(store.contents().size(), texts.size() * 2);
    for (size_t i = 0; i < texts.size(); ++i) {
        SCOPED_TRACE("text #" + std::to_string(i));
        EXPECT_EQ(store.getString(texts[i], "missing"), "value of " + texts[i]);
        EXPECT_EQ(store.getString("key" + std::to_string(i), "missing"), texts[i]);
    }
}

TEST(SettingsStoreProcesses, ValuesCrossFromOneProcessToAnother) {
    ScratchFolder folder;
    int written = inChildProcess([&] {
        SettingsStore store;
        store.openInFolder(folder.path());
        store.setInt("oeerf003", 21);
        store.setString("oeerf016", "0101");
        return store.flush() ? 0 : 1;
    });
    ASSERT_EQ(written, 0);

    SettingsStore store;
    store.openInFolder(folder.path());
    EXPECT_EQ(store.getInt("oeerf003", 0), 21);
    EXPECT_EQ(store.getString("oeerf016", ""), "0101");
    store.setBool("oeerf001", false);
    ASSERT_TRUE(store.flush());

    // Forked after the flush, and it opens the file anew, so it has to see the first child's two
    // values together with the one added here.
    int readBack = inChildProcess([&] {
        SettingsStore again;
        again.openInFolder(folder.path());
        bool same = again.getInt("oeerf003", 0) == 21 && again.getString("oeerf016", "") == "0101" &&
                    !again.getBool("oeerf001", true);
        return same ? 0 : 1;
    });
    EXPECT_EQ(readBack, 0);
}

// The complete state number `serial` of the crash test; the text's length changes with it so
// that a torn write could not pass for a whole one.
std::map<std::string, SettingsValue> crashState(int32_t serial) {
    std::map<std::string, SettingsValue> state;
    state["serial"] = serial;
    state["flag"] = serial % 2 == 1;
    // Serial 100000 gives 1000 + 26 * 900 = 24400 letters 'e' followed by "100000", and its flag
    // is false. Since length, letter and ending all depend on the serial, parts of two states do
    // not fit together.
    state["text"] =
        std::string(static_cast<size_t>(1000 + (serial % 37) * 900), static_cast<char>('a' + serial % 26)) +
        std::to_string(serial);
    return state;
}

// Three separate writes in memory; the flush after them is what must make them one state on disk.
void setState(SettingsStore& store, const std::map<std::string, SettingsValue>& state) {
    store.setInt("serial", std::get<int32_t>(state.at("serial")));
    store.setBool("flag", std::get<bool>(state.at("flag")));
    store.setString("text", std::get<std::string>(state.at("text")));
}

TEST(SettingsStoreProcesses, KillDuringFlushLeavesOneCompleteState) {
    // Each round's serials start at round * serialsPerRound, which must stay an int32.
    constexpr int serialsPerRound = 100000;
    // 21000 rounds of 100000 serials reach 2,100,000,000, and the int32 limit is 2,147,483,647.
    // That leaves room for the serials of the last round.
    const int rounds = std::min(300 * storetest::soakFactor(), 21000);
    ScratchFolder folder;
    {
        SettingsStore store;
        store.openInFolder(folder.path());
        // Serial 0 is on disk before the first kill, so even a child killed before its first flush
        // leaves a whole state to read.
        setState(store, crashState(0));
        ASSERT_TRUE(store.flush());
    }
    std::mt19937 random(20240607u);
    std::uniform_int_distribution<int> pause(0, 4000); // microseconds
    int32_t lastSerial = 0;
    int roundsThatMoved = 0;
    for (int round = 1; round <= rounds; ++round) {
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            SettingsStore store;
            store.openInFolder(folder.path());
            // Round 1 starts at 100000 and round 2 at 200000, so a later child's states have
            // higher serials and a step back can be seen. The loop has no end of its own: it runs
            // until the kill.
            for (int32_t serial = round * serialsPerRound;; ++serial) {
                setState(store, crashState(serial));
                // A flush that fails ends the child by exit instead of by signal, which the
                // parent's WIFSIGNALED check turns into a test failure.
                if (!store.flush()) _exit(3);
            }
        }
        // A random wait of up to 4 milliseconds spreads the kills over the steps of a flush, and
        // over the time before the first one.
        usleep(static_cast<useconds_t>(pause(random)));
        kill(child, SIGKILL);
        int status = 0;
        // Waiting also makes sure that the child is gone before the file is read; otherwise a last
        // write could still be under way.
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the flushing child stopped by itself, status " << status;

        LogCapture log;
        SettingsStore store;
        store.openInFolder(folder.path());
        // A damaged file or a return to the previous copy would log a line, so silence means that
        // the store file itself was whole.
        ASSERT_TRUE(log.lines.empty()) << "round " << round << ": " << log.lines.front();
        int32_t serial = store.getInt("serial", -1);
        // The serial read back tells what the other two values must be. A missing serial reads as
        // -1 and fails here too.
        ASSERT_EQ(store.contents(), crashState(serial)) << "round " << round;
        // A state seen after one kill was already on disk, so later kills may leave it or a newer
        // one, but not an older one.
        ASSERT_GE(serial, lastSerial) << "round " << round << " went back to an older state";
        if (serial > lastSerial) ++roundsThatMoved;
        lastSerial = serial;
    }
    // Sanity of the test itself: the children did get to flush now and then.
    EXPECT_GT(roundsThatMoved, 0);
    std::printf("store: %d kills mid-flush, %d of them after new flushes; every start read a whole state\n", rounds,
                roundsThatMoved);
}

struct DamagedFile {
    const char* name;
    std::string bytes;
};

// A literal with its NUL bytes.
template <size_t N> std::string literal(const char (&text)[N]) {
    // The array's size includes the closing NUL, hence N - 1. Building the string from the pointer
    // alone would stop at the first NUL inside.
    return std::string(text, N - 1);
}

// A body with a correct checksum, to reach the structural checks behind it.
std::string withChecksum(std::string body) {
    // The common CRC-32, worked out bit by bit: it starts with all bits set, uses the reversed
    // polynomial and is inverted at the end.
    uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char byte : body) {
        crc ^= byte;
        for (int k = 0; k < 8; ++k)
            crc = (crc & 1) ? 0xEDB88320u ^ (crc >> 1) : crc >> 1;
    }
    crc ^= 0xFFFFFFFFu;
    // Appends the checksum with its lowest byte first. For the text "123456789" the CRC is
    // 0xCBF43926, so the bytes added are 26 39 F4 CB.
    for (int i = 0; i < 4; ++i)
        body.push_back(static_cast<char>((crc >> (8 * i)) & 0xFF));
    return body;
}

std::string validFile() {
    std::map<std::string, SettingsValue> values{{"oeerf003", int32_t{63}},
                                                {"oeerf015", std::string("20240305")}};
    return SettingsStore::encode(values);
}

TEST(SettingsStoreDamage, DamagedFileIsKeptAsideAndReadAsEmpty) {
    std::string valid = validFile();
    std::string garbled = valid;
    garbled[valid.size() / 2] ^= 0x20;
    // The hand-made bodies have an eight-letter mark, a four-byte count with its lowest byte
    // first, then records: a type letter, a four-byte key length, the key and the value.
    // "b\1\0\0\0k\1" is thus the boolean k set to true. A count of 2 before that single record
    // promises one too many. Their checksums are right, so it is the structure that has to be
    // refused.
    const std::vector<DamagedFile> cases = {
        {"empty", ""},
        {"truncated by one byte", valid.substr(0, valid.size() - 1)},
        {"truncated to the header", valid.substr(0, 12)},
        {"one byte garbled", garbled},
        {"a byte appended", valid + "x"},
        {"other text", "oeerf003=63\n"},
        {"zeros", std::string(64, '\0')},
        {"count beyond the records", withChecksum(literal("NBSTORE1\x02\0\0\0b\1\0\0\0k\1"))},
        {"boolean other than 0 or 1", withChecksum(literal("NBSTORE1\x01\0\0\0b\1\0\0\0k\2"))},
        {"unknown type", withChecksum(literal("NBSTORE1\x01\0\0\0x\1\0\0\0k\1"))},
        {"repeated key", withChecksum(literal("NBSTORE1\x02\0\0\0b\1\0\0\0k\1b\1\0\0\0k\0"))},
        {"text longer than the file", withChecksum(literal("NBSTORE1\x01\0\0\0t\1\0\0\0k\xff\0\0\0abc"))},
    };
    for (const DamagedFile& damaged : cases) {
        SCOPED_TRACE(damaged.name);
        ScratchFolder folder;
        std::string path = storePath(folder);
        storetest::writeWhole(path, damaged.bytes);
        // The first name is already taken, so the store has to find the next one and must not
        // overwrite what was kept before.
        storetest::writeWhole(path + ".corrupt-1", "kept earlier");

        LogCapture log;
        SettingsStore store;
        store.open(path);
        EXPECT_TRUE(store.contents().empty());
        EXPECT_EQ(store.getInt("oeerf003", 0), 0);
        ASSERT_EQ(log.lines.size(), 1u);
        EXPECT_EQ(log.levels[0], engine::LogLevel::Warning);
        EXPECT_NE(log.lines[0].find(path), std::string::npos) << log.lines[0];

        // The damaged bytes are kept under the next free name; the earlier kept file is untouched.
        EXPECT_EQ(storetest::readWhole(path + ".corrupt-1"), "kept earlier");
        EXPECT_EQ(storetest::readWhole(path + ".corrupt-2"), damaged.bytes);
        // The file is moved and not copied, so the next flush finds nothing damaged in its way.
        EXPECT_FALSE(std::filesystem::exists(path));

        // The game goes on: new values are stored normally.
        store.setInt("oeerf003", 7);
        EXPECT_TRUE(store.flush());
        SettingsStore again;
        again.open(path);
        EXPECT_EQ(again.getInt("oeerf003", 0), 7);
        // The capture still runs during the flush and the second opening, so neither of them may
        // log anything more.
        EXPECT_EQ(log.lines.size(), 1u);
    }
}

TEST(SettingsStoreDamage, EveryFlippedByteIsDetected) {
    const std::string valid = validFile();
    std::map<std::string, SettingsValue> values;
    const char* reason = nullptr;
    ASSERT_TRUE(SettingsStore::decode(valid, values, reason));
    // The last four bytes are cut off and computed again. If this file's checksum differed from
    // the store's, the damage table would be refused for its checksums and never test the
    // structure behind them.
    ASSERT_EQ(withChecksum(valid.substr(0, valid.size() - 4)), valid); // the damage table relies on it
    for (size_t at = 0; at < valid.size(); ++at) {
        // The lowest bit, the highest bit and all eight together; none of the three leaves a byte
        // as it was.
        for (unsigned char flip : {0x01, 0x80, 0xFF}) {
            std::string damaged = valid;
            damaged[at] = static_cast<char>(damaged[at] ^ flip);
            EXPECT_FALSE(SettingsStore::decode(damaged, values, reason))
                << "byte " << at << " flip " << int(flip);
        }
    }
    // Covers each shorter length from zero up to one byte less than the whole.
    for (size_t length = 0; length < valid.size(); ++length)
        EXPECT_FALSE(SettingsStore::decode(valid.substr(0, length), values, reason)) << "cut at " << length;
}

// A way to make a folder that cannot be written: the function prepares it inside the scratch
// folder and answers its path. It is a plain function pointer, so the lambdas used here cannot
// capture anything.
struct UnwritableFolder {
    const char* name;
    std::string (*make)(const ScratchFolder& scratch);
};

TEST(SettingsStoreFolder, UnwritableFolderIsLoggedOnceAndValuesStayUsable) {
    std::vector<UnwritableFolder> cases = {
        {"folder under a regular file",
         [](const ScratchFolder& scratch) {
             // A path below a regular file cannot be created by any user, root included, so this
             // case runs everywhere.
             storetest::writeWhole(scratch.file("plain"), "not a folder");
             return scratch.file("plain/sub");
         }},
    };
    // Permission bits do not stop root, so that case only runs for other users.
    if (geteuid() != 0) {
        cases.push_back({"read-only folder", [](const ScratchFolder& scratch) {
                             std::string locked = scratch.file("locked");
                             mkdir(locked.c_str(), 0555);
                             return locked;
                         }});
    }
    for (const UnwritableFolder& unwritable : cases) {
        SCOPED_TRACE(unwritable.name);
        ScratchFolder scratch;
        std::string folder = unwritable.make(scratch);
        LogCapture log;
        SettingsStore store;
        store.openInFolder(folder);
        // Opening only looks for a file to read, and finding none is normal. The trouble shows at
        // the first flush.
        EXPECT_TRUE(log.lines.empty());
        store.setInt("oeerf003", 14);
        store.setString("oeerf015", "20240305");
        EXPECT_FALSE(store.flush());
        ASSERT_EQ(log.lines.size(), 1u);
        EXPECT_NE(log.lines[0].find(folder), std::string::npos) << log.lines[0];
        EXPECT_FALSE(store.flush());
        store.setBool("oeerf001", false);
        EXPECT_FALSE(store.flush());
        // Three flushes were refused, the last one after a further change, and still only the
        // first is logged.
        EXPECT_EQ(log.lines.size(), 1u) << "repeated failures must not add lines";
        EXPECT_EQ(store.getInt("oeerf003", 0), 14);
        EXPECT_EQ(store.getString("oeerf015", ""), "20240305");
        EXPECT_FALSE(store.getBool("oeerf001", true));
        // The values count as unsaved after each failure, so a later flush tries again.
        EXPECT_TRUE(store.isDirty());
    }
}

TEST(SettingsStoreFolder, MissingFolderIsCreatedByTheFirstFlush) {
    ScratchFolder scratch;
    // Two levels are missing here, so creating only the last folder would not be enough.
    std::string folder = scratch.file("share/numbrel");
    SettingsStore store;
    store.openInFolder(folder);
    store.setInt("oeerf008", 2);
    ASSERT_TRUE(store.flush());
    SettingsStore again;
    again.openInFolder(folder);
    EXPECT_EQ(again.getInt("oeerf008", 0), 2);
}

TEST(SettingsStoreFolder, StoreWithoutFileKeepsValuesInMemory) {
    LogCapture log;
    SettingsStore store;
    store.setInt("oeerf003", 7);
    // Without an open there is no path to write to: the flush answers false, the value stays
    // readable, and two attempts log one line.
    EXPECT_FALSE(store.flush());
    EXPECT_FALSE(store.flush());
    EXPECT_EQ(store.getInt("oeerf003", 0), 7);
    EXPECT_EQ(log.lines.size(), 1u);
}

// Fault injection: the Nth call of a flush fails; file writes are cut into small pieces so
// partial writes are exercised too.
namespace faults {
// Counts down to the call that fails. Together with the flag below it is shared by all the
// replaced calls, so set both just before the flush.
int callsLeft = 0;
bool injected = false;
bool fail() {
    // Compares before counting down: starting at 3, the calls see 3, 2 and 1, and the third fails.
    // After that the counter is zero or negative, so just one call fails per setting.
    if (callsLeft-- == 1) {
        injected = true;
        errno = EIO;
        return true;
    }
    return false;
}
int open(const char* path, int flags, mode_t mode) {
    return fail() ? -1 : ::open(path, flags, mode);
}
ssize_t write(int fd, const void* data, size_t size) {
    // Writes at most 5000 bytes and answers how many, so the caller has to go on with the rest. A
    // text of 23000 letters needs at least five calls, and each of them can be the one that fails.
    return fail() ? -1 : ::write(fd, data, size < 5000 ? size : 5000);
}
int fsync(int fd) {
    return fail() ? -1 : ::fsync(fd);
}
int close(int fd) {
    int result = ::close(fd); // the descriptor is gone either way, as with a real failing close
    return fail() ? -1 : result;
}
int rename(const char* from, const char* to) {
    return fail() ? -1 : ::rename(from, to);
}
// Fails each time without touching the countdown, so it needs no setting up.
int refuse(const char*, const char*) {
    errno = EACCES;
    return -1;
}
} // namespace faults

TEST(SettingsStoreFaults, EachFailedStepOfAFlushLeavesTheOldOrTheNewState) {
    ScratchFolder folder;
    const std::string path = storePath(folder);
    const std::string oldText(20000, 'o');
    const std::string newText(23000, 'n');
    int steps = 0;
    // Fails the first call, then the second, and so on. The loop ends when a flush finishes before
    // its turn to fail comes.
    for (int failAt = 1;; ++failAt) {
        SCOPED_TRACE("failing call " + std::to_string(failAt));
        {
            // Puts the old state back with working calls, since the round before ended with the
            // new one on disk.
            SettingsStore store;
            store.open(path);
            store.setString("text", oldText);
            store.setInt("serial", 1);
            ASSERT_TRUE(store.flush());
        }
        LogCapture log;
        SettingsStore store;
        // Opened before the calls are replaced, so that the countdown meets only the calls made by
        // the flush.
        store.open(path);
        engine::FileSystemCalls calls = engine::FileSystemCalls::system();
        calls.open = faults::open;
        calls.write = faults::write;
        calls.fsync = faults::fsync;
        calls.close = faults::close;
        calls.rename = faults::rename;
        store.setFileSystemCalls(calls);
        store.setString("text", newText);
        store.setInt("serial", 2);
        faults::callsLeft = failAt;
        faults::injected = false;
        bool flushed = store.flush();
        // No call failed, so the flush needed fewer than failAt calls. The round before did reach
        // its failing call, which makes failAt - 1 the number of steps.
        if (!faults::injected) {
            EXPECT_TRUE(flushed);
            steps = failAt - 1;
            break;
        }
        // Only the folder's close may fail unnoticed: by then the new file is in place.
        EXPECT_EQ(log.lines.size(), flushed ? 0u : 1u);
        EXPECT_EQ(store.getInt("serial", 0), 2) << "memory keeps the new values";

        SettingsStore reader;
        reader.open(path);
        int32_t serial = reader.getInt("serial", 0);
        ASSERT_TRUE(serial == 1 || serial == 2);
        // A flush that reports success must have left the new state. After a reported failure
        // either state is allowed, because the failure may come after the rename.
        if (flushed) {
            EXPECT_EQ(serial, 2);
        }
        // The serial decides which text must be there, so a mix of the old and new states fails.
        EXPECT_EQ(reader.getString("text", ""), serial == 1 ? oldText : newText);

        // Once the file system behaves again, the same store flushes the new state.
        store.setFileSystemCalls(engine::FileSystemCalls::system());
        // No setter is called again: the failed flush must have left the values marked as unsaved,
        // or there would be nothing to retry.
        ASSERT_TRUE(store.flush());
        SettingsStore after;
        after.open(path);
        EXPECT_EQ(after.getInt("serial", 0), 2);
        EXPECT_TRUE(storetest::leftoverTemporaries(folder.path()).empty());
    }
    // open, several writes, sync, close, rename, open folder, sync folder, close folder
    EXPECT_GE(steps, 11);
}

} // namespace

namespace {

TEST(SettingsStoreFaults, UnreadableFileIsNotReplacedBeforeItIsKeptAside) {
    ScratchFolder folder;
    const std::string path = storePath(folder);
    const std::string damaged = "not a store";
    storetest::writeWhole(path, damaged);
    // With link and rename both refused, the store can neither link the damaged file to another
    // name nor move it there.
    engine::FileSystemCalls refusing = engine::FileSystemCalls::system();
    refusing.link = faults::refuse;
    refusing.rename = faults::refuse;

    LogCapture log;
    SettingsStore store;
    // Set before open, because opening is what finds the damage and tries to put the file aside.
    store.setFileSystemCalls(refusing);
    store.open(path);
    EXPECT_EQ(log.lines.size(), 1u);
    store.setInt("oeerf003", 7);
    // Writing now would destroy the only copy of the damaged bytes, so the flush has to fail until
    // they are kept elsewhere.
    EXPECT_FALSE(store.flush());
    EXPECT_FALSE(store.flush());
    // One line from opening and one from the first refused flush; the second refusal adds none.
    EXPECT_EQ(log.lines.size(), 2u);
    EXPECT_EQ(storetest::readWhole(path), damaged);

    store.setFileSystemCalls(engine::FileSystemCalls::system());
    // The store still knows that the old file has to be kept, so this flush first moves it aside
    // and then writes the new one.
    ASSERT_TRUE(store.flush());
    EXPECT_EQ(storetest::readWhole(path + ".corrupt-1"), damaged);
    SettingsStore again;
    again.open(path);
    EXPECT_EQ(again.getInt("oeerf003", 0), 7);
}

} // namespace
