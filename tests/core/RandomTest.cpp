/*
 * Checks that equal seeds give equal integer draws, that the raw engine matches the standard
 * generator, and that bounds are inclusive and may come in either order.
 */
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "engine/core/Random.h"

using engine::Random;

TEST(Random, TheSameSeedGivesTheSameSequence) {
    Random a(42), b(42), c(43);
    std::vector<int> fromA, fromB, fromC;
    for (int i = 0; i < 200; ++i) {
        fromA.push_back(a.uniformInt(-3, 5));
        fromB.push_back(b.uniformInt(-3, 5));
        fromC.push_back(c.uniformInt(-3, 5));
    }
    EXPECT_EQ(fromA, fromB);
    EXPECT_NE(fromA, fromC);
    // The raw engine is the standard 32-bit Mersenne twister: its 10000th draw from the
    // default seed is fixed by the C++ standard.
    Random standard;
    uint32_t v = 0;
    for (int i = 0; i < 10000; ++i) v = standard.next();
    EXPECT_EQ(v, 4123659995u);
}

TEST(Random, UniformIntStaysWithinInclusiveBounds) {
    struct Case {
        int lo, hi;
    };
    for (Case c : {Case{-3, 5}, Case{7, 7}, Case{-9, -1}, Case{0, 1}, Case{1, 100}, Case{INT_MIN, INT_MAX},
                   Case{5, -3}}) {
        Random r(7);
        // The last case passes its bounds reversed, so they are sorted before the draws are
        // compared with them.
        int lo = std::min(c.lo, c.hi), hi = std::max(c.lo, c.hi);
        bool sawLo = false, sawHi = false;
        for (int i = 0; i < 5000; ++i) {
            int v = r.uniformInt(c.lo, c.hi);
            ASSERT_GE(v, lo);
            ASSERT_LE(v, hi);
            sawLo = sawLo || v == lo;
            sawHi = sawHi || v == hi;
        }
        // Widened first, since INT_MAX - INT_MIN overflows an int. Both ends are expected just for
        // narrow ranges: 5000 draws cover 1..100 with ease, but would hardly hit the two ends of
        // the full int range.
        if (static_cast<long long>(hi) - lo < 200) {
            EXPECT_TRUE(sawLo && sawHi) << c.lo << ".." << c.hi;
        }
    }
}
