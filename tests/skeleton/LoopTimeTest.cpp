// A looping animation's clock wraps without the libm call, and must give fmod's float exactly:
// a remainder one ulp off is a pose, and a picture, a pixel off.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>

#include "engine/skeleton/LoopTime.h"

namespace {

using engine::skeleton::loopRemainder;

bool sameBits(float a, float b) {
    return std::memcmp(&a, &b, sizeof a) == 0 || (std::isnan(a) && std::isnan(b));
}

TEST(LoopTime, WrapsExactlyAsFmod) {
    const float inf = std::numeric_limits<float>::infinity();
    const float cases[][2] = {
        {0.0f, 1.0f},          {0.25f, 1.0f},       {1.0f, 1.0f},        {2.0f, 1.0f},
        {7.0f, 1.2f},          {3.6f, 1.2f},        {0.1f + 0.2f, 0.1f}, {1e6f, 0.3f},
        {16777216.0f, 3.0f},   {50331647.0f, 3.0f}, {50331648.0f, 3.0f},   {12345.678f, 2.4f},  {5.0f, 1e-30f},      {inf, 1.0f},
        {1.0f, std::nextafter(1.0f, 2.0f)},         {std::nextafter(2.4f, 3.0f), 1.2f},
        {std::nextafter(2.4f, 0.0f), 1.2f},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(sameBits(loopRemainder(c[0], c[1]), std::fmod(c[0], c[1])))
            << c[0] << " mod " << c[1] << ": " << loopRemainder(c[0], c[1]) << " vs " << std::fmod(c[0], c[1]);

    // The clocks the game runs: frames of 1/60 s summed for hours, over the lengths of its loops.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> duration(0.05f, 8.0f);
    for (int i = 0; i < 20000; ++i) {
        const float d = duration(random);
        const float t = std::ldexp(std::uniform_real_distribution<float>(0.0f, 1.0f)(random), static_cast<int>(random() % 20));
        ASSERT_TRUE(sameBits(loopRemainder(t, d), std::fmod(t, d))) << t << " mod " << d;
    }
    float clock = 0.0f;
    for (int frame = 0; frame < 200000; ++frame) {
        clock += 1.0f / 60.0f;
        ASSERT_TRUE(sameBits(loopRemainder(clock, 1.2f), std::fmod(clock, 1.2f))) << clock;
    }
}

} // namespace
