#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Log.h"
#include "model/GoalTypes.h"
#include "model/LevelCatalogue.h"

using LevelCatalogue::ParseReport;

namespace {

// The campaign as the design lists it, level by level, written independently of the definition
// text so that a slip in either shows.
const LevelStruct campaignTable[] = {
    {0, 200000, 0}, // 1 SCORE ATTACK
    {0, 1, 0},      // 2 SCORE ATTACK
    {0, 200000, 0}, // 3 SCORE ATTACK
    {0, 3000, 0},   // 4 SCORE ATTACK
    {8, 2500, 60},  // 5 PANIC
    {0, 3500, 0},   // 6 SCORE ATTACK
    {3, 2500, 0},   // 7 REBOUND
    {0, 4000, 60},  // 8 SCORE ATTACK
    {8, 3000, 60},  // 9 PANIC
    {0, 4500, 0},   // 10 SCORE ATTACK
    {5, 3000, 0},   // 11 DETONATOR
    {1, 40, 0},     // 12 SURVIVAL
    {7, 6, 0},      // 13 CLEARANCE
    {8, 3500, 50},  // 14 PANIC
    {0, 7500, 0},   // 15 SCORE ATTACK
    {2, 3, 0},      // 16 PERFECTION
    {3, 4500, 0},   // 17 REBOUND
    {5, 4000, 0},   // 18 DETONATOR
    {6, 6000, 0},   // 19 COMPACTOR
    {1, 40, 0},     // 20 SURVIVAL
    {7, 8, 0},      // 21 CLEARANCE
    {0, 10000, 0},  // 22 SCORE ATTACK
    {17, 2500, 0},  // 23 R-DETONATOR
    {10, 3, 60},    // 24 P-PERFECTION
    {6, 7000, 0},   // 25 COMPACTOR
    {4, 6000, 0},   // 26 SELECTOR
    {7, 10, 0},     // 27 CLEARANCE
    {0, 13000, 0},  // 28 SCORE ATTACK
    {8, 4000, 45},  // 29 PANIC
    {2, 5, 0},      // 30 PERFECTION
    {1, 50, 0},     // 31 SURVIVAL
    {3, 8000, 0},   // 32 REBOUND
    {5, 6000, 0},   // 33 DETONATOR
    {11, 4, 45},    // 34 P-CLEARANCE
    {0, 18000, 0},  // 35 SCORE ATTACK
    {6, 10000, 0},  // 36 COMPACTOR
    {4, 7000, 0},   // 37 SELECTOR
    {1, 60, 0},     // 38 SURVIVAL
    {2, 8, 0},      // 39 PERFECTION
    {7, 15, 0},     // 40 CLEARANCE
    {3, 10000, 0},  // 41 REBOUND
    {0, 20000, 0},  // 42 SCORE ATTACK
    {5, 9000, 0},   // 43 DETONATOR
    {1, 60, 0},     // 44 SURVIVAL
    {4, 8000, 0},   // 45 SELECTOR
    {12, 4000, 60}, // 46 P-REBOUND
    {0, 20000, 0},  // 47 SCORE ATTACK
    {6, 9000, 0},   // 48 COMPACTOR
    {2, 10, 45},    // 49 PERFECTION
    {7, 15, 0},     // 50 CLEARANCE
    {18, 51, 0},    // 51 S-DETONATOR
    {3, 14000, 0},  // 52 REBOUND
    {4, 9000, 0},   // 53 SELECTOR
    {0, 25000, 0},  // 54 SCORE ATTACK
    {7, 17, 0},     // 55 CLEARANCE
    {8, 6000, 45},  // 56 PANIC
    {6, 10000, 0},  // 57 COMPACTOR
    {2, 12, 0},     // 58 PERFECTION
    {1, 70, 0},     // 59 SURVIVAL
    {5, 10000, 0},  // 60 DETONATOR
    {3, 16000, 0},  // 61 REBOUND
    {19, 80, 0},    // 62 S-COMPACTOR
    {0, 35000, 0},  // 63 SCORE ATTACK
    {11, 3, 25},    // 64 P-CLEARANCE
    {2, 15, 0},     // 65 PERFECTION
    {6, 15000, 0},  // 66 COMPACTOR
    {4, 13000, 0},  // 67 SELECTOR
    {1, 75, 0},     // 68 SURVIVAL
    {0, 40000, 0},  // 69 SCORE ATTACK
    {8, 6000, 45},  // 70 PANIC
    {3, 20000, 0},  // 71 REBOUND
    {2, 17, 0},     // 72 PERFECTION
    {20, 11, 0},    // 73 D-CLEARANCE
    {0, 45000, 0},  // 74 SCORE ATTACK
    {4, 22000, 0},  // 75 SELECTOR
    {6, 20000, 0},  // 76 COMPACTOR
    {8, 8500, 60},  // 77 PANIC
    {7, 20, 0},     // 78 CLEARANCE (mended: it asked 20000 rows)
    {14, 79, 0},    // 79 R-SURVIVAL
    {0, 50000, 0},  // 80 SCORE ATTACK
    {5, 20000, 0},  // 81 DETONATOR
    {6, 20000, 0},  // 82 COMPACTOR
    {4, 30000, 0},  // 83 SELECTOR
    {11, 4, 30},    // 84 P-CLEARANCE
    {3, 23000, 0},  // 85 REBOUND
    {0, 50000, 0},  // 86 SCORE ATTACK
    {10, 3, 40},    // 87 P-PERFECTION
    {0, 52000, 0},  // 88 SCORE ATTACK
    {8, 10000, 60}, // 89 PANIC
    {1, 90, 0},     // 90 SURVIVAL (mended: it asked 90000 tiles)
    {0, 60000, 0},  // 91 SCORE ATTACK
    {5, 25000, 0},  // 92 DETONATOR
    {3, 25000, 0},  // 93 REBOUND
    {7, 25, 0},     // 94 CLEARANCE
    {4, 30000, 0},  // 95 SELECTOR
    {2, 20, 0},     // 96 PERFECTION
    {0, 70000, 0},  // 97 SCORE ATTACK
    {8, 11000, 60}, // 98 PANIC
    {0, 100000, 0}, // 99 SCORE ATTACK
};

// Catches log lines for the duration of a test.
class LogCapture {
public:
    LogCapture() {
        previous = engine::setLogSink([this](engine::LogLevel level, const std::string& line) {
            lines.push_back({level, line});
        });
    }
    ~LogCapture() { engine::setLogSink(previous); }
    struct Line {
        engine::LogLevel level;
        std::string text;
    };
    std::vector<Line> lines;

private:
    engine::LogSink previous;
};

constexpr LevelStruct untouched{-7, -7, -7};

} // namespace

