#pragma once
// What the play scene hands the rules, in order: the player's and the timers' inputs and each
// step of a move as the scene's timeline reaches it. A checker can play the same through the
// rules alone and compare the boards; nothing in the game listens.

#include <cstdint>

namespace rules {
struct BoardState;
} // namespace rules

struct RulesInput {
    enum class Kind : uint8_t {
        Swipe,          // value: direction; flag: the tutorial allows it
        Place,          // value: direction (a placement without a swipe)
        Expire,         // the per-move timer ran out
        Step,           // value: the MoveStep the scene's timeline expects
        Advance,        // the queue advanced outside a move (the board's own tests)
        StartPanic,     // play started in a panic game
        StrikePanic,    // a tenth of the countdown
        StopPanic,      // the countdown stops
        StartMoveTimer, // the per-move timer (re)starts
        StopMoveTimer,
        EndGame, // flag: won
    };
    Kind kind = Kind::Swipe;
    int value = 0;
    bool flag = false;
};

class RulesTrace {
public:
    virtual ~RulesTrace() = default;
    /// Just before the scene hands input to the rules; the shared random source is as the rules
    /// will find it.
    virtual void input(const rules::BoardState& board, const RulesInput& input) = 0;
    /// The scene set its board from outside a move: a new deal, the tutorial's rows, a preset.
    virtual void boardSet(const rules::BoardState& board) = 0;
};
