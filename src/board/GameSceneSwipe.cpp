// Swipes: recognising one, bouncing it in rebound games, sliding the centre tile into its row,
// resolving mimics and deciding what the row does next.

#include <cmath>

#include "app/GameApp.h"
#include "board/GameScene.h"
#include "engine/core/Action.h"
#include "engine/graphics/Label.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "rules/Placement.h"
#include "rules/Timings.h"
#include "tile/GameTile.h"

namespace {

using namespace rules::timing;

// Tutorial swipe steps and the one direction each accepts.
int tutorialDirectionFor(int step) {
    // Steps without a swipe lesson give -1. Callers tell the two cases apart by sign alone, so the
    // direction constants must stay non-negative.
    switch (step) {
    case 4:
        return GameScene::Up;
    case 8:
        return GameScene::Right;
    case 13:
        return GameScene::Left;
    case 24:
        return GameScene::Down;
    default:
        return -1;
    }
}

bool isTutorialSwipeStep(int step) {
    return tutorialDirectionFor(step) >= 0;
}

} // namespace

void GameScene::touchMoved(engine::Vec2 start, engine::Vec2 current) {
    // Once a touch has been turned into a swipe, its further movement is ignored; otherwise one
    // long drag would place several tiles.
    if (gameEnded() || touchConsumed) return;
    int direction = -1;
    const float dx = current.x - start.x;
    const float dy = current.y - start.y;
    // Horizontal first: a diagonal that passes both thresholds goes sideways.
    if (std::fabs(dx) > swipeThreshold) {
        direction = dx < 0 ? Left : Right;
    } else if (std::fabs(dy) > swipeThreshold) {
        direction = dy > 0 ? Up : Down;
    } else {
        return;
    }
    // Set before the outcome is known, so a swipe that is bounced or refused uses up the touch
    // too.
    touchConsumed = true;

    // Asked before lastDirection is written: a bounced swipe places nothing and leaves the
    // recorded direction untouched.
    if (rules::isBounce(board, direction)) {
        makeReboundTileMove(direction);
        return;
    }
    board.lastDirection = direction;
    assignTile(rowForDirection(direction), labelForDirection(direction), direction);
}

engine::Vec2 GameScene::slideTarget(int direction) {
    const Row& row = rowForDirection(direction);
    if (row.empty()) return centrePos;
    // Only the coordinate along the swipe is taken from the row's first tile; the other stays the
    // centre's, so the slide runs straight. With the centre at (100, 200) and that tile at (102,
    // 320), Up gives (100, 320). An empty row gives the centre itself, so there is no travel.
    const engine::Vec2 edge = row.front()->blankSkeleton->getPosition();
    if (direction == Up || direction == Down) return engine::Vec2(centrePos.x, edge.y);
    return engine::Vec2(edge.x, centrePos.y);
}

void GameScene::makeReboundTileMove(int direction) {
    const engine::Vec2 target = slideTarget(direction);
    // Out and back on each layer, so a placement that follows (moveAndScaleAllTiles stops the
    // layers' actions) cancels the bounce cleanly.
    for (engine::Node* layer : {static_cast<engine::Node*>(centreTile->blankSkeleton),
                                static_cast<engine::Node*>(centreTile->numberSkeleton),
                                static_cast<engine::Node*>(centreTile->blankOverlay)}) {
        // Clears what is left of an earlier move or bounce, so two movements never pull the same
        // layer towards different places.
        layer->stopAllActions();
        // Each half moves and scales at once: the layer shrinks to nothing on the way out and
        // regains centreScale on the way back. The whole bounce takes 2 * kBounce, the same delay
        // that guards the return of input below.
        layer->runAction(engine::sequence(
            engine::spawn(engine::moveTo(kBounce, target), engine::scaleTo(kBounce, 0.0f)),
            engine::spawn(engine::moveTo(kBounce, centrePos),
                          engine::scaleTo(kBounce, centreScale))));
    }
    app->playSfx("tileRebound.mp3", false, 1.0f);
    // Input stays open during the bounce, so a placement may begin before it ends; that move
    // gives control back, not the bounce.
    const int placements = placementsStarted;
    after(2 * kBounce, [this, placements] {
        if (placementsStarted == placements) reenableTouchOnly();
    });
}

