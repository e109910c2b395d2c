#pragma once
// Everything the game keeps between runs, in one place: each key of the settings store with its
// type, default and text format, and a typed accessor for it. Every setter writes and flushes.
// The stored texts are parsed defensively: a store can be edited or damaged outside the game, so
// a part that does not parse reads as its default (or -1 for a date part) and never throws.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace SavedState {

// Keys, their types and defaults.
inline constexpr const char* musicOnKey = "oeerf001";       // bool, true
inline constexpr const char* sfxOnKey = "oeerf002";         // bool, true
inline constexpr const char* playerLevelKey = "oeerf003";   // int, 0: player level × 7
inline constexpr const char* hapticsOnKey = "oeerf004";     // bool, true
inline constexpr const char* classicBestKey = "oeerf005";   // int, 0: endless CLASSIC (goal type 0)
inline constexpr const char* reboundBestKey = "oeerf006";   // int, 0: endless REBOUND (goal type 3)
inline constexpr const char* detonatorBestKey = "oeerf007"; // int, 0: endless DETONATOR (goal type 5)
inline constexpr const char* signInStateKey = "oeerf008";   // int, 0: see SignInState
inline constexpr const char* ratingPromptKey = "oeerf009";  // int, 0: 0 never shown, else 20000..50000
inline constexpr const char* lastDateKey = "oeerf015";      // text, "00000000": YYYYMMDD
inline constexpr const char* monthProgressKey = "oeerf016"; // text, "": one digit per day
inline constexpr const char* dailyProgressKey = "oeerf017"; // text, "15,40,70,0,0,0"
inline constexpr const char* carriedStreakKey = "oeerf018"; // int, 0: streak days from earlier months
inline constexpr const char* colourCueKey = "oeerf019";     // bool, false: shapes beside the row colours

inline constexpr bool musicOnDefault = true;
inline constexpr bool sfxOnDefault = true;
inline constexpr bool hapticsOnDefault = true;
inline constexpr bool colourCueDefault = false;
inline constexpr const char* lastDateDefault = "00000000";
inline constexpr const char* monthProgressDefault = "";
inline constexpr const char* dailyProgressDefault = "15,40,70,0,0,0";
inline constexpr std::array<int32_t, 3> defaultDailyLevels = {15, 40, 70};

/// The stored player level is this many times the number of levels completed.
inline constexpr int32_t playerLevelStep = 7;
/// Campaign size: the player level never reads above it.
inline constexpr int32_t campaignLevelCount = 99;

enum SignInState : int32_t { signInNeverStarted = 0, signInManual = 1, signInAutomatic = 2 };

// --- On/off settings ---------------------------------------------------------------------------
bool musicOn();
void setMusicOn(bool on);
bool sfxOn();
void setSfxOn(bool on);
bool hapticsOn();
void setHapticsOn(bool on);
/// Each row's tiles and label carry a shape of their own, and the centre tile its sign.
bool colourCueOn();
void setColourCueOn(bool on);

// --- Player level -----------------------------------------------------------------------------
/// The raw stored value (7 × level, as written); the achievement recheck compares it directly.
int32_t playerLevelValue();
void setPlayerLevelValue(int32_t value);
/// The player level: stored ÷ 7, kept within 0..99 whatever the store holds.
int32_t playerLevel();
/// The value written when the frontier level is completed from `storedValue`:
/// (stored ÷ 7) × 7 + 7, from the level kept within 0..99.
int32_t nextPlayerLevelValue(int32_t storedValue);

// --- Endless bests ------------------------------------------------------------------------------
/// The key of an endless mode's best score (goal type 0, 3 or 5), or null for any other type.
const char* bestScoreKey(int goalType);
/// 0 for a goal type without a stored best.
int32_t bestScore(int goalType);
/// Writes and flushes (a best that is not flushed can be lost when the app is killed).
void setBestScore(int goalType, int32_t score);

// --- Games services and rating prompt ------------------------------------------------------------
int32_t signInState();
void setSignInState(int32_t state);
int32_t ratingPromptValue();
void setRatingPromptValue(int32_t value);

// --- Calendar ------------------------------------------------------------------------------------
/// A date read back from its text; a part the text does not reach, or that is not all digits, is -1.
struct StoredDate {
    int32_t year = -1;
    int32_t month = -1;
    int32_t day = -1;
    bool operator==(const StoredDate&) const = default;
};
/// The date text of year, month and day: the year in four digits, month and day in two.
/// Values outside 0..9999 / 0..99 are clamped so the text keeps its eight characters.
std::string formatDateText(int32_t year, int32_t month, int32_t day);
StoredDate parseDateText(const std::string& text);
std::string lastProcessedDateText();
StoredDate lastProcessedDate();
void setLastProcessedDateText(const std::string& text);
void setLastProcessedDate(int32_t year, int32_t month, int32_t day);

/// The month progress text for `days` days, all not completed.
std::string emptyMonthProgressText(int days);
/// `days` entries (0..31), each 1 where the text has "1" for that day and 0 otherwise,
/// including days beyond the end of the text.
std::vector<int32_t> parseMonthProgress(const std::string& text, int days);
/// One digit per entry: "1" for 1, "0" for anything else.
std::string formatMonthProgress(const std::vector<int32_t>& entries);
std::string monthProgressText();
std::vector<int32_t> monthProgress(int days);
void setMonthProgressText(const std::string& text);
void setMonthProgress(const std::vector<int32_t>& entries);

/// Today's daily levels and completions as read from their text. A slot the text does not reach
/// is empty (the caller keeps what it had); a slot that is there but not a level number 1..99
/// (or, for a flag, not a number) reads as its default.
struct DailyProgress {
    std::array<std::optional<int32_t>, 3> levels;
    std::array<std::optional<bool>, 3> completed;
};
DailyProgress parseDailyProgress(const std::string& text);
std::string formatDailyProgress(const std::array<int32_t, 3>& levels, const std::array<bool, 3>& completed);
std::string dailyProgressText();
DailyProgress dailyProgress();
void setDailyProgress(const std::array<int32_t, 3>& levels, const std::array<bool, 3>& completed);

int32_t carriedStreak();
void setCarriedStreak(int32_t days);

} // namespace SavedState
