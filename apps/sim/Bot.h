#pragma once
// A simple greedy player for numbrel-sim --bot N: plays N games across the goal types and
// prints one JSON line of statistics.

#include <iosfwd>

namespace sim {

int runBot(int games, std::ostream& out);

} // namespace sim
