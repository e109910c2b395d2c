// Many flushes with any of the store's file-system calls failing at random, with the errors a
// real disk gives: after each, the file on disk is the last state a flush reported saved or one
// tried since (a failure after the rename leaves the new one), never anything else, and once the
// disk behaves the store writes everything it holds.

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <random>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "StoreTestSupport.h"
#include "engine/storage/SettingsStore.h"

namespace {

using engine::SettingsStore;
using engine::SettingsValue;
using Values = std::map<std::string, SettingsValue>;

namespace chaos {

std::mt19937 random(7u);
int percent = 0; // chance of each call failing
int injected = 0;
constexpr int errors[] = {EIO, ENOSPC, EDQUOT, EROFS, EACCES, EINTR};

bool fails() {
    if (static_cast<int>(random() % 100) >= percent) return false;
    ++injected;
    errno = errors[random() % (sizeof errors / sizeof errors[0])];
    return true;
}
int open(const char* path, int flags, mode_t mode) {
    return fails() ? -1 : ::open(path, flags, mode);
}
ssize_t read(int fd, void* buffer, size_t size) {
    return fails() ? -1 : ::read(fd, buffer, size);
}
ssize_t write(int fd, const void* data, size_t size) {
    if (fails()) return -1;
    return ::write(fd, data, size > 700 ? 1 + random() % 700 : size); // short writes too
}
int fsync(int fd) {
    return fails() ? -1 : ::fsync(fd);
}
int close(int fd) {
    const int result = ::close(fd);
    return fails() ? -1 : result;
}
int rename(const char* from, const char* to) {
    return fails() ? -1 : ::rename(from, to);
}
int link(const char* from, const char* to) {
    return fails() ? -1 : ::link(from, to);
}
int unlink(const char* path) {
    return fails() ? -1 : ::unlink(path);
}
int lock(int fd, int operation) {
    return fails() ? -1 : ::flock(fd, operation);
}

int fstat(int fd, struct stat* info) {
    return fails() ? -1 : ::fstat(fd, info);
}

engine::FileSystemCalls calls() {
    return {chaos::open,   chaos::read, chaos::write,  chaos::fsync, chaos::close,
            chaos::rename, chaos::link, chaos::unlink, chaos::lock,  chaos::fstat};
}

} // namespace chaos

TEST(SettingsStoreFaults, RandomFailuresOfEveryCallOverManyFlushesNeverShowAnythingButASavedOrTriedState) {
    const int flushes = 400 * storetest::soakFactor();
    storetest::ScratchFolder folder;
    const std::string path = folder.file(SettingsStore::fileName);
    storetest::LogCapture quiet;
    SettingsStore store;
    store.open(path);
    store.setFileSystemCalls(chaos::calls());
    chaos::percent = 4;
    chaos::injected = 0;

    Values saved;                // what the last successful flush made durable
    std::vector<Values> tried;   // states flushed since, whose flush failed
    int failedFlushes = 0;
    for (int n = 1; n <= flushes; ++n) {
        store.setInt("serial", n);
        store.setString("text", std::string(static_cast<size_t>(300 + (n * 131) % 3000), static_cast<char>('a' + n % 26)));
        tried.push_back(store.contents());
        if (store.flush()) {
            saved = store.contents();
            tried.clear();
        } else {
            ++failedFlushes;
        }
        Values onDisk;
        const char* reason = nullptr;
        const std::string bytes = storetest::readWhole(path);
        if (bytes.empty() && saved.empty()) continue; // nothing written yet
        ASSERT_TRUE(SettingsStore::decode(bytes, onDisk, reason)) << "flush " << n << ": " << reason;
        bool known = onDisk == saved;
        for (const Values& state : tried)
            known = known || onDisk == state;
        ASSERT_TRUE(known) << "flush " << n << " left a state no flush wrote";
    }
    EXPECT_GT(chaos::injected, 0);
    EXPECT_GT(failedFlushes, 0);

    // The disk behaves again: everything goes out, and the next start reads it with nothing amiss.
    store.setFileSystemCalls(engine::FileSystemCalls::system());
    store.setBool("oeerf001", false);
    ASSERT_TRUE(store.flush());
    SettingsStore reader;
    storetest::LogCapture log;
    reader.open(path);
    EXPECT_TRUE(log.lines.empty()) << log.lines.front();
    EXPECT_EQ(reader.contents(), store.contents());
    EXPECT_TRUE(storetest::leftoverTemporaries(folder.path()).empty());
    std::printf("store: %d flushes, %d failed calls injected, %d flushes refused; the file always a saved or tried state\n",
                flushes, chaos::injected, failedFlushes);
}

} // namespace
