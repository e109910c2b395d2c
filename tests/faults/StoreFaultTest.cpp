// The settings store under injected I/O faults: the Nth write, sync or rename of one flush
// failing with the errors a real disk gives, an interrupted write, a full disk that stays full,
// and a store file replaced by a directory or by a symlink loop. After each: the file holds the
// old or the new state, never a mix, the failure is logged with its step and cause, the values
// stay in memory, and the store recovers once the file system does.

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/storage/SettingsStore.h"
#include "storage/StoreTestSupport.h"

namespace {

using engine::SettingsStore;
using storetest::LogCapture;
using storetest::ScratchFolder;

// The seam: counts each kind of call and fails the one the plan names. Writes go out in small
// pieces so one flush makes several of them, and a disk budget turns writes short, then ENOSPC.
namespace seam {

enum class Kind { Write, Sync, Rename, None };

struct Plan {
    Kind kind = Kind::None;
    int failAt = 0; // 1-based, among the calls of that kind in one flush
    int error = EIO;
    long diskLeft = -1; // bytes a write may still add; -1 for no limit
    int writes = 0, syncs = 0, renames = 0;
    bool injected = false;
};
Plan plan;

constexpr size_t kPiece = 4096;

bool failsNow(Kind kind, int count) {
    if (plan.kind != kind || count != plan.failAt) return false;
    plan.injected = true;
    errno = plan.error;
    return true;
}

ssize_t write(int fd, const void* data, size_t size) {
    if (failsNow(Kind::Write, ++plan.writes)) return -1;
    size_t n = size < kPiece ? size : kPiece;
    if (plan.diskLeft == 0) {
        plan.injected = true;
        errno = ENOSPC;
        return -1;
    }
    if (plan.diskLeft > 0) {
        n = n < static_cast<size_t>(plan.diskLeft) ? n : static_cast<size_t>(plan.diskLeft);
        plan.diskLeft -= static_cast<long>(n);
    }
    return ::write(fd, data, n);
}
int fsync(int fd) {
    return failsNow(Kind::Sync, ++plan.syncs) ? -1 : ::fsync(fd);
}
int rename(const char* from, const char* to) {
    return failsNow(Kind::Rename, ++plan.renames) ? -1 : ::rename(from, to);
}

engine::FileSystemCalls calls() {
    engine::FileSystemCalls c = engine::FileSystemCalls::system();
    c.write = seam::write;
    c.fsync = seam::fsync;
    c.rename = seam::rename;
    return c;
}

} // namespace seam

std::string storePath(const ScratchFolder& folder) {
    return folder.file(SettingsStore::fileName);
}

// Large enough texts that a flush takes several writes.
const std::string oldText(20000, 'o');
const std::string newText(23000, 'n');

void writeOldState(const std::string& path) {
    SettingsStore store;
    store.open(path);
    store.setString("text", oldText);
    store.setInt("serial", 1);
    ASSERT_TRUE(store.flush());
}

/// 1 or 2 for a file holding exactly the old or the new state; 0 for anything else.
int stateOnDisk(const std::string& path) {
    LogCapture quiet;
    SettingsStore reader;
    reader.open(path);
    const int32_t serial = reader.getInt("serial", 0);
    const std::string text = reader.getString("text", "");
    if (serial == 1 && text == oldText) return 1;
    if (serial == 2 && text == newText) return 2;
    return 0;
}

struct Fault {
    const char* name;
    seam::Kind kind;
    int error;
    const char* step; // what the log line says could not be done
};

TEST(StoreFaults, EveryFailedWriteSyncOrRenameOfOneFlushIsLoggedAndLeavesOldOrNew) {
    const Fault faults[] = {
        {"write, disk full", seam::Kind::Write, ENOSPC, "cannot write"},
        {"write, I/O error", seam::Kind::Write, EIO, "cannot write"},
        {"write, quota", seam::Kind::Write, EDQUOT, "cannot write"},
        {"sync, I/O error", seam::Kind::Sync, EIO, "sync"},
        {"rename, refused", seam::Kind::Rename, EACCES, "cannot rename"},
        {"rename, read-only", seam::Kind::Rename, EROFS, "cannot rename"},
    };
    for (const Fault& fault : faults) {
        int failures = 0;
        for (int n = 1;; ++n) {
            SCOPED_TRACE(std::string(fault.name) + ", call " + std::to_string(n));
            ScratchFolder folder;
            const std::string path = storePath(folder);
            writeOldState(path);

            SettingsStore store;
            store.open(path);
            store.setString("text", newText);
            store.setInt("serial", 2);
            seam::plan = seam::Plan{};
            seam::plan.kind = fault.kind;
            seam::plan.failAt = n;
            seam::plan.error = fault.error;
            store.setFileSystemCalls(seam::calls());
            LogCapture log;
            const bool flushed = store.flush();
            if (!seam::plan.injected) {
                // Past the last call of this kind: the flush just works.
                EXPECT_TRUE(flushed);
                EXPECT_TRUE(log.lines.empty());
                break;
            }
            ++failures;
            EXPECT_FALSE(flushed);
            ASSERT_EQ(log.lines.size(), 1u);
            EXPECT_EQ(log.levels[0], engine::LogLevel::Warning);
            EXPECT_NE(log.lines[0].find(fault.step), std::string::npos) << log.lines[0];
            EXPECT_NE(log.lines[0].find(std::strerror(fault.error)), std::string::npos) << log.lines[0];
            EXPECT_NE(log.lines[0].find(path), std::string::npos) << log.lines[0];

            // The second sync is the folder's, after the rename: the new state is in place.
            const bool afterRename = fault.kind == seam::Kind::Sync && n == 2;
            EXPECT_EQ(stateOnDisk(path), afterRename ? 2 : 1);
            EXPECT_TRUE(storetest::leftoverTemporaries(folder.path()).empty()) << "the half-written file is left behind";
            EXPECT_EQ(store.getInt("serial", 0), 2) << "memory keeps the new values";
            EXPECT_TRUE(store.isDirty());

            store.setFileSystemCalls(engine::FileSystemCalls::system());
            ASSERT_TRUE(store.flush());
            EXPECT_EQ(stateOnDisk(path), 2);
        }
        // Several writes, the file's and the folder's sync, one rename.
        EXPECT_GE(failures, fault.kind == seam::Kind::Write  ? 5
                            : fault.kind == seam::Kind::Sync ? 2
                                                             : 1)
            << fault.name;
    }
}

TEST(StoreFaults, InterruptedWriteIsRetried) {
    for (int n = 1; n <= 6; ++n) {
        SCOPED_TRACE("interrupted write " + std::to_string(n));
        ScratchFolder folder;
        const std::string path = storePath(folder);
        writeOldState(path);
        SettingsStore store;
        store.open(path);
        store.setString("text", newText);
        store.setInt("serial", 2);
        seam::plan = seam::Plan{};
        seam::plan.kind = seam::Kind::Write;
        seam::plan.failAt = n;
        seam::plan.error = EINTR;
        store.setFileSystemCalls(seam::calls());
        LogCapture log;
        EXPECT_TRUE(store.flush());
        EXPECT_TRUE(seam::plan.injected);
        EXPECT_TRUE(log.lines.empty());
        EXPECT_EQ(stateOnDisk(path), 2);
    }
}

TEST(StoreFaults, FullDiskKeepsTheOldFileLogsOnceAndRecoversWhenSpaceReturns) {
    ScratchFolder folder;
    const std::string path = storePath(folder);
    writeOldState(path);

    SettingsStore store;
    store.open(path);
    store.setString("text", newText);
    store.setInt("serial", 2);
    seam::plan = seam::Plan{};
    seam::plan.diskLeft = 10000; // a short write at the edge, then no space at all
    store.setFileSystemCalls(seam::calls());
    LogCapture log;
    for (int attempt = 0; attempt < 4; ++attempt) {
        EXPECT_FALSE(store.flush());
        EXPECT_EQ(stateOnDisk(path), 1);
        EXPECT_TRUE(storetest::leftoverTemporaries(folder.path()).empty());
        store.setInt("attempt", attempt); // the player keeps changing things meanwhile
    }
    ASSERT_EQ(log.lines.size(), 1u) << "a full disk is said once, not at every flush";
    EXPECT_NE(log.lines[0].find(std::strerror(ENOSPC)), std::string::npos) << log.lines[0];
    EXPECT_EQ(store.getInt("attempt", -1), 3);

    seam::plan.diskLeft = -1;
    ASSERT_TRUE(store.flush());
    EXPECT_EQ(stateOnDisk(path), 2);
    {
        SettingsStore reader;
        reader.open(path);
        EXPECT_EQ(reader.getInt("attempt", -1), 3);
    }
    // Full again later: said again, once.
    seam::plan.diskLeft = 0;
    store.setInt("serial", 3);
    EXPECT_FALSE(store.flush());
    EXPECT_FALSE(store.flush());
    EXPECT_EQ(log.lines.size(), 2u);
}

// What stands where the store file should be.
enum class InThePlace { EmptyDirectory, DirectoryWithFiles, LinkToItself, TwoLinksInALoop };

const char* nameOf(InThePlace place) {
    switch (place) {
    case InThePlace::EmptyDirectory:
        return "empty directory";
    case InThePlace::DirectoryWithFiles:
        return "directory with files";
    case InThePlace::LinkToItself:
        return "symlink to itself";
    case InThePlace::TwoLinksInALoop:
        return "two symlinks in a loop";
    }
    return "";
}

void occupy(const ScratchFolder& folder, InThePlace place) {
    const std::string path = storePath(folder);
    switch (place) {
    case InThePlace::EmptyDirectory:
        ASSERT_EQ(::mkdir(path.c_str(), 0700), 0);
        break;
    case InThePlace::DirectoryWithFiles:
        ASSERT_EQ(::mkdir(path.c_str(), 0700), 0);
        storetest::writeWhole(path + "/keep.txt", "the player's own file");
        break;
    case InThePlace::LinkToItself:
        ASSERT_EQ(::symlink(SettingsStore::fileName, path.c_str()), 0);
        break;
    case InThePlace::TwoLinksInALoop:
        ASSERT_EQ(::symlink("other.store", path.c_str()), 0);
        ASSERT_EQ(::symlink(SettingsStore::fileName, folder.file("other.store").c_str()), 0);
        break;
    }
}

bool isLink(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

TEST(StoreFaults, DirectoryOrSymlinkLoopInPlaceOfTheFileIsKeptAsideAndTheStoreStartsEmpty) {
    for (InThePlace place : {InThePlace::EmptyDirectory, InThePlace::DirectoryWithFiles,
                             InThePlace::LinkToItself, InThePlace::TwoLinksInALoop}) {
        SCOPED_TRACE(nameOf(place));
        ScratchFolder folder;
        const std::string path = storePath(folder);
        occupy(folder, place);
        if (HasFatalFailure()) return;

        LogCapture log;
        SettingsStore store;
        store.open(path);
        EXPECT_TRUE(store.contents().empty());
        ASSERT_EQ(log.lines.size(), 1u);
        EXPECT_NE(log.lines[0].find("kept aside"), std::string::npos) << log.lines[0];

        // Kept, never deleted: what stood there is under the aside name, untouched.
        const std::string aside = path + ".corrupt-1";
        if (place == InThePlace::DirectoryWithFiles)
            EXPECT_EQ(storetest::readWhole(aside + "/keep.txt"), "the player's own file");
        else if (place == InThePlace::EmptyDirectory)
            EXPECT_TRUE(std::filesystem::is_directory(aside));
        else
            EXPECT_TRUE(isLink(aside));

        store.setInt("oeerf003", 21);
        ASSERT_TRUE(store.flush());
        SettingsStore again;
        again.open(path);
        EXPECT_EQ(again.getInt("oeerf003", 0), 21);
    }
}

TEST(StoreFaults, DirectoryAppearingBeforeAFlushIsLeftAloneAndTheValuesStayInMemory) {
    for (InThePlace place :
         {InThePlace::EmptyDirectory, InThePlace::DirectoryWithFiles, InThePlace::LinkToItself}) {
        SCOPED_TRACE(nameOf(place));
        ScratchFolder folder;
        const std::string path = storePath(folder);
        writeOldState(path);
        SettingsStore store;
        store.open(path);
        store.setInt("serial", 2);

        std::filesystem::remove(path);
        occupy(folder, place);
        if (HasFatalFailure()) return;
        LogCapture log;
        const bool flushed = store.flush();
        if (place == InThePlace::LinkToItself) {
            // The link itself is replaced by the file, as any rename replaces a name.
            EXPECT_TRUE(flushed);
        } else {
            // A rename cannot put a file over a directory: logged, and the directory untouched.
            EXPECT_FALSE(flushed);
            ASSERT_EQ(log.lines.size(), 1u);
            EXPECT_NE(log.lines[0].find("rename"), std::string::npos) << log.lines[0];
            EXPECT_TRUE(std::filesystem::is_directory(path));
            if (place == InThePlace::DirectoryWithFiles) {
                EXPECT_EQ(storetest::readWhole(path + "/keep.txt"), "the player's own file");
            }
            EXPECT_TRUE(storetest::leftoverTemporaries(folder.path()).empty());
        }
        EXPECT_EQ(store.getInt("serial", 0), 2);
        if (!flushed) {
            std::filesystem::remove_all(path);
            EXPECT_TRUE(store.flush());
        }
        SettingsStore again;
        again.open(path);
        EXPECT_EQ(again.getInt("serial", 0), 2);
    }
}

} // namespace
