// The whole game on stores that cannot be written: a full disk while the player wins levels,
// sets a best score and toggles settings, and a data folder where a directory or a symlink loop
// stands in place of the store file. The game plays on with its progress in memory, tells the
// player once, and writes both the settings and the games-services records as soon as the disk
// takes them.

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

#include "FaultFixture.h"
#include "app/StoreNoticeBanner.h"
#include "engine/storage/SettingsStore.h"
#include "rules/BoardState.h"
#include "saved/SavedState.h"
#include "storage/StoreTestSupport.h"

namespace {

// Writes succeed while the disk has room; with none left they fail with ENOSPC.
long diskLeft = -1;
ssize_t writeToDisk(int fd, const void* data, size_t size) {
    if (diskLeft == 0) {
        errno = ENOSPC;
        return -1;
    }
    if (diskLeft > 0 && size > static_cast<size_t>(diskLeft)) size = static_cast<size_t>(diskLeft);
    if (diskLeft > 0) diskLeft -= static_cast<long>(size);
    return ::write(fd, data, size);
}

int32_t storedOnDisk(const std::string& folder, const char* key) {
    engine::SettingsStore reader;
    reader.openInFolder(folder);
    return reader.getInt(key, -1);
}

class FullDisk : public FaultFixture {
protected:
    void beforeLaunch() override {
        // A player twenty levels in, saved while the disk still had room.
        store().setInt(SavedState::playerLevelKey, 7 * 20);
        ASSERT_TRUE(store().flush());
        diskLeft = 0;
        engine::FileSystemCalls calls = engine::FileSystemCalls::system();
        calls.write = writeToDisk;
        store().setFileSystemCalls(calls);
        gamesServices->setFileSystemCalls(calls); // the same disk
    }
    void TearDown() override {
        store().setFileSystemCalls(engine::FileSystemCalls::system());
        diskLeft = -1;
        FaultFixture::TearDown();
    }
    int linesSaying(const std::string& text) const {
        int n = 0;
        for (const std::string& line : logLines)
            n += line.find(text) != std::string::npos ? 1 : 0;
        return n;
    }
};

TEST_F(FullDisk, GamePlaysOnWithItsProgressInMemoryAndSavesBothStoresOnceThereIsRoom) {
    ASSERT_TRUE(launched);
    tick();
    // The start-up sign-in already failed to save: the player is told, in the host's words.
    EXPECT_EQ(app->storeNotices.showing(), StoreNoticeBanner::cannotSaveKey);
    advance(2.0);
    ASSERT_NE(title(), nullptr);

    // The frontier level won, an endless best, a switch, a new day: all flushed, all refused.
    PlayScene* scene = winCampaignLevel(20);
    ASSERT_NE(scene, nullptr);
    ASSERT_TRUE(scene->probe().gameWon);
    tapControl("resultsQuitButton", 1.0);
    ASSERT_NE(title(), nullptr);
    EXPECT_EQ(app->getSaveFileLevel(), 21);

    app->isEndlessMode = true;
    app->endlessGoalType = 0;
    ASSERT_TRUE(handover::startGameScene());
    advance(0.5);
    tapControl("startButton", 1.5);
    ASSERT_NE(play(), nullptr);
    play()->presetRow(PlayScene::Up, {5, 5});
    play()->presetCentreTile(PlayScene::PresetTile::Number, 1);
    swipe(PlayScene::Up);
    advance(3.0);
    const int score = play()->board.score.goalProgress;
    ASSERT_GT(score, 0);
    play()->gameover(false);
    advance(1.0);
    EXPECT_EQ(SavedState::bestScore(0), score);
    tapControl("resultsQuitButton", 1.0);
    ASSERT_NE(title(), nullptr);
    visitTitlePages();
    EXPECT_FALSE(app->musicOn) << "the options page's music row was pressed";

    EXPECT_EQ(storedOnDisk(dataFolder.path(), SavedState::playerLevelKey), 7 * 20) << "the old file stays";
    EXPECT_EQ(linesSaying(std::strerror(ENOSPC)), 2) << "a full disk is said once for each store";
    EXPECT_TRUE(gamesServices->hasUnsavedRecords()) << "the endless best is only in memory";
    advance(StoreNoticeBanner::kShowSeconds);
    EXPECT_TRUE(app->storeNotices.showing().empty()) << "told once, however many saves failed";
    EXPECT_TRUE(storetest::leftoverTemporaries(dataFolder.path()).empty());

    // Room again: the next save writes everything the player did meanwhile.
    diskLeft = -1;
    SavedState::setMusicOn(true);
    EXPECT_FALSE(store().isDirty());
    EXPECT_EQ(storedOnDisk(dataFolder.path(), SavedState::playerLevelKey), 7 * 21);
    EXPECT_EQ(storedOnDisk(dataFolder.path(), SavedState::classicBestKey), score);
    // The records go out with the next games-services call.
    app->recheckAchievements();
    EXPECT_FALSE(gamesServices->hasUnsavedRecords());
    engine::LocalGamesServices records;
    records.openInFolder(dataFolder.path());
    ASSERT_FALSE(records.bestScores().empty());
    EXPECT_EQ(records.bestScores().begin()->second, score);
    EXPECT_EQ(missingAssets(), 0);
    EXPECT_EQ(errorLines(), 0);
}

// What stands where the store file should be when the game starts.
enum class InThePlace { Directory, DirectoryWithFiles, LinkToItself, TwoLinksInALoop };

const char* nameOf(InThePlace place) {
    static const char* const names[] = {"Directory", "DirectoryWithFiles", "LinkToItself", "TwoLinksInALoop"};
    return names[static_cast<int>(place)];
}

void PrintTo(InThePlace place, std::ostream* out) {
    *out << nameOf(place);
}

class DamagedStorePlace : public FaultFixture, public testing::WithParamInterface<InThePlace> {
protected:
    void beforeLaunch() override {
        const std::string path = dataFolder.path() + "/" + engine::SettingsStore::fileName;
        std::filesystem::remove(path);
        switch (GetParam()) {
        case InThePlace::Directory:
            ASSERT_EQ(::mkdir(path.c_str(), 0700), 0);
            break;
        case InThePlace::DirectoryWithFiles:
            ASSERT_EQ(::mkdir(path.c_str(), 0700), 0);
            ASSERT_EQ(::mkdir((path + "/more").c_str(), 0700), 0);
            break;
        case InThePlace::LinkToItself:
            ASSERT_EQ(::symlink(engine::SettingsStore::fileName, path.c_str()), 0);
            break;
        case InThePlace::TwoLinksInALoop:
            ASSERT_EQ(::symlink("loop.store", path.c_str()), 0);
            ASSERT_EQ(::symlink(engine::SettingsStore::fileName, (dataFolder.path() + "/loop.store").c_str()),
                      0);
            break;
        }
        store().openInFolder(dataFolder.path()); // as the front-end opens it at start-up
    }
};

TEST_P(DamagedStorePlace, GameStartsAsAFreshInstallAndSavesItsFirstWin) {
    ASSERT_TRUE(launched);
    bool keptAside = false;
    for (const std::string& line : logLines)
        keptAside = keptAside || line.find("kept aside") != std::string::npos;
    EXPECT_TRUE(keptAside);

    advance(2.0);
    ASSERT_NE(play(), nullptr) << "nothing completed: level 1 opens";
    ASSERT_TRUE(playLevelOneTutorial());
    EXPECT_EQ(storedOnDisk(dataFolder.path(), SavedState::playerLevelKey), 7);
    EXPECT_TRUE(std::filesystem::exists(dataFolder.path() + "/settings.store.corrupt-1") ||
                std::filesystem::is_symlink(dataFolder.path() + "/settings.store.corrupt-1"));
    EXPECT_EQ(missingAssets(), 0);
    EXPECT_EQ(errorLines(), 0);
}

std::string placeName(const testing::TestParamInfo<InThePlace>& info) {
    return nameOf(info.param);
}

INSTANTIATE_TEST_SUITE_P(Places, DamagedStorePlace,
                         testing::Values(InThePlace::Directory, InThePlace::DirectoryWithFiles,
                                         InThePlace::LinkToItself, InThePlace::TwoLinksInALoop),
                         placeName);

} // namespace
