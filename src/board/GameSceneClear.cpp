// Clearing a row that reached 11 (or was turned into stars), and unlocking a locked row after
// a clear that took up a whole row.

#include "app/GameApp.h"
#include "board/GameScene.h"
#include "engine/core/Action.h"
#include "engine/core/Random.h"
#include "engine/graphics/Label.h"
#include "engine/graphics/Sprite.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "tile/GameTile.h"

namespace {

// A perfect clear removes its tiles one after another; an ordinary one all at once.
constexpr double kPerfectStep = 0.05;
constexpr double kTagDelay = 1.0 / 3.0;
constexpr double kEmptyDelay = 0.6;
constexpr double kControlTail = 0.5;
constexpr double kLabelPulseSeconds = 0.15;
constexpr double kLabelHoldSeconds = 0.7;
constexpr float kMultiColourPeriod = 0.1f;

// An unlocked row's tiles play "place" after a third of a second and are emptied half a
// second later; in most games the player gets control back at that same moment.
constexpr double kUnlockPlaceDelay = 1.0 / 3.0;
constexpr double kUnlockEmptyDelay = 0.5;
constexpr double kUnlockSoundDelay = 0.1;
constexpr double kGoalReachedUnlockWait = 75.0 / 30.0;

} // namespace

void GameScene::clearTiles(Row& row, engine::Label* label) {
    // The game ended while the row waited (a countdown ran out): nothing is scored, but the
    // results need the input this move was holding.
    if (gameEnded) {
        reenableTouchOnly();
        return;
    }

    bool anyStar = false;
    int filled = 0;
    int stuckCount = 0;
    for (const GameTile* tile : row) {
        if (tile->isStar) anyStar = true;
        if (tile->isStar || (tile->tileNumber != 0 && !tile->isStuck)) {
            ++filled;
        } else if (tile->isStuck) {
            ++stuckCount;
        }
    }
    const bool full = filled + stuckCount >= rowCapacity;
    const bool perfect = anyStar || full;
    const bool compactor = isCompactorType();
    const double step = perfect ? kPerfectStep : 0.0;
    // Notes rise by one after the fifth on the first perfect clear of a streak.
    const int streakBefore = perfectStreak;

    int removed = 0;
    int accounted = 0;
    int points = 0;
    bool stuckRemoved = false;
    for (GameTile* tile : row) {
        const bool numbered = tile->tileNumber != 0 && !tile->isStuck;
        const bool removeTile = numbered || tile->isStar || (tile->isStuck && perfect && !compactor) ||
                                (tile->isMimic && tile->tileNumber == 0 && perfect);
        if (!removeTile) {
            if (tile->isStuck) ++accounted;
            continue;
        }
        ++removed;
        ++accounted;
        const int k = removed;
        const double j = static_cast<double>(k - 1);

        if (tile->isStuck) {
            tile->setStuck(false);
            stuckRemoved = true;
        }
        tile->setStar(false);
        tile->setMimic(false);
        multiColourNode(tile->scoreLabel, kMultiColourPeriod);
        multiColourNode(tile->scoreTagSprite, kMultiColourPeriod);
        points += clearPointsForTile(k);
        const int tagValue = scoreTagValue(k, perfect);

        tile->runAction(engine::sequence(engine::delayTime(step * j), engine::callFunc([tile] {
                                             tile->numberSkeleton->setAnimation(0, "clear", false);
                                             tile->blankSkeleton->setVisible(true);
                                         }),
                                         engine::delayTime(kTagDelay),
                                         engine::callFunc([tile, tagValue] { tile->showScoreTag(tagValue); }),
                                         engine::delayTime(kEmptyDelay),
                                         engine::callFunc([tile] { tile->setTileNumber(0, true); })));

        if (perfect) {
            const int note = (k > 5 && streakBefore == 0) ? k + 1 : k;
            tile->blankSkeleton->runAction(engine::sequence(
                engine::delayTime(2.0 * step * j), engine::callFunc([this, note] { playTileSfx(note); })));
        }
    }

    if (!perfect) app->playSfx("clear.mp3", false, 0.5f);
    if (compactor && !perfect) {
        // The clear costs the row its first slot for good.
        for (GameTile* tile : row) {
            if (tile->isStuck) continue;
            tile->stopAllActions();
            tile->stopLabelActions();
            tile->setStuck(true);
            break;
        }
    }
    if (stuckRemoved) app->playSfx("unlocked.mp3", false, 1.0f);

    recordClear(points, removed, accounted, perfect);
    updateProgressLabel();
    if (isGoalReached() && !isEndlessMode) stopTimer();

    if (label) {
        label->setString("11!");
        const float sx = label->getScaleX();
        label->runAction(engine::sequence(
            engine::scaleTo(kLabelPulseSeconds, 1.5f * sx), engine::scaleTo(kLabelPulseSeconds, sx),
            engine::delayTime(kLabelHoldSeconds), engine::callFunc([label] { label->setString("0/11"); })));
    }

    const double d = kEmptyDelay + step * removed + kControlTail;
    if (!anyRowLocked() || accounted < rowCapacity) {
        scoreAddNotification(false);
        comboNotification();
        scoreNotification();
        after(d, [this] {
            reenableTouch();
            reenableSelectorTimer();
        });
        return;
    }

    // A whole row's worth cleared while a row is locked: reopen one of the locked rows.
    scoreAddNotification(true);
    engine::Random& random = engine::sharedRandom();
    int direction = random.uniformInt(0, 3);
    while (!isDirectionLocked(direction))
        direction = random.uniformInt(0, 3);
    after(d, [this, direction] { clearRow(rowForDirection(direction), labelForDirection(direction)); });
}

