#include "engine/services/LocalGamesServices.h"

#include <charconv>

#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"

namespace engine {
namespace {

// Keys in the records file. Names are the game's own identifiers; any text is a valid key.
const std::string achievementPrefix = "achievement/";
const std::string bestScorePrefix = "best/";

bool startsWith(const std::string& text, const std::string& prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

} // namespace

// Scores are 64-bit and the store's integers 32-bit, so they are kept as decimal text.
bool LocalGamesServices::parseBestScore(const std::string& text, int64_t& score) {
    const char* end = text.data() + text.size();
    auto [stop, error] = std::from_chars(text.data(), end, score);
    return error == std::errc() && stop == end && !text.empty();
}

SettingsValue LocalGamesServices::mergeRecord(const std::string& key, const SettingsValue& mine,
                                              const SettingsValue& onDisk) {
    if (startsWith(key, achievementPrefix)) {
        const bool* a = std::get_if<bool>(&mine);
        const bool* b = std::get_if<bool>(&onDisk);
        return SettingsValue((a && *a) || (b && *b));
    }
    int64_t ours = 0, theirs = 0;
    const std::string* a = std::get_if<std::string>(&mine);
    const std::string* b = std::get_if<std::string>(&onDisk);
    if (startsWith(key, bestScorePrefix) && a && b && parseBestScore(*a, ours) &&
        parseBestScore(*b, theirs) && theirs > ours)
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
    std::string base = folder.empty() ? std::string(".") : folder;
    if (base.back() != '/') base += '/';
    store_.open(base + fileName);
    opened_ = true;
}

void LocalGamesServices::init() {
    record(GamesServicesCall::Kind::Init);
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
    if (signedIn_ && !isAchievementUnlocked(name)) store_.setBool(achievementPrefix + name, true);
    // Also what an earlier call could not write.
    flush();
    if (signedIn_ && listener_) listener_->onAchievementUnlocked(name);
}

void LocalGamesServices::submitScore(const std::string& leaderboard, int64_t score) {
    record(GamesServicesCall::Kind::SubmitScore, leaderboard, score);
    if (!signedIn_) return;
    std::map<std::string, int64_t> bests = bestScores();
    auto found = bests.find(leaderboard);
    if (found == bests.end() || score > found->second)
        store_.setString(bestScorePrefix + leaderboard, std::to_string(score));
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
    calls_.push_back(GamesServicesCall{kind, name, score, signedIn_});
}

} // namespace engine
