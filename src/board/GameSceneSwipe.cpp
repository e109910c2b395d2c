// Swipes: recognising one, bouncing it in rebound games, sliding the centre tile into its row,
// resolving mimics and deciding what the row does next.

#include <cmath>

#include "app/GameApp.h"
#include "board/GameScene.h"
#include "engine/core/Action.h"
#include "engine/graphics/Label.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "tile/GameTile.h"

namespace {

constexpr double kSlideSeconds = 0.175;
constexpr double kQueueMoveSeconds = 0.1;
constexpr double kBounceSeconds = 0.175;
// A mimic plays its copy animation after a moment, takes the copied value a little later, and
// the row is evaluated once both have happened.
constexpr double kMimicAnimationDelay = 0.25;
constexpr double kMimicCopyDelay = 0.1333;
constexpr double kMimicWait = 0.4166667;
constexpr double kClearDelay = 0.3333;
constexpr double kStarStep = 0.05;
constexpr double kStarTail = 0.2;
constexpr double kLockAnimationDelay = 0.5;

constexpr int kRowSumToClear = 11;

// Tutorial swipe steps and the one direction each accepts.
int tutorialDirectionFor(int step) {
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
    if (gameEnded || touchConsumed) return;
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
    touchConsumed = true;

    if (isReboundType() && direction == lastDirection && unlockedRowCount() != 1) {
        makeReboundTileMove(direction);
        return;
    }
    lastDirection = direction;
    assignTile(rowForDirection(direction), labelForDirection(direction), direction);
}

engine::Vec2 GameScene::slideTarget(int direction) {
    const Row& row = rowForDirection(direction);
    if (row.empty()) return centrePos;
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
        layer->stopAllActions();
        layer->runAction(engine::sequence(
            engine::spawn(engine::moveTo(kBounceSeconds, target), engine::scaleTo(kBounceSeconds, 0.0f)),
            engine::spawn(engine::moveTo(kBounceSeconds, centrePos),
                          engine::scaleTo(kBounceSeconds, centreScale))));
    }
    app->playSfx("tileRebound.mp3", false, 1.0f);
    // Input stays open during the bounce, so a placement may begin before it ends; that move
    // gives control back, not the bounce.
    const int placements = placementsStarted;
    after(2 * kBounceSeconds, [this, placements] {
        if (placementsStarted == placements) reenableTouchOnly();
    });
}

