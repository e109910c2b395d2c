// Scene churn: thousands of scene replacements the way a long session makes them — the menus
// start a game, the game restarts, moves on to the next level, quits to the menus — with moves
// still resolving when a scene goes. LeakSanitizer (on in the asan build) checks that nothing
// leaks at exit; here the resident memory must stay flat between the early and the late count.

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <unistd.h>

#include "board/PlayScene.h"
#include "menus/MenuScenes.h"
#include "menus/TitleScene.h"
#include "support/GameFixture.h"
#include "tile/GameTile.h"

namespace {

// What the run reports against: the first count lets every cache and pool reach its working
// size, the second shows whether anything grows per scene. Under AddressSanitizer a scene costs
// several times more, so that build stops at 3,000 unless NUMBREL_CHURN_REPLACEMENTS asks for
// more (scripts/soak runs the full 10,000 there).
constexpr int kEarlyReplacements = 1000;
#if defined(__SANITIZE_ADDRESS__)
constexpr int kDefaultReplacements = 3000;
#else
constexpr int kDefaultReplacements = 10000;
#endif

int replacementsToRun() {
    const char* asked = std::getenv("NUMBREL_CHURN_REPLACEMENTS");
    if (!asked || !*asked) return kDefaultReplacements;
    char* end = nullptr;
    const long n = std::strtol(asked, &end, 10);
    return end && *end == '\0' && n > kEarlyReplacements && n <= 1000000 ? static_cast<int>(n)
                                                                         : kDefaultReplacements;
}
// Generous: allocator noise and the sanitizers' quarantine stay far below it; a scene that
// kept anything alive would pass it long before 9,000 more replacements.
constexpr long kAllowedGrowthBytes = 20L * 1024 * 1024;

long residentBytes() {
    std::ifstream statm("/proc/self/statm");
    long sizePages = 0, residentPages = 0;
    if (!(statm >> sizePages >> residentPages)) return -1;
    return residentPages * sysconf(_SC_PAGESIZE);
}

class SceneChurn : public GameFixture {
protected:
    void beforeLaunch() override {
        // A player well into the campaign: the splash hands over to the menus, not to level 1.
        store().setInt("oeerf003", 7 * 40);
        menus::installMenuScenes();
    }
    void TearDown() override {
        GameApp::firstSceneFactory = nullptr;
        GameFixture::TearDown();
    }

    /// Runs the frame in which the replacement happens and one frame of the new scene.
    void settleReplacement() {
        tick();
        tick();
        ++replacements;
    }
    PlayScene* play() const { return dynamic_cast<PlayScene*>(runningScene()); }
    TitleScene* title() const { return dynamic_cast<TitleScene*>(runningScene()); }

    /// A swipe whose move (and maybe a clear) is still running when the scene is replaced.
    void swipeAndLeaveItRunning(int direction) {
        PlayScene* scene = play();
        if (!scene) return;
        scene->startPlayAtOnce();
        scene->presetRow(direction, {5, 5});
        scene->presetCentreTile(PlayScene::PresetTile::Number, 1);
        scene->touchMoved(engine::Vec2(0, 0),
                          engine::Vec2(direction == PlayScene::Right ? 1000.0f : -1000.0f, 0));
        advance(0.4, 0.1); // the row has summed to 11; its clear is pending
    }

    /// One round: menus -> level -> restart -> next -> quit; endless and daily now and then.
    void round(int n) {
        TitleScene* menu = title();
        ASSERT_NE(menu, nullptr) << "after " << replacements << " replacements";
        if (n % 7 == 3) {
            app->isEndlessMode = true;
            app->endlessGoalType = (n / 7) % 3 == 0 ? 0 : (n / 7) % 3 == 1 ? 3 : 5;
            handover::startGameScene();
        } else {
            menu->levelButtonPressed(3 + n % 95);
        }
        settleReplacement();
        ASSERT_NE(play(), nullptr);
        swipeAndLeaveItRunning(n % 2 == 0 ? PlayScene::Right : PlayScene::Left);

        play()->restartScene();
        settleReplacement();
        ASSERT_NE(play(), nullptr);

        // "next": the win's next level, as the results' button starts it.
        play()->presetWon(true);
        play()->resultsNextPressed();
        settleReplacement();
        ASSERT_NE(play(), nullptr);
        swipeAndLeaveItRunning(PlayScene::Left);

        play()->quitScene();
        settleReplacement();
    }

    int replacements = 0;
};

TEST_F(SceneChurn, ThousandsOfReplacementsKeepMemoryFlat) {
    advance(2.0); // the splash hands over to the menus
    ASSERT_NE(title(), nullptr);

    const int target = replacementsToRun();
    long early = -1;
    for (int n = 0; replacements < target; ++n) {
        round(n);
        if (HasFatalFailure()) return;
        // The headless audio and the in-process host keep a record of every call for tests to
        // read; it is not the game's memory (the desktop front-end clears them the same way).
        if (audio()) audio()->clearRecord();
        if (host.channel) host.channel->clearCalls();
        if (early < 0 && replacements >= kEarlyReplacements) early = residentBytes();
    }
    const long late = residentBytes();
    ASSERT_GT(early, 0);
    ASSERT_GT(late, 0);
    std::printf("resident memory after %d replacements: %.1f MB; after %d: %.1f MB (growth %.2f MB)\n",
                kEarlyReplacements, early / 1048576.0, replacements, late / 1048576.0,
                (late - early) / 1048576.0);
    RecordProperty("residentEarlyBytes", static_cast<int>(early));
    RecordProperty("residentLateBytes", static_cast<int>(late));
    EXPECT_LT(late - early, kAllowedGrowthBytes);
    EXPECT_EQ(missingAssets(), 0);
}

} // namespace
