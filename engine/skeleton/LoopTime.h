#pragma once
// Where a looping animation is: std::fmod(time, duration), bit for bit, without the libm call
// (a frame wraps the clocks of dozens of looping skeletons).

#include <cmath>

namespace engine::skeleton {

/// std::fmod(time, duration) for time >= 0 and duration > 0, and exact like it. For a quotient
/// below 2^24: a float quotient just short of an integer n falls short by at least 2^-24, far
/// more than double division rounds, so floor finds the true n; n * duration fits a double's
/// 53 bits, and the remainder, a float, is what the subtraction gives exactly. Anything else
/// (a longer clock, infinities, NaN) goes to fmod.
inline float loopRemainder(float time, float duration) {
    if (!(time >= 0.0f) || !(duration > 0.0f) || !(time < duration * 16777216.0f)) // 2^24
        return std::fmod(time, duration);
    if (time < duration) return time;
    const double t = time, d = duration;
    return static_cast<float>(t - std::floor(t / d) * d);
}

} // namespace engine::skeleton
