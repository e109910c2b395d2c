/*
 * Runs two countdowns that live in the board: timeLeft with its tick clock, and the per-move
 * timer. startPanic and startMoveTimer set the running flags, without which advanceTimers lets the
 * time pass unused. A panic tick goes through strikePanic to tickPanic and may end the game here,
 * while the end of the move timer is only reported.
 */
#include "rules/MoveTimers.h"

#include <algorithm>
#include <cmath>

#include "rules/BoardState.h"
#include "rules/GoalFamily.h"
#include "rules/Timings.h"

namespace rules {

float panicSecondsFor(int goalTime) {
    return goalTime >= 1 ? static_cast<float>(goalTime) : 30.0f;
}

float moveTimerSeconds(int /*goalType*/) {
    // Detonator and selector burn alike.
    return timing::kMoveTimerSeconds;
}

// A goalTime shorter than the lead gives 0, so the sound starts at once.
double countdownSoundAfter(const BoardState& state) {
    return std::max(0.0, static_cast<double>(state.setup.goalTime) - timing::kCountdownSoundLead);
}

PanicTick tickPanic(BoardState& state) {
    if (state.allRowsLocked()) return PanicTick::Stopped;
    // Counted in whole tenths so that the countdown lands on exactly 0.
    const float tenths = std::round(state.timeLeft * 10.0f) - 1.0f;
    // From 0.3 the count is 3 tenths, less one is 2, stored as 0.2; from 0.1 it reaches 0, and the
    // max holds it there.
    state.timeLeft = std::max(0.0f, tenths / 10.0f);
    // With the goal already met, reaching 0 is an ordinary tick and not a loss.
    if (state.timeLeft <= 0.0f && isPanicType(state.setup.goalType) &&
        state.score.goalProgress < state.setup.goalValue)
        return PanicTick::Expired;
    return PanicTick::Ticked;
}

MoveTimerExpiry moveTimerExpiry(int goalType) {
    return isDetonatorType(goalType) ? MoveTimerExpiry::Loss : MoveTimerExpiry::RandomPlacement;
}

void startPanic(BoardState& state) {
    // Set for every goal type; only the running flag depends on the panic family.
    state.timeLeft = state.setup.goalTime;
    state.timers.panicRunning = isPanicType(state.setup.goalType);
    state.timers.sinceTick = 0.0;
}

void stopPanic(BoardState& state) {
    state.timers.panicRunning = false;
}

PanicTick strikePanic(BoardState& state) {
    // advanceTimers cuts its steps at the tick, so this drops no more than a rounding remainder.
    state.timers.sinceTick = 0.0;
    const PanicTick tick = tickPanic(state);
    if (tick == PanicTick::Stopped) state.timers.panicRunning = false;
    if (tick == PanicTick::Expired) endGame(state, false);
    return tick;
}

void startMoveTimer(BoardState& state) {
    state.timers.moveTimerRunning = isTimedMoveType(state.setup.goalType) && !state.ended;
    state.timers.moveTimerLeft = moveTimerSeconds(state.setup.goalType);
}

void stopMoveTimer(BoardState& state) {
    state.timers.moveTimerRunning = false;
}

// Splits the time at each event. With 0.04 s since the last tick, 0.25 s is taken as 0.06, 0.1 and
// 0.09: two ticks, and 0.09 s kept towards the third.
TimerEvents advanceTimers(BoardState& state, double seconds) {
    TimerEvents events;
    Clocks& clock = state.timers;
    if (state.ended) return events;
    double left = seconds;
    while (left > 0.0) {
        // The next thing to happen: a tick, the move timer's end, or the end of the wait.
        double step = left;
        if (clock.panicRunning) step = std::min(step, timing::kPanicTick - clock.sinceTick);
        if (clock.moveTimerRunning) step = std::min(step, clock.moveTimerLeft);
        left -= step;
        if (clock.moveTimerRunning) {
            clock.moveTimerLeft -= step;
            // Repeated subtraction can leave a tiny remainder instead of 0; the tolerance counts
            // that as burned down.
            if (clock.moveTimerLeft <= 1e-9) {
                clock.moveTimerRunning = false;
                events.moveTimerExpired = true;
                return events;
            }
        }
        if (clock.panicRunning) {
            clock.sinceTick += step;
            if (clock.sinceTick >= timing::kPanicTick - 1e-9) {
                ++events.ticks;
                const PanicTick tick = strikePanic(state);
                // No return here: the panic clock is off now, and the remaining time still burns
                // the move timer.
                if (tick == PanicTick::Stopped) {
                    events.panicStopped = true;
                } else if (tick == PanicTick::Expired) {
                    events.panicExpired = true;
                    return events;
                }
            }
        }
    }
    return events;
}

} // namespace rules
