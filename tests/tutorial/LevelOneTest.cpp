// Level 1: the scripted taps, the three required swipes and the win; the tap icon; taps on a
// moving panel.

#include "TutorialFixture.h"
#include "board/Hud.h"
#include "board/InstructionPanel.h"
#include "board/TutorialScript.h"
#include "rules/BoardState.h"

namespace {

// Plays the first tutorial level through the fixture's taps and swipes, and after each one
// compares the step number, the panel and the board with what the script should show. A text step
// moves on with a tap on a resting panel, while a swipe step ignores taps and takes one direction,
// so both helpers care about timing: one polls for a step and then for rest, the other tries the
// wrong inputs before the test makes the right one. The checks build on each other, since every
// step starts from the board the last one left.
class LevelOneTest : public TutorialFixture {
protected:
    // The digits 3 and 5 give the range tiles letters to lie on, which step 2 counts as two tiles.
    // Keys without a text here appear on the panel as the key itself, which is what the panel text
    // checks compare.
    void beforeLaunch() override { host.texts["TUTE_LEVEL1_03"] = "TILE NUMBERS GO FROM\n3  TO  5"; }

    /// Advances until the tutorial shows `step` on a resting panel.
    void waitForStep(int step, double limit = 6.0) {
        double waited = 0.0;
        // Polls in slices of 0.05 seconds because the step changes at the end of animations. The
        // limit keeps a step that never comes from hanging the run.
        while (scene->probe().tutorial.tutorialStep != step && waited < limit) {
            advance(0.05);
            waited += 0.05;
        }
        // The loop also ends at the limit, so this tells arrival from timeout.
        ASSERT_EQ(scene->probe().tutorial.tutorialStep, step);
        // A tap on a moving panel is swallowed, so the caller gets control back when the next tap
        // will count.
        waitForRestingPanel();
    }
    /// The swipe step's hint shows `animation`, taps are off, and swipes the other ways do nothing.
    void expectOnlySwipe(int direction, const std::string& animation) {
        ASSERT_TRUE(scene->probe().tutorial.swipeHint);
        EXPECT_TRUE(scene->probe().tutorial.swipeHint->isVisible());
        EXPECT_EQ(scene->probe().tutorial.swipeHint->getCurrentAnimationName(0), animation);
        EXPECT_FALSE(scene->probe().tutorial.tutorialTapEnabled);

        // Step and centre number are taken before the wrong inputs, as the state that must survive
        // all of them.
        const int step = scene->probe().tutorial.tutorialStep;
        const int centre = scene->probe().view.centreTile->tileNumber;
        tapPanel();
        advance(1.0);
        EXPECT_EQ(scene->probe().tutorial.tutorialStep, step) << "a tap moved a swipe step on";
        // Walks the direction values from Up to Left and leaves out the wanted one, so this relies
        // on them being consecutive integers.
        for (int other = PlayScene::Up; other <= PlayScene::Left; ++other) {
            if (other == direction) continue;
            const std::vector<int> before = numbers(scene->probe().view.rowForDirection(other));
            swipe(other);
            advance(0.5);
            EXPECT_EQ(numbers(scene->probe().view.rowForDirection(other)), before) << "direction " << other;
            EXPECT_EQ(scene->probe().view.centreTile->tileNumber, centre);
            EXPECT_EQ(scene->probe().tutorial.tutorialStep, step);
            EXPECT_TRUE(scene->probe().tutorial.swipeHint->isVisible());
            // Input has to be on again after a refused swipe, or the next direction in the loop
            // would be ignored for the wrong reason.
            EXPECT_TRUE(scene->inputEnabled);
        }
    }
};

TEST_F(LevelOneTest, ScriptedTapsAndThreeSwipesWinTheLevel) {
    startLevel(0);
    waitForRestingPanel();
    EXPECT_EQ(scene->probe().tutorial.tutorialStep, 0);
    EXPECT_EQ(panelText(), "TUTE_LEVEL1_01");
    EXPECT_EQ(scene->probe().tutorial.tutorialPanel->getColor(), engine::Color3B(38, 226, 228));

    nextStep();
    // The level start is reported on entering step 2, not on launch or after the first tap.
    EXPECT_EQ(host.count("levelStart"), 0);
    nextStep();
    ASSERT_EQ(scene->probe().tutorial.tutorialStep, 2);
    EXPECT_EQ(host.count("levelStart"), 1);
    EXPECT_EQ(rangeTileCount(), 2u);

    nextStep();
    ASSERT_EQ(scene->probe().tutorial.tutorialStep, 3);
    // Leaving step 2 must take the range tiles off the label again.
    EXPECT_EQ(rangeTileCount(), 0u);
    // Zeros are empty slots. The row adds up to 1 + 4 + 2 = 7, so the centre tile 4 will bring it
    // to 11.
    EXPECT_EQ(numbers(scene->probe().view.rowUp), (std::vector<int>{1, 4, 2, 0, 0, 0, 0}));
    EXPECT_EQ(scene->probe().view.labelUp->getString(), "7/11");
    EXPECT_GT(scene->probe().view.labelUp->getNumberOfRunningActions(), 0u);

    nextStep();
    ASSERT_EQ(scene->probe().tutorial.tutorialStep, 4);
    EXPECT_EQ(scene->probe().view.labelUp->getNumberOfRunningActions(), 0u);
    // The pulse changes the label's scale, so stopping it must also put the resting scale back, or
    // the label would stay at whatever size it had reached.
    EXPECT_FLOAT_EQ(scene->probe().view.labelUp->getScale(), scene->probe().view.rowLabelScale);
    expectOnlySwipe(PlayScene::Up, "swipeUp");
    ASSERT_EQ(scene->probe().view.centreTile->tileNumber, 4);
    swipe(PlayScene::Up);
    // The hint goes with the swipe itself, before the row has cleared and the step has changed.
    EXPECT_FALSE(scene->probe().tutorial.swipeHint->isVisible());
    waitForStep(5);
    EXPECT_GT(scene->board.score.goalProgress, 0);
    EXPECT_EQ(BoardView::occupiedCount(scene->probe().view.rowUp), 0);
    EXPECT_TRUE(scene->probe().tutorial.tutorialTapEnabled);

    tapUntilStep(7);
    advance(0.5);
    // -3 + 2 + 5 - 2 + 4 + 4 = 10, and one slot is free. The centre tile 1 makes 11 and fills the
    // row, which is why the clear counts as perfect below.
    EXPECT_EQ(numbers(scene->probe().view.rowRight), (std::vector<int>{-3, 2, 5, -2, 4, 4, 0}));
    EXPECT_EQ(scene->probe().view.labelRight->getString(), "10/11");
    nextStep();
    ASSERT_EQ(scene->probe().tutorial.tutorialStep, 8);
    expectOnlySwipe(PlayScene::Right, "swipeRight");
    ASSERT_EQ(scene->probe().view.centreTile->tileNumber, 1);
    swipe(PlayScene::Right);
    waitForStep(9);
    EXPECT_TRUE(scene->board.score.lastClearPerfect);
    EXPECT_EQ(BoardView::occupiedCount(scene->probe().view.rowRight), 0);

    tapUntilStep(12);
    advance(0.5);
    // This row is over the goal: 1 + 3 + 5 + 4 = 13, and the centre tile -2 brings it back to 11.
    EXPECT_EQ(numbers(scene->probe().view.rowLeft), (std::vector<int>{1, 3, 5, 4, 0, 0, 0}));
    EXPECT_EQ(scene->probe().view.labelLeft->getString(), "13/11");
    nextStep();
    ASSERT_EQ(scene->probe().tutorial.tutorialStep, 13);
    expectOnlySwipe(PlayScene::Left, "swipeLeft");
    ASSERT_EQ(scene->probe().view.centreTile->tileNumber, -2);
    swipe(PlayScene::Left);
    waitForStep(14);
    EXPECT_EQ(BoardView::occupiedCount(scene->probe().view.rowLeft), 0);
    // The third clear does not win by itself. The win waits for the tap on the panel of step 14.
    EXPECT_FALSE(scene->gameEnded());

    tapPanel();
    advance(0.5);
    // A step of -1 means that no tutorial step is showing.
    EXPECT_EQ(scene->probe().tutorial.tutorialStep, -1);
    EXPECT_TRUE(scene->gameEnded());
    EXPECT_TRUE(scene->probe().gameWon);
    EXPECT_FALSE(scene->probe().tutorial.tutorialOverlay->isVisible());
    EXPECT_TRUE(scene->inputEnabled);
    EXPECT_EQ(missingAssets(), 0);
}

TEST_F(LevelOneTest, TapIconComesFourSecondsAfterATextStepAndNeverAtASwipeStep) {
    startLevel(0);
    // Steps of 0.01 seconds catch the overlay almost as soon as it exists, so the delay below is
    // measured from its start. The time limit stops the loop if it never appears.
    while (!scene->probe().tutorial.tutorialOverlay && engine::Director::get().getTotalTime() < 5.0)
        advance(0.01, 0.01);
    ASSERT_TRUE(scene->probe().tutorial.tapIcon);
    EXPECT_FALSE(scene->probe().tutorial.tapIcon->isVisible());
    // 3.9 seconds is just short of the delay, and the next 0.2 bring it to 4.1, just past it.
    advance(3.9);
    EXPECT_FALSE(scene->probe().tutorial.tapIcon->isVisible());
    advance(0.2);
    EXPECT_TRUE(scene->probe().tutorial.tapIcon->isVisible());

    // Each tap hides it and starts the four seconds again.
    tapPanel();
    EXPECT_FALSE(scene->probe().tutorial.tapIcon->isVisible());
    advance(2.0);
    EXPECT_EQ(scene->probe().tutorial.tutorialStep, 1);
    tapPanel();
    // Five seconds after the first tap but three after the second: a timer left over from the
    // first would have fired at four.
    advance(3.0);
    EXPECT_EQ(scene->probe().tutorial.tutorialStep, 2);
    EXPECT_FALSE(scene->probe().tutorial.tapIcon->isVisible()) << "the first tap's timer was not cancelled";
    advance(1.1);
    EXPECT_TRUE(scene->probe().tutorial.tapIcon->isVisible());

    tapUntilStep(4);
    // Step 4 waits for a swipe, and eight seconds is twice the delay.
    advance(8.0);
    EXPECT_FALSE(scene->probe().tutorial.tapIcon->isVisible());
}

TEST_F(LevelOneTest, TapsOnAMovingPanelAreSwallowed) {
    startLevel(0);
    while (!scene->probe().tutorial.tutorialOverlay && engine::Director::get().getTotalTime() < 5.0)
        advance(0.01, 0.01);
    ASSERT_TRUE(scene->probe().tutorial.tutorialPanel);
    // Tag 1 marks a panel that does not take taps yet, and tag 0 a resting one.
    EXPECT_EQ(scene->probe().tutorial.tutorialPanel->getTag(), 1);
    tapPanel();

    // In place but not yet resting: input is back, and a tap or a drag does nothing.
    advance(0.2);
    // With input on and the tag still 1, a tap that does nothing was refused because of the panel
    // and not because input was off.
    ASSERT_TRUE(scene->inputEnabled);
    ASSERT_EQ(scene->probe().tutorial.tutorialPanel->getTag(), 1);
    GameTile* centre = scene->probe().view.centreTile;
    tapPanel();
    swipe(PlayScene::Up);
    advance(0.5);
    EXPECT_EQ(scene->probe().tutorial.tutorialStep, 0);
    // Compares the tile object, so a new tile with the same number would fail too.
    EXPECT_EQ(scene->probe().view.centreTile, centre);
    EXPECT_EQ(BoardView::occupiedCount(scene->probe().view.rowUp), 0);

    ASSERT_EQ(scene->probe().tutorial.tutorialPanel->getTag(), 0);
    tapPanel();
    advance(0.2);
    EXPECT_EQ(scene->probe().tutorial.tutorialStep, 1);
    // A second tap while the panel comes back in is swallowed too.
    tapPanel();
    advance(1.0);
    EXPECT_EQ(scene->probe().tutorial.tutorialStep, 1);
}

TEST_F(LevelOneTest, SettingsOpenOverThePanelAndCloseBackToIt) {
    startLevel(0);
    waitForRestingPanel();
    ASSERT_TRUE(scene->probe().hud.settingsButton && scene->probe().panel.pausePanel);
    const engine::Rect box = scene->probe().hud.settingsButton->getBoundingBox();
    // The bounding box is in the parent's space, so the parent converts its middle to the world
    // point to tap.
    tap(scene->probe().hud.settingsButton->getParent()->convertToWorldSpace({box.getMidX(), box.getMidY()}));
    advance(1.0);
    EXPECT_TRUE(scene->probe().panel.pausePanel->isVisible());
    EXPECT_FALSE(scene->probe().tutorial.tutorialOverlay->isVisible());

    // A tap on the settings closes them; it does not move the tutorial on.
    tap({540.0f, 1300.0f});
    advance(1.0);
    EXPECT_FALSE(scene->probe().panel.pausePanel->isVisible());
    EXPECT_TRUE(scene->probe().tutorial.tutorialOverlay->isVisible());
    EXPECT_EQ(scene->probe().tutorial.tutorialStep, 0);
    // Shows that taps reach the tutorial again after the settings have closed.
    nextStep();
    EXPECT_EQ(scene->probe().tutorial.tutorialStep, 1);
}

} // namespace