TEST(LevelCatalogue, BuiltInDefinitionIsExactly880CharactersOf99Records) {
    const std::string_view definition = LevelCatalogue::builtInDefinition();
    EXPECT_EQ(definition.size(), 880u);
    EXPECT_EQ(std::count(definition.begin(), definition.end(), 'k'), 99);
    EXPECT_EQ(definition.back(), 'k');
    EXPECT_EQ(definition.substr(0, 11), "0,200000,0k");
}

TEST(LevelCatalogue, BuildsTheNinetyNineLevelsOfTheTable) {
    LogCapture log;
    std::vector<LevelStruct> levels;
    LevelCatalogue::buildLevels(levels);
    ASSERT_EQ(levels.size(), 99u);
    ASSERT_EQ(std::size(campaignTable), 99u);
    for (size_t i = 0; i < levels.size(); ++i)
        EXPECT_EQ(levels[i], campaignTable[i]) << "level " << i + 1;
    EXPECT_TRUE(log.lines.empty()) << "the built-in definition parses cleanly";

    EXPECT_EQ(levels[0], (LevelStruct{0, 200000, 0}));
    EXPECT_EQ(levels[4], (LevelStruct{8, 2500, 60}));
    // A score attack with a time: the time is kept whatever the goal type.
    EXPECT_EQ(levels[7], (LevelStruct{GoalTypes::ScoreAttack, 4000, 60}));
    EXPECT_EQ(levels[98], (LevelStruct{0, 100000, 0}));
    for (const LevelStruct& level : levels) {
        EXPECT_TRUE(GoalTypes::isValidGoalType(level.goalType));
        for (int32_t unused : {9, 13, 15, 16})
            EXPECT_NE(level.goalType, unused);
    }
}

