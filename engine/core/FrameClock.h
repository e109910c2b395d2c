#pragma once
// The game's clock in a window or a page: a frame's real length, moved on in whole steps of
// 1/240 s with the remainder carried to the next frame. Over time the game keeps real time (it
// is never more than a step behind), but its frames take only a few lengths (at 60 Hz nearly
// all four steps), so a game's record folds its frames into runs instead of a line each, and a
// replay ticks exactly what was played.

#include <cmath>

namespace engine {

class FrameClock {
public:
    static constexpr double kStep = 1.0 / 240.0;

    /// The game seconds of a frame that took `realSeconds` (already bounded by the caller).
    double advance(double realSeconds) {
        if (!(realSeconds > 0.0)) return 0.0; // a clock that went back, or no time at all
        const double total = realSeconds + carry_;
        const double steps = std::floor(total / kStep + 1e-9);
        carry_ = total - steps * kStep;
        if (carry_ < 0.0) carry_ = 0.0;
        return steps * kStep;
    }
    /// What the game is behind real time, in seconds (less than one step).
    double carried() const { return carry_; }
    /// A new start (after the background, where no time passes for the game).
    void reset() { carry_ = 0.0; }

private:
    double carry_ = 0.0;
};

} // namespace engine
