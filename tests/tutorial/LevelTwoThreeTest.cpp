// Level 2: the lock-out explanations and the restart of a locked-up board; level 3: the preset
// board, the panel moves and the swipe that makes 6 + 5.

#include "TutorialFixture.h"
#include "board/TutorialScript.h"
#include "rules/BoardState.h"

namespace {

// Runs the second and third tutorial levels and checks which panel is up, which rows are locked
// and what pulses. Level 2 goes from its opening panels to free play at step -1, and lock-outs
// made there by swiping bring the explanations up. Locking the whole board replaces the scene, so
// the test has to fetch the new one before it touches anything else. Level 3 starts from a preset
// board and leads to one swipe that clears a row and unlocks another. Its second test follows the
// look of the locked slots over the same course.
class LevelTwoTest : public TutorialFixture {
protected:
    // Step 16 finds the 3 and the 5 in this text and lays its two range tiles over them.
    void beforeLaunch() override { host.texts["TUTE_LEVEL2_02"] = "REMEMBER: TILES GO FROM\n3  TO  5"; }

    /// From step 15 to free play.
    void playThroughOpeningPanels() {
        waitForRestingPanel();
        ASSERT_EQ(scene->probe().tutorial.tutorialStep, 15);
        nextStep();
        ASSERT_EQ(scene->probe().tutorial.tutorialStep, 16);
        EXPECT_EQ(rangeTileCount(), 2u);
        // No panel follows step 16: the step drops to -1, the overlay hides and the board takes
        // swipes, which the lock-outs below depend on.
        tapPanel();
        advance(0.5);
        ASSERT_EQ(scene->probe().tutorial.tutorialStep, -1);
        EXPECT_FALSE(scene->probe().tutorial.tutorialOverlay->isVisible());
        EXPECT_TRUE(scene->inputEnabled);
    }
    /// Fills a row to seven without making 11, through a swipe.
    void lockOutBySwipe(int direction) {
        // Six ones and the centre tile 3 fill all seven slots with a total of 9. A full row that
        // misses 11 locks, whereas a 5 in the centre would have cleared it.
        scene->presetRow(direction, {1, 1, 1, 1, 1, 1});
        scene->presetCentreTile(PlayScene::PresetTile::Number, 3);
        swipe(direction);
        advance(1.0);
        ASSERT_TRUE(scene->isDirectionLocked(direction));
    }
    // True when every tile in the row runs an action. False therefore means that at least one is
    // at rest, not that all are.
    bool rowPulsing(const PlayScene::Row& row) const {
        for (const GameTile* tile : row)
            if (tile->numberSkeleton->getNumberOfRunningActions() == 0) return false;
        return true;
    }
};

TEST_F(LevelTwoTest, FirstLockOutIsExplainedOnceAndALockedUpBoardStartsAgain) {
    startLevel(1);
    playThroughOpeningPanels();

    lockOutBySwipe(PlayScene::Up);
    // The lock-out itself raises the step from -1 to 17, with no tap in between.
    EXPECT_EQ(scene->probe().tutorial.tutorialStep, 17);
    EXPECT_TRUE(scene->probe().tutorial.firstLockoutExplained);
    EXPECT_TRUE(scene->probe().tutorial.tutorialOverlay->isVisible());
    EXPECT_TRUE(rowPulsing(scene->probe().view.rowUp));
    waitForRestingPanel();
    EXPECT_EQ(panelText(), "TUTE_LEVEL2_03");
    nextStep();
    ASSERT_EQ(scene->probe().tutorial.tutorialStep, 18);
    // The pulse belongs to step 17 and has to end when the panel moves on.
    EXPECT_FALSE(rowPulsing(scene->probe().view.rowUp));
    tapPanel();
    advance(0.5);
    EXPECT_EQ(scene->probe().tutorial.tutorialStep, -1);
    EXPECT_FALSE(scene->probe().tutorial.tutorialOverlay->isVisible());
    EXPECT_TRUE(scene->inputEnabled);

    // A second lock-out goes by without a panel.
    lockOutBySwipe(PlayScene::Right);
    // The first lock-out set the flag, so this one leaves play undisturbed.
    EXPECT_EQ(scene->probe().tutorial.tutorialStep, -1);
    EXPECT_FALSE(scene->probe().tutorial.tutorialOverlay->isVisible());
    EXPECT_TRUE(scene->inputEnabled);

    // All four locked: the board is explained instead of lost, and a tap starts the level again.
    lockOutBySwipe(PlayScene::Down);
    lockOutBySwipe(PlayScene::Left);
    // The fourth lock leads to step 19, although the explanation of single lock-outs has already
    // been used up.
    EXPECT_EQ(scene->probe().tutorial.tutorialStep, 19);
    EXPECT_FALSE(scene->gameEnded());
    EXPECT_TRUE(scene->probe().tutorial.tutorialOverlay->isVisible());
    EXPECT_FALSE(rowPulsing(scene->probe().view.rowLeft));
    waitForRestingPanel();
    EXPECT_EQ(panelText(), "TUTE_LEVEL2_05");
    // Kept for comparing addresses only. The old scene may be gone after the restart, so nothing
    // may be read through this pointer.
    PlayScene* first = scene;
    tapPanel();
    advance(0.3);
    // The fixture's pointer still names the old scene, and the helpers below work through it.
    scene = currentScene();
    ASSERT_NE(scene, nullptr);
    ASSERT_NE(scene, first);
    // Level indexes start at zero, so 1 is level 2 again.
    EXPECT_EQ(scene->probe().levelIndex, 1);
    // The flag lives in the scene, so a restart clears it and the explanation is due once more.
    EXPECT_FALSE(scene->probe().tutorial.firstLockoutExplained);
    EXPECT_EQ(scene->unlockedRowCount(), 4);

    // The new scene explains its first lock-out again.
    playThroughOpeningPanels();
    lockOutBySwipe(PlayScene::Left);
    EXPECT_EQ(scene->probe().tutorial.tutorialStep, 17);
    EXPECT_TRUE(scene->probe().tutorial.tutorialOverlay->isVisible());
    EXPECT_EQ(missingAssets(), 0);
}

class LevelThreeTest : public TutorialFixture {};

TEST_F(LevelThreeTest, PresetBoardAndTheSwipeDownThatUnlocksTheRightColumn) {
    startLevel(2);
    waitForRestingPanel();
    ASSERT_EQ(scene->probe().tutorial.tutorialStep, 20);
    // Index 1 is the right column, the one the swipe down will unlock.
    EXPECT_TRUE(scene->board.locked[1]);
    // 3 - 2 - 1 + 1 + 3 + 2 = 6 with one slot free, so the centre tile 5 makes 11 and fills the
    // row.
    EXPECT_EQ(numbers(scene->probe().view.rowDown), (std::vector<int>{3, -2, -1, 1, 3, 2, 0}));
    EXPECT_EQ(scene->probe().view.labelDown->getString(), "6/11");
    EXPECT_EQ(scene->probe().view.centreTile->tileNumber, 5);
    EXPECT_GT(scene->probe().view.rowRight[0]->numberSkeleton->getNumberOfRunningActions(), 0u);

    nextStep();
    ASSERT_EQ(scene->probe().tutorial.tutorialStep, 21);
    EXPECT_EQ(scene->probe().view.rowRight[0]->numberSkeleton->getNumberOfRunningActions(), 0u);

    // The panel's new resting place (step 22) is used from the change after it.
    const float lowY = scene->probe().tutorial.tutorialPanelY;
    nextStep();
    ASSERT_EQ(scene->probe().tutorial.tutorialStep, 22);
    const float highY = scene->probe().tutorial.panelHighY;
    EXPECT_FLOAT_EQ(lowY, scene->probe().tutorial.panelLowY);
    EXPECT_GT(highY,
              scene->probe()
                  .view.centreTile->numberSkeleton->getPositionY()); // above the centre, off the bottom row
    // tutorialPanelY is where the panel will rest next. Step 22 changes this target while the
    // panel itself stays low, and the move shows at step 23.
    EXPECT_FLOAT_EQ(scene->probe().tutorial.tutorialPanelY, highY);
    EXPECT_FLOAT_EQ(scene->probe().tutorial.tutorialPanel->getPositionY(), lowY);
    nextStep();
    ASSERT_EQ(scene->probe().tutorial.tutorialStep, 23);
    EXPECT_FLOAT_EQ(scene->probe().tutorial.tutorialPanel->getPositionY(), highY);
    EXPECT_GT(scene->probe().view.rowDown[0]->numberSkeleton->getNumberOfRunningActions(), 0u);
    EXPECT_GT(scene->probe().view.labelDown->getNumberOfRunningActions(), 0u);

    nextStep();
    ASSERT_EQ(scene->probe().tutorial.tutorialStep, 24);
    // The same delay in the other direction: step 24 sets the low target, but the panel stays high
    // until step 25.
    EXPECT_FLOAT_EQ(scene->probe().tutorial.tutorialPanelY, lowY);
    EXPECT_FLOAT_EQ(scene->probe().tutorial.tutorialPanel->getPositionY(), highY);
    EXPECT_EQ(scene->probe().view.rowDown[0]->numberSkeleton->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(scene->probe().view.labelDown->getNumberOfRunningActions(), 0u);
    EXPECT_FLOAT_EQ(scene->probe().view.labelDown->getScale(), scene->probe().view.rowLabelScale);
    EXPECT_EQ(scene->probe().tutorial.swipeHint->getCurrentAnimationName(0), "swipeDown");
    EXPECT_FALSE(scene->probe().tutorial.tutorialTapEnabled);

    swipe(PlayScene::Down);
    // Leaves the loop when step 24 ends or after eight seconds, and the assertion below tells
    // which.
    for (double waited = 0.0; scene->probe().tutorial.tutorialStep == 24 && waited < 8.0; waited += 0.05)
        advance(0.05);
    ASSERT_EQ(scene->probe().tutorial.tutorialStep, 25);
    EXPECT_TRUE(scene->board.score.lastClearPerfect);
    // The right column was never swiped. It opens because another row was cleared.
    EXPECT_FALSE(scene->board.locked[1]);
    EXPECT_EQ(BoardView::occupiedCount(scene->probe().view.rowDown), 0);
    waitForRestingPanel();
    EXPECT_FLOAT_EQ(scene->probe().tutorial.tutorialPanel->getPositionY(), lowY);

    tapUntilStep(27);
    tapPanel();
    advance(0.5);
    // Step 27 is the last one, and the tap on it wins the level without another swipe.
    EXPECT_TRUE(scene->probe().gameWon);
    EXPECT_EQ(scene->probe().tutorial.tutorialStep, -1);
    EXPECT_EQ(missingAssets(), 0);
}

} // namespace

namespace {

// What the player sees of one slot of the board: the lock, a number, or an empty place.
std::string slotLook(const GameTile* tile) {
    // The order matters: the cover hides whatever lies under it, so it is asked first, and the
    // empty look counts only when no number skeleton shows. A lock is drawn by the number
    // skeleton, so it comes back as that skeleton's skin name.
    if (tile->blankOverlay->isVisible()) return "covered";
    if (tile->numberSkeleton->isVisible()) return tile->numberSkeleton->getSkinName();
    return tile->blankSkeleton->isVisible() ? "empty" : "nothing";
}

} // namespace

TEST_F(LevelThreeTest, TheLockedEmptyColumnShowsItsLockUntilTheSwipeThatUnlocksIt) {
    startLevel(2);
    waitForRestingPanel();
    ASSERT_EQ(scene->probe().tutorial.tutorialStep, 20);
    const std::string lockSkin = slotLook(scene->probe().view.rowRight[0]);
    // Leaves out the first letter so that both "Lock" and "lock" match.
    EXPECT_NE(lockSkin.find("ock"), std::string::npos) << lockSkin;
    for (const GameTile* tile : scene->probe().view.rowRight) {
        EXPECT_EQ(slotLook(tile), lockSkin);
        EXPECT_EQ(tile->tileNumber, 0) << "the lock is a look: the slot stays empty";
    }

    // The pause panel covers the board and gives the lock look back.
    scene->showPanel(true);
    EXPECT_EQ(slotLook(scene->probe().view.rowRight[3]), "covered");
    scene->showPanel(false);
    EXPECT_EQ(slotLook(scene->probe().view.rowRight[3]), lockSkin);

    // Tapping stops at step 24, which waits for a swipe.
    while (scene->probe().tutorial.tutorialStep < 24)
        nextStep();
    swipe(PlayScene::Down);
    for (double waited = 0.0; scene->probe().tutorial.tutorialStep == 24 && waited < 8.0; waited += 0.05)
        advance(0.05);
    ASSERT_FALSE(scene->board.locked[1]);
    // The lock flag is cleared before the slots are looked at, so this gives their change of look
    // time to finish.
    advance(2.0);
    for (const GameTile* tile : scene->probe().view.rowRight) {
        if (tile->isStuck) continue; // an unlocked row comes back with one stuck tile
        EXPECT_EQ(slotLook(tile), "empty");
    }
}
