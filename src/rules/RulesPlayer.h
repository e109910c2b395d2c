#pragma once
// A game played by the rules alone: no scene, no nodes, no clock but the one it is told about.
// A swipe runs the whole move at once through the rules' own steps (Move.h), its clock advancing
// by each step's delay; between moves the timers advance only through wait(). For tests,
// benchmarks, solvers and tools.

#include "engine/core/Random.h"
#include "rules/BoardState.h"
#include "rules/Move.h"
#include "rules/MoveTimers.h"
#include "rules/Placement.h"

namespace rules {

struct MoveReport {
    enum class Kind { Ignored, Bounced, Refused, Placed };
    Kind kind = Kind::Ignored;
    RowOutcome outcome = RowOutcome::Open;
    int points = 0;
    int removed = 0;
    /// The locked row the clear reopened; -1 for none.
    int unlocked = -1;
    /// Seconds the move takes on screen, from the swipe to the player's control.
    double seconds = 0.0;
};

class RulesPlayer {
public:
    /// Makes the board, deals the starting queue and starts play (timers included).
    RulesPlayer(const GameSetup& setup, engine::Random& random);

    /// One swipe; nothing once the game is over.
    MoveReport swipe(int direction);
    /// Lets time go by with the player idle: the countdown ticks, the move timer burns (a
    /// selector places at random when it runs out).
    void wait(double seconds);

    const BoardState& state() const { return state_; }
    BoardState& state() { return state_; }
    bool over() const { return state_.ended; }
    bool won() const { return state_.won; }

private:
    /// Runs the move start began to its end, the clock going on between its steps.
    MoveReport play(const MoveStart& start);

    BoardState state_;
    engine::Random& random_;
};

} // namespace rules
