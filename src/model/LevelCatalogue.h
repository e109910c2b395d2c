#pragma once
// The campaign: 99 levels, each only a goal type, a goal value and a goal time, built at
// start-up from one definition text. GameApp holds the catalogue (its `levels`) and wraps these
// functions as its members of the same names.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

/// One level definition.
struct LevelStruct {
    int32_t goalType = 0;  ///< 0..20, see GoalTypes.h
    int32_t goalValue = 0; ///< the target; below 1 means the goal type's default
    int32_t goalTime = 0;  ///< time for timed goal types; below 1 means the play scene's default

    constexpr bool operator==(const LevelStruct&) const = default;
};

namespace LevelCatalogue {

/// Entries in the campaign; level number = index + 1.
inline constexpr int32_t levelCount = 99;

/// The built-in definition: 99 records "type,value,time" each ended by "k" (886 characters).
std::string_view builtInDefinition();

/// What a parse did; a definition is well formed when nothing was skipped.
struct ParseReport {
    size_t recordsApplied = 0;         ///< well-formed records written into their entries
    size_t recordsSkipped = 0;         ///< malformed records; their entries keep their values
    size_t recordsBeyondCatalogue = 0; ///< records past the last entry; ignored
    bool unterminatedTail = false;     ///< text after the last "k"; ignored

    bool isClean() const { return recordsSkipped == 0 && recordsBeyondCatalogue == 0 && !unterminatedTail; }
};

/// Parses definition text into `levels`, record r into entry r, never resizing it.
/// A record is exactly three comma-separated fields ended by "k": goal type (decimal integer
/// 0..20), goal value (decimal integer), goal time (decimal number, truncated toward zero); an
/// integer part may carry a leading "-" and must fit in int32. A malformed record leaves its
/// entry as it was and the next record still goes to the next entry. Logs one warning line
/// when the text is not clean or holds no record. Never throws and never reads past the text.
ParseReport parseLevelDefinition(std::string_view text, std::vector<LevelStruct>& levels);

/// Makes `levels` exactly 99 zeroed entries and parses the built-in definition into them.
/// Calling it again rebuilds rather than grows the catalogue.
void buildLevels(std::vector<LevelStruct>& levels);

/// The level path code to store: always 1, whatever value the host answered.
int32_t chooseABLevelPath(int32_t value);

/// The letter of the level path, last part of the analytics level names: always "A".
std::string getLevelPathSuffixCode();

} // namespace LevelCatalogue
