// Swipes: recognising one, bouncing it in rebound games, sliding the centre tile into its row,
// resolving mimics and deciding what the row does next.

#include <cmath>

#include "app/GameApp.h"
#include "board/GameScene.h"
#include "engine/core/Action.h"
#include "engine/core/Log.h"
#include "engine/graphics/Label.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "rules/BoardState.h"
#include "rules/Move.h"
#include "rules/Placement.h"
#include "rules/Timings.h"
#include "tile/GameTile.h"

namespace {

using namespace rules::timing;

} // namespace

// One gesture gives at most one swipe: once a threshold is passed touchConsumed is set, and later
// moves of the same finger return at the top. A move below both thresholds leaves the flag alone,
// so a slow drag is measured again from the same start until it is long enough.
void GameScene::touchMoved(engine::Vec2 start, engine::Vec2 current) {
    if (gameEnded() || touchConsumed) return;
    int direction = -1;
    const float dx = current.x - start.x;
    const float dy = current.y - start.y;
    // Horizontal first: a diagonal that passes both thresholds goes sideways.
    if (std::fabs(dx) > swipeThreshold) {
        // With a threshold of 20, a drag of dx = -25 and dy = 60 is Left, although it went further
        // upwards.
        direction = dx < 0 ? Left : Right;
    } else if (std::fabs(dy) > swipeThreshold) {
        direction = dy > 0 ? Up : Down;
    } else {
        return;
    }
    // Set before the rules answer, so a swipe that is ignored or bounced uses up the gesture too.
    touchConsumed = true;

    const bool allowed = tutorial.acceptsSwipe(direction);
    // The tutorial's verdict is traced and handed to the rules instead of ending the swipe here,
    // so a swipe it turns down is on record as well. The trace comes first because it is given the
    // board as it stands before the rules act on the swipe.
    traceInput(RulesInput::Kind::Swipe, direction, allowed);
    playMoveStart(rules::beginSwipe(board, direction, allowed));
}

// Takes only the coordinate along the swipe from the row's front tile and keeps the centre's other
// one, so the tile travels in a straight line. With the centre at (200, 300) and the front tile at
// (260, 500), Up gives (200, 500). An empty row gives the centre itself, a move that goes nowhere.
engine::Vec2 GameScene::slideTarget(int direction) {
    const Row& row = view_.rowForDirection(direction);
    if (row.empty()) return view_.centrePos;
    const engine::Vec2 edge = row.front()->blankSkeleton->getPosition();
    if (direction == Up || direction == Down) return engine::Vec2(view_.centrePos.x, edge.y);
    return engine::Vec2(edge.x, view_.centrePos.y);
}

void GameScene::makeReboundTileMove(int direction) {
    const engine::Vec2 target = slideTarget(direction);
    // Out and back on each layer, so a placement that follows (moveAndScaleAllTiles stops the
    // layers' actions) cancels the bounce cleanly.
    for (engine::Node* layer : {static_cast<engine::Node*>(view_.centreTile->blankSkeleton),
                                static_cast<engine::Node*>(view_.centreTile->numberSkeleton),
                                static_cast<engine::Node*>(view_.centreTile->blankOverlay)}) {
        // A second bounce may start while the first still runs. Stopping the layer first leaves
        // one sequence in charge, and since both legs have absolute targets the layer still ends
        // at centrePos and centreScale.
        layer->stopAllActions();
        layer->runAction(
            engine::sequence(engine::spawn(engine::moveTo(kBounce, target), engine::scaleTo(kBounce, 0.0f)),
                             engine::spawn(engine::moveTo(kBounce, view_.centrePos),
                                           engine::scaleTo(kBounce, view_.centreScale))));
    }
    app->playSfx("tileRebound.mp3", false, 1.0f);
    // Input stays open during the bounce, so a placement may begin before it ends; that move
    // gives control back, not the bounce.
    const int placements = placementsStarted;
    // Two legs of kBounce each. If placementsStarted was 4 at the bounce and a placement has since
    // made it 5, the callback leaves input as that move set it.
    after(2 * kBounce, [this, placements] {
        if (placementsStarted == placements) reenableTouchOnly();
    });
}

