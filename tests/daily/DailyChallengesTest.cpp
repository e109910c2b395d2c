/*
 * Checks how the three daily levels are drawn, selected, completed and read back from the store. A
 * draw takes one level per slot from the shared random generator, clears the flags and stores both
 * as one comma-separated text. Selecting a slot copies that level's goal into the app, and
 * completing the level sets the flag that decides which slot comes next. Slots and level numbers
 * count from 1, while the arrays and currentLevelIndex count from 0, hence the many steps of minus
 * one.
 */
#include <set>

#include "DailyFixture.h"
#include "app/GameApp.h"
#include "engine/core/Random.h"

namespace {

class DailyChallenges : public DailyFixture {
protected:
    int32_t goalTypeOf(int32_t levelNumber) const {
        // at() throws for a level number outside the table, so a bad draw fails the test instead
        // of reading past the end.
        return app->levels.at(static_cast<size_t>(levelNumber - 1)).goalType;
    }
};

TEST_F(DailyChallenges, DrawsStayInTheirRangesWithThreeGoalTypes) {
    // Start values beyond the ranges, so that the first draw replaces them.
    int32_t lowest[3] = {1000, 1000, 1000};
    int32_t highest[3] = {0, 0, 0};
    for (uint32_t seed = 1; seed <= 1500; ++seed) {
        engine::sharedRandom().seed(seed);
        // Flags left from an earlier day, which the draw must clear.
        app->dailyProgress.dailyCompleted = {true, true, false};
        app->dailyProgress.createNewDailyChallenges();
        const std::array<int32_t, 3>& d = app->dailyProgress.dailyLevels;

        for (size_t slot = 0; slot < 3; ++slot) {
            ASSERT_GE(d[slot], daily::dailyRanges[slot].first) << "seed " << seed;
            ASSERT_LE(d[slot], daily::dailyRanges[slot].last) << "seed " << seed;
            lowest[slot] = std::min(lowest[slot], d[slot]);
            highest[slot] = std::max(highest[slot], d[slot]);
        }
        std::set<int32_t> types = {goalTypeOf(d[0]), goalTypeOf(d[1]), goalTypeOf(d[2])};
        // A set drops duplicates, so a size of 3 means that no two dailies share a goal type.
        ASSERT_EQ(types.size(), 3u) << "seed " << seed;
        ASSERT_EQ(app->dailyProgress.dailyCompleted, (std::array<bool, 3>{false, false, false}));

        // Daily 1 is the first draw, taken as it comes.
        engine::Random fresh(seed);
        // A fresh generator with the same seed repeats the first draw, so nothing may be drawn
        // from the shared one before slot 1. The other slots aren't compared this way, as they
        // also have to differ in goal type.
        ASSERT_EQ(d[0], fresh.uniformInt(8, 25)) << "seed " << seed;
    }
    // Both ends of every range are reached.
    for (size_t slot = 0; slot < 3; ++slot) {
        EXPECT_EQ(lowest[slot], daily::dailyRanges[slot].first) << slot;
        EXPECT_EQ(highest[slot], daily::dailyRanges[slot].last) << slot;
    }
}

TEST_F(DailyChallenges, TheSameSeedDrawsTheSameDayAndStoresIt) {
    engine::sharedRandom().seed(77);
    app->dailyProgress.createNewDailyChallenges();
    std::array<int32_t, 3> first = app->dailyProgress.dailyLevels;
    // The first draw moved the shared generator on, so it is seeded again before the second.
    engine::sharedRandom().seed(77);
    app->dailyProgress.createNewDailyChallenges();
    EXPECT_EQ(app->dailyProgress.dailyLevels, first);
    EXPECT_EQ(stored("oeerf017"), std::to_string(first[0]) + "," + std::to_string(first[1]) + "," +
                                      std::to_string(first[2]) + ",0,0,0");
    EXPECT_FALSE(store().isDirty());
}

TEST_F(DailyChallenges, SelectingASlotSetsUpItsLevel) {
    passDate(2024, 3, 5);
    ASSERT_TRUE(app->selectDailySlot(3));
    // Slot 3 is entry 2, and its level number is one more than its index in the level table.
    int32_t level = app->dailyProgress.dailyLevels[2];
    const LevelStruct& entry = app->levels[static_cast<size_t>(level - 1)];
    EXPECT_EQ(app->dailyProgress.currentDailySlot, 3);
    EXPECT_TRUE(app->isDailyMode);
    EXPECT_FALSE(app->isEndlessMode);
    EXPECT_EQ(app->currentLevelIndex, level - 1);
    EXPECT_EQ(app->currentGoalType, entry.goalType);
    EXPECT_EQ(app->currentGoalValue, entry.goalValue);
    EXPECT_EQ(app->currentGoalTime, entry.goalTime);
    EXPECT_EQ(app->dailyProgress.goalTypeOf(3), entry.goalType);

    // Cleared so that a refused slot that still switched to daily mode would be noticed.
    app->isDailyMode = false;
    for (int slot : {0, 4, -1}) {
        EXPECT_FALSE(app->selectDailySlot(slot)) << slot;
        EXPECT_EQ(app->dailyProgress.goalTypeOf(slot), -1) << slot;
    }
    app->dailyProgress.dailyLevels[0] = -1; // not loaded yet
    EXPECT_FALSE(app->selectDailySlot(1));
    EXPECT_EQ(app->dailyProgress.goalTypeOf(1), -1);
    EXPECT_FALSE(app->isDailyMode);
    // A refused selection changes nothing, so slot 3 and its level are still the current ones.
    EXPECT_EQ(app->dailyProgress.currentDailySlot, 3);
    EXPECT_EQ(app->currentLevelIndex, level - 1);
}

TEST_F(DailyChallenges, WinningDailyTwoOnlyStoresItsFlag) {
    passDate(2024, 3, 5);
    std::string progress = stored("oeerf016");
    EXPECT_EQ(winDaily(2), 1);
    EXPECT_EQ(dailyFlags(), "0,1,0");
    EXPECT_EQ(app->dailyProgress.dailyCompleted, (std::array<bool, 3>{false, true, false}));
    // The month's digits change with the third win, not with a single one.
    EXPECT_EQ(stored("oeerf016"), progress);
    EXPECT_FALSE(app->dailyProgress.allCompleted());
}

TEST_F(DailyChallenges, NextGoesToTheFirstOpenDailyThenReplaysTheLast) {
    passDate(2024, 3, 5);
    const std::array<int32_t, 3> d = app->dailyProgress.dailyLevels;
    winDaily(2);
    ASSERT_TRUE(app->selectNextDailyLevel());
    // Slot 1, not slot 3: the search starts from the first slot, not from the one just won.
    EXPECT_EQ(app->dailyProgress.currentDailySlot, 1);
    EXPECT_EQ(app->currentLevelIndex, d[0] - 1);

    app->dailyProgress.completeLevel(app->currentLevelIndex);
    ASSERT_TRUE(app->selectNextDailyLevel());
    // Slot 2 is already complete and is passed over.
    EXPECT_EQ(app->dailyProgress.currentDailySlot, 3);
    EXPECT_EQ(app->currentLevelIndex, d[2] - 1);

    app->dailyProgress.completeLevel(app->currentLevelIndex);
    ASSERT_TRUE(app->dailyProgress.allCompleted());
    // A value no level goal should match, so the check below fails unless the replay copies the
    // goal again.
    app->currentGoalValue = -5;
    ASSERT_TRUE(app->selectNextDailyLevel());
    EXPECT_EQ(app->dailyProgress.currentDailySlot, 3);
    EXPECT_EQ(app->currentLevelIndex, d[2] - 1);
    EXPECT_EQ(app->currentGoalValue, app->levels[static_cast<size_t>(d[2] - 1)].goalValue) << "copied again";
}

TEST_F(DailyChallenges, LoadersTakeWhatTheStoredTextHolds) {
    struct Case {
        const char* text;
        std::array<int32_t, 3> levels;
        std::array<bool, 3> completed;
    };
    // Before each load: levels 1, 2, 3 and flags true, false, true.
    const Case cases[] = {
        {"12,33,58,1,0,0", {12, 33, 58}, {true, false, false}},
        {"12,33,58,0,7,1", {12, 33, 58}, {false, true, true}},
        {"20,30", {20, 2, 3}, {true, false, true}},
        {"", {1, 2, 3}, {true, false, true}},
        {"12,33,58", {12, 33, 3}, {true, false, true}}, // no comma ends the third
        {"x,,999,1,1", {15, 40, 70}, {true, true, true}},
    };
    // A level counts only when a comma ends it: "20,30" takes 20 and leaves the second at 2.
    // Fields that are no valid level for their slot fall back to 15, 40 and 70, as "x,,999" shows.
    // Flags need no closing comma: a nonzero number such as 7 is true, and a missing flag keeps
    // its value.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        store().setString("oeerf017", c.text);
        // Different from the fallback levels, so a value left alone can be told from one that was
        // replaced.
        app->dailyProgress.dailyLevels = {1, 2, 3};
        app->dailyProgress.dailyCompleted = {true, false, true};
        app->dailyProgress.loadDailyLevels();
        app->dailyProgress.loadDailyCompletions();
        EXPECT_EQ(app->dailyProgress.dailyLevels, c.levels);
        EXPECT_EQ(app->dailyProgress.dailyCompleted, c.completed);
    }
}

} // namespace