void GameScene::playRowLockEffect(Row& row, engine::Label* label, double animationDelay) {
    for (GameTile* tile : row) {
        tile->showLock();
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

bool GameScene::assignTile(Row& row, engine::Label* label, int direction) {
    if (isTutorialSwipeStep(tutorialStep)) {
        if (direction != tutorialDirectionFor(tutorialStep)) return false;
        if (swipeHint) swipeHint->setVisible(false);
    }

    const int slot = firstFreeSlot(row);
    if (slot < 0) {
        // Only a locked row can be full: show the lock again and keep control.
        playRowLockEffect(row, label, 0.0);
        return false;
    }

    inputEnabled = false;
    ++placementsStarted;
    GameTile* moving = centreTile;
    const engine::Vec2 target = slideTarget(direction);
    moving->moveAndScaleAllTiles(target.x, target.y, 0.0f, static_cast<float>(kSlideSeconds));
    app->playSfx("tileSlide.mp3", false, 0.25f);
    if (isTimedMoveType()) stopDetonatorTimer();

    runAction(engine::sequence(
        engine::delayTime(kSlideSeconds), engine::callFunc([this, moving] {
            moving->setAllTilesPos(thirdPos);
            moving->setAllTilesScale(0.0f);
            changeCenterTileValues();
            const float move = static_cast<float>(kQueueMoveSeconds);
            moving->moveAndScaleAllTiles(thirdPos.x, thirdPos.y, thirdScale, move);
            centreTile->moveAndScaleAllTiles(centrePos.x, centrePos.y, centreScale, move);
            nextTile->moveAndScaleAllTiles(nextPos.x, nextPos.y, nextScale, move);
        }),
        engine::delayTime(kQueueMoveSeconds), engine::callFunc([this, slot, direction] {
            processTileChange(slot, rowForDirection(direction), labelForDirection(direction));
        })));
    return true;
}

void GameScene::processTileChange(int slot, Row& row, engine::Label* label) {
    GameTile* tile = row[static_cast<size_t>(slot)];
    double wait = 0.0;

    if (placedMimic) {
        GameTile* previous = slot > 0 ? row[static_cast<size_t>(slot - 1)] : nullptr;
        tile->setMimic(true);
        if (previous && !previous->isMimic) {
            // Copy what the neighbour is now: stuck, or its number.
            const bool copyStuck = previous->isStuck;
            const int copyNumber = previous->tileNumber;
            tile->runAction(engine::sequence(
                engine::delayTime(kMimicAnimationDelay), engine::callFunc([tile, previous] {
                    tile->numberSkeleton->setAnimation(0, "mimic", false);
                    previous->numberSkeleton->setAnimation(0, "mimic", false);
                }),
                engine::delayTime(kMimicCopyDelay), engine::callFunc([tile, copyStuck, copyNumber] {
                    tile->setMimic(false);
                    if (copyStuck) {
                        tile->setStuck(true);
                    } else {
                        tile->setTileNumber(copyNumber, false);
                    }
                })));
            wait = kMimicWait;
        }
    } else if (placedStuck) {
        tile->setStuck(true);
    } else if (placedStar) {
        tile->setStar(true);
    } else {
        tile->setStuck(false);
        tile->setMimic(false);
        tile->setTileNumber(placedNumber, true);
    }

    // Mimics waiting in the row copy the tile that has just arrived.
    if (!tile->isMimic && !tile->isStar) {
        const bool copyStuck = tile->isStuck;
        const int copyNumber = tile->tileNumber;
        for (GameTile* mimic : row) {
            if (mimic == tile || !mimic->isMimic) continue;
            mimic->setMimic(false);
            mimic->runAction(engine::sequence(
                engine::delayTime(kMimicAnimationDelay), engine::callFunc([tile, mimic] {
                    mimic->numberSkeleton->setAnimation(0, "mimic", false);
                    tile->numberSkeleton->setAnimation(0, "mimic", false);
                }),
                engine::delayTime(kMimicCopyDelay), engine::callFunc([mimic, copyStuck, copyNumber] {
                    if (copyStuck) {
                        mimic->setStuck(true);
                    } else {
                        mimic->setTileNumber(copyNumber, false);
                    }
                })));
            wait = kMimicWait;
        }
    }

    after(wait, [this, slot, &row, label] { continueTileChange(slot, row, label); });
}

void GameScene::continueTileChange(int /*slot*/, Row& row, engine::Label* label) {
    const int direction = directionOfRow(row);
    const int count = occupiedCount(row);
    const int sum = rowSum(row);
    showRowSum(direction, sum);

    if (placedStar) {
        inputEnabled = false;
        after(kClearDelay, [this, &row, label] { processStarChange(row, label); });
        return;
    }
    if (count != rowCapacity) perfectStreak = 0;
    if (sum == kRowSumToClear) {
        inputEnabled = false;
        after(kClearDelay, [this, &row, label] { clearTiles(row, label); });
        return;
    }
    comboCount = 0;
    if (count < rowCapacity) {
        reenableTouch();
    } else {
        lockOutRow(row, label, direction);
    }
}

void GameScene::lockOutRow(Row& row, engine::Label* label, int direction) {
    playRowLockEffect(row, label, kLockAnimationDelay);
    setDirectionLocked(direction, true);

    if (allRowsLocked()) {
        if (levelIndex == 1) {
            // The tutorial explains a locked-up board instead of ending the game.
            tutorialStep = 19;
            checkTuteStatus(false);
            initialTutePanelShow();
            if (tutorialOverlay) tutorialOverlay->setVisible(true);
            return;
        }
        gameover(false);
    } else {
        lockoutColour = label ? label->getColor() : engine::Color3B::white();
        addNotification(app->getLS("LOCKOUT"), false);
    }

    if (levelIndex == 1 && !firstLockoutExplained) {
        tutorialStep = 17;
        firstLockoutExplained = true;
        checkTuteStatus(false);
        initialTutePanelShow();
        if (tutorialOverlay) tutorialOverlay->setVisible(true);
        for (GameTile* tile : row)
            tile->startPulse();
        return;
    }
    // Also after a lost game: the results own the screen and gameEnded keeps swipes out.
    reenableTouch();
}

void GameScene::processStarChange(Row& row, engine::Label* label) {
    int converted = 0;
    for (int slot = rowCapacity - 1; slot >= 0; --slot) {
        GameTile* tile = row[static_cast<size_t>(slot)];
        const bool occupied = tile->tileNumber != 0 || tile->isStuck || tile->isMimic;
        if (!occupied || tile->isStar) continue;
        tile->runAction(
            engine::sequence(engine::delayTime(converted * kStarStep), engine::callFunc([this, tile] {
                                 tile->setStar(true);
                                 playStarSfx();
                             })));
        ++converted;
    }
    after(converted * kStarStep + kStarTail, [this, &row, label] { clearTiles(row, label); });
}

void GameScene::reenableTouch() {
    if (isGoalReached() && !isEndlessMode) {
        inputEnabled = true;
        gameover(true);
        return;
    }
    inputEnabled = true;
    if (isTimedMoveType()) startDetonatorTimer();
    reboundMoveMade();
    if (isTutorialSwipeStep(tutorialStep)) {
        tutorialTapEnabled = true;
        tutePanelChange();
    }
}

void GameScene::reenableTouchOnly() {
    inputEnabled = true;
}

void GameScene::reboundMoveMade() {
    if (!isReboundType()) return;
    const bool onlyOneOpen = unlockedRowCount() == 1;
    for (int direction = Up; direction <= Left; ++direction)
        setRebound(rowForDirection(direction), direction == lastDirection && !onlyOneOpen);
}

void GameScene::setRebound(Row& row, bool on) {
    for (GameTile* tile : row)
        tile->setRebound(on);
}
