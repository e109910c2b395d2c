#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "engine/core/FrameClock.h"
#include "engine/core/Random.h"

using engine::FrameClock;

namespace {

// Whole steps only, never more than a step behind real time, and never ahead of it.
TEST(FrameClock, KeepsRealTimeInWholeSteps) {
    struct Case {
        const char* name;
        double frame;  // mean real frame length
        double jitter; // +- this much at random
    };
    for (const Case& c : {Case{"60 Hz", 1.0 / 60, 0.0015}, Case{"144 Hz", 1.0 / 144, 0.0005},
                          Case{"30 Hz", 1.0 / 30, 0.004}, Case{"faster than a step", 0.001, 0.0005}}) {
        SCOPED_TRACE(c.name);
        FrameClock clock;
        engine::Random random(7);
        double real = 0.0, game = 0.0;
        for (int i = 0; i < 20000; ++i) {
            const double dt = c.frame + c.jitter * (2.0 * random.uniformUnit() - 1.0);
            real += dt;
            const double step = clock.advance(dt);
            const double steps = step / FrameClock::kStep;
            ASSERT_NEAR(steps, std::round(steps), 1e-6) << "frame " << i;
            game += step;
            ASSERT_LE(game, real + 1e-9) << "frame " << i;
            ASSERT_LT(real - game, FrameClock::kStep + 1e-9) << "frame " << i;
        }
    }
}

// What the folding is for: a jittery 60 Hz window's frames take a handful of lengths, and
// most of them one length.
TEST(FrameClock, AJitteryWindowsFramesTakeFewLengths) {
    FrameClock clock;
    engine::Random random(11);
    std::map<float, int> lengths;
    for (int i = 0; i < 6000; ++i)
        ++lengths[static_cast<float>(clock.advance(1.0 / 60 + 0.001 * (2.0 * random.uniformUnit() - 1.0)))];
    EXPECT_LE(lengths.size(), 3u);
    EXPECT_GT(lengths[static_cast<float>(4 * FrameClock::kStep)], 4000);
}

TEST(FrameClock, NoTimeAndBackwardsTimeMoveNothing) {
    FrameClock clock;
    EXPECT_EQ(clock.advance(0.0), 0.0);
    EXPECT_EQ(clock.advance(-1.0), 0.0);
    EXPECT_EQ(clock.advance(std::nan("")), 0.0);
    EXPECT_EQ(clock.carried(), 0.0);
    clock.advance(0.5 * FrameClock::kStep);
    EXPECT_EQ(clock.advance(0.5 * FrameClock::kStep), FrameClock::kStep) << "the carried half and this half";
}

} // namespace