void GameScene::clearRow(Row& row, engine::Label* label) {
    const int direction = directionOfRow(row);
    bool madeStuck = false;
    int emptied = 0;
    for (GameTile* tile : row) {
        if (tile->isStuck) {
            tile->setStuck(true);
            continue;
        }
        if (!madeStuck) {
            // An unlocked row always comes back with one stuck tile.
            tile->setMimic(false);
            tile->setStuck(true);
            madeStuck = true;
            continue;
        }
        tile->setMimic(false);
        tile->showUnlock();
        tile->runAction(engine::sequence(engine::delayTime(kUnlockPlaceDelay), engine::callFunc([tile] {
                                             tile->numberSkeleton->setAnimation(0, "place", false);
                                         }),
                                         engine::delayTime(kUnlockEmptyDelay),
                                         engine::callFunc([tile] { tile->setTileNumber(0, false); })));
        ++emptied;
    }

    showUILock(false, label);
    scheduleOnce([this](float dt) { playUnlockSound(dt); }, static_cast<float>(kUnlockSoundDelay),
                 "unlockSound");
    setDirectionLocked(direction, false);
    if (label) label->setString("0/11");

    // Same two steps as the tiles' emptying, so control returns in the frame they empty.
    auto reenableWhenEmptied = [this] {
        runAction(engine::sequence(engine::delayTime(kUnlockPlaceDelay), engine::delayTime(kUnlockEmptyDelay),
                                   engine::callFunc([this] { reenableTouch(); })));
    };

    if (isSurvivalType()) {
        addNotification(app->getLS("UNLOCKED"), true);
        recordUnlock(emptied);
        scoreNotification();
        updateProgressLabel();
        if (isGoalReached() && !isEndlessMode) {
            stopTimer();
            after(kGoalReachedUnlockWait, [this] { reenableTouch(); });
        } else {
            reenableWhenEmptied();
        }
        return;
    }
    reenableWhenEmptied();
    addNotification(app->getLS("UNLOCKED"), true);
    comboNotification();
    scoreNotification();
}
