/*
 * Keeps lifetime counters as integers in a key-value store, with won and lost counts under keys
 * built from a prefix and the mode's name. Reads go through one clamp and increments through one
 * saturating add, so a stored count neither shows as negative nor wraps. Clears wait in memory
 * until a game ends, a new longest streak is noted, or flush is called.
 */
#include "saved/PlayRecords.h"

#include <algorithm>
#include <limits>

namespace {

// These strings are part of the keys in the saved file, as in "won.daily"; changing one would
// orphan the counts stored under it.
const char* modeKey(PlayRecords::Mode mode) {
    switch (mode) {
    case PlayRecords::Mode::Campaign:
        return "campaign";
    case PlayRecords::Mode::Daily:
        return "daily";
    case PlayRecords::Mode::Classic:
        return "classic";
    case PlayRecords::Mode::Rebound:
        return "rebound";
    case PlayRecords::Mode::Detonator:
        return "detonator";
    }
    return "campaign";
}

constexpr const char* clearsKey = "clears";
constexpr const char* perfectKey = "perfect";
constexpr const char* streakKey = "longestStreak";

} // namespace

PlayRecords::Mode PlayRecords::modeOf(bool endless, int32_t endlessGoalType, bool daily) {
    // Endless is tested first, so the daily flag has no effect on an endless game.
    if (endless) {
        if (endlessGoalType == 3) return Mode::Rebound;
        if (endlessGoalType == 5) return Mode::Detonator;
        return Mode::Classic;
    }
    return daily ? Mode::Daily : Mode::Campaign;
}

void PlayRecords::openInFolder(const std::string& folder) {
    if (folder.empty()) {
        store_.open("");
        return;
    }
    // Adds a slash only when the folder does not already end in one.
    store_.open(folder.back() == '/' ? folder + fileName : folder + "/" + fileName);
}

int32_t PlayRecords::read(const std::string& key) const {
    // A hand-edited file may hold anything: a negative count reads as none.
    return std::max<int32_t>(0, store_.getInt(key, 0));
}

void PlayRecords::add(const std::string& key, int32_t amount) {
    const int32_t now = read(key);
    // read never returns less than 0, so this subtraction cannot overflow. From 2147483646 the
    // room is 1, and adding 5 stores the maximum instead of wrapping.
    const int32_t room = std::numeric_limits<int32_t>::max() - now;
    store_.setInt(key, amount > room ? std::numeric_limits<int32_t>::max() : now + amount);
}

void PlayRecords::countClear(bool perfect) {
    add(clearsKey, 1);
    if (perfect) add(perfectKey, 1);
}

void PlayRecords::countGame(Mode mode, bool won) {
    add(std::string(won ? "won." : "lost.") + modeKey(mode), 1);
    // Also writes the clears counted during the game.
    flush();
}

void PlayRecords::noteStreak(int32_t days) {
    // An equal or shorter streak changes nothing and causes no write, so repeated calls are cheap.
    if (days > read(streakKey)) {
        store_.setInt(streakKey, days);
        flush();
    }
}

bool PlayRecords::flush() {
    return !store_.isDirty() || store_.flush();
}

int32_t PlayRecords::won(Mode mode) const {
    return read(std::string("won.") + modeKey(mode));
}
int32_t PlayRecords::lost(Mode mode) const {
    return read(std::string("lost.") + modeKey(mode));
}
int32_t PlayRecords::clears() const {
    return read(clearsKey);
}
int32_t PlayRecords::perfectClears() const {
    return read(perfectKey);
}
int32_t PlayRecords::longestStreak() const {
    return read(streakKey);
}
int32_t PlayRecords::played(Mode mode) const {
    // Each count may be at the 32-bit maximum, so they are added in 64 bits and then capped.
    const int64_t sum = static_cast<int64_t>(won(mode)) + lost(mode);
    return static_cast<int32_t>(std::min<int64_t>(sum, std::numeric_limits<int32_t>::max()));
}
