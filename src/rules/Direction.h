#pragma once
// The four swipe directions on their own, so that a header naming a direction (the play scene's)
// need not pull in the whole board.

#include <cstdint>

namespace rules {

/// The four swipe directions; each owns one row. Up, right, down, left run clockwise.
enum Direction : int32_t { Up = 0, Right = 1, Down = 2, Left = 3 };

} // namespace rules
