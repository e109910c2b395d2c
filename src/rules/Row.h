#pragma once
// A row as a value: seven slots, the sum that clears it and what can be read off it. Kept apart
// from the whole board so that code that only reads rows is not rebuilt with the board.

#include <array>

#include "rules/Tile.h"

namespace rules {

inline constexpr int kRowCount = 4;
inline constexpr int kRowCapacity = 7;
inline constexpr int kRowTarget = 11;

using Row = std::array<Tile, kRowCapacity>;

/// Slots taken by a number, a stuck tile or a mimic.
int occupiedCount(const Row& row);
/// Stuck, mimic and star tiles add 0.
int rowSum(const Row& row);
/// First free slot in slot order, -1 when the row is full.
int firstFreeSlot(const Row& row);

} // namespace rules
