/*
 * Checks the level select page: which page it opens on, what its nine squares show, how the arrows
 * move between pages and what a tapped square starts. A test launches the game with openMenu() and
 * a stored player level, then reads or taps the page's nodes through probe(). stateOf() reduces a
 * slot's visible nodes to one state to compare. A started level is read from startedGames, which
 * the fixture's scene factory fills; the closing test clears that factory so that the tap reaches
 * PlayScene.
 */
#include "MenuFixture.h"
#include "board/PlayScene.h"
#include "engine/graphics/Label.h"
#include "model/GoalTypes.h"

namespace {

enum class SquareState { Completed, Next, Locked };

// The numbered square decides between locked and unlocked, and the badge then splits unlocked into
// completed and next. On the way it checks that shadow and number follow the square and that the
// locked square is its opposite, so a half-updated slot fails even when the returned state is
// right.
SquareState stateOf(const TitleScene& menu, int i) {
    const size_t slot = static_cast<size_t>(i);
    const bool shown = menu.probe().levels.levelSquares[slot]->isVisible();
    EXPECT_EQ(menu.probe().levels.squareShadows[slot]->isVisible(), shown);
    EXPECT_EQ(menu.probe().levels.levelNumberLabels[slot]->isVisible(), shown);
    EXPECT_EQ(menu.probe().levels.lockedSquares[slot]->isVisible(), !shown);
    if (!shown) {
        EXPECT_FALSE(menu.probe().levels.completeBadges[slot]->isVisible());
        return SquareState::Locked;
    }
    return menu.probe().levels.completeBadges[slot]->isVisible() ? SquareState::Completed : SquareState::Next;
}

struct LevelSelectCase {
    int playerLevel;
    const char* pageLabel;
    int completedOnPage; // squares 0..n-1 completed, then one next (if n < 9), the rest locked
};

// GoogleTest finds this by argument lookup, so it must stay in the namespace of LevelSelectCase.
// Without it a failing case would print as raw bytes.
void PrintTo(const LevelSelectCase& c, std::ostream* out) {
    *out << "{player level " << c.playerLevel << ": page " << c.pageLabel << ", " << c.completedOnPage
         << " completed}";
}

class LevelSelectStates : public MenuFixture, public ::testing::WithParamInterface<LevelSelectCase> {};

TEST_P(LevelSelectStates, OpensOnTheNextLevelsPage) {
    const LevelSelectCase c = GetParam();
    TitleScene* menu = openMenu(c.playerLevel);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->probe().levels.pageLabel->getString(), c.pageLabel);
    for (int i = 0; i < TitleScene::levelsPerPage; ++i) {
        SCOPED_TRACE(i);
        SquareState expected = i < c.completedOnPage    ? SquareState::Completed
                               : i == c.completedOnPage ? SquareState::Next
                                                        : SquareState::Locked;
        EXPECT_EQ(stateOf(*menu, i), expected);
        // currentPage counts from zero while the captions count from one: page 10, square 8 gives
        // level index 98 and the caption "99".
        const int level = 9 * menu->probe().levels.currentPage + i;
        EXPECT_EQ(menu->probe().levels.levelNumberLabels[static_cast<size_t>(i)]->getString(),
                  std::to_string(level + 1));
        // The first three levels share one fixed colour; from index 3 on, the colour follows the
        // level's goal type.
        engine::Color3B colour =
            level < 3 ? engine::Color3B(0, 240, 237)
                      : GoalTypes::getColourForGoalType(app->levels[static_cast<size_t>(level)].goalType);
        EXPECT_EQ(menu->probe().levels.levelSquares[static_cast<size_t>(i)]->getColor(), colour);
        EXPECT_EQ(menu->probe().levels.lockedSquares[static_cast<size_t>(i)]->getColor(), colour);
    }
}

// The values sit on the edges. Level 9 is the first square of page two, 98 is the last level still
// to play, and 99 has no next level, so the menu stays on page eleven with all nine completed.
INSTANTIATE_TEST_SUITE_P(PlayerLevels, LevelSelectStates,
                         ::testing::Values(LevelSelectCase{0, "01/11", 0}, LevelSelectCase{3, "01/11", 3},
                                           LevelSelectCase{9, "02/11", 0}, LevelSelectCase{98, "11/11", 8},
                                           LevelSelectCase{99, "11/11", 9}),
                         [](const auto& info) { return "Level" + std::to_string(info.param.playerLevel); });

class LevelSelectTest : public MenuFixture {};