// Only the number layer's lock animation waits for animationDelay; showLock, the sound, the haptic
// and the label's lock all happen at once. A refused swipe passes 0, a lock-out after a landing
// passes kLockAnimation.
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

// The row and label are not needed, since playMoveStart finds both again from the direction. A
// direction the tutorial turns down returns before it is traced, and true means that a tile has
// started to slide.
bool GameScene::assignTile(Row& /*row*/, engine::Label* /*label*/, int direction) {
    if (!tutorial.acceptsSwipe(direction)) return false;
    traceInput(RulesInput::Kind::Place, direction);
    return playMoveStart(rules::beginPlacement(board, direction));
}

// Turns the rules' answer into what the player sees, for swipes, direct placements and an expired
// selector alike. Only Slides starts a move and returns true; the other kinds return false and
// leave inputEnabled alone. A move then runs by timed callbacks: slide, queue advance,
// processTileChange, continueTileChange, and from there stars, clearing, a lock-out or the end of
// the move.
bool GameScene::playMoveStart(const rules::MoveStart& start) {
    using Kind = rules::MoveStart::Kind;
    const int direction = start.direction;
    switch (start.kind) {
    case Kind::Ignored:
    case Kind::Filtered:
        return false;
    case Kind::Bounced:
        makeReboundTileMove(direction);
        return false;
    case Kind::Refused:
    case Kind::LockedOut:
    case Kind::Slides:
        break;
    }
    // Reached for refused and locked-out rows too, so the tutorial counts those swipes as
    // accepted; ignored, filtered and bounced ones have already returned.
    tutorial.swipeAccepted();
    Row& row = view_.rowForDirection(direction);
    engine::Label* label = view_.labelForDirection(direction);
    if (start.kind != Kind::Slides) {
        // A locked row shows its lock again and the player keeps control. An open row that is
        // full (an unlock that found only stuck tiles) has locked out.
        playRowLockEffect(row, label, 0.0);
        // The result can be dropped: this path never took input away, so there is no control to
        // give back.
        if (start.kind == Kind::LockedOut) showLockOutOutcome(row, label, start.lockOut);
        return false;
    }

    // Input stays shut through every delayed step of the move; reenableTouch opens it at the end,
    // unless the tutorial has taken control.
    inputEnabled = false;
    // A bounce still waiting to finish compares this count with its own copy, so raising it keeps
    // that bounce from opening input in the middle of the slide.
    ++placementsStarted;
    // Held by pointer because the callback below sends this tile to the third place, while
    // view_.centreTile, read again after changeCenterTileValues, is the tile that moves into the
    // centre.
    GameTile* moving = view_.centreTile;
    const engine::Vec2 target = slideTarget(direction);
    moving->moveAndScaleAllTiles(target.x, target.y, 0.0f, static_cast<float>(kSlide));
    app->playSfx("tileSlide.mp3", false, 0.25f);
    // Otherwise the fuse could run out during the slide and expire on a move already under way.
    // reenableTouch starts it again when the rules ask for it.
    if (isTimedMoveType()) timers.stopMoveTimer();

    // The slide and the landing are one sequence: the queue's advance is always followed by the
    // landing after kQueueMove.
    runAction(engine::sequence(
        engine::delayTime(start.nextAfter), engine::callFunc([this, moving] {
            // The slide shrank the tile to nothing, so the jump to the third place is not seen; it
            // then grows there while the other two move up.
            moving->setAllTilesPos(view_.thirdPos);
            moving->setAllTilesScale(0.0f);
            changeCenterTileValues();
            const float move = static_cast<float>(kQueueMove);
            moving->moveAndScaleAllTiles(view_.thirdPos.x, view_.thirdPos.y, view_.thirdScale, move);
            view_.centreTile->moveAndScaleAllTiles(view_.centrePos.x, view_.centrePos.y, view_.centreScale,
                                                   move);
            view_.nextTile->moveAndScaleAllTiles(view_.nextPos.x, view_.nextPos.y, view_.nextScale, move);
        }),
        engine::delayTime(kQueueMove), engine::callFunc([this, slot = start.slot, direction] {
            // The slot is captured by value because start is only a reference and may be gone by
            // the time this runs. The tile lands start.nextAfter plus kQueueMove after the move
            // began.
            processTileChange(slot, view_.rowForDirection(direction), view_.labelForDirection(direction));
        })));
    return true;
}

