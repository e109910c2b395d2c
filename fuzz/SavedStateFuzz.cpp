// The texts the game keeps in the settings store and reads back defensively: the last date
// ("YYYYMMDD"), the month progress (a digit per day) and today's daily levels
// ("15,40,70,0,0,0"). A store can be edited outside the game, so any bytes may arrive.
#include <algorithm>
#include <array>
#include <string>

#include "FuzzSupport.h"
#include "saved/SavedState.h"

namespace {

bool allDigits(std::string_view text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

void checkDate(const std::string& text) {
    const SavedState::StoredDate date = SavedState::parseDateText(text);
    FUZZ_CHECK(date.year >= -1 && date.year <= 9999);
    FUZZ_CHECK(date.month >= -1 && date.month <= 99);
    FUZZ_CHECK(date.day >= -1 && date.day <= 99);
    if (text.size() == 8 && allDigits(text)) {
        // A well-formed text reads whole and writes back unchanged.
        FUZZ_CHECK(date.year >= 0 && date.month >= 0 && date.day >= 0);
        FUZZ_CHECK(SavedState::formatDateText(date.year, date.month, date.day) == text);
    }
}

void checkMonthProgress(const std::string& text, int days) {
    const std::vector<int32_t> entries = SavedState::parseMonthProgress(text, days);
    FUZZ_CHECK(entries.size() == static_cast<size_t>(std::clamp(days, 0, 31)));
    for (size_t i = 0; i < entries.size(); ++i)
        FUZZ_CHECK(entries[i] == (i < text.size() && text[i] == '1' ? 1 : 0));
    FUZZ_CHECK(SavedState::parseMonthProgress(SavedState::formatMonthProgress(entries), days) == entries);
}

void checkDailyProgress(const std::string& text) {
    const SavedState::DailyProgress progress = SavedState::parseDailyProgress(text);
    const auto commas = static_cast<size_t>(std::count(text.begin(), text.end(), ','));
    std::array<int32_t, 3> levels{};
    std::array<bool, 3> completed{};
    for (size_t slot = 0; slot < 3; ++slot) {
        // A level counts only when a comma ends it; a flag needs the fields before it.
        FUZZ_CHECK(progress.levels[slot].has_value() == (commas > slot));
        FUZZ_CHECK(progress.completed[slot].has_value() == (commas >= 3 + slot));
        if (progress.levels[slot]) FUZZ_CHECK(*progress.levels[slot] >= 1 && *progress.levels[slot] <= 99);
        levels[slot] = progress.levels[slot].value_or(SavedState::defaultDailyLevels[slot]);
        completed[slot] = progress.completed[slot].value_or(false);
    }
    const SavedState::DailyProgress again =
        SavedState::parseDailyProgress(SavedState::formatDailyProgress(levels, completed));
    for (size_t slot = 0; slot < 3; ++slot) {
        FUZZ_CHECK(again.levels[slot] == levels[slot]);
        FUZZ_CHECK(again.completed[slot] == completed[slot]);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::quietLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    // The first byte gives the day count ('_' is 31, '\\' is 28, '@' is 0; others reach -64
    // and 191), the rest is the text. The count comes from the host's month, but a damaged
    // store can pair any text with it.
    const int days = static_cast<int>(data[0]) - '@';
    const std::string text(fuzz::asText(data + 1, size - 1));
    checkDate(text);
    checkMonthProgress(text, days);
    checkDailyProgress(text);
    return 0;
}
