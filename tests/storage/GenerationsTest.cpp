// The previous copy: every flush keeps the file it replaces as "<store>.prev"; a damaged or
// missing store file loads it (losing at most the last flush), keeps the damaged bytes aside and
// tells the player once; the notices for the player come once a run whatever fails how often.

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <unistd.h>

#include "StoreTestSupport.h"
#include "engine/storage/SettingsStore.h"

namespace {

using engine::SettingsStore;
using engine::SettingsValue;
using engine::StoreNotice;
using storetest::LogCapture;
using storetest::ScratchFolder;
using Values = std::map<std::string, SettingsValue>;

std::string storePath(const ScratchFolder& folder) {
    return folder.file(SettingsStore::fileName);
}

// Empties the engine's notices and returns them in the order they were handed out. Taking a notice
// removes it, so a second call returns only what was posted since. The notices belong to the whole
// process and not to one store, which is why the tests clear them before the part they measure.
std::vector<StoreNotice> takeNotices() {
    std::vector<StoreNotice> notices;
    StoreNotice notice{};
    while (engine::takeStoreNotice(notice))
        notices.push_back(notice);
    return notices;
}

// Both states have the same keys and share the value 52000; the other two values differ, so
// comparing contents tells which flush a file came from and would show up a mixture of the two.
const Values olderState{{"oeerf003", int32_t{140}}, {"oeerf005", int32_t{52000}}, {"oeerf015", std::string("20240305")}};
const Values newerState{{"oeerf003", int32_t{147}}, {"oeerf005", int32_t{52000}}, {"oeerf015", std::string("20240306")}};

// Sets each value through the setter for its type and leaves the store's other keys alone.
// Anything that isn't an int32_t is taken for a string, so a bool in the map would make std::get
// throw.
void apply(SettingsStore& store, const Values& values) {
    for (const auto& [key, value] : values) {
        if (const int32_t* n = std::get_if<int32_t>(&value))
            store.setInt(key, *n);
        else
            store.setString(key, std::get<std::string>(value));
    }
}

TEST(SettingsStoreGenerations, EachFlushKeepsTheFileItReplaces) {
    ScratchFolder folder;
    const std::string path = storePath(folder);
    SettingsStore store;
    store.open(path);
    apply(store, olderState);
    ASSERT_TRUE(store.flush());
    EXPECT_FALSE(std::filesystem::exists(path + ".prev")) << "nothing was replaced yet";
    // Read now, because the second flush replaces this file and these bytes can then be found only
    // in the previous copy.
    const std::string olderBytes = storetest::readWhole(path);

    apply(store, newerState);
    ASSERT_TRUE(store.flush());
    EXPECT_EQ(storetest::readWhole(path + ".prev"), olderBytes);
    const std::string newerBytes = storetest::readWhole(path);

    // A third flush shows that the previous copy moves on each time: it now holds the second
    // file's bytes, no longer the first's.
    store.setBool("oeerf001", false);
    ASSERT_TRUE(store.flush());
    EXPECT_EQ(storetest::readWhole(path + ".prev"), newerBytes);
}

// One pair of good files is made once and kept in memory; each round then writes the pair to a
// folder of its own with a single byte of the store file changed.
TEST(SettingsStoreGenerations, FlippedByteAtEveryOffsetRestoresThePreviousFlushOnceAndKeepsTheDamage) {
    ScratchFolder source;
    const std::string sourcePath = storePath(source);
    {
        SettingsStore store;
        store.open(sourcePath);
        apply(store, olderState);
        ASSERT_TRUE(store.flush());
        apply(store, newerState);
        ASSERT_TRUE(store.flush());
    }
    const std::string main = storetest::readWhole(sourcePath);
    const std::string previous = storetest::readWhole(sourcePath + ".prev");
    ASSERT_FALSE(main.empty());

    for (size_t at = 0; at < main.size(); ++at) {
        SCOPED_TRACE("byte " + std::to_string(at));
        // With a fresh folder for each offset, no damaged file kept aside in an earlier round is
        // in the way, and the name ending in .corrupt-1 can be expected every time.
        ScratchFolder folder;
        const std::string path = storePath(folder);
        std::string damaged = main;
        // The exclusive or flips one bit, so the byte always differs from the original: 0x61
        // becomes 0x71, and 0x71 becomes 0x61.
        damaged[at] = static_cast<char>(damaged[at] ^ 0x10);
        storetest::writeWhole(path, damaged);
        storetest::writeWhole(path + ".prev", previous);
        // A notice comes once a run, and the whole loop is one run. Without clearing here, only
        // the first offset would see its notice.
        engine::clearStoreNotices();

        // The capture has to exist before the store opens, since opening is what logs the line
        // counted below.
        LogCapture log;
        SettingsStore store;
        store.open(path);
        ASSERT_EQ(store.contents(), olderState);
        EXPECT_TRUE(store.restoredFromPrevious());
        ASSERT_EQ(log.lines.size(), 1u);
        EXPECT_NE(log.lines[0].find("restored the last good copy"), std::string::npos) << log.lines[0];
        EXPECT_EQ(storetest::readWhole(path + ".corrupt-1"), damaged);
        EXPECT_EQ(takeNotices(), std::vector<StoreNotice>{StoreNotice::RestoredFromPrevious});

        // The next flush puts the restored state back in the store file, and the good copy stays.
        store.setInt("oeerf018", 3);
        ASSERT_TRUE(store.flush());
        EXPECT_EQ(storetest::readWhole(path + ".prev"), previous);
        SettingsStore again;
        again.open(path);
        Values expected = olderState;
        expected["oeerf018"] = int32_t{3};
        EXPECT_EQ(again.contents(), expected);
        EXPECT_FALSE(again.restoredFromPrevious());

        // Another damaged store in the same run is not announced a second time.
        storetest::writeWhole(folder.file("other.store"), damaged);
        // The suffix goes on whatever path the store was opened with, so this second store finds a
        // previous copy of its own and restores from it, silently this time.
        storetest::writeWhole(folder.file("other.store.prev"), previous);
        SettingsStore other;
        other.open(folder.file("other.store"));
        EXPECT_TRUE(other.restoredFromPrevious());
        EXPECT_TRUE(takeNotices().empty());
    }
    std::printf("store: a byte flipped at each of %zu offsets, each time the previous flush restored\n", main.size());
}

TEST(SettingsStoreGenerations, ARestoredStoreWritesTheStoreFileAgainButNeverItsOlderValuesOverNewerOnes) {
    ScratchFolder folder;
    const std::string path = storePath(folder);
    {
        SettingsStore store;
        store.open(path);
        apply(store, olderState);
        ASSERT_TRUE(store.flush());
        apply(store, newerState);
        ASSERT_TRUE(store.flush());
    }
    storetest::writeWhole(path, "damaged");
    LogCapture log;

    // Restored, and nothing changed since: the first flush still puts the store file back.
    SettingsStore restored;
    restored.open(path);
    ASSERT_TRUE(restored.restoredFromPrevious());
    // The restored values are in memory but not yet in the store file, so the store counts as
    // changed before any setter is called. That lets the plain flush below write the file.
    EXPECT_TRUE(restored.isDirty());
    ASSERT_TRUE(restored.flush());
    EXPECT_FALSE(restored.isDirty());
    {
        SettingsStore reader;
        reader.open(path);
        EXPECT_FALSE(reader.restoredFromPrevious());
        EXPECT_EQ(reader.contents(), olderState);
    }

    // Damaged again; restored by one process while another writes a good file meanwhile.
    storetest::writeWhole(path, "damaged again");
    SettingsStore late;
    // The order matters: this store must restore first, so that it still holds 140 in memory when
    // the other one puts 154 in the file.
    late.open(path);
    ASSERT_TRUE(late.restoredFromPrevious());
    {
        SettingsStore other;
        other.open(path); // restored too, then it saves the player's newer progress
        other.setInt("oeerf003", 154);
        ASSERT_TRUE(other.flush());
    }
    late.setBool("oeerf001", false);
    // Only oeerf001 was set on this store, so its flush must add that one value to what the file
    // holds by now. Writing out everything in its memory would lose the other store's 154.
    ASSERT_TRUE(late.flush());
    SettingsStore reader;
    reader.open(path);
    Values expected = olderState;
    expected["oeerf003"] = int32_t{154}; // not set back to the restored 140
    expected["oeerf001"] = false;
    EXPECT_EQ(reader.contents(), expected);
}

// One condition of the two files at start-up and whether the older state should come back. Whether
// a file exists is told by the pointer being null or not; any text but "good" is written as it
// stands.
struct Damage {
    const char* name;
    const char* main;     // null: no store file
    const char* previous; // null: no previous copy; "good": the older state
    bool restored;
};

TEST(SettingsStoreGenerations, StoreFileAndPreviousCopyInEveryCondition) {
    const Damage cases[] = {
        {"store missing, previous good", nullptr, "good", true},
        {"store damaged, previous good", "garbage", "good", true},
        {"store damaged, no previous", "garbage", nullptr, false},
        {"both damaged", "garbage", "more garbage", false},
        {"store empty, previous damaged", "", "more garbage", false},
        {"neither", nullptr, nullptr, false},
    };
    // The good copy's bytes come from a real flush in a separate folder, which is gone before the
    // cases begin.
    std::string good;
    {
        ScratchFolder scratch;
        SettingsStore store;
        store.open(storePath(scratch));
        apply(store, olderState);
        ASSERT_TRUE(store.flush());
        good = storetest::readWhole(storePath(scratch));
    }
    for (const Damage& damage : cases) {
        SCOPED_TRACE(damage.name);
        ScratchFolder folder;
        const std::string path = storePath(folder);
        if (damage.main) storetest::writeWhole(path, damage.main);
        std::string previousBytes;
        if (damage.previous) {
            previousBytes = std::string(damage.previous) == "good" ? good : std::string(damage.previous);
            storetest::writeWhole(path + ".prev", previousBytes);
        }
        engine::clearStoreNotices();
        LogCapture log;
        SettingsStore store;
        store.open(path);
        EXPECT_EQ(store.restoredFromPrevious(), damage.restored);
        EXPECT_EQ(store.contents(), damage.restored ? olderState : Values{});
        // Told once: restored from the older copy, or started from nothing when something was
        // there and none of it could be read; a fresh install is told nothing.
        std::vector<StoreNotice> told;
        if (damage.restored)
            told = {StoreNotice::RestoredFromPrevious};
        else if (damage.main || damage.previous)
            told = {StoreNotice::StartedAfresh};
        EXPECT_EQ(takeNotices(), told);
        // Starting afresh needs both: nothing restored, and at least one file there. "both
        // damaged" gives true; "neither" gives false for want of a file, and "store missing,
        // previous good" gives false because it restored.
        EXPECT_EQ(store.startedAfresh(), !damage.restored && (damage.main || damage.previous));
        // One line for anything amiss, none for a fresh install.
        EXPECT_EQ(log.lines.size(), damage.main || damage.previous ? 1u : 0u);
        // Damaged bytes are kept, never deleted.
        if (damage.main) {
            EXPECT_EQ(storetest::readWhole(path + ".corrupt-1"), damage.main);
        }
        // A previous copy is expected to be set aside only when it could not be read either; one
        // that was restored from is left out of this check.
        if (damage.previous && !damage.restored) {
            EXPECT_EQ(storetest::readWhole(path + ".prev.corrupt-1"), previousBytes);
        }
        // Whatever the start, the store must still be able to save. A second store then reads the
        // new 2, and finds 140 only where the older state was restored; elsewhere it gets the
        // default 0.
        store.setInt("oeerf008", 2);
        ASSERT_TRUE(store.flush());
        SettingsStore again;
        again.open(path);
        EXPECT_EQ(again.getInt("oeerf008", 0), 2);
        EXPECT_EQ(again.getInt("oeerf003", 0), damage.restored ? 140 : 0);
    }
}

// Stands in for link on a file system without hard links, which fails with EPERM.
int noLinks(const char*, const char*) {
    errno = EPERM;
    return -1;
}

TEST(SettingsStoreGenerations, WithoutHardLinksThePreviousCopyIsWrittenOutAndStillRestores) {
    ScratchFolder folder;
    const std::string path = storePath(folder);
    engine::FileSystemCalls calls = engine::FileSystemCalls::system();
    // Only link is replaced; the other calls stay the system's, so the previous copy has to come
    // about by some way that needs no link.
    calls.link = noLinks;
    SettingsStore store;
    store.setFileSystemCalls(calls);
    store.open(path);
    apply(store, olderState);
    ASSERT_TRUE(store.flush());
    const std::string olderBytes = storetest::readWhole(path);
    apply(store, newerState);
    ASSERT_TRUE(store.flush());
    EXPECT_EQ(storetest::readWhole(path + ".prev"), olderBytes);

    storetest::writeWhole(path, "damaged");
    engine::clearStoreNotices();
    LogCapture log;
    SettingsStore again;
    // The reading store gets the same calls, so that restoring and keeping the damaged bytes aside
    // are also shown to work without links.
    again.setFileSystemCalls(calls);
    again.open(path);
    EXPECT_EQ(again.contents(), olderState);
    EXPECT_EQ(storetest::readWhole(path + ".corrupt-1"), "damaged");
}

// Fails as rename does on a read-only file system. The other calls still work, so a flush can get
// as far as a temporary file before it is refused.
int refusedRename(const char*, const char*) {
    errno = EROFS;
    return -1;
}

TEST(SettingsStoreNotices, CannotWriteIsPostedOnceForAnyNumberOfFailuresAndStoresButNotForAMemoryStore) {
    engine::clearStoreNotices();
    LogCapture log;
    SettingsStore memoryOnly;
    // This store was never opened, so it has no path: its flush reports failure, yet there is
    // nothing to tell the player.
    memoryOnly.setInt("oeerf003", 7);
    EXPECT_FALSE(memoryOnly.flush());
    EXPECT_TRUE(takeNotices().empty()) << "a store with no folder is meant to live in memory";

    ScratchFolder folder;
    engine::FileSystemCalls readOnly = engine::FileSystemCalls::system();
    readOnly.rename = refusedRename;
    SettingsStore settings, records;
    // Two stores with different files in one folder, to show that the notice is shared between
    // stores and not counted for each.
    for (SettingsStore* store : {&settings, &records}) {
        store->setFileSystemCalls(readOnly);
        store->open(folder.file(store == &settings ? "settings.store" : "games-services.store"));
    }
    // Three rounds of two stores make six refused flushes, and a single notice is expected from
    // all of them.
    for (int attempt = 0; attempt < 3; ++attempt) {
        settings.setInt("oeerf003", attempt);
        records.setBool("achievement/basics", true);
        EXPECT_FALSE(settings.flush());
        EXPECT_FALSE(records.flush());
    }
    EXPECT_EQ(takeNotices(), std::vector<StoreNotice>{StoreNotice::CannotWrite});
    // The files never appeared, nor anything half-written beside them.
    for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
        EXPECT_NE(entry.path().extension(), ".store") << entry.path();
    // Searches the whole path and not just the extension, so a temporary file is found wherever
    // .tmp stands in its name.
    for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
        EXPECT_EQ(entry.path().string().find(".tmp"), std::string::npos) << entry.path();
}

} // namespace
