/*
 * Keeps achievements and leaderboard scores as prefixed keys in one settings store and records the
 * game's calls in memory. An unlock or a score is recorded first; if the player is signed in it
 * then changes the store, is flushed, and is reported to the listener before the call returns.
 * Score lists are kept as text that is decoded, extended, sorted, trimmed and encoded again, and
 * the merge rule given to the store uses the same helpers to join another process's records. Until
 * a folder is opened, directly or through init(), records live in memory.
 */
#include "engine/services/LocalGamesServices.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <ctime>

#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"

namespace engine {
namespace {

// Keys in the records file. Names are the game's own identifiers; any text is a valid key.
const std::string achievementPrefix = "achievement/";
const std::string bestScorePrefix = "best/";
// The day has its own key beside the unlocked flag, so an achievement can be unlocked with its day
// unknown.
const std::string earnedDayPrefix = "earned/";
const std::string scoreListPrefix = "scores/";

bool startsWith(const std::string& text, const std::string& prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

} // namespace

// Scores are 64-bit and the store's integers 32-bit, so they are kept as decimal text.
bool LocalGamesServices::parseBestScore(const std::string& text, int64_t& score) {
    // The whole text must be one number: "12x" stops early and fails, "+12" and " 12" fail at the
    // first character, a value past 64 bits is an error, and "-5" is accepted. A false result may
    // still have changed score ("12x" leaves 12), so use it only on true.
    const char* end = text.data() + text.size();
    auto [stop, error] = std::from_chars(text.data(), end, score);
    return error == std::errc() && stop == end && !text.empty();
}

namespace {

// The fixed width lets days be compared as plain strings: with eight digits, text order is
// calendar order. Only the digits are checked, not the month or day range.
bool isDay(const std::string& text) {
    return text.size() == 8 &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string localDay() {
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
    if (now == static_cast<std::time_t>(-1) || !localtime_r(&now, &parts)) return {};
    // 48 bytes hold three ints of any value (at most 11 characters each) and the terminator. A
    // year past 9999 would give nine digits, which today() turns into an empty day.
    char text[48];
    std::snprintf(text, sizeof text, "%04d%02d%02d", parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday);
    return text;
}

// Best first; of equal scores the earlier day first, so a tie does not push out the older one.
void sortAndTrim(std::vector<LocalGamesServices::ScoreEntry>& scores) {
    std::stable_sort(scores.begin(), scores.end(), [](const auto& a, const auto& b) {
        if (a.score != b.score) return a.score > b.score;
        // An empty day sorts before any other, so an entry with no known day ranks above a dated
        // one with the same score.
        return a.day < b.day;
    });
    if (scores.size() > LocalGamesServices::keptScores) scores.resize(LocalGamesServices::keptScores);
}

} // namespace

SettingsValue LocalGamesServices::mergeRecord(const std::string& key, const SettingsValue& mine,
                                              const SettingsValue& onDisk) {
    const std::string* mineText = std::get_if<std::string>(&mine);
    const std::string* diskText = std::get_if<std::string>(&onDisk);
    // A valid day on disk wins when ours is malformed or later; otherwise control falls through to
    // the end and ours is kept.
    if (startsWith(key, earnedDayPrefix) && mineText && diskText && isDay(*diskText) &&
        (!isDay(*mineText) || *diskText < *mineText))
        return onDisk; // the first unlock's day
    if (startsWith(key, scoreListPrefix) && mineText && diskText) {
        std::vector<ScoreEntry> merged = decodeScores(*mineText);
        // Entries equal in both score and day count as one, since both processes may have loaded
        // them from the same file. Ours 50, 30 and theirs 50, 40, all without days, give 50, 40,
        // 30.
        for (const ScoreEntry& entry : decodeScores(*diskText))
            if (std::find(merged.begin(), merged.end(), entry) == merged.end()) merged.push_back(entry);
        sortAndTrim(merged);
        return SettingsValue(encodeScores(merged));
    }
    if (startsWith(key, achievementPrefix)) {
        const bool* a = std::get_if<bool>(&mine);
        const bool* b = std::get_if<bool>(&onDisk);
        return SettingsValue((a && *a) || (b && *b));
    }
    int64_t ours = 0, theirs = 0;
    if (startsWith(key, bestScorePrefix) && mineText && diskText && parseBestScore(*mineText, ours) &&
        parseBestScore(*diskText, theirs) && theirs > ours)
        return onDisk;
    return mine;
}

const char* gamesServicesCallName(GamesServicesCall::Kind kind) {
    switch (kind) {
    case GamesServicesCall::Kind::Init:
        return "init";
    case GamesServicesCall::Kind::SignIn:
        return "signIn";
    case GamesServicesCall::Kind::UnlockAchievement:
        return "unlockAchievement";
    case GamesServicesCall::Kind::SubmitScore:
        return "submitScore";
    case GamesServicesCall::Kind::ShowAchievements:
        return "showAchievements";
    case GamesServicesCall::Kind::ShowAllLeaderboards:
        return "showAllLeaderboards";
    }
    return "unknown";
}

LocalGamesServices::LocalGamesServices() {
    // Another process on the same records (the simulator beside the game) may have flushed
    // meanwhile: an unlock stays unlocked and the better score stays the best.
    store_.setMergeRule(mergeRecord);
}

void LocalGamesServices::openInFolder(const std::string& folder) {
    // An empty folder means the current directory. The slash is added only when absent, so "data"
    // and "data/" lead to the same file.
    std::string base = folder.empty() ? std::string(".") : folder;
    if (base.back() != '/') base += '/';
    store_.open(base + fileName);
    opened_ = true;
}

void LocalGamesServices::init() {
    record(GamesServicesCall::Kind::Init);
    // A folder opened earlier through openInFolder() takes precedence over the engine's writable
    // path, and a second init() does not load again.
    if (opened_) return;
    const std::string& folder = FileUtils::get().getWritablePath();
    if (folder.empty()) {
        log("games services: no data folder; achievements and scores are kept in memory only");
        opened_ = true; // in memory from now on; don't drop what was recorded so far
        return;
    }
    openInFolder(folder);
}

void LocalGamesServices::signIn() {
    record(GamesServicesCall::Kind::SignIn);
    // Set before the callback, so a listener that asks isSignedIn() gets the new state. A failed
    // sign-in also signs out a player who was signed in.
    signedIn_ = !signInFails_;
    if (listener_)
        listener_->onConnectionStatusChanged(signedIn_ ? gamesServicesConnected : gamesServicesDisconnected);
}

bool LocalGamesServices::flush() {
    // An unchanged store touches no file, so this is cheap to call at every chance.
    return !store_.isDirty() || store_.flush();
}

void LocalGamesServices::unlockAchievement(const std::string& name) {
    record(GamesServicesCall::Kind::UnlockAchievement, name);
    // A repeated unlock stores nothing, which keeps the first day, yet the listener is still told
    // below.
    if (signedIn_ && !isAchievementUnlocked(name)) {
        store_.setBool(achievementPrefix + name, true);
        const std::string day = today();
        if (!day.empty()) store_.setString(earnedDayPrefix + name, day);
    }
    // Also what an earlier call could not write.
    flush();
    if (signedIn_ && listener_) listener_->onAchievementUnlocked(name);
}

void LocalGamesServices::submitScore(const std::string& leaderboard, int64_t score) {
    record(GamesServicesCall::Kind::SubmitScore, leaderboard, score);
    if (!signedIn_) return;
    std::map<std::string, int64_t> bests = bestScores();
    auto found = bests.find(leaderboard);
    // A best that does not parse is absent from bestScores(), so the next score replaces it
    // whatever its value. An equal score leaves the best alone.
    if (found == bests.end() || score > found->second)
        store_.setString(bestScorePrefix + leaderboard, std::to_string(score));
    std::vector<ScoreEntry> list = decodeScores(store_.getString(scoreListPrefix + leaderboard, ""));
    // With 90, 80, 70, 60, 50 kept, a 65 goes in and the 50 drops out. A 40 is trimmed at once,
    // the text stays the same, and the list is not stored again.
    list.push_back(ScoreEntry{score, today()});
    sortAndTrim(list);
    const std::string text = encodeScores(list);
    if (text != store_.getString(scoreListPrefix + leaderboard, ""))
        store_.setString(scoreListPrefix + leaderboard, text);
    flush();
    if (listener_) listener_->onScoreSubmitted(leaderboard, score);
}

void LocalGamesServices::showAchievements() {
    record(GamesServicesCall::Kind::ShowAchievements);
    present(Screen::Achievements);
}

void LocalGamesServices::showAllLeaderboards() {
    record(GamesServicesCall::Kind::ShowAllLeaderboards);
    present(Screen::AllLeaderboards);
}

void LocalGamesServices::present(Screen screen) {
    if (presenter_) {
        presenter_(screen, *this);
    } else if (!presenterMissingLogged_) {
        presenterMissingLogged_ = true;
        log("games services: no screen to show on this platform; the request is only recorded");
    }
}

bool LocalGamesServices::isAchievementUnlocked(const std::string& name) const {
    return store_.getBool(achievementPrefix + name, false);
}

std::string LocalGamesServices::achievementDay(const std::string& name) const {
    if (!isAchievementUnlocked(name)) return {};
    std::string day = store_.getString(earnedDayPrefix + name, "");
    return isDay(day) ? day : std::string();
}

std::vector<LocalGamesServices::ScoreEntry>
LocalGamesServices::topScores(const std::string& leaderboard) const {
    std::vector<ScoreEntry> scores = decodeScores(store_.getString(scoreListPrefix + leaderboard, ""));
    if (scores.empty()) {
        auto bests = bestScores();
        auto found = bests.find(leaderboard);
        if (found != bests.end()) scores.push_back(ScoreEntry{found->second, {}});
    }
    sortAndTrim(scores);
    return scores;
}

std::string LocalGamesServices::today() const {
    std::string day = clock_ ? clock_() : localDay();
    return isDay(day) ? day : std::string();
}

std::string LocalGamesServices::encodeScores(const std::vector<ScoreEntry>& scores) {
    std::string text;
    for (const ScoreEntry& entry : scores) {
        if (!text.empty()) text += ';';
        text += std::to_string(entry.score) + '@' + (isDay(entry.day) ? entry.day : std::string());
    }
    return text;
}

std::vector<LocalGamesServices::ScoreEntry> LocalGamesServices::decodeScores(const std::string& text) {
    std::vector<ScoreEntry> scores;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find(';', start);
        if (end == std::string::npos) end = text.size();
        const std::string item = text.substr(start, end - start);
        const size_t at = item.find('@');
        ScoreEntry entry;
        // Items without '@' or with an unreadable number are skipped, while an unreadable day only
        // loses the day: "900@;x;700@" gives 900 and 700. Order and length stay as found, so
        // callers run sortAndTrim afterwards.
        if (at != std::string::npos && parseBestScore(item.substr(0, at), entry.score)) {
            entry.day = item.substr(at + 1);
            if (!isDay(entry.day)) entry.day.clear();
            scores.push_back(entry);
        }
        start = end + 1;
    }
    return scores;
}

std::vector<std::string> LocalGamesServices::unlockedAchievements() const {
    std::vector<std::string> names;
    for (const auto& [key, value] : store_.contents()) {
        const bool* unlocked = std::get_if<bool>(&value);
        if (startsWith(key, achievementPrefix) && unlocked && *unlocked)
            names.push_back(key.substr(achievementPrefix.size()));
    }
    return names;
}

std::map<std::string, int64_t> LocalGamesServices::bestScores() const {
    std::map<std::string, int64_t> bests;
    for (const auto& [key, value] : store_.contents()) {
        const std::string* text = std::get_if<std::string>(&value);
        int64_t score = 0;
        if (startsWith(key, bestScorePrefix) && text && parseBestScore(*text, score))
            bests[key.substr(bestScorePrefix.size())] = score;
    }
    return bests;
}

void LocalGamesServices::record(GamesServicesCall::Kind kind, const std::string& name, int64_t score) {
    // signedIn_ is taken at the moment of the call, so the entry for a sign-in shows the state
    // before it.
    calls_.push_back(GamesServicesCall{kind, name, score, signedIn_});
}

} // namespace engine