void GameScene::playRowLockEffect(Row& row, engine::Label* label, double animationDelay) {
    for (GameTile* tile : row) {
        tile->showLock();
        // A refused swipe passes 0 and replays the lock at once; a row that has just locked out
        // passes kLockAnimation. The lock itself shows immediately in both cases, and only the
        // animation waits.
        if (animationDelay <= 0.0) {
            tile->numberSkeleton->setAnimation(0, "lock", false);
        } else {
            // On the tile, not its number layer, so the tutorial's pulse cannot cancel it.
            tile->runAction(engine::sequence(engine::delayTime(animationDelay), engine::callFunc([tile] {
                                                 tile->numberSkeleton->setAnimation(0, "lock", false);
                                             })));
        }
    }
    app->playSfx("lockOut.mp3", false, 1.0f);
    app->playMediumHaptic();
    showUILock(true, label);
}

// Returns true only when a placement has begun. On false no tile has moved, and input stays as it
// was unless a lockout shown here changes it.
bool GameScene::assignTile(Row& row, engine::Label* label, int direction) {
    if (isTutorialSwipeStep(tutorial.tutorialStep)) {
        // A swipe the lesson did not ask for is dropped without sound or movement, and the hint
        // stays visible for the next try.
        if (direction != tutorialDirectionFor(tutorial.tutorialStep)) return false;
        if (tutorial.swipeHint) tutorial.swipeHint->setVisible(false);
    }

    // Picked before the slide but filled only after it, so nothing else may enter this row in
    // between. Closing input and stopping the move timer below serve that.
    const int slot = rules::firstFreeSlot(board.row(direction));
    if (slot < 0) {
        // A locked row shows its lock again and the player keeps control. An open row that is
        // full (an unlock that found only stuck tiles) locks out now.
        const rules::Evaluation refused = rules::refuseFullRow(board, direction);
        playRowLockEffect(row, label, 0.0);
        if (refused.outcome == rules::RowOutcome::LockOut) showLockOutOutcome(row, label, refused);
        return false;
    }

    inputEnabled = false;
    // Tells delayed callbacks that a newer move now owns the input. If a bounce remembered 6 and
    // this makes it 7, the bounce finds the mismatch when it ends and does not reopen input
    // halfway through the slide.
    ++placementsStarted;
    // Remembered because centreTile is read again after changeCenterTileValues, when this tile has
    // to take the third place and not the centre.
    GameTile* moving = centreTile;
    const engine::Vec2 target = slideTarget(direction);
    moving->moveAndScaleAllTiles(target.x, target.y, 0.0f, static_cast<float>(kSlide));
    app->playSfx("tileSlide.mp3", false, 0.25f);
    // The fuse must not run out while the tile is sliding, or it would end the game or place
    // another tile during this move.
    if (isTimedMoveType()) timers.stopMoveTimer();

    // Two stages: after kSlide the shrunken tile reappears at the back of the queue and the others
    // move up; after kQueueMove more, the row receives its value. The row is looked up again by
    // direction at that point.
    runAction(engine::sequence(
        engine::delayTime(kSlide), engine::callFunc([this, moving] {
            moving->setAllTilesPos(thirdPos);
            moving->setAllTilesScale(0.0f);
            changeCenterTileValues();
            const float move = static_cast<float>(kQueueMove);
            moving->moveAndScaleAllTiles(thirdPos.x, thirdPos.y, thirdScale, move);
            centreTile->moveAndScaleAllTiles(centrePos.x, centrePos.y, centreScale, move);
            nextTile->moveAndScaleAllTiles(nextPos.x, nextPos.y, nextScale, move);
        }),
        engine::delayTime(kQueueMove), engine::callFunc([this, slot, direction] {
            processTileChange(slot, rowForDirection(direction), labelForDirection(direction));
        })));
    return true;
}