namespace {
// One pointer for the whole file, not one per scene. Null means no tracing; the trace is not owned
// here, so it has to outlive its use or be replaced with null first.
RulesTrace* rulesTrace = nullptr;
} // namespace

void PlayScene::setRulesTrace(RulesTrace* trace) {
    rulesTrace = trace;
}

// The trace is handed the board as it is at the call, so callers trace an input before they let
// the rules act on it.
void GameScene::traceInput(RulesInput::Kind kind, int value, bool flag) const {
    if (rulesTrace) rulesTrace->input(board, RulesInput{kind, value, flag});
}

void GameScene::traceBoardSet() const {
    if (rulesTrace) rulesTrace->boardSet(board);
}

// The rules choose which step runs; expected only feeds the trace and the check. If Land was due
// and another step ran, both names are logged and the outcome is returned all the same, so the
// caller carries on with the part of it that it reads.
rules::StepOutcome GameScene::runMoveStep(rules::MoveStep expected) {
    traceInput(RulesInput::Kind::Step, static_cast<int>(expected));
    const rules::StepOutcome out = rules::runMoveStep(board, engine::sharedRandom());
    if (out.step != expected)
        engine::logAt(engine::LogLevel::Error, "play scene: the move's %s step ran where %s was due",
                      rules::stepName(out.step), rules::stepName(expected));
    return out;
}

void GameScene::processTileChange(int slot, Row& row, engine::Label* label) {
    const rules::StepOutcome step = runMoveStep(rules::MoveStep::Land);
    const rules::Placement& placement = step.placement;
    GameTile* tile = row[static_cast<size_t>(slot)];
    showTileContent(tile, board.placed, true);

    // Mimics take their value after their animation; a waiting one stops being a mimic at once.
    for (int i = 0; i < placement.copyCount; ++i) {
        const rules::MimicCopy& copy = placement.copies[static_cast<size_t>(i)];
        GameTile* mimic = row[static_cast<size_t>(copy.slot)];
        GameTile* source = row[static_cast<size_t>(copy.source)];
        // True only when the tile that has just landed is itself the mimic. It stays a mimic until
        // its value changes, while mimics already waiting in the row lose the flag at once.
        const bool landed = placement.landedCopies && copy.slot == slot;
        if (!landed) mimic->setMimic(false);
        const rules::Tile result = copy.result;
        // Mimic and source animate together after kMimicAnimation, and the value changes
        // kMimicCopy later. The callbacks hold result by value because step is gone by then.
        mimic->runAction(engine::sequence(
            engine::delayTime(kMimicAnimation), engine::callFunc([mimic, source] {
                mimic->numberSkeleton->setAnimation(0, "mimic", false);
                source->numberSkeleton->setAnimation(0, "mimic", false);
            }),
            engine::delayTime(kMimicCopy), engine::callFunc([mimic, landed, result] {
                if (landed) mimic->setMimic(false);
                showTileContent(mimic, result, false);
            })));
    }

    // The row reference is safe to hold across the delay only because it names one of the view's
    // own rows; a local copy would be gone when the callback runs.
    after(step.nextAfter, [this, slot, &row, label] { continueTileChange(slot, row, label); });
}

// Evaluates the row after the landing and picks the one way on: stars and clears keep input shut
// and continue after step.nextAfter, an open row ends the move now, and a lock-out goes to
// lockOutRow.
void GameScene::continueTileChange(int /*slot*/, Row& row, engine::Label* label) {
    const int direction = view_.directionOfRow(row);
    const rules::StepOutcome step = runMoveStep(rules::MoveStep::Evaluate);
    const rules::Evaluation& e = step.evaluation;
    showRowSum(direction, e.sum);

    switch (e.outcome) {
    case rules::RowOutcome::Stars:
        inputEnabled = false;
        after(step.nextAfter, [this, &row, label] { processStarChange(row, label); });
        return;
    case rules::RowOutcome::Clear:
        inputEnabled = false;
        after(step.nextAfter, [this, &row, label] { clearTiles(row, label); });
        return;
    case rules::RowOutcome::Open:
        reenableTouch();
        return;
    case rules::RowOutcome::LockOut:
        lockOutRow(row, label, e);
        return;
    }
}

