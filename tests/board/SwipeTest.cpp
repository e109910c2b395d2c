// Swipes: recognition, one swipe per touch, the slide's timing, mimics, stars, sums that do and
// do not clear, lock-outs and the lost game.

#include "BoardFixture.h"
#include "board/NotificationQueue.h"
#include "board/TutorialScript.h"
#include "rules/BoardState.h"

namespace {

// Drives the board through simulated touches and checks what a swipe does to rows, queue, sounds,
// score and locks. Each test starts a game, presets the tiles that matter, swipes, then moves the
// clock on and reads the board state and the view. The order matters: presets come after the game
// start and before the swipe, and the clock must pass a move's end before its result is read.
// Tests that measure an instant advance in small steps, and the others settle first.
class SwipeTest : public BoardFixture {};

TEST_F(SwipeTest, RecognisesDirectionsAgainstTheThreshold) {
    // Offsets are measured from the point where the touch began, with positive y upwards. The
    // threshold set below is 50, so 60 counts as a swipe while 50 and -50 do not.
    struct Case {
        float dx, dy;
        int expected; // -1: no swipe
    };
    const Case cases[] = {
        {60, 80, PlayScene::Right}, // both past the threshold: horizontal wins
        {-60, 80, PlayScene::Left},
        {30, 80, PlayScene::Up},
        {30, -80, PlayScene::Down},
        {50, 50, -1}, // the threshold itself is not enough
        {-50, -49, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "dx " << c.dx << " dy " << c.dy);
        // A new game for each case puts the last direction back to -1, which is what the cases
        // without a swipe compare against.
        startGame({});
        scene->setSwipeThreshold(50.0f);
        touchBegan(swipeStart());
        touchMoved(swipeStart() + engine::Vec2(c.dx, c.dy));
        EXPECT_EQ(scene->board.lastDirection, c.expected);
        // Input closes in the same call that recognises the swipe, so no time has to pass before
        // this check. A movement that is too short leaves it open.
        EXPECT_EQ(scene->inputEnabled, c.expected < 0);
        if (c.expected < 0) {
            // The same touch may still become a swipe further on.
            touchMoved(swipeStart() + engine::Vec2(0, 200));
            EXPECT_EQ(scene->board.lastDirection, PlayScene::Up);
        }
        touchEnded(swipeStart());
        settle();
    }
}

TEST_F(SwipeTest, OneTouchMakesOneSwipe) {
    startGame({});
    // A lone 2 cannot make 11, so the tile stays in its slot and can be counted after the move.
    scene->presetCentreTile(PlayScene::PresetTile::Number, 2);
    beginSwipe(PlayScene::Up);
    settle();
    ASSERT_TRUE(scene->inputEnabled);
    // The finger is still down: moving on after the first move finished does nothing.
    touchMoved(swipeStart() + engine::Vec2(400, 400));
    // Leaves time for a wrongly accepted second move to land, so that the counts below would show
    // it.
    advance(1.0);
    touchEnded(swipeStart());
    EXPECT_EQ(BoardView::occupiedCount(scene->probe().view.rowUp), 1);
    EXPECT_EQ(BoardView::occupiedCount(scene->probe().view.rowRight), 0);
    EXPECT_EQ(scene->board.lastDirection, PlayScene::Up);
}

TEST_F(SwipeTest, TouchBegunDuringAMoveIsRefusedEvenAfterTheMoveEnds) {
    startGame({});
    scene->presetCentreTile(PlayScene::PresetTile::Number, 2);
    swipe(PlayScene::Up);
    // The slide takes 0.275 s, so a touch at 0.1 s falls inside it. By 1.1 s input is open again,
    // yet this touch stays refused, because acceptance is decided when the finger goes down and
    // not when it moves.
    advance(0.1);
    touchBegan(swipeStart());
    advance(1.0);
    ASSERT_TRUE(scene->inputEnabled);
    touchMoved(swipeStart() + offsetFor(PlayScene::Right, 400));
    touchEnded(swipeStart());
    EXPECT_EQ(BoardView::occupiedCount(scene->probe().view.rowRight), 0);

    // A fresh touch after the move is accepted.
    swipe(PlayScene::Right);
    settle();
    EXPECT_EQ(BoardView::occupiedCount(scene->probe().view.rowRight), 1);
}

TEST_F(SwipeTest, SlideAdvancesTheQueueAt175msAndPlacesAt275ms) {
    startGame({});
    scene->presetCentreTile(PlayScene::PresetTile::Number, 3);
    // Both pointers are taken before the swipe, because the view's centre, next and third fields
    // are reassigned when the queue advances. They let the test follow the tile objects
    // themselves.
    GameTile* moving = scene->probe().view.centreTile;
    GameTile* next = scene->probe().view.nextTile;
    clearSounds();
    const double start = now();
    swipe(PlayScene::Up);
    EXPECT_FALSE(scene->inputEnabled);
    ASSERT_EQ(soundTimes("tileSlide.mp3").size(), 1u);
    // The sounds were cleared just before the swipe, so the first one recorded is the slide.
    EXPECT_FLOAT_EQ(audio()->getStartedSounds().front().volume, 0.25f);

    // The checks sit 2 ms either side of each event: 0.173 and 0.177 s around the queue's jump at
    // 0.175 s, then 0.273 and 0.277 s around the placement at 0.275 s.
    advance(0.173, kFine);
    EXPECT_EQ(scene->probe().view.centreTile, moving);
    advance(0.004, kFine);
    EXPECT_EQ(scene->probe().view.centreTile, next);
    // The tile object that was swiped is reused as the third queue tile. Its number reaches the
    // row's own slot object only later, so for 0.1 s the queue has moved on while the slot still
    // reads 0.
    EXPECT_EQ(scene->probe().view.thirdTile, moving);
    EXPECT_EQ(scene->probe().view.rowUp[0]->tileNumber, 0);

    advance(0.096, kFine); // 0.273 s
    EXPECT_EQ(scene->probe().view.rowUp[0]->tileNumber, 0);
    advance(0.004, kFine); // 0.277 s
    EXPECT_EQ(scene->probe().view.rowUp[0]->tileNumber, 3);
    ASSERT_EQ(soundTimes("tilePlace.mp3").size(), 1u);
    EXPECT_NEAR(soundTimes("tilePlace.mp3").front() - start, 0.275, 0.002);
    EXPECT_TRUE(scene->inputEnabled);
    EXPECT_EQ(scene->probe().view.labelUp->getString(), "3/11");

    // The queue tiles reach their resting places 0.1 s after the jump.
    advance(0.2);
    EXPECT_EQ(scene->probe().view.centreTile->numberSkeleton->getPosition(), scene->probe().view.centrePos);
    EXPECT_FLOAT_EQ(scene->probe().view.centreTile->numberSkeleton->getScaleX(),
                    scene->probe().view.centreScale);
    // The reused object must also take on the third place's scale and not keep the one it had in
    // the centre.
    EXPECT_FLOAT_EQ(moving->numberSkeleton->getScaleX(), scene->probe().view.thirdScale);
}

TEST_F(SwipeTest, MimicInFirstSlotWaitsAndCopiesTheNextTile) {
    startGame({});
    scene->presetCentreTile(PlayScene::PresetTile::Mimic);
    swipe(PlayScene::Up);
    settle();
    // With no neighbour to copy, the mimic keeps its flag and the number 0. It still occupies the
    // slot but adds nothing to the sum.
    GameTile* mimic = scene->probe().view.rowUp[0];
    EXPECT_TRUE(mimic->isMimic);
    EXPECT_EQ(mimic->tileNumber, 0);
    EXPECT_EQ(BoardView::occupiedCount(scene->probe().view.rowUp), 1);
    EXPECT_EQ(scene->probe().view.labelUp->getString(), "0/11");

    scene->presetCentreTile(PlayScene::PresetTile::Number, 4);
    const double start = now();
    swipe(PlayScene::Up);
    settle();
    EXPECT_FALSE(mimic->isMimic);
    // The waiting mimic takes the 4 placed after it, so the row holds 4 + 4 = 8.
    EXPECT_EQ(mimic->tileNumber, 4);
    EXPECT_EQ(scene->probe().view.rowUp[1]->tileNumber, 4);
    EXPECT_EQ(scene->probe().view.labelUp->getString(), "8/11");
    // Evaluated only once the copy has landed: 0.275 + 0.4166667 s after the swipe.
    EXPECT_NEAR(now() - start, 0.69, 0.06);
}

TEST_F(SwipeTest, MimicCopiesItsNeighbour) {
    struct Case {
        const char* name;
        bool previousStuck;
        int previousNumber;
    };
    for (const Case& c : {Case{"after a stuck tile", true, 0}, Case{"after a number", false, -2}}) {
        SCOPED_TRACE(c.name);
        startGame({});
        if (c.previousStuck) {
            scene->presetSlot(PlayScene::Up, 0, rules::Tile::ofStuck());
        } else {
            scene->presetRow(PlayScene::Up, {c.previousNumber});
        }
        scene->presetCentreTile(PlayScene::PresetTile::Mimic);
        swipe(PlayScene::Up);
        // At 0.575 s the mimic has been placed (0.275 s) but has not yet taken its neighbour's
        // value (about 0.69 s), so it must still carry its flag.
        advance(0.275 + 0.3);
        EXPECT_TRUE(scene->probe().view.rowUp[1]->isMimic); // still resolving
        settle();
        GameTile* copy = scene->probe().view.rowUp[1];
        EXPECT_FALSE(copy->isMimic);
        EXPECT_EQ(copy->isStuck, c.previousStuck);
        EXPECT_EQ(copy->tileNumber, c.previousNumber);
        // A copied number shows the copy; a copied stuck tile lands with its place effect.
        EXPECT_EQ(copy->numberSkeleton->getCurrentAnimationName(0), c.previousStuck ? "place" : "mimic");
    }
}

TEST_F(SwipeTest, StarClearsANegativeRow) {
    startGame({});
    scene->presetRow(PlayScene::Up, {-3, -2});
    scene->presetSlot(PlayScene::Up, 2, rules::Tile::ofStuck());
    scene->presetCentreTile(PlayScene::PresetTile::Star);
    clearSounds();
    swipe(PlayScene::Up);
    // Stops 0.01 s into the conversion. That is less than the 0.05 s between slots, so slot 2 has
    // become a star while slot 1 is still a number.
    advance(0.275 + 0.3333 + 0.01);
    // Converted from slot 6 down to 0, 0.05 s apart.
    EXPECT_TRUE(scene->probe().view.rowUp[2]->isStar);
    EXPECT_FALSE(scene->probe().view.rowUp[1]->isStar);
    settle();
    // After the clear every slot must be fully empty. A flag left behind would make an empty slot
    // look like a special tile.
    for (const GameTile* tile : scene->probe().view.rowUp) {
        EXPECT_EQ(tile->tileNumber, 0);
        EXPECT_FALSE(tile->isStar || tile->isStuck || tile->isMimic);
    }
    // Four tiles (two numbers, the stuck tile, the star itself) at 100, 200, 300, 400.
    EXPECT_EQ(scene->board.score.goalProgress, 1000);
    EXPECT_TRUE(scene->board.score.lastClearPerfect);
    EXPECT_EQ(countSounds("star.mp3"), 3);
    EXPECT_EQ(countSounds("unlocked.mp3"), 1);
}

// The sums are 5 + 5 + 1 = 11, 5 + 5 + 3 = 13 and -1 - 2 + 1 = -2. Going past 11 neither clears
// nor locks the row while it still has free slots, so all three tiles stay.
TEST_F(SwipeTest, OnlyExactlyElevenClears) {
    struct Case {
        std::vector<int> row;
        int centre;
        bool clears;
        const char* label;
    };
    const Case cases[] = {
        {{5, 5}, 1, true, "0/11"},
        {{5, 5}, 3, false, "13/11"},
        {{-1, -2}, 1, false, "-2/11"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        startGame({});
        scene->presetRow(PlayScene::Up, c.row);
        scene->presetCentreTile(PlayScene::PresetTile::Number, c.centre);
        swipe(PlayScene::Up);
        settle();
        EXPECT_EQ(BoardView::occupiedCount(scene->probe().view.rowUp), c.clears ? 0 : 3);
        EXPECT_EQ(scene->board.score.goalProgress > 0, c.clears);
        EXPECT_EQ(scene->probe().view.labelUp->getString(), c.label);
        EXPECT_FALSE(scene->board.locked[0]);
    }
}

TEST_F(SwipeTest, SideLabelShrinksWhileItsSumIsNegative) {
    startGame({});
    scene->presetCentreTile(PlayScene::PresetTile::Number, -2);
    swipe(PlayScene::Left);
    settle();
    EXPECT_EQ(scene->probe().view.labelLeft->getString(), "-2/11");
    EXPECT_FLOAT_EQ(scene->probe().view.labelLeft->getScaleX(), 0.8f * scene->probe().view.rowLabelScale);
    // Brings the sum from -2 to 3. The label must return to its full scale and not stay at 0.8 of
    // it.
    scene->presetCentreTile(PlayScene::PresetTile::Number, 5);
    swipe(PlayScene::Left);
    settle();
    EXPECT_FLOAT_EQ(scene->probe().view.labelLeft->getScaleX(), scene->probe().view.rowLabelScale);
}

TEST_F(SwipeTest, FullRowWithoutElevenLocksOutAndKeepsPlayGoing) {
    startGame({});
    // Six ones and the 3 fill all seven slots with a sum of 9. A full row that does not make 11
    // locks.
    scene->presetRow(PlayScene::Up, {1, 1, 1, 1, 1, 1});
    scene->presetCentreTile(PlayScene::PresetTile::Number, 3);
    clearSounds();
    swipe(PlayScene::Up);
    settle();
    EXPECT_TRUE(scene->board.locked[0]);
    EXPECT_FALSE(scene->probe().view.labelUp->isVisible());
    EXPECT_TRUE(scene->probe().view.lockIconUp->isVisible());
    EXPECT_EQ(countSounds("lockOut.mp3"), 1);
    EXPECT_EQ(scene->probe().notifications.lockoutColour, scene->probe().view.labelUp->getColor());
    EXPECT_EQ(scene->probe().notifications.label->getString(), "LOCKOUT");
    EXPECT_EQ(scene->probe().notifications.label->getColor(), scene->probe().notifications.lockoutColour);
    EXPECT_FALSE(scene->gameEnded());
    EXPECT_TRUE(scene->inputEnabled);
    advance(0.6);
    EXPECT_EQ(scene->probe().view.rowUp[0]->numberSkeleton->getCurrentAnimationName(0), "lock");

    // Swiping into the locked row only shows the lock again.
    clearSounds();
    // Kept to show that a swipe into a locked row does not use up the centre tile. Input is
    // checked without advancing the clock, since no move starts.
    GameTile* centre = scene->probe().view.centreTile;
    swipe(PlayScene::Up);
    EXPECT_TRUE(scene->inputEnabled);
    EXPECT_EQ(scene->probe().view.centreTile, centre);
    EXPECT_EQ(countSounds("lockOut.mp3"), 1);
    EXPECT_TRUE(scene->board.locked[0]);
}

TEST_F(SwipeTest, FourthLockedRowLosesTheGame) {
    startGame({});
    presetOneSwipeFromTheLastLockOut();
    swipe(PlayScene::Up);
    advance(1.0);
    EXPECT_TRUE(scene->allRowsLocked());
    EXPECT_TRUE(scene->gameEnded());
    EXPECT_FALSE(scene->probe().gameWon);
    // Later swipes are ignored.
    swipe(PlayScene::Right);
    // The last direction would read Right if the swipe had been taken after the game ended.
    EXPECT_EQ(scene->board.lastDirection, PlayScene::Up);
}

TEST_F(SwipeTest, OpenRowOfStuckTilesLocksOutAtTheSwipeAndEndsALockedBoard) {
    // An unlock that found only stuck tiles left the up row full but open.
    startGame({});
    // The three locked rows sum to 7, 14 and -7. With the up row still open the game goes on, and
    // the swipe that locks it is what ends the game.
    presetLockedRow(PlayScene::Right, {1, 1, 1, 1, 1, 1, 1});
    presetLockedRow(PlayScene::Down, {2, 2, 2, 2, 2, 2, 2});
    presetLockedRow(PlayScene::Left, {-1, -1, -1, -1, -1, -1, -1});
    for (int slot = 0; slot < 7; ++slot)
        scene->presetSlot(PlayScene::Up, slot, rules::Tile::ofStuck());
    GameTile* centre = scene->probe().view.centreTile;
    clearSounds();
    swipe(PlayScene::Up);
    advance(1.0);
    // The row has no free slot, so the centre tile is never placed. The lock-out comes from the
    // swipe itself and not from a finished move.
    EXPECT_EQ(scene->probe().view.centreTile, centre);
    EXPECT_EQ(countSounds("lockOut.mp3"), 1);
    EXPECT_TRUE(scene->allRowsLocked());
    EXPECT_TRUE(scene->gameEnded());
    EXPECT_FALSE(scene->probe().gameWon);
}

TEST_F(SwipeTest, TutorialLevelTwoExplainsALockedBoardInsteadOfLosing) {
    startGame({0, 1});
    // The same preset and swipe lose the game in FourthLockedRowLosesTheGame. Only the game
    // started above differs.
    presetOneSwipeFromTheLastLockOut();
    swipe(PlayScene::Up);
    advance(1.0);
    EXPECT_FALSE(scene->gameEnded());
    EXPECT_EQ(scene->probe().tutorial.tutorialStep, 19);
}

TEST_F(SwipeTest, ReboundRepeatBouncesUnlessOnlyOneRowIsOpen) {
    startGame({3});
    scene->presetCentreTile(PlayScene::PresetTile::Number, 1);
    swipe(PlayScene::Up);
    settle();
    // The mark goes to the row that took the last tile, and a second swipe into it is turned away.
    EXPECT_TRUE(scene->probe().view.rowUp[0]->isRebound);
    EXPECT_FALSE(scene->probe().view.rowRight[0]->isRebound);

    clearSounds();
    GameTile* centre = scene->probe().view.centreTile;
    swipe(PlayScene::Up);
    // A bounce keeps input open at once, and the centre tile only travels out and back. After 0.5
    // s it is at rest in the centre and the row still holds one tile.
    EXPECT_TRUE(scene->inputEnabled);
    EXPECT_EQ(countSounds("tileRebound.mp3"), 1);
    advance(0.5);
    EXPECT_EQ(scene->probe().view.centreTile, centre);
    EXPECT_EQ(BoardView::occupiedCount(scene->probe().view.rowUp), 1);
    EXPECT_EQ(centre->numberSkeleton->getPosition(), scene->probe().view.centrePos);

    // Locking the other three rows leaves up as the only row that can take a tile. If it still
    // bounced, no move would be possible, so the repeat is placed and the row holds two tiles.
    presetLockedRow(PlayScene::Right, {1, 1, 1, 1, 1, 1, 1});
    presetLockedRow(PlayScene::Down, {2, 2, 2, 2, 2, 2, 2});
    presetLockedRow(PlayScene::Left, {-1, -1, -1, -1, -1, -1, -1});
    scene->presetCentreTile(PlayScene::PresetTile::Number, 1);
    swipe(PlayScene::Up);
    settle();
    EXPECT_EQ(BoardView::occupiedCount(scene->probe().view.rowUp), 2);
    EXPECT_FALSE(scene->probe().view.rowUp[0]->isRebound); // no mark when only one row is open
}

} // namespace