void GameScene::processTileChange(int slot, Row& row, engine::Label* label) {
    // This updates the rules' board first, and the code below only shows the result. It also has
    // to precede the read of board.placed, which describes the tile that has just landed.
    const rules::Placement placement = rules::placeTile(board, directionOfRow(row), slot);
    GameTile* tile = row[static_cast<size_t>(slot)];

    const rules::Tile& placed = board.placed;
    // One kind wins, in the order mimic, stuck, star. Only a plain number clears the stuck and
    // mimic looks before it is shown, as the slot's tile object may still carry them.
    if (placed.mimic) {
        tile->setMimic(true);
    } else if (placed.stuck) {
        tile->setStuck(true);
    } else if (placed.star) {
        tile->setStar(true);
    } else {
        tile->setStuck(false);
        tile->setMimic(false);
        tile->setTileNumber(placed.number, true);
    }

    // Mimics take their value after their animation; a waiting one stops being a mimic at once.
    for (int i = 0; i < placement.copyCount; ++i) {
        const rules::MimicCopy& copy = placement.copies[static_cast<size_t>(i)];
        GameTile* mimic = row[static_cast<size_t>(copy.slot)];
        GameTile* source = row[static_cast<size_t>(copy.source)];
        // True only for the mimic that was just placed. If slot 2 receives a mimic copying slot 0,
        // the copy for slot 2 is landed; if a number lands in slot 2 and a mimic waiting in slot 0
        // copies it, that one is not.
        const bool landed = placement.landedCopies && copy.slot == slot;
        if (!landed) mimic->setMimic(false);
        // Copied by value because the callbacks run after this function, and the placement with
        // its copies, has gone.
        const rules::Tile result = copy.result;
        // Mimic and source animate together after kMimicAnimation, and the value changes
        // kMimicCopy later. Copying a stuck tile makes the mimic stuck instead of giving it a
        // number.
        mimic->runAction(engine::sequence(
            engine::delayTime(kMimicAnimation), engine::callFunc([mimic, source] {
                mimic->numberSkeleton->setAnimation(0, "mimic", false);
                source->numberSkeleton->setAnimation(0, "mimic", false);
            }),
            engine::delayTime(kMimicCopy), engine::callFunc([mimic, landed, result] {
                if (landed) mimic->setMimic(false);
                if (result.stuck) {
                    mimic->setStuck(true);
                } else {
                    mimic->setTileNumber(result.number, false);
                }
            })));
    }

    // The rules supply the delay before the row is judged. The row is captured by reference here
    // and in the later steps, so it must outlive the whole chain of delays.
    after(placement.evaluateAfter, [this, slot, &row, label] { continueTileChange(slot, row, label); });
}

void GameScene::continueTileChange(int /*slot*/, Row& row, engine::Label* label) {
    const int direction = directionOfRow(row);
    const rules::Evaluation e = rules::evaluateRow(board, direction);
    // The sum is shown for every outcome, before the row is cleared, converted or locked.
    showRowSum(direction, e.sum);

    // Open ends the move at once. Clear and Stars keep input closed and go on after kClearDelay,
    // with Stars passing through a conversion before the same clearing.
    switch (e.outcome) {
    case rules::RowOutcome::Stars:
        inputEnabled = false;
        after(kClearDelay, [this, &row, label] { processStarChange(row, label); });
        return;
    case rules::RowOutcome::Clear:
        inputEnabled = false;
        after(kClearDelay, [this, &row, label] { clearTiles(row, label); });
        return;
    case rules::RowOutcome::Open:
        reenableTouch();
        return;
    case rules::RowOutcome::LockOut:
        lockOutRow(row, label, e);
        return;
    }
}

void GameScene::lockOutRow(Row& row, engine::Label* label, const rules::Evaluation& e) {
    playRowLockEffect(row, label, kLockAnimation);
    if (showLockOutOutcome(row, label, e)) return;
    // Also after a lost game: the results own the screen and gameEnded() keeps swipes out.
    reenableTouch();
}

