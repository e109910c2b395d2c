// Levels 6, 8 and 10: the first mimic, star or stuck tile to reach the centre is explained,
// once per scene.

#include "TutorialFixture.h"
#include "board/InstructionPanel.h"
#include "board/TutorialScript.h"
#include "rules/BoardState.h"

namespace {

// Checks that the first special tile to reach the centre opens its explanation, and that later
// ones in the same scene do not. Each case names a level that deals its special tile third, so two
// swipes bring it to the centre. Play has to be started from the pre-game panel first, because
// these levels do not open with a tutorial step. The second test has the explanation arrive while
// a row is still clearing.
struct SpecialCase {
    int levelIndex;
    int step;
    const char* key;
    engine::Color3B tint;
    // A plain function pointer is enough, as the lambdas below capture nothing.
    bool (*isSpecial)(const GameTile&);
    // Queued later as the second special tile, the one that must go unexplained.
    rules::Tile special;
};

const SpecialCase kCases[] = {
    {5,
     32,
     "TUTE_MIMIC",
     {109, 120, 254},
     [](const GameTile& t) { return t.isMimic; },
     rules::Tile::ofMimic()},
    {7,
     33,
     "TUTE_STAR",
     {245, 233, 9},
     [](const GameTile& t) { return t.isStar; },
     rules::Tile::ofStar()},
    {9,
     34,
     "TUTE_LOCK",
     {197, 198, 197},
     [](const GameTile& t) { return t.isStuck; },
     rules::Tile::ofStuck()},
};

class SpecialTileTest : public TutorialFixture {
protected:
    void startPlay(int levelIndex) {
        startLevel(levelIndex);
        advance(0.5);
        // The pre-game panel is up: START begins play.
        ASSERT_TRUE(scene->probe().panel.startButton && scene->probe().panel.startButton->isVisible());
        // The button's position is in its parent's space, so the parent converts it.
        tap(scene->probe().panel.startButton->getParent()->convertToWorldSpace(
            scene->probe().panel.startButton->getPosition()));
        advance(1.5);
        ASSERT_FALSE(scene->awaitingStart());
        ASSERT_TRUE(scene->inputEnabled);
    }
};

TEST_F(SpecialTileTest, FirstSpecialTileAtTheCentreIsExplainedOncePerScene) {
    for (const SpecialCase& c : kCases) {
        SCOPED_TRACE(c.key);
        // Each round starts a level anew, so the case begins with nothing explained.
        startPlay(c.levelIndex);
        EXPECT_EQ(scene->probe().tutorial.tutorialStep, -1);
        ASSERT_TRUE(c.isSpecial(*scene->probe().view.thirdTile)) << "the level deals its special tile third";

        // Two rows, so the rebound level does not bounce the second swipe.
        swipe(PlayScene::Up);
        settle();
        // The overlay does not exist until an explanation needs it. The special tile is now second
        // in line.
        EXPECT_EQ(scene->probe().tutorial.tutorialOverlay, nullptr);
        swipe(PlayScene::Right);
        advance(0.2);
        ASSERT_TRUE(c.isSpecial(*scene->probe().view.centreTile));
        EXPECT_EQ(scene->probe().tutorial.tutorialStep, c.step);
        ASSERT_NE(scene->probe().tutorial.tutorialOverlay, nullptr);
        EXPECT_TRUE(scene->probe().tutorial.tutorialOverlay->isVisible());
        waitForRestingPanel();
        EXPECT_EQ(panelText(), c.key);
        EXPECT_EQ(scene->probe().tutorial.tutorialPanel->getColor(), c.tint);

        tapPanel();
        advance(0.5);
        EXPECT_EQ(scene->probe().tutorial.tutorialStep, -1);
        EXPECT_FALSE(scene->probe().tutorial.tutorialOverlay->isVisible());
        EXPECT_TRUE(scene->inputEnabled);

        // The next one, with the overlay already made, is not explained again.
        scene->presetQueueTile(1, c.special);
        swipe(PlayScene::Left);
        advance(0.3);
        ASSERT_TRUE(c.isSpecial(*scene->probe().view.centreTile));
        EXPECT_EQ(scene->probe().tutorial.tutorialStep, -1);
        EXPECT_FALSE(scene->probe().tutorial.tutorialOverlay->isVisible());
        settle();
        EXPECT_TRUE(scene->inputEnabled);
    }
    EXPECT_EQ(missingAssets(), 0);
}

TEST_F(SpecialTileTest, ExplanationDuringAClearKeepsTheBoardUntilTheClearIsOver) {
    startPlay(5);
    // 5 + 4 and the centre tile 2 make 11, so the swipe starts a clear.
    scene->presetRow(PlayScene::Down, {5, 4});
    scene->presetCentreTile(PlayScene::PresetTile::Number, 2);
    // The mimic reaches the centre while that clear is running.
    scene->presetQueueTile(1, rules::Tile::ofMimic());
    swipe(PlayScene::Down);
    advance(0.5);
    ASSERT_EQ(scene->probe().tutorial.tutorialStep, 32);
    // The panel is in, but the row is still clearing: no new touch yet.
    EXPECT_FALSE(scene->inputEnabled);
    settle();
    EXPECT_GT(scene->board.score.goalProgress, 0);
    EXPECT_EQ(BoardView::occupiedCount(scene->probe().view.rowDown), 0);
    // The end of the clear must not close the panel, which still waits for its tap.
    EXPECT_EQ(scene->probe().tutorial.tutorialStep, 32);
    waitForRestingPanel();
    tapPanel();
    advance(0.5);
    EXPECT_EQ(scene->probe().tutorial.tutorialStep, -1);
    EXPECT_TRUE(scene->inputEnabled);
}

} // namespace
