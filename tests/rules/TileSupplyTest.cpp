// The queue's draws: their order, the special-tile chances, the starting queues and the rule
// that a run of three tiles below 1 is followed by a positive number.

#include <gtest/gtest.h>

#include "RowText.h"
#include "rules/TileSupply.h"

using namespace rules;

// Checks how tiles enter the three-slot queue: single draws by drawTile, the chances a level sets,
// the starting queue and each advance. The chances sit in the board state, dealStartingQueue fills
// the queue from them or with a level's fixed tiles, and advanceQueue hands out slot 0, shifts the
// others forward and draws into slot 2. That is why the tests read queue[2] for the newest tile.
// Seeds are fixed, so the counts over thousands of draws repeat exactly.
TEST(TileSupply, DrawsTheNumberThenMimicStuckAndStarRollsInThatOrder) {
    // A second stream of the same seed replays the draws by hand.
    const Chances chances{-3, 5, 30, 30, 10};
    engine::Random random(42);
    engine::Random replay(42);
    int specials = 0;
    for (int i = 0; i < 2000; ++i) {
        int n = replay.uniformInt(-3, 5);
        // Zero is not a playable number and is drawn again, which uses up extra values from the
        // stream.
        while (n == 0)
            n = replay.uniformInt(-3, 5);
        // All three rolls are made even when the first already decides the tile. Skipping one
        // would shift every later draw against the real stream.
        const int d = replay.uniformInt(1, 100);
        const int e = replay.uniformInt(1, 100);
        const int f = replay.uniformInt(1, 100);
        // Star wins over mimic and mimic over stuck. Rolls of 12, 5 and 40 pass for both mimic and
        // stuck and fail for star, so the tile is a mimic.
        const Tile expected = f <= 10   ? Tile::ofStar()
                              : d <= 30 ? Tile::ofMimic()
                              : e <= 30 ? Tile::ofStuck()
                                        : Tile::ofNumber(n);
        const Tile drawn = drawTile(chances, random);
        // Stops at the first mismatch, as the two streams may be out of step from there on.
        ASSERT_EQ(drawn, expected) << "draw " << i;
        specials += drawn.isSpecial() ? 1 : 0;
    }
    EXPECT_GT(specials, 500); // every kind was exercised, not only numbers
}

// Chances are out of 100. Mimics start at level index 5, stars at 7 and stuck tiles at 9. Endless
// games have all three, while goal types 6 and 19 never get stuck tiles, even at index 40.
TEST(TileSupply, ChancesFollowTheLevel) {
    struct {
        int levelIndex;
        bool endless;
        int goalType;
        int mimic, stuck, star;
    } cases[] = {
        {0, false, 0, 0, 0, 0}, {4, false, 0, 0, 0, 0}, {5, false, 0, 3, 0, 0}, {6, false, 0, 3, 0, 0},
        {7, false, 0, 3, 0, 1}, {8, false, 0, 3, 0, 1}, {9, false, 0, 3, 3, 1}, {40, false, 0, 3, 3, 1},
        {-1, true, 0, 3, 3, 1}, {40, false, 6, 3, 0, 1}, {40, false, 19, 3, 0, 1},
    };
    for (const auto& c : cases) {
        GameSetup setup;
        setup.levelIndex = c.levelIndex;
        setup.endless = c.endless;
        setup.goalType = c.goalType;
        const Chances chances = chancesFor(setup);
        EXPECT_EQ(chances.mimic, c.mimic) << c.levelIndex;
        EXPECT_EQ(chances.stuck, c.stuck) << c.levelIndex;
        EXPECT_EQ(chances.star, c.star) << c.levelIndex;
    }
}

TEST(TileSupply, TeachingLevelsStartOnFixedTilesAndDealOnlyTheirKind) {
    struct {
        int levelIndex;
        const char* queue; // centre, next, third
        bool (*onlyKind)(const Tile&);
    } cases[] = {
        {0, "4 1 -2", nullptr},
        {2, "5 -3 1", nullptr},
        {5, "2 3 M", [](const Tile& t) { return !t.stuck && !t.star; }},
        {7, "-2 -1 *", [](const Tile& t) { return !t.stuck && !t.mimic; }},
        {9, "5 2 S", [](const Tile& t) { return !t.mimic && !t.star; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.levelIndex);
        GameSetup setup;
        setup.levelIndex = c.levelIndex;
        BoardState state = makeBoard(setup);
        engine::Random random(3);
        dealStartingQueue(state, random);
        Row queue{};
        // The three queue tiles are copied into a row only so that textOf can print them; the
        // empty slots behind them are left out of the text.
        std::copy(state.queue.begin(), state.queue.end(), queue.begin());
        EXPECT_EQ(rules_test::textOf(queue), c.queue);
        if (!c.onlyKind) continue;
        // At index 7 mimics normally have a chance of 3 in 100, so 500 draws would hold about 15
        // of them if the level did not keep them out.
        for (int i = 0; i < 500; ++i) {
            advanceQueue(state, random);
            ASSERT_TRUE(c.onlyKind(state.queue[2])) << rules_test::textOf(state.queue[2]);
        }
    }
}

TEST(TileSupply, AfterThreeTilesBelowOneTheNextIsPositive) {
    GameSetup setup;
    setup.levelIndex = 40;
    BoardState state = makeBoard(setup);
    // Mostly negative numbers and specials, so runs of three come often.
    state.chances = Chances{-3, 1, 20, 20, 10};
    engine::Random random(11);
    dealStartingQueue(state, random);
    int run = 0;
    int forced = 0;
    for (int i = 0; i < 5000; ++i) {
        const int before = state.nonPositiveRun;
        advanceQueue(state, random);
        const Tile& drawn = state.queue[2];
        // run still describes the draws before this one. After -2, a mimic and -1 it is 3, so this
        // draw has to be a plain number of at least 1.
        if (run == 3) {
            ASSERT_GE(drawn.number, 1) << "draw " << i;
            ASSERT_FALSE(drawn.isSpecial());
            ++forced;
        }
        run = drawn.number < 1 ? run + 1 : 0;
        // The state counts the same run downwards: 0, -1, -2, -3, then back to 0 on a positive
        // number. A special tile has number 0 and lengthens the run.
        EXPECT_EQ(state.nonPositiveRun, -run) << "before " << before;
    }
    // Guards against a pass in which the rule was hardly ever needed.
    EXPECT_GT(forced, 100);
}

TEST(TileSupply, AdvanceRotatesTheQueueAndKeepsTheSlidTile) {
    GameSetup setup;
    setup.levelIndex = 0;
    BoardState state = makeBoard(setup);
    engine::Random random(5);
    dealStartingQueue(state, random);
    const Tile slid = advanceQueue(state, random);
    EXPECT_EQ(slid, Tile::ofNumber(4));
    EXPECT_EQ(state.placed, slid);
    EXPECT_EQ(state.queue[0], Tile::ofNumber(1));
    EXPECT_EQ(state.queue[1], Tile::ofNumber(-2));
}

// With every row locked the answer is -1, which callers must not use as a row index.
TEST(TileSupply, RandomPlacementGoesOnlyToOpenRows) {
    GameSetup setup;
    BoardState state = makeBoard(setup);
    engine::Random random(9);
    state.locked = {true, true, true, true};
    EXPECT_EQ(randomOpenDirection(state, random), -1);
    state.locked = {true, true, false, true};
    for (int i = 0; i < 50; ++i)
        ASSERT_EQ(randomOpenDirection(state, random), Down);
}
