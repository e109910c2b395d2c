// A flush with nothing changed writes nothing: the game saves a setting again each time it is
// shown or a date answer repeats today, and each real write is two syncs on the main thread.

#include <fcntl.h>
#include <unistd.h>

#include "StoreTestSupport.h"
#include "engine/storage/SettingsStore.h"

namespace {

int fileCalls = 0;
int countedOpen(const char* path, int flags, mode_t mode) {
    ++fileCalls;
    return ::open(path, flags, mode);
}
int countedFsync(int fd) {
    ++fileCalls;
    return ::fsync(fd);
}

engine::FileSystemCalls counting() {
    engine::FileSystemCalls calls = engine::FileSystemCalls::system();
    calls.open = countedOpen;
    calls.fsync = countedFsync;
    return calls;
}

TEST(SettingsStoreUnchanged, FlushWithoutChangesTouchesNoFile) {
    storetest::ScratchFolder folder;
    engine::SettingsStore store;
    store.setFileSystemCalls(counting());
    store.openInFolder(folder.path());
    store.setString("oeerf015", "20240314");
    store.setInt("oeerf003", 21);
    ASSERT_TRUE(store.flush());

    // The same values again, as a repeated date answer writes them.
    fileCalls = 0;
    store.setString("oeerf015", "20240314");
    store.setInt("oeerf003", 21);
    EXPECT_TRUE(store.flush());
    EXPECT_EQ(fileCalls, 0);

    // Freshly opened from the file: nothing to write either.
    engine::SettingsStore reopened;
    reopened.setFileSystemCalls(counting());
    reopened.openInFolder(folder.path());
    fileCalls = 0;
    EXPECT_TRUE(reopened.flush());
    EXPECT_EQ(fileCalls, 0);

    // A real change is written, and durably: file and folder synced.
    reopened.setInt("oeerf003", 28);
    EXPECT_TRUE(reopened.flush());
    EXPECT_GE(fileCalls, 4);
    engine::SettingsStore reader;
    reader.openInFolder(folder.path());
    EXPECT_EQ(reader.getInt("oeerf003", 0), 28);
}

} // namespace