TEST(LevelCatalogue, BuildingAgainRebuildsRatherThanGrows) {
    std::vector<LevelStruct> levels(5, untouched);
    LevelCatalogue::buildLevels(levels);
    LevelCatalogue::buildLevels(levels);
    ASSERT_EQ(levels.size(), 99u);
    EXPECT_EQ(levels[0], campaignTable[0]);
    EXPECT_EQ(levels[98], campaignTable[98]);
}

TEST(LevelCatalogue, LevelPath) {
    for (int32_t value : {0, 1, 2, -5, 12345})
        EXPECT_EQ(LevelCatalogue::chooseABLevelPath(value), 1);
    EXPECT_EQ(LevelCatalogue::getLevelPathSuffixCode(), "A");
}

namespace {

struct ParseCase {
    const char* name;
    std::string_view text;
    std::vector<LevelStruct> expected; // a three-entry catalogue that starts as `untouched`
    ParseReport report;
};

using L = LevelStruct;
constexpr L u = untouched;

const ParseCase parseCases[] = {
    {"well formed", "1,2,3k4,5,6k", {{1, 2, 3}, {4, 5, 6}, u}, {2, 0, 0, false}},
    {"empty", "", {u, u, u}, {0, 0, 0, false}},
    {"only k", "kk", {u, u, u}, {0, 2, 0, false}},
    // A lost "k" spoils one record, not every record after it.
    {"missing k", "1,2,34,5,6k7,8,9k", {u, {7, 8, 9}, u}, {1, 1, 0, false}},
    {"missing field", "1,2k4,5,6k", {u, {4, 5, 6}, u}, {1, 1, 0, false}},
    {"extra field", "1,2,3,4k5,6,7k", {u, {5, 6, 7}, u}, {1, 1, 0, false}},
    {"empty field", "1,,3k4,5,6k", {u, {4, 5, 6}, u}, {1, 1, 0, false}},
    {"letter in value", "1,2x,3k4,5,6k", {u, {4, 5, 6}, u}, {1, 1, 0, false}},
    {"letter as type", "a,2,3k", {u, u, u}, {0, 1, 0, false}},
    {"space", " 1,2,3k", {u, u, u}, {0, 1, 0, false}},
    {"plus sign", "1,+2,3k", {u, u, u}, {0, 1, 0, false}},
    {"embedded nul", std::string_view("1,2\0,3k", 7), {u, u, u}, {0, 1, 0, false}},
    {"fraction in value", "8,1.5,0k", {u, u, u}, {0, 1, 0, false}},
    {"largest values",
     "20,2147483647,2147483647k0,-2147483648,-2147483648k",
     {{20, 2147483647, 2147483647}, {0, INT32_MIN, INT32_MIN}, u},
     {2, 0, 0, false}},
    {"value overflows", "1,2147483648,3k", {u, u, u}, {0, 1, 0, false}},
    {"value underflows", "1,-2147483649,3k", {u, u, u}, {0, 1, 0, false}},
    {"time overflows", "1,2,2147483648k1,2,99999999999999999999999k", {u, u, u}, {0, 2, 0, false}},
    {"type out of range", "21,5,0k-1,5,0k20,5,0k", {u, u, {20, 5, 0}}, {1, 2, 0, false}},
    {"time truncated toward zero",
     "8,2500,60.9k8,1,-1.5k8,1,.5k",
     {{8, 2500, 60}, {8, 1, -1}, {8, 1, 0}},
     {3, 0, 0, false}},
    {"time with trailing point", "8,1,45.k", {{8, 1, 45}, u, u}, {1, 0, 0, false}},
    {"malformed times", "8,1,1.2.3k8,1,.k8,1,-k", {u, u, u}, {0, 3, 0, false}},
    {"time with exponent", "8,1,1e2k", {u, u, u}, {0, 1, 0, false}},
    {"trailing garbage", "1,2,3kxyz", {{1, 2, 3}, u, u}, {1, 0, 0, true}},
    // An unended record writes nothing, not even the fields it got through.
    {"unended last record", "1,2,3k4,5", {{1, 2, 3}, u, u}, {1, 0, 0, true}},
    {"upper-case K", "1,2,3K", {u, u, u}, {0, 0, 0, true}},
    {"more records than levels",
     "1,1,1k2,2,2k3,3,3k4,4,4k5,5,5k",
     {{1, 1, 1}, {2, 2, 2}, {3, 3, 3}},
     {3, 0, 2, false}},
};

} // namespace