TEST_F(LevelSelectTest, EarlierPageOfPlayerLevelNineIsAllCompletedAndNumbersShrinkAfterPageOne) {
    TitleScene* menu = openMenu(9);
    // Player level 9 opens on page two, where numbers are drawn at 0.8 of this scale; going back
    // to page one must restore it in full.
    const float firstPageScale = menu->probe().levels.numberLabelScale;
    EXPECT_FLOAT_EQ(menu->probe().levels.levelNumberLabels[0]->getScale(), 0.8f * firstPageScale);
    menu->changePage(false);
    EXPECT_EQ(menu->probe().levels.pageLabel->getString(), "01/11");
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(stateOf(*menu, i), SquareState::Completed) << i;
    EXPECT_FLOAT_EQ(menu->probe().levels.levelNumberLabels[0]->getScale(), firstPageScale);
}

TEST_F(LevelSelectTest, ArrowsWrapRoundBothEnds) {
    TitleScene* menu = openMenu(0);
    menu->changeToLevelSelect();
    tapNode(menu->probe().levels.pageLeftButton);
    EXPECT_EQ(menu->probe().levels.currentPage, 10);
    EXPECT_EQ(menu->probe().levels.pageLabel->getString(), "11/11");
    EXPECT_EQ(menu->probe().levels.levelNumberLabels[8]->getString(), "99");
    tapNode(menu->probe().levels.pageRightButton);
    EXPECT_EQ(menu->probe().levels.pageLabel->getString(), "01/11");
    tapNode(menu->probe().levels.pageRightButton);
    EXPECT_EQ(menu->probe().levels.pageLabel->getString(), "02/11");
    EXPECT_EQ(menu->visiblePageName(), "levels");
}

TEST_F(LevelSelectTest, LockedSquareDoesNothingAndTheNextLevelStarts) {
    TitleScene* menu = openMenu(3);
    menu->changeToLevelSelect();
    // The result is dropped on purpose: the call marks earlier sounds as seen, so the next check
    // covers the tap alone.
    soundsSince();
    // Level 6 is locked: its square is hidden but its area answers, and refuses.
    tapNode(menu->probe().levels.lockedSquares[5]);
    EXPECT_TRUE(soundsSince().empty());
    EXPECT_TRUE(menu->probe().touchEnabled);
    EXPECT_TRUE(startedGames.empty());
    EXPECT_EQ(sceneTag(), SceneTags::title);

    // Level 4 (index 3 = the player level) is the next to play.
    tapNode(menu->probe().levels.levelSquares[3]);
    EXPECT_EQ(audibleButtonSounds(), 1);
    // Fatal, because the lines below index startedGames[0].
    ASSERT_EQ(startedGames.size(), 1u);
    const LevelStruct& level = app->levels[3];
    EXPECT_EQ(startedGames[0].levelIndex, 3);
    EXPECT_EQ(startedGames[0].goalType, level.goalType);
    EXPECT_EQ(startedGames[0].goalValue, level.goalValue);
    EXPECT_EQ(startedGames[0].goalTime, level.goalTime);
    EXPECT_FALSE(startedGames[0].isEndlessMode);
    EXPECT_EQ(sceneTag(), SceneTags::game);
}

TEST_F(LevelSelectTest, LevelsButtonBringsThePageUpToDateFirst) {
    TitleScene* menu = openMenu(3);
    // The player level moved on while the menu was up (as after the store changed underneath).
    store().setInt("oeerf003", 7 * 5);
    // The menu was built for player level 3 and the store now holds 35, which is level 5. Squares
    // 0 to 4 must therefore read completed and square 5 next.
    tapNode(menu->probe().title.levelsButton);
    EXPECT_EQ(menu->visiblePageName(), "levels");
    EXPECT_EQ(stateOf(*menu, 4), SquareState::Completed);
    EXPECT_EQ(stateOf(*menu, 5), SquareState::Next);
}

} // namespace

namespace {

class RealPlaySceneTest : public MenuFixture {};

TEST_F(RealPlaySceneTest, LevelSquareStartsThePlayScene) {
    // SetUp() installed the recording factory, so this has to come before the tap. With the
    // recorder in place the running scene would be a plain Scene and the cast below would give
    // null.
    handover::setGameSceneFactory(nullptr);
    TitleScene* menu = openMenu(3);
    menu->changeToLevelSelect();
    tapNode(menu->probe().levels.levelSquares[3]);
    auto* game = dynamic_cast<PlayScene*>(runningScene());
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(sceneTag(), SceneTags::game);
    EXPECT_EQ(game->probe().levelIndex, 3);
    EXPECT_EQ(game->probe().goalType, app->levels[3].goalType);
}

} // namespace
