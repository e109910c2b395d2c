// The campaign's level definition text: records "type,value,time" each ended by "k".
#include <algorithm>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "model/GoalTypes.h"
#include "model/LevelCatalogue.h"

namespace {

// An entry no record can produce, so an entry the parser touched shows.
constexpr LevelStruct untouched{-1, -2, -3};

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::quietLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text = fuzz::asText(data, size);
    std::vector<LevelStruct> levels(static_cast<size_t>(LevelCatalogue::levelCount), untouched);
    const LevelCatalogue::ParseReport report = LevelCatalogue::parseLevelDefinition(text, levels);

    FUZZ_CHECK(levels.size() == static_cast<size_t>(LevelCatalogue::levelCount));
    const auto records = static_cast<size_t>(std::count(text.begin(), text.end(), 'k'));
    FUZZ_CHECK(report.recordsApplied + report.recordsSkipped + report.recordsBeyondCatalogue == records);
    FUZZ_CHECK(report.recordsBeyondCatalogue == (records > levels.size() ? records - levels.size() : 0));
    FUZZ_CHECK(report.unterminatedTail == (!text.empty() && text.back() != 'k'));

    size_t written = 0;
    for (size_t i = 0; i < levels.size(); ++i) {
        if (levels[i] == untouched) continue;
        ++written;
        FUZZ_CHECK(i < records);
        FUZZ_CHECK(GoalTypes::isValidGoalType(levels[i].goalType));
    }
    // Each record owns its entry, so every applied record shows in exactly one.
    FUZZ_CHECK(written == report.recordsApplied);

    // What was read, written back as a clean definition, reads back the same.
    std::vector<LevelStruct> expected(levels.size());
    std::string rewritten;
    for (size_t i = 0; i < levels.size(); ++i) {
        if (!(levels[i] == untouched)) expected[i] = levels[i];
        rewritten += std::to_string(expected[i].goalType) + "," + std::to_string(expected[i].goalValue) +
                     "," + std::to_string(expected[i].goalTime) + "k";
    }
    std::vector<LevelStruct> reread(levels.size());
    const LevelCatalogue::ParseReport again = LevelCatalogue::parseLevelDefinition(rewritten, reread);
    FUZZ_CHECK(again.isClean());
    FUZZ_CHECK(again.recordsApplied == levels.size());
    FUZZ_CHECK(reread == expected);
    return 0;
}