// Returns true when the tutorial has taken over the screen; lockOutRow then skips reenableTouch,
// so the move is not ended there.
bool GameScene::showLockOutOutcome(Row& row, engine::Label* label, const rules::Evaluation& e) {
    const bool allLocked = e.allLocked;
    const bool lost = e.lost;
    const rules::Notifications& notes = e.notes;
    if (allLocked && !lost) {
        // The tutorial explains a locked-up board instead of ending the game.
        tutorial.tutorialStep = 19;
        tutorial.checkTuteStatus(false);
        tutorial.initialTutePanelShow();
        if (tutorial.tutorialOverlay) tutorial.tutorialOverlay->setVisible(true);
        return true;
    }
    if (lost) gameover(false);
    if (!notes.empty()) {
        // The colour has to be in place before the notifications are added. A row without a label
        // falls back to white.
        notifications.lockoutColour = label ? label->getColor() : engine::Color3B::white();
        notifications.addAll(notes);
    }

    if (levelIndex == 1 && !tutorial.firstLockoutExplained) {
        tutorial.tutorialStep = 17;
        // Lets this explanation appear only once; later lockouts in level 1 take the ordinary
        // path.
        tutorial.firstLockoutExplained = true;
        tutorial.checkTuteStatus(false);
        tutorial.initialTutePanelShow();
        if (tutorial.tutorialOverlay) tutorial.tutorialOverlay->setVisible(true);
        for (GameTile* tile : row)
            tile->startPulse();
        return true;
    }
    return false;
}

void GameScene::processStarChange(Row& row, engine::Label* label) {
    // The board is converted in one go, while the tiles follow one by one: three slots change at
    // 0, kStarStep and 2 * kStarStep. The rules' clearAfter then decides when the row is cleared.
    const rules::StarConversion conversion = rules::convertToStars(board, directionOfRow(row));
    for (int k = 0; k < conversion.count; ++k) {
        GameTile* tile = row[static_cast<size_t>(conversion.slots[static_cast<size_t>(k)])];
        tile->runAction(engine::sequence(engine::delayTime(k * kStarStep), engine::callFunc([this, tile] {
                                             tile->setStar(true);
                                             playStarSfx();
                                         })));
    }
    after(conversion.clearAfter, [this, &row, label] { clearTiles(row, label); });
}

void GameScene::reenableTouch() {
    // Closes the move in the rules first, because its result decides everything below. A win
    // returns early, so no new fuse is started and neither the rebound mark nor the tutorial
    // advances.
    const rules::MoveEnd end = rules::endMove(board);
    inputEnabled = true;
    if (end.won) {
        gameover(true);
        return;
    }
    if (end.restartMoveTimer) timers.startMoveTimer();
    reboundMoveMade();
    if (isTutorialSwipeStep(tutorial.tutorialStep)) {
        tutorial.tutorialTapEnabled = true;
        tutorial.tutePanelChange();
    }
}

// Reopens input without ending a move, for button presses and bounces, where no tile was placed.
// Calling reenableTouch there would run endMove for a move that never happened.
void GameScene::reenableTouchOnly() {
    inputEnabled = true;
}

void GameScene::reboundMoveMade() {
    if (!isReboundType()) return;
    const int marked = rules::reboundMarkedRow(board);
    // Every row is set, not just the marked one, which also removes the previous mark. The loop
    // relies on Up being the lowest direction and Left the highest, with no gaps between.
    for (int direction = Up; direction <= Left; ++direction)
        setRebound(rowForDirection(direction), direction == marked);
}

void GameScene::setRebound(Row& row, bool on) {
    for (GameTile* tile : row)
        tile->setRebound(on);
}

void GameScene::detonatorFinished() {
    gameover(false);
}

void GameScene::selectorFinished() {
    // The finger that is down now must not add a second placement to this one.
    touchConsumed = true;
    assignRandomTile();
}
