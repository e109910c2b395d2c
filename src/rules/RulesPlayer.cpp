/*
 * Plays a game by calling the placement, clear, unlock and timer rules in the order a scene would,
 * adding up their delays as it goes. swipe filters out bounces and hands the rest to place, which
 * runs the move to its end and advances the clocks by the move's own length. wait advances the
 * clocks between moves and calls place itself when a selector's timer runs out. Every ending goes
 * through end, which also stops the clocks.
 */
#include "rules/RulesPlayer.h"

#include "rules/RowClear.h"
#include "rules/TileSupply.h"
#include "rules/Timings.h"

namespace rules {

// The generator is kept by reference, so it must outlive the player.
RulesPlayer::RulesPlayer(const GameSetup& setup, engine::Random& random)
    : state_(makeBoard(setup)), random_(random) {
    dealStartingQueue(state_, random_);
    startPanic(state_, clock_);
    // The countdown shows its first tenth gone at once.
    if (clock_.panicRunning && tickPanic(state_) == PanicTick::Expired) end(false);
    startMoveTimer(state_, clock_);
}

// The first result stands: later calls change nothing.
void RulesPlayer::end(bool won) {
    if (state_.ended) return;
    state_.ended = true;
    state_.won = won;
    clock_ = TimerClock{};
}

MoveReport RulesPlayer::swipe(int direction) {
    MoveReport report;
    if (state_.ended || direction < Up || direction > Left) return report;
    if (isBounce(state_, direction)) {
        report.kind = MoveReport::Kind::Bounced;
        report.seconds = 2 * timing::kBounce;
        return report;
    }
    // Set before the placement, so a swipe refused by a full row also becomes the last direction.
    // Random placements from wait skip this and leave it as it was.
    state_.lastDirection = direction;
    return place(direction);
}

MoveReport RulesPlayer::place(int direction) {
    MoveReport report;
    // Looked up before anything changes, so a refused move keeps its queue and its running move
    // timer.
    const int slot = firstFreeSlot(state_.row(direction));
    if (slot < 0) {
        report.kind = MoveReport::Kind::Refused;
        return report;
    }
    report.kind = MoveReport::Kind::Placed;
    stopMoveTimer(clock_);
    // Slides the next tile into state.placed, which placeTile then lands.
    advanceQueue(state_, random_);
    const Placement placement = placeTile(state_, direction, slot);
    double seconds = timing::kSlide + timing::kQueueMove + placement.evaluateAfter;
    const Evaluation e = evaluateRow(state_, direction);
    report.outcome = e.outcome;

    bool clears = e.outcome == RowOutcome::Clear;
    if (e.outcome == RowOutcome::Stars) {
        seconds += timing::kClearDelay + convertToStars(state_, direction).clearAfter;
        clears = true;
    } else if (clears) {
        seconds += timing::kClearDelay;
    } else if (e.outcome == RowOutcome::LockOut && e.lost) {
        end(false);
        return report;
    }
    // The countdown runs on through the move: running out before the clear loses it.
    if (advanceTimers(state_, clock_, seconds).panicExpired) end(false);
    report.seconds = seconds;
    if (clears && !state_.ended) {
        const ClearOutcome clear = clearTiles(state_, direction, random_);
        report.points = clear.points;
        report.removed = clear.removedCount;
        double rest = clear.endAfter;
        if (clear.unlockDirection >= 0) {
            const UnlockOutcome unlock = unlockRow(state_, clear.unlockDirection);
            report.unlocked = unlock.direction;
            rest += unlock.endAfter;
        }
        report.seconds += rest;
        if (advanceTimers(state_, clock_, rest).panicExpired) end(false);
    }
    if (state_.ended) return report;
    // Checked after the unlock, because in survival its emptied slots can reach the goal.
    const MoveEnd moveEnd = endMove(state_);
    if (moveEnd.won) {
        end(true);
    } else if (moveEnd.restartMoveTimer) {
        startMoveTimer(state_, clock_);
    }
    return report;
}

void RulesPlayer::wait(double seconds) {
    while (seconds > 0.0 && !state_.ended) {
        // The time used if the move timer expires in this step, since advanceTimers stops there.
        // Waiting 5 s with 2 s on the timer leaves 3 s for the next round.
        const double before = clock_.moveTimerRunning ? clock_.moveTimerLeft : seconds;
        const TimerEvents events = advanceTimers(state_, clock_, seconds);
        if (events.panicExpired) {
            end(false);
            return;
        }
        if (!events.moveTimerExpired) return;
        seconds -= before;
        if (moveTimerExpiry(state_.setup.goalType) == MoveTimerExpiry::Loss) {
            end(false);
            return;
        }
        const int direction = randomOpenDirection(state_, random_);
        if (direction < 0) return;
        const MoveReport report = place(direction);
        // place has already run the clocks through its move, so that time is only taken off the
        // wait.
        seconds -= report.seconds;
    }
}

} // namespace rules
