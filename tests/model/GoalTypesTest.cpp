/*
 * Checks the goal type functions against a hand-written table with one row per type, so a slip in
 * either shows as a mismatch. The first test proves that the table is complete and in numeric
 * order, which the tests walking it rely on for full coverage. Families, progress, default values,
 * colours and names are then compared row by row, and the derived sets are compared with literal
 * lists. Naming tests pass in a recording localiser, which shows both the returned text and which
 * keys were asked for. Values outside the range go through the same functions to pin their
 * fallback answers.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <iterator>
#include <string>
#include <vector>

#include "model/GoalTypes.h"

using namespace GoalTypes;
using engine::Color3B;

namespace {

// Family letters: P panic, R rebound, L selector, D detonator, C compactor, X clearance,
// E perfection, S survival.
struct GoalTypeRow {
    // Must equal the row's index, because the table is also read by position.
    int32_t goalType;
    // Also labels the row in failure traces, and is the expected play name where the localisation
    // key is empty.
    const char* menuText;
    const char* localisationKey; // campaign play; empty: the name is the menu text
    // Holds one letter per family the type belongs to, in no required order. Score attack has an
    // empty string, so every family predicate must be false for it.
    const char* families;
    GoalProgress progress;
    int32_t defaultGoalValue;
    Color3B colour;
};

// Rows run from 0 to 20 in the numeric order of the types. A mixed type has the letters of both
// its parts, so type 18 is "SD" and must satisfy the survival and detonator predicates and no
// other.
const GoalTypeRow goalTypeTable[] = {
    {ScoreAttack, "SCORE ATTACK", "SCORE_ATTACK", "", GoalProgress::Points, 100000, {191, 120, 237}},
    {Survival, "SURVIVAL", "SURVIVAL", "S", GoalProgress::Tiles, 200, {128, 87, 235}},
    {Perfection, "PERFECTION", "PERFECTION", "E", GoalProgress::PerfectRows, 10, {252, 220, 3}},
    {Rebound, "REBOUND", "REBOUND", "R", GoalProgress::Points, 20000, {247, 106, 224}},
    {Selector, "SELECTOR", "SELECTOR", "L", GoalProgress::Points, 20000, {57, 251, 194}},
    {Detonator, "DETONATOR", "DETONATOR", "D", GoalProgress::Points, 20000, {247, 106, 45}},
    {Compactor, "COMPACTOR", "COMPACTOR", "C", GoalProgress::Points, 20000, {197, 197, 197}},
    {Clearance, "CLEARANCE", "CLEARANCE", "X", GoalProgress::Rows, 20, {72, 242, 63}},
    {Panic, "PANIC", "PANIC", "P", GoalProgress::Points, 5000, {249, 158, 0}},
    {PanicSurvival, "P-SURVIVAL", "", "PS", GoalProgress::Tiles, 15, {128, 87, 235}},
    {PanicPerfection, "P-PERFECTION", "", "PE", GoalProgress::PerfectRows, 2, {252, 220, 3}},
    {PanicClearance, "P-CLEARANCE", "", "PX", GoalProgress::Rows, 4, {72, 242, 63}},
    {PanicRebound, "P-REBOUND", "", "PR", GoalProgress::Points, 5000, {247, 106, 224}},
    {PanicDetonator, "P-DETONATOR", "", "PD", GoalProgress::Points, 5000, {247, 106, 45}},
    {ReboundSurvival, "R-SURVIVAL", "", "RS", GoalProgress::Tiles, 200, {128, 87, 235}},
    {ReboundPerfection, "R-PERFECTION", "", "RE", GoalProgress::PerfectRows, 10, {252, 220, 3}},
    {ReboundClearance, "R-CLEARANCE", "", "RX", GoalProgress::Rows, 20, {72, 242, 63}},
    {ReboundDetonator, "R-DETONATOR", "", "RD", GoalProgress::Points, 20000, {247, 106, 45}},
    {SurvivalDetonator, "S-DETONATOR", "", "SD", GoalProgress::Tiles, 100, {128, 87, 235}},
    {SurvivalCompactor, "S-COMPACTOR", "", "SC", GoalProgress::Tiles, 100, {128, 87, 235}},
    {DetonatorClearance, "D-CLEARANCE", "", "DX", GoalProgress::Rows, 10, {72, 242, 63}},
};

bool has(const char* families, char letter) {
    return std::string(families).find(letter) != std::string::npos;
}

// Records each key asked and answers with a marked text, so a test sees whether the name was
// localised and under which key.
struct RecordingLocaliser {
    std::vector<std::string> keys;
    // The returned function captures this recorder by pointer, so the recorder must stay alive and
    // in place for as long as the function may be called.
    Localiser function() {
        return [this](const std::string& key) {
            keys.push_back(key);
            return "loc:" + key;
        };
    }
};

// Includes the nearest invalid values on both sides, -1 and 21, and the extremes of int32_t.
// Values around multiples of 32 matter wherever membership is tested with bits: the low five bits
// of 33 are 1, so without a range check it could pass for survival.
const int32_t outOfRangeGoalTypes[] = {-1, 21, 22, 31, 32, 33, 64, -32, INT32_MIN, INT32_MAX};

} // namespace

TEST(GoalTypes, TableCoversEveryGoalTypeInOrder) {
    // Stops the test on a size mismatch, since the loop below indexes the table up to
    // goalTypeCount and would read past a shorter one.
    ASSERT_EQ(std::size(goalTypeTable), static_cast<size_t>(goalTypeCount));
    for (int32_t i = 0; i < goalTypeCount; ++i)
        EXPECT_EQ(goalTypeTable[i].goalType, i);
}

TEST(GoalTypes, FamiliesMatchTable) {
    for (const GoalTypeRow& row : goalTypeTable) {
        // The loop runs over many rows with the same expectations, so the trace is what tells
        // which type failed.
        SCOPED_TRACE(row.menuText);
        const int32_t t = row.goalType;
        EXPECT_TRUE(isValidGoalType(t));
        EXPECT_EQ(isPanicType(t), has(row.families, 'P'));
        EXPECT_EQ(isReboundType(t), has(row.families, 'R'));
        EXPECT_EQ(isSelectorType(t), has(row.families, 'L'));
        EXPECT_EQ(isDetonatorType(t), has(row.families, 'D'));
        EXPECT_EQ(isCompactorType(t), has(row.families, 'C'));
        EXPECT_EQ(isClearanceType(t), has(row.families, 'X'));
        EXPECT_EQ(isPerfectionType(t), has(row.families, 'E'));
        EXPECT_EQ(isSurvivalType(t), has(row.families, 'S'));
        EXPECT_EQ(getGoalProgressForGoalType(t), row.progress);
        EXPECT_EQ(getDefaultGoalValue(t), row.defaultGoalValue);
    }
}

TEST(GoalTypes, DerivedSetsAreTheListedOnes) {
    // Selector plus the five types with a detonator part: 4, then 5, 13, 17, 18 and 20.
    const std::vector<int32_t> timedMove = {4, 5, 13, 17, 18, 20};
    // Every type with a survival, perfection or clearance part. Type 18 is in both lists, because
    // it counts tiles and also has a detonator part.
    const std::vector<int32_t> counted = {1, 2, 7, 9, 10, 11, 14, 15, 16, 18, 19, 20};
    for (int32_t t = 0; t < goalTypeCount; ++t) {
        SCOPED_TRACE(t);
        EXPECT_EQ(isTimedMoveType(t), std::find(timedMove.begin(), timedMove.end(), t) != timedMove.end());
        EXPECT_EQ(isCountedGoalType(t), std::find(counted.begin(), counted.end(), t) != counted.end());
        // Counted goals are exactly the types whose progress is not points, and their three
        // families never overlap.
        EXPECT_EQ(isCountedGoalType(t), getGoalProgressForGoalType(t) != GoalProgress::Points);
        // Turning each bool into an int makes the sum the number of counting families a type has:
        // 1 for type 18 and 0 for score attack.
        EXPECT_LE(int{isSurvivalType(t)} + int{isPerfectionType(t)} + int{isClearanceType(t)}, 1);
    }
}

// Each colour is checked twice, once against the literal in the table and once against the plain
// type of the family that wins. The second check keeps mixed types tied to their family's colour
// if the palette is changed.
TEST(GoalTypes, ColoursMatchTableAndFamilyPrecedence) {
    for (const GoalTypeRow& row : goalTypeTable) {
        SCOPED_TRACE(row.menuText);
        const int32_t t = row.goalType;
        EXPECT_EQ(getColourForGoalType(t), row.colour);
        // A mixed type wears one family's colour: survival, perfection, clearance, detonator,
        // rebound, panic, in that order of precedence.
        Color3B expected = getColourForGoalType(ScoreAttack);
        // The order of these branches is the rule under test. Type 18 is both survival and
        // detonator, and the survival branch catches it first, giving 128, 87, 235. Moving the
        // detonator branch up would expect the wrong colour.
        if (isSurvivalType(t))
            expected = getColourForGoalType(Survival);
        else if (isPerfectionType(t))
            expected = getColourForGoalType(Perfection);
        else if (isClearanceType(t))
            expected = getColourForGoalType(Clearance);
        else if (isDetonatorType(t))
            expected = getColourForGoalType(Detonator);
        else if (isReboundType(t))
            expected = getColourForGoalType(Rebound);
        else if (isPanicType(t))
            expected = getColourForGoalType(Panic);
        else if (isSelectorType(t))
            expected = getColourForGoalType(Selector);
        else if (isCompactorType(t))
            expected = getColourForGoalType(Compactor);
        EXPECT_EQ(getColourForGoalType(t), expected);
    }
}

TEST(GoalTypes, NamesInMenuAndPlayForms) {
    for (const GoalTypeRow& row : goalTypeTable) {
        SCOPED_TRACE(row.menuText);
        EXPECT_EQ(getMenuStringForGoalType(row.goalType), row.menuText);
        EXPECT_EQ(getLocalisationKeyForGoalType(row.goalType, false), row.localisationKey);

        // A fresh recorder for each row, so the keys seen below come from this one call.
        RecordingLocaliser localiser;
        const std::string name = getStringForGoalType(row.goalType, false, localiser.function());
        if (row.localisationKey[0] != '\0') {
            EXPECT_EQ(name, std::string("loc:") + row.localisationKey);
            // Comparing the whole list also proves that the key was asked for once, with no second
            // lookup.
            EXPECT_EQ(localiser.keys, std::vector<std::string>{row.localisationKey});
        } else {
            // Mixed types are named by the game itself, never localised.
            EXPECT_EQ(name, row.menuText);
            EXPECT_TRUE(localiser.keys.empty());
        }
    }
}

TEST(GoalTypes, ScoreAttackIsClassicOnlyInEndlessPlay) {
    RecordingLocaliser localiser;
    EXPECT_EQ(getStringForGoalType(ScoreAttack, true, localiser.function()), "loc:CLASSIC");
    EXPECT_EQ(getStringForGoalType(ScoreAttack, false, localiser.function()), "loc:SCORE_ATTACK");
    // Keys gather in call order across both calls, so this check has to come before the rebound
    // call adds its own. The extra parentheses stop the macro from splitting the braced list at
    // its comma.
    EXPECT_EQ(localiser.keys, (std::vector<std::string>{"CLASSIC", "SCORE_ATTACK"}));
    EXPECT_EQ(getMenuStringForGoalType(ScoreAttack), "SCORE ATTACK");
    // The endless flag changes only the score attack's name.
    EXPECT_EQ(getStringForGoalType(Rebound, true, localiser.function()), "loc:REBOUND");
    EXPECT_EQ(getStringForGoalType(ReboundDetonator, true, localiser.function()), "R-DETONATOR");
}

TEST(GoalTypes, HostTextIsReturnedAsItIsAndMissingLocaliserFallsBackToEnglish) {
    const Localiser silentHost = [](const std::string&) { return std::string(); };
    EXPECT_EQ(getStringForGoalType(Panic, false, silentHost), "");
    // With no localiser the endless flag still counts: the same type gives SCORE ATTACK here and
    // CLASSIC on the next line.
    EXPECT_EQ(getStringForGoalType(ScoreAttack, false, Localiser{}), "SCORE ATTACK");
    EXPECT_EQ(getStringForGoalType(ScoreAttack, true, Localiser{}), "CLASSIC");
    EXPECT_EQ(getStringForGoalType(Clearance, false, Localiser{}), "CLEARANCE");
}

TEST(GoalTypes, OutOfRangeValuesAreNoGoal) {
    for (int32_t t : outOfRangeGoalTypes) {
        SCOPED_TRACE(t);
        EXPECT_FALSE(isValidGoalType(t));
        EXPECT_FALSE(isPanicType(t));
        EXPECT_FALSE(isReboundType(t));
        EXPECT_FALSE(isSelectorType(t));
        EXPECT_FALSE(isDetonatorType(t));
        EXPECT_FALSE(isCompactorType(t));
        EXPECT_FALSE(isClearanceType(t));
        EXPECT_FALSE(isPerfectionType(t));
        EXPECT_FALSE(isSurvivalType(t));
        EXPECT_FALSE(isTimedMoveType(t));
        EXPECT_FALSE(isCountedGoalType(t));
        // Points is also the answer for real types such as score attack, so this result cannot
        // tell a caller that the type is invalid. That takes isValidGoalType.
        EXPECT_EQ(getGoalProgressForGoalType(t), GoalProgress::Points);
        // The same colour as score attack's row in the table.
        EXPECT_EQ(getColourForGoalType(t), Color3B(191, 120, 237));
        EXPECT_EQ(getDefaultGoalValue(t), 0);
        EXPECT_EQ(getMenuStringForGoalType(t), "NO GOAL");
        EXPECT_EQ(getLocalisationKeyForGoalType(t, true), "");
        RecordingLocaliser localiser;
        EXPECT_EQ(getStringForGoalType(t, false, localiser.function()), "NO GOAL");
        EXPECT_EQ(getStringForGoalType(t, true, localiser.function()), "NO GOAL");
        // The localiser was available in both calls, so an empty list proves that it was not
        // consulted for an invalid type.
        EXPECT_TRUE(localiser.keys.empty());
    }
}

TEST(GoalTypes, AssetColoursRepeatEverySevenAndNegativesFallBack) {
    const Color3B palette[7] = {{72, 246, 62}, {251, 159, 0},   {0, 251, 248}, {191, 120, 248},
                                {249, 218, 3}, {250, 107, 229}, {130, 88, 248}};
    for (int32_t i = 0; i < 7; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(getAssetColour(i), palette[i]);
        EXPECT_EQ(getAssetColour(i + 7), palette[i]);
        EXPECT_EQ(getAssetColour(i + 700), palette[i]);
    }
    // 2147483647 leaves a remainder of 1 when divided by 7, so this expects the second colour,
    // 251, 159, 0.
    EXPECT_EQ(getAssetColour(INT32_MAX), palette[INT32_MAX % 7]);
    // The remainder of a negative number in C++ is negative or zero: -1 % 7 is -1, which would
    // index before the palette, while -7 % 7 is 0 and would look valid. Both must give the
    // fallback colour, which is not in the palette.
    for (int32_t i : {-1, -7, -8, INT32_MIN})
        EXPECT_EQ(getAssetColour(i), Color3B(200, 116, 253)) << i;
}

TEST(GoalTypes, EndlessModes) {
    // The checks below index three entries, so a different size has to end the test here.
    ASSERT_EQ(endlessModes.size(), 3u);
    EXPECT_EQ(endlessModes[0].goalType, ScoreAttack);
    EXPECT_EQ(endlessModes[0].name, "CLASSIC");
    // Compares colours and not indices, so any index that wraps to 0, such as 7, would satisfy it.
    // The other two modes pin the exact index.
    EXPECT_EQ(getAssetColour(endlessModes[0].assetColourIndex), getAssetColour(0));
    EXPECT_EQ(endlessModes[1].goalType, Rebound);
    EXPECT_EQ(endlessModes[1].name, "REBOUND");
    EXPECT_EQ(endlessModes[1].assetColourIndex, 5);
    EXPECT_EQ(endlessModes[2].goalType, Detonator);
    EXPECT_EQ(endlessModes[2].name, "DETONATOR");
    EXPECT_EQ(endlessModes[2].assetColourIndex, 1);
    EXPECT_EQ(endlessGoalValue, 999999999);
}
