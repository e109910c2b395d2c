#pragma once
// The player of numbrel-sim --bot N: plays N games across the goal types, greedily or with the
// strong player, and prints one JSON line of statistics.

#include <iosfwd>

#include "solver/StrongPlayer.h"

namespace sim {

/// player: the one-move chooser (Greedy) or the strong player at strength.
int runBot(int games, std::ostream& out, solver::PlayerKind player = solver::PlayerKind::Greedy,
           const solver::Strength& strength = solver::kDefaultStrength);

} // namespace sim