TEST(LevelCatalogue, ParsesWhatItCanAndKeepsTheRest) {
    for (const ParseCase& c : parseCases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        std::vector<LevelStruct> levels(3, untouched);
        const ParseReport report = LevelCatalogue::parseLevelDefinition(c.text, levels);
        ASSERT_EQ(levels.size(), 3u) << "the catalogue never changes size";
        for (size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(levels[i].goalType, c.expected[i].goalType) << "entry " << i;
            EXPECT_EQ(levels[i].goalValue, c.expected[i].goalValue) << "entry " << i;
            EXPECT_EQ(levels[i].goalTime, c.expected[i].goalTime) << "entry " << i;
        }
        EXPECT_EQ(report.recordsApplied, c.report.recordsApplied);
        EXPECT_EQ(report.recordsSkipped, c.report.recordsSkipped);
        EXPECT_EQ(report.recordsBeyondCatalogue, c.report.recordsBeyondCatalogue);
        EXPECT_EQ(report.unterminatedTail, c.report.unterminatedTail);

        // One warning line for anything off (or nothing to read), none for a clean text; never
        // an error line.
        const bool expectWarning = !report.isClean() || report.recordsApplied + report.recordsSkipped == 0;
        ASSERT_EQ(log.lines.size(), expectWarning ? 1u : 0u);
        if (expectWarning) {
            EXPECT_EQ(log.lines[0].level, engine::LogLevel::Warning);
        }
    }
}

TEST(LevelCatalogue, ParsingIntoAnEmptyCatalogueWritesNothing) {
    LogCapture log;
    std::vector<LevelStruct> levels;
    const ParseReport report =
        LevelCatalogue::parseLevelDefinition(LevelCatalogue::builtInDefinition(), levels);
    EXPECT_TRUE(levels.empty());
    EXPECT_EQ(report.recordsBeyondCatalogue, 99u);
    EXPECT_EQ(log.lines.size(), 1u);
}

TEST(LevelCatalogue, SurvivesEveryCutOfTheDefinition) {
    // Every prefix is a definition cut short: whole records before the cut are read, the rest
    // is left alone, and nothing is read past the text (ASan watches the copy's bounds).
    const std::string_view definition = LevelCatalogue::builtInDefinition();
    LogCapture log;
    for (size_t length = 0; length <= definition.size(); ++length) {
        const std::string cut(definition.substr(0, length));
        std::vector<LevelStruct> levels(99, untouched);
        const ParseReport report = LevelCatalogue::parseLevelDefinition(cut, levels);
        const auto whole = static_cast<size_t>(std::count(cut.begin(), cut.end(), 'k'));
        ASSERT_EQ(report.recordsApplied, whole) << length;
        ASSERT_EQ(report.recordsSkipped, 0u) << length;
        for (size_t i = 0; i < 99; ++i)
            ASSERT_EQ(levels[i], i < whole ? campaignTable[i] : untouched) << length;
    }
}
