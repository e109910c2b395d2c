/*
 * Drives a whole game synchronously on one BoardState. The constructor readies the queue and
 * timers; swipe and wait then both feed a MoveStart into play, which alternates between advancing
 * the timers and running the next step until the board settles. The random source is held by
 * reference, so it must outlive the player.
 */
#include "rules/RulesPlayer.h"

#include "rules/TileSupply.h"
#include "rules/Timings.h"

namespace rules {

RulesPlayer::RulesPlayer(const GameSetup& setup, engine::Random& random)
    : state_(makeBoard(setup)), random_(random) {
    dealStartingQueue(state_, random_);
    startPanic(state_);
    // The countdown shows its first tenth gone at once.
    if (state_.timers.panicRunning) strikePanic(state_);
    startMoveTimer(state_);
}

MoveReport RulesPlayer::swipe(int direction) {
    return play(beginSwipe(state_, direction));
}

// Only a start that slides runs any steps. The other kinds return early without advancing the
// timers, even a bounce, which reports 2 * 0.175 = 0.35 seconds.
MoveReport RulesPlayer::play(const MoveStart& start) {
    MoveReport report;
    switch (start.kind) {
    case MoveStart::Kind::Ignored:
    case MoveStart::Kind::Filtered:
        return report;
    case MoveStart::Kind::Bounced:
        report.kind = MoveReport::Kind::Bounced;
        report.seconds = 2 * timing::kBounce;
        return report;
    case MoveStart::Kind::Refused:
    case MoveStart::Kind::LockedOut:
        report.kind = MoveReport::Kind::Refused;
        report.outcome = start.lockOut.outcome;
        return report;
    case MoveStart::Kind::Slides:
        break;
    }
    report.kind = MoveReport::Kind::Placed;
    // Each step returns the delay before its successor, so the delay is spent at the top of the
    // next pass, before that step runs.
    double wait = start.nextAfter;
    while (!state_.settled()) {
        // The countdown runs on through the move: running out before the clear loses it.
        advanceTimers(state_, wait);
        report.seconds += wait;
        const StepOutcome step = runMoveStep(state_, random_);
        switch (step.step) {
        case MoveStep::Evaluate:
            report.outcome = step.evaluation.outcome;
            break;
        case MoveStep::Clear:
            report.points = step.clear.points;
            report.removed = step.clear.removedCount;
            break;
        case MoveStep::Unlock:
            report.unlocked = step.unlock.direction;
            break;
        default:
            break;
        }
        wait = step.nextAfter;
    }
    return report;
}

void RulesPlayer::wait(double seconds) {
    while (seconds > 0.0 && !state_.ended) {
        // Taken before the timers advance, because this is the share of the time used up if the
        // move timer expires.
        const double before = state_.timers.moveTimerRunning ? state_.timers.moveTimerLeft : seconds;
        const TimerEvents events = advanceTimers(state_, seconds);
        if (events.panicExpired || !events.moveTimerExpired) return;
        seconds -= before;
        const Expiry expiry = expireMoveTimer(state_, random_);
        if (expiry.lost || expiry.placement.kind != MoveStart::Kind::Slides) return;
        // play has already advanced the timers for the move, so its length is only deducted here.
        // Waiting 5 seconds with 3.1 on the move timer leaves 1.9 at expiry; a move of 1.2 then
        // leaves 0.7 for another pass.
        seconds -= play(expiry.placement).seconds;
    }
}

} // namespace rules
