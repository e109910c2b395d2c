#pragma once
// numbrel-sim --rate FIRST LAST --deals N: plays every campaign level in the range and the
// three endless modes with the strong player and the one-move chooser on the rules alone, and
// prints the level table.

#include <cstdint>
#include <iosfwd>

#include "solver/StrongPlayer.h"

namespace sim {

struct RateOptions {
    int first = 1;
    int last = 99;
    int deals = 10;
    solver::Strength strength = solver::kDefaultStrength;
    /// Endless games stop here.
    int endlessMoves = 300;
    /// Levels played at once (threads).
    int jobs = 1;
    bool endless = true;
};

int runRate(const RateOptions& options, std::ostream& out, std::ostream& log);

} // namespace sim
