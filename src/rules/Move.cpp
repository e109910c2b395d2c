/*
 * Carries a move through its steps as a small state machine whose only memory is state.move. A
 * swipe passes the checks of beginSwipe and goes on to beginPlacement, which the expired selector
 * timer also uses; that stores Advance as the pending step. Each runMoveStep call then runs the
 * pending step, stores its successor and returns the delay before it. Nothing here waits: the
 * caller must let the delay pass before it calls again. The move is over when the pending step is
 * None.
 */
#include "rules/Move.h"

#include "rules/BoardState.h"
#include "rules/MoveTimers.h"
#include "rules/TileSupply.h"
#include "rules/Timings.h"

namespace rules {

// A swipe that would bounce reports Bounced even when the tutorial filter would also have turned
// it away, because the bounce is tested first. After Up in a rebound game with two open rows, a
// second Up bounces, and so does a third.
MoveStart beginSwipe(BoardState& state, int direction, bool allowed) {
    MoveStart start;
    start.direction = direction;
    if (state.ended || !state.settled() || direction < Up || direction > Left) return start;
    if (isBounce(state, direction)) {
        start.kind = MoveStart::Kind::Bounced;
        return start;
    }
    // Must come after isBounce, which compares against the previous value; set earlier, each swipe
    // would look like a repeat of itself.
    state.lastDirection = direction;
    if (!allowed) {
        start.kind = MoveStart::Kind::Filtered;
        return start;
    }
    return beginPlacement(state, direction);
}

// Repeats the guards of beginSwipe because expireMoveTimer calls it directly. It does no bounce
// test, so a placement by the timer may repeat the last direction.
MoveStart beginPlacement(BoardState& state, int direction) {
    MoveStart start;
    start.direction = direction;
    if (state.ended || !state.settled() || direction < Up || direction > Left) return start;
    const int slot = firstFreeSlot(state.row(direction));
    if (slot < 0) {
        // The outcome tells the two full rows apart: a locked row comes back as Open, an open one
        // as LockOut.
        start.lockOut = refuseFullRow(state, direction);
        if (start.lockOut.outcome != RowOutcome::LockOut) {
            start.kind = MoveStart::Kind::Refused;
            return start;
        }
        start.kind = MoveStart::Kind::LockedOut;
        // No step is pending on this path, so no later Finish could end the game.
        if (start.lockOut.lost) endGame(state, false);
        return start;
    }
    start.kind = MoveStart::Kind::Slides;
    start.slot = slot;
    start.nextAfter = timing::kSlide;
    // The player's timer must not burn while the tile travels; Finish starts it again if the game
    // goes on.
    stopMoveTimer(state);
    state.move =
        PendingMove{MoveStep::Advance, static_cast<int8_t>(direction), static_cast<int8_t>(slot), -1};
    return start;
}

Expiry expireMoveTimer(BoardState& state, engine::Random& random) {
    Expiry expiry;
    expiry.kind = moveTimerExpiry(state.setup.goalType);
    stopMoveTimer(state);
    if (state.ended) return expiry;
    if (expiry.kind == MoveTimerExpiry::Loss) {
        expiry.lost = true;
        endGame(state, false);
        return expiry;
    }
    // A negative direction means there is no row to take the tile; placement then keeps its
    // default kind, Ignored.
    const int direction = randomOpenDirection(state, random);
    if (direction >= 0) expiry.placement = beginPlacement(state, direction);
    return expiry;
}

namespace {

// Records the next step twice: in out for the caller's wait, and in state.move for the next
// runMoveStep. None resets the whole pending move, so no old direction or slot stays behind.
void then(StepOutcome& out, BoardState& state, MoveStep next, double after) {
    out.next = next;
    out.nextAfter = after;
    state.move.next = next;
    if (next == MoveStep::None) state.move = PendingMove{};
}

} // namespace

StepOutcome runMoveStep(BoardState& state, engine::Random& random) {
    StepOutcome out;
    PendingMove& move = state.move;
    out.step = move.next;
    out.direction = move.direction;
    // Remembered so that out.ended is set only by the step that ended the game, not by a step that
    // runs afterwards.
    const bool endedBefore = state.ended;
    const int direction = move.direction;
    switch (move.next) {
    case MoveStep::None:
        return out;
    case MoveStep::Advance:
        // Has to run before Land, since placeTile reads the tile from state.placed.
        out.slid = advanceQueue(state, random);
        then(out, state, MoveStep::Land, timing::kQueueMove);
        break;
    case MoveStep::Land:
        out.placement = placeTile(state, direction, move.slot);
        then(out, state, MoveStep::Evaluate, out.placement.evaluateAfter);
        break;
    case MoveStep::Evaluate:
        out.evaluation = evaluateRow(state, direction);
        switch (out.evaluation.outcome) {
        case RowOutcome::Stars:
            then(out, state, MoveStep::Stars, timing::kClearDelay);
            break;
        case RowOutcome::Clear:
            then(out, state, MoveStep::Clear, timing::kClearDelay);
            break;
        case RowOutcome::LockOut:
            // Finish still follows a lost game: it skips the win and the timer, and clears the
            // pending move.
            if (out.evaluation.lost) endGame(state, false);
            then(out, state, MoveStep::Finish, 0.0);
            break;
        case RowOutcome::Open:
            then(out, state, MoveStep::Finish, 0.0);
            break;
        }
        break;
    case MoveStep::Stars:
        out.stars = convertToStars(state, direction);
        then(out, state, MoveStep::Clear, out.stars.clearAfter);
        break;
    case MoveStep::Clear:
        out.clear = clearTiles(state, direction, random);
        // The game ended while the row waited (a countdown ran out): the move just stops.
        if (out.clear.skipped) {
            then(out, state, MoveStep::None, 0.0);
            break;
        }
        // The win is declared only at Finish, so the countdown is stopped here rather than left
        // running through the remaining delays.
        if (out.clear.goalReached) stopPanic(state);
        if (out.clear.unlockDirection >= 0) {
            // Kept in the pending move because Unlock runs in a later call, when out.clear is
            // gone.
            move.unlock = static_cast<int8_t>(out.clear.unlockDirection);
            then(out, state, MoveStep::Unlock, out.clear.endAfter);
        } else {
            then(out, state, MoveStep::Finish, out.clear.endAfter);
        }
        break;
    case MoveStep::Unlock:
        out.unlock = unlockRow(state, move.unlock);
        if (out.unlock.goalReached) stopPanic(state);
        then(out, state, MoveStep::Finish, out.unlock.endAfter);
        break;
    case MoveStep::Finish:
        out.end = endMove(state);
        // endMove does not look at state.ended, so this test keeps a game that was already lost
        // from being won or getting a new move timer.
        if (!state.ended) {
            if (out.end.won) {
                endGame(state, true);
            } else if (out.end.restartMoveTimer) {
                startMoveTimer(state);
            }
        }
        then(out, state, MoveStep::None, 0.0);
        break;
    }
    out.ended = !endedBefore && state.ended;
    return out;
}

const char* stepName(MoveStep step) {
    switch (step) {
    case MoveStep::None:
        return "none";
    case MoveStep::Advance:
        return "advance";
    case MoveStep::Land:
        return "land";
    case MoveStep::Evaluate:
        return "evaluate";
    case MoveStep::Stars:
        return "stars";
    case MoveStep::Clear:
        return "clear";
    case MoveStep::Unlock:
        return "unlock";
    case MoveStep::Finish:
        return "finish";
    }
    return "?";
}

} // namespace rules
