// Who gives the player control back. Deferred hand-backs (the end of a bounce, of a button's
// press) must not reopen input in the middle of a placement that began meanwhile, and a game that
// ends while a move is still resolving must leave its results usable. Found by numbrel-sim --soak.

#include "BoardFixture.h"
#include "board/Hud.h"
#include "board/ResultsPanel.h"
#include "menus/TitleScene.h"
#include "rules/BoardState.h"

namespace {

class ControlReturnTest : public BoardFixture {
protected:
    void advanceTo(double time) {
        if (time > now()) advance(time - now(), kFine);
    }
    /// Every row one short of 11, so whichever row the next tile goes to clears.
    void presetEveryRowToTen() {
        for (int direction = PlayScene::Up; direction <= PlayScene::Left; ++direction)
            scene->presetRow(direction, {5, 5});
        scene->presetCentreTile(PlayScene::PresetTile::Number, 1);
    }
    void tapNode(const engine::Node* node) {
        const engine::Rect box = node->getBoundingBox();
        tap(engine::Vec2(box.getMidX(), box.getMidY()));
    }
};

TEST_F(ControlReturnTest, BounceEndingDuringAClearDoesNotLetASwipeIntoTheClearingRow) {
    startGame({3, 20, 100000, 0}); // rebound
    scene->presetCentreTile(PlayScene::PresetTile::Number, 2);
    swipe(PlayScene::Up); // the last direction is now up
    settle();
    scene->presetRow(PlayScene::Right, {5, 5});
    scene->presetCentreTile(PlayScene::PresetTile::Number, 1);

    swipe(PlayScene::Up); // bounces; input stays open
    ASSERT_TRUE(scene->inputEnabled);
    swipe(PlayScene::Right); // 5 + 5 + 1: the right row clears
    EXPECT_FALSE(scene->inputEnabled);

    // The bounce has long ended; the clear has not.
    advance(0.6);
    EXPECT_FALSE(scene->inputEnabled) << "the bounce's end reopened input during the clear";
    scene->presetCentreTile(PlayScene::PresetTile::Number, -3);
    swipe(PlayScene::Right);
    settle();
    EXPECT_EQ(numbers(scene->probe().view.rowRight), std::vector<int>(7, 0))
        << "a tile went into the row being cleared";
    EXPECT_EQ(scene->probe().view.labelRight->getString(), "0/11");
}

TEST_F(ControlReturnTest, ToggleReleasedDuringASelectorPlacementKeepsInputClosedUntilTheMoveEnds) {
    startGame({4, 20, 100000, 0});
    scene->startPlayAtOnce();
    scene->pressedStartPhase2(); // the selector's fuse starts burning
    const double start = now();
    presetEveryRowToTen();
    ASSERT_NE(scene->probe().hud.musicToggle, nullptr);

    // Pressed just before the fuse runs out: the random placement starts during the press.
    advanceTo(start + 3.0);
    tapNode(scene->probe().hud.musicToggle);
    EXPECT_FALSE(scene->inputEnabled);
    advanceTo(start + 3.6);
    int filled = 0;
    for (int direction = PlayScene::Up; direction <= PlayScene::Left; ++direction)
        filled += BoardView::occupiedCount(scene->probe().view.rowForDirection(direction));
    ASSERT_EQ(filled, 9) << "the fuse placed the centre tile";
    EXPECT_FALSE(scene->inputEnabled) << "the press's end reopened input during the clear";
    settle();
    EXPECT_TRUE(scene->inputEnabled);
}

TEST_F(ControlReturnTest, PanicCountdownEndingWhileARowWaitsToClearLeavesTheResultsUsable) {
    enum class Leave { QuitButton, BackKey };
    for (Leave leave : {Leave::QuitButton, Leave::BackKey}) {
        SCOPED_TRACE(leave == Leave::QuitButton ? "quit button" : "back key");
        startGame({8, 20, 100000, 10});
        scene->startPlayAtOnce();
        scene->pressedStartPhase2();
        const double start = now();
        scene->presetRow(PlayScene::Up, {5, 5});
        scene->presetCentreTile(PlayScene::PresetTile::Number, 1);

        // The countdown reaches 0 at 9.9 s, after the tile lands and before the row clears.
        advanceTo(start + 9.5);
        swipe(PlayScene::Up);
        advanceTo(start + 11.0);
        ASSERT_TRUE(scene->gameEnded());
        EXPECT_FALSE(scene->probe().gameWon);
        EXPECT_EQ(scene->board.score.goalProgress, 0) << "a clear after the end scores nothing";
        EXPECT_TRUE(scene->inputEnabled) << "the results take taps";

        ASSERT_NE(scene->probe().results.resultsQuitButton, nullptr);
        if (leave == Leave::QuitButton) {
            tapNode(scene->probe().results.resultsQuitButton);
        } else {
            pressBack();
        }
        advance(1.0);
        EXPECT_NE(dynamic_cast<TitleScene*>(runningScene()), nullptr);
    }
}

} // namespace
