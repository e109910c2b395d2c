// Clearing a row that reached 11 (or was turned into stars), and unlocking a locked row after
// a clear that took up a whole row.

#include "app/GameApp.h"
#include "board/GameScene.h"
#include "engine/core/Action.h"
#include "engine/core/Random.h"
#include "engine/graphics/Label.h"
#include "engine/graphics/Sprite.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "rules/Move.h"
#include "rules/RowClear.h"
#include "rules/Timings.h"
#include "tile/GameTile.h"

namespace {

using namespace rules::timing;

constexpr double kLabelPulseSeconds = 0.15;
constexpr double kLabelHoldSeconds = 0.7;
constexpr float kMultiColourPeriod = 0.1f;

} // namespace

void GameScene::clearTiles(Row& row, engine::Label* label) {
    const rules::StepOutcome ran = runMoveStep(rules::MoveStep::Clear);
    const rules::ClearOutcome& out = ran.clear;
    // The game ended while the row waited (a countdown ran out): nothing is scored, but the
    // results need the input this move was holding.
    if (out.skipped) {
        reenableTouchOnly();
        return;
    }
    app->recordClear(out.perfect);

    const double step = out.step;
    for (int i = 0; i < out.removedCount; ++i) {
        const rules::RemovedTile& removed = out.removed[static_cast<size_t>(i)];
        GameTile* tile = row[static_cast<size_t>(removed.slot)];
        const double j = static_cast<double>(removed.k - 1);
        tile->setStuck(false);
        tile->setStar(false);
        tile->setMimic(false);
        multiColourNode(tile->scoreLabel, kMultiColourPeriod);
        multiColourNode(tile->scoreTagSprite, kMultiColourPeriod);
        const int tagValue = removed.tagValue;
        tile->runAction(engine::sequence(engine::delayTime(step * j), engine::callFunc([tile] {
                                             tile->numberSkeleton->setAnimation(0, "clear", false);
                                             tile->blankSkeleton->setVisible(true);
                                         }),
                                         engine::delayTime(kTagDelay),
                                         engine::callFunc([tile, tagValue] { tile->showScoreTag(tagValue); }),
                                         engine::delayTime(kEmptyDelay),
                                         engine::callFunc([tile] { tile->setTileNumber(0, true); })));
        if (out.perfect) {
            const int note = removed.note;
            tile->blankSkeleton->runAction(engine::sequence(
                engine::delayTime(2.0 * step * j), engine::callFunc([this, note] { playTileSfx(note); })));
        }
    }

    if (!out.perfect) app->playSfx("clear.mp3", false, 0.5f);
    if (out.compactorSlot >= 0) {
        // The clear costs the row that slot for good: it stops its clear and shows stuck.
        GameTile* tile = row[static_cast<size_t>(out.compactorSlot)];
        tile->stopAllActions();
        tile->stopLabelActions();
        tile->setStuck(true);
    }
    if (out.stuckRemoved) app->playSfx("unlocked.mp3", false, 1.0f);

    updateProgressLabel();
    if (out.goalReached) timers.stopPanic();

    if (label) {
        label->setString("11!");
        const float sx = label->getScaleX();
        label->runAction(engine::sequence(engine::scaleTo(kLabelPulseSeconds, 1.5f * sx),
                                          engine::scaleTo(kLabelPulseSeconds, sx),
                                          engine::delayTime(kLabelHoldSeconds),
                                          engine::callFunc([this, label] { showRowText(label, "0/11"); })));
    }

    notifications.addAll(out.notes);
    if (ran.next != rules::MoveStep::Unlock) {
        after(ran.nextAfter, [this] {
            reenableTouch();
            timers.restartMoveTimer();
        });
        return;
    }
    // A whole row's worth cleared while a row is locked: reopen the locked row the rules drew.
    const int direction = out.unlockDirection;
    after(ran.nextAfter, [this, direction] {
        clearRow(view_.rowForDirection(direction), view_.labelForDirection(direction));
    });
}

void GameScene::clearRow(Row& row, engine::Label* label) {
    const rules::StepOutcome ran = runMoveStep(rules::MoveStep::Unlock);
    const rules::UnlockOutcome& out = ran.unlock;
    for (size_t slot = 0; slot < row.size(); ++slot) {
        GameTile* tile = row[slot];
        if (out.wasStuck[slot]) {
            tile->setStuck(true);
            continue;
        }
        if (static_cast<int>(slot) == out.stuckSlot) {
            // An unlocked row always comes back with one stuck tile.
            tile->setMimic(false);
            tile->setStuck(true);
            continue;
        }
        tile->setMimic(false);
        tile->showUnlock();
        tile->runAction(engine::sequence(
            engine::delayTime(kUnlockPlace),
            engine::callFunc([tile] { tile->numberSkeleton->setAnimation(0, "place", false); }),
            engine::delayTime(kUnlockEmpty), engine::callFunc([tile] { tile->setTileNumber(0, false); })));
    }

    showUILock(false, label);
    scheduleOnce([this](float dt) { playUnlockSound(dt); }, static_cast<float>(kUnlockSound), "unlockSound");
    showRowText(label, "0/11");

    // Same two steps as the tiles' emptying, so control returns in the frame they empty.
    auto reenableWhenEmptied = [this] {
        runAction(engine::sequence(engine::delayTime(kUnlockPlace), engine::delayTime(kUnlockEmpty),
                                   engine::callFunc([this] { reenableTouch(); })));
    };

    if (isSurvivalType()) {
        notifications.addAll(out.notes);
        updateProgressLabel();
        if (out.goalReached) {
            timers.stopPanic();
            after(ran.nextAfter, [this] { reenableTouch(); });
        } else {
            reenableWhenEmptied();
        }
        return;
    }
    reenableWhenEmptied();
    notifications.addAll(out.notes);
}
