#pragma once
// The steps of a move, named apart from the board so that headers that name a step do not bring
// in the whole board.

#include <cstdint>

namespace rules {

/// The steps of a move after its swipe, in the order the rules run them (Move.h).
enum class MoveStep : uint8_t {
    None,     // no move is under way: the board is settled
    Advance,  // the centre tile has slid out: the queue moves up
    Land,     // the slot takes the tile, mimics copy
    Evaluate, // the row is read: open, clear, stars or lock-out
    Stars,    // a landed star turns the row to stars
    Clear,    // the row clears and scores
    Unlock,   // a locked row reopens
    Finish,   // control goes back to the player (or the goal is reached)
};

} // namespace rules
