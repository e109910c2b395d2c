/*
 * Reads and writes the game's persistent values through the engine's settings store, keeping no
 * copy here, so every getter reflects what the store holds at that moment. Setters go through
 * three small write helpers, each of which flushes, so two related values set one after the other
 * are two separate saves. Dates, month progress and daily progress are kept as text: a getter
 * fetches the text and hands it to a parse function, and a setter formats first and then writes.
 * The parse and format functions never touch the store, so they can be used alone.
 */
#include "saved/SavedState.h"

#include <algorithm>
#include <cstdio>

#include "engine/storage/SettingsStore.h"

namespace SavedState {
namespace {

engine::SettingsStore& store() {
    return engine::settingsStore();
}

void writeBool(const char* key, bool value) {
    store().setBool(key, value);
    store().flush();
}

void writeInt(const char* key, int32_t value) {
    store().setInt(key, value);
    store().flush();
}

void writeText(const char* key, const std::string& value) {
    store().setString(key, value);
    store().flush();
}

// A run of decimal digits, at most nine of them so that it fits an int32 without checks.
std::optional<int32_t> parseDigits(const std::string& text) {
    // Nine digits reach at most 999999999, below the int32 limit of 2147483647, so the loop cannot
    // overflow. Signs and spaces are rejected too, which means a successful result is never
    // negative.
    if (text.empty() || text.size() > 9) return std::nullopt;
    int32_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

int32_t datePart(const std::string& text, std::size_t start, std::size_t length) {
    // substr throws when the start lies past the end, so a short text has to be caught here. A
    // part that is only cut short still parses: the day of "2024051" is read from "1" and gives 1.
    if (start >= text.size()) return -1;
    return parseDigits(text.substr(start, length)).value_or(-1);
}

// Always returns at least one field, and a trailing comma adds an empty last one: "15," gives "15"
// and "". parseDailyProgress relies on this to tell a finished field from one that was cut off.
std::vector<std::string> splitOnCommas(const std::string& text) {
    std::vector<std::string> fields;
    std::string field;
    for (char c : text) {
        if (c == ',') {
            fields.push_back(field);
            field.clear();
        } else {
            field += c;
        }
    }
    fields.push_back(field);
    return fields;
}

} // namespace

bool musicOn() {
    return store().getBool(musicOnKey, musicOnDefault);
}
void setMusicOn(bool on) {
    writeBool(musicOnKey, on);
}
bool sfxOn() {
    return store().getBool(sfxOnKey, sfxOnDefault);
}
void setSfxOn(bool on) {
    writeBool(sfxOnKey, on);
}
bool hapticsOn() {
    return store().getBool(hapticsOnKey, hapticsOnDefault);
}
void setHapticsOn(bool on) {
    writeBool(hapticsOnKey, on);
}
bool colourCueOn() {
    return store().getBool(colourCueKey, colourCueDefault);
}
void setColourCueOn(bool on) {
    writeBool(colourCueKey, on);
}

int32_t playerLevelValue() {
    return store().getInt(playerLevelKey, 0);
}
void setPlayerLevelValue(int32_t value) {
    writeInt(playerLevelKey, value);
}

namespace {
// Kept within the campaign so a damaged value can neither unlock levels that do not exist nor
// overflow when the next level is written.
int32_t levelOfValue(int32_t storedValue) {
    // The division drops any remainder, so 20 reads as level 2. The clamp then turns -70 into 0
    // and 7000 into 99.
    return std::clamp<int32_t>(storedValue / playerLevelStep, 0, campaignLevelCount);
}
} // namespace

int32_t playerLevel() {
    return levelOfValue(playerLevelValue());
}
int32_t nextPlayerLevelValue(int32_t storedValue) {
    // Rebuilding from the level rather than adding 7 brings a value that is off the step back onto
    // it: 15 is level 2 and gives 21. From level 99 the result is 700, which still reads back as
    // 99.
    return (levelOfValue(storedValue) + 1) * playerLevelStep;
}

const char* bestScoreKey(int goalType) {
    switch (goalType) {
    case 0:
        return classicBestKey;
    case 3:
        return reboundBestKey;
    case 5:
        return detonatorBestKey;
    default:
        return nullptr;
    }
}

int32_t bestScore(int goalType) {
    const char* key = bestScoreKey(goalType);
    return key ? store().getInt(key, 0) : 0;
}

void setBestScore(int goalType, int32_t score) {
    // A goal type without a key is skipped, so the store is never handed a null key.
    if (const char* key = bestScoreKey(goalType)) writeInt(key, score);
}

int32_t signInState() {
    return store().getInt(signInStateKey, signInNeverStarted);
}
void setSignInState(int32_t state) {
    writeInt(signInStateKey, state);
}
int32_t ratingPromptValue() {
    return store().getInt(ratingPromptKey, 0);
}
void setRatingPromptValue(int32_t value) {
    writeInt(ratingPromptKey, value);
}

std::string formatDateText(int32_t year, int32_t month, int32_t day) {
    char text[16];
    // The widths in the format are only minimums, so the clamps are what hold the text to eight
    // characters, the layout parseDateText cuts by position. 2024, 5, 7 gives "20240507". A part
    // of -1 is written as zeros and so reads back as 0, not -1.
    std::snprintf(text, sizeof text, "%04d%02d%02d", static_cast<int>(std::clamp<int32_t>(year, 0, 9999)),
                  static_cast<int>(std::clamp<int32_t>(month, 0, 99)),
                  static_cast<int>(std::clamp<int32_t>(day, 0, 99)));
    return text;
}

StoredDate parseDateText(const std::string& text) {
    // Only digits are checked, not the calendar: "20241399" gives month 13 and day 99, and the
    // all-zero default gives three zeros rather than -1. Characters after the eighth are ignored.
    return StoredDate{datePart(text, 0, 4), datePart(text, 4, 2), datePart(text, 6, 2)};
}

std::string lastProcessedDateText() {
    return store().getString(lastDateKey, lastDateDefault);
}
StoredDate lastProcessedDate() {
    return parseDateText(lastProcessedDateText());
}
void setLastProcessedDateText(const std::string& text) {
    writeText(lastDateKey, text);
}
void setLastProcessedDate(int32_t year, int32_t month, int32_t day) {
    setLastProcessedDateText(formatDateText(year, month, day));
}

namespace {
// No month has more days; a damaged day count must not size a huge progress list.
constexpr int maxDaysInMonth = 31;
} // namespace

std::string emptyMonthProgressText(int days) {
    // The clamp must come before the cast, since a negative count would turn into an enormous
    // size.
    return std::string(static_cast<std::size_t>(std::clamp(days, 0, maxDaysInMonth)), '0');
}

std::vector<int32_t> parseMonthProgress(const std::string& text, int days) {
    std::vector<int32_t> entries(static_cast<std::size_t>(std::clamp(days, 0, maxDaysInMonth)), 0);
    // Stops at the shorter of the two: "101" read for 5 days gives 1, 0, 1, 0, 0, and digits past
    // the requested days are dropped.
    for (std::size_t i = 0; i < entries.size() && i < text.size(); ++i)
        entries[i] = text[i] == '1' ? 1 : 0;
    return entries;
}

std::string formatMonthProgress(const std::vector<int32_t>& entries) {
    std::string text;
    text.reserve(entries.size());
    for (int32_t entry : entries)
        text += entry == 1 ? '1' : '0';
    return text;
}

std::string monthProgressText() {
    return store().getString(monthProgressKey, monthProgressDefault);
}
std::vector<int32_t> monthProgress(int days) {
    return parseMonthProgress(monthProgressText(), days);
}
void setMonthProgressText(const std::string& text) {
    writeText(monthProgressKey, text);
}
void setMonthProgress(const std::vector<int32_t>& entries) {
    setMonthProgressText(formatMonthProgress(entries));
}

// For example, "15,200,70,1,x,0" gives levels 15, 40 and 70, because 200 is out of range and takes
// its slot's default, and completions true, false, false.
DailyProgress parseDailyProgress(const std::string& text) {
    DailyProgress progress;
    std::vector<std::string> fields = splitOnCommas(text);
    // A level number counts only when a comma ends it; the last flag runs to the end of the text.
    for (std::size_t slot = 0; slot < 3; ++slot) {
        // In "15,4" the 4 may be the start of a longer number, so slot 1 stays empty instead of
        // reading as level 4.
        if (slot + 1 >= fields.size()) break;
        std::optional<int32_t> level = parseDigits(fields[slot]);
        bool valid = level && *level >= 1 && *level <= campaignLevelCount;
        progress.levels[slot] = valid ? *level : defaultDailyLevels[slot];
    }
    for (std::size_t slot = 0; slot < 3; ++slot) {
        std::size_t field = 3 + slot;
        if (field >= fields.size()) break;
        std::optional<int32_t> flag = parseDigits(fields[field]);
        // Any non-zero number counts as completed. An empty field that is present, as after the
        // last comma of "15,40,70,", reads as false rather than staying empty.
        progress.completed[slot] = flag.value_or(0) != 0;
    }
    return progress;
}

// Gives the six fields parseDailyProgress expects, such as "15,40,70,1,0,0", with no comma at the
// end. Levels are written unchecked, so one outside 1..99 comes back as its slot's default.
std::string formatDailyProgress(const std::array<int32_t, 3>& levels, const std::array<bool, 3>& completed) {
    std::string text;
    for (int32_t level : levels)
        text += std::to_string(level) + ",";
    text += completed[0] ? "1," : "0,";
    text += completed[1] ? "1," : "0,";
    text += completed[2] ? "1" : "0";
    return text;
}

std::string dailyProgressText() {
    return store().getString(dailyProgressKey, dailyProgressDefault);
}
DailyProgress dailyProgress() {
    return parseDailyProgress(dailyProgressText());
}
void setDailyProgress(const std::array<int32_t, 3>& levels, const std::array<bool, 3>& completed) {
    writeText(dailyProgressKey, formatDailyProgress(levels, completed));
}

int32_t carriedStreak() {
    return store().getInt(carriedStreakKey, 0);
}
void setCarriedStreak(int32_t days) {
    writeInt(carriedStreakKey, days);
}

} // namespace SavedState
