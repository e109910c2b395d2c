/*
 * Runs the splash scene from launch to its hand-over and checks when it happens, that it happens
 * once, and where it leads. The tests use start instead of openMenu, because openMenu would jump
 * past the splash. Player level 0 leads into the first level and higher levels to the title scene,
 * which is also the fallback when no play scene can be made.
 */
#include "MenuFixture.h"

namespace {

struct HandOverCase {
    int playerLevel;
    int nextSceneTag;
};

void PrintTo(const HandOverCase& c, std::ostream* out) {
    const char* next = c.nextSceneTag == SceneTags::game    ? "game"
                       : c.nextSceneTag == SceneTags::title ? "title"
                                                            : "other";
    *out << "{player level " << c.playerLevel << " -> " << next << " scene}";
}

class SplashHandOver : public MenuFixture, public ::testing::WithParamInterface<HandOverCase> {};

TEST_P(SplashHandOver, ShowsTheLogoAndHandsOverOnceAfterOneAndAHalfSeconds) {
    const HandOverCase c = GetParam();
    start(c.playerLevel);
    auto* splash = dynamic_cast<SplashScene*>(runningScene());
    ASSERT_NE(splash, nullptr);
    EXPECT_EQ(sceneTag(), SceneTags::splash);
    ASSERT_NE(splash->splashLogo, nullptr);
    // The logo spans 80 % of the screen width, 864 of 1080, and hangs on its bottom centre.
    EXPECT_FLOAT_EQ(splash->splashLogo->getBoundingBox().size.width, 0.8f * 1080.0f);
    EXPECT_EQ(splash->splashLogo->getAnchorPoint(), engine::Vec2(0.5f, 0.0f));

    // The two steps bracket the moment: at 1.45 seconds the splash must still be up, at 1.55 it
    // must be gone.
    advance(1.45);
    EXPECT_EQ(sceneTag(), SceneTags::splash);
    // The host is asked for this value only at the hand-over, so its call count tells how often
    // that has run.
    EXPECT_EQ(host.count("getLevelPathValue"), 0);
    advance(0.1);
    EXPECT_EQ(sceneTag(), c.nextSceneTag);
    // Two more seconds would let a repeated timer fire again; the scene and the count of one must
    // hold.
    advance(2.0);
    EXPECT_EQ(sceneTag(), c.nextSceneTag);
    EXPECT_EQ(host.count("getLevelPathValue"), 1);
    EXPECT_TRUE(logContains("level result is 1"));

    if (c.playerLevel == 0) {
        // A fresh install goes straight into level 1, selected as the level select would.
        ASSERT_EQ(startedGames.size(), 1u);
        EXPECT_EQ(startedGames[0].levelIndex, 0);
        EXPECT_EQ(startedGames[0].goalType, app->levels[0].goalType);
        EXPECT_EQ(startedGames[0].goalValue, app->levels[0].goalValue);
        EXPECT_FALSE(startedGames[0].isEndlessMode);
    } else {
        EXPECT_TRUE(startedGames.empty());
        EXPECT_NE(title(), nullptr);
    }
}

// Level 1 is the lowest that goes to the menus, right beside the special case of 0.
INSTANTIATE_TEST_SUITE_P(PlayerLevels, SplashHandOver,
                         ::testing::Values(HandOverCase{0, SceneTags::game},
                                           HandOverCase{1, SceneTags::title},
                                           HandOverCase{57, SceneTags::title}),
                         [](const auto& info) { return "Level" + std::to_string(info.param.playerLevel); });

class SplashSceneTest : public MenuFixture {};

TEST_F(SplashSceneTest, FreshInstallFallsBackToTheMenusWhenNoPlaySceneCanBeMade) {
    // Replaces the factory SetUp installed with one that yields no scene, before the splash asks
    // for it.
    handover::setGameSceneFactory([]() -> std::unique_ptr<engine::Scene> { return nullptr; });
    start(0);
    advance(1.6);
    EXPECT_EQ(sceneTag(), SceneTags::title);
    // The selection made for the failed start stays at level index 0.
    EXPECT_EQ(app->currentLevelIndex, 0);
}

} // namespace