// The evaluation belongs to continueTileChange's local step, so it may be read here but not
// captured by a delayed callback.
void GameScene::lockOutRow(Row& row, engine::Label* label, const rules::Evaluation& e) {
    playRowLockEffect(row, label, kLockAnimation);
    if (showLockOutOutcome(row, label, e)) {
        // The tutorial's panel has control now; the move is over all the same.
        runMoveStep(rules::MoveStep::Finish);
        return;
    }
    // Also after a lost game: the results own the screen and gameEnded() keeps swipes out.
    reenableTouch();
}

// Returns true when the tutorial has taken control, in which case the caller must not hand it
// back. Explaining a locked-up board returns early, so that case adds no notifications and skips
// the first lock-out text.
bool GameScene::showLockOutOutcome(Row& row, engine::Label* label, const rules::Evaluation& e) {
    const bool allLocked = e.allLocked;
    const bool lost = e.lost;
    const rules::Notifications& notes = e.notes;
    // The tutorial explains a locked-up board instead of ending the game.
    if (allLocked && !lost && tutorial.explainLockedUpBoard()) return true;
    if (lost) gameover(false);
    if (!notes.empty()) {
        // The notifications take the colour of the row that locked, or white when the row has no
        // label.
        notifications.lockoutColour = label ? label->getColor() : engine::Color3B::white();
        notifications.addAll(notes);
    }

    return tutorial.explainFirstLockOut(levelIndex, row);
}

void GameScene::processStarChange(Row& row, engine::Label* label) {
    const rules::StepOutcome step = runMoveStep(rules::MoveStep::Stars);
    const rules::StarConversion& conversion = step.stars;
    for (int k = 0; k < conversion.count; ++k) {
        GameTile* tile = row[static_cast<size_t>(conversion.slots[static_cast<size_t>(k)])];
        // The stars appear one by one: three slots turn at 0, 1 and 2 times kStarStep. With no
        // slots the loop does nothing and the row still goes on to be cleared.
        tile->runAction(engine::sequence(engine::delayTime(k * kStarStep), engine::callFunc([this, tile] {
                                             tile->setStar(true);
                                             playStarSfx();
                                         })));
    }
    after(step.nextAfter, [this, &row, label] { clearTiles(row, label); });
}

// Ends a move: the Finish step has to run first, since its result says whether the game is won and
// whether the fuse starts again. A win returns before the timer, the rebound marks and the
// tutorial are touched.
void GameScene::reenableTouch() {
    const rules::StepOutcome step = runMoveStep(rules::MoveStep::Finish);
    inputEnabled = true;
    if (step.end.won) {
        gameover(true);
        return;
    }
    if (step.end.restartMoveTimer) timers.startMoveTimer();
    reboundMoveMade();
    tutorial.moveEnded();
}

// Gives input back without running a rules step, for cases where no move is waiting to be
// finished, such as the end of a bounce.
void GameScene::reenableTouchOnly() {
    inputEnabled = true;
}

void GameScene::reboundMoveMade() {
    if (!isReboundType()) return;
    const int marked = rules::reboundMarkedRow(board);
    // Relies on the four directions being consecutive from Up to Left. Every row is set, not just
    // the marked one, so the last move's mark goes away; a value that matches no direction clears
    // all four.
    for (int direction = Up; direction <= Left; ++direction)
        setRebound(view_.rowForDirection(direction), direction == marked);
}

void GameScene::setRebound(Row& row, bool on) {
    for (GameTile* tile : row)
        tile->setRebound(on);
}

void GameScene::detonatorFinished() {
    traceInput(RulesInput::Kind::Expire);
    const rules::Expiry expiry = rules::expireMoveTimer(board, engine::sharedRandom());
    if (expiry.lost) gameover(false);
}

void GameScene::selectorFinished() {
    // The finger that is down now must not add a second placement to this one.
    touchConsumed = true;
    traceInput(RulesInput::Kind::Expire);
    const rules::Expiry expiry = rules::expireMoveTimer(board, engine::sharedRandom());
    // The rules' placement takes the same path as a swipe, so a row that turns out to be refused
    // or locked out is shown in the same way.
    playMoveStart(expiry.placement);
}
