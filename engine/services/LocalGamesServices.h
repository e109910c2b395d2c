#pragma once
// Games services kept on this machine: unlocked achievements (with the day each was earned),
// best scores and each leaderboard's best few scores with their days live in their own store
// file in the data folder, and every call is recorded in order (the simulator
// dumps the record). A record that could not be written (a full disk) stays in memory and is
// written again at the next call that could write one, and at every flush() the front-end makes
// on background and exit. Listener callbacks are made directly, inside the call that causes
// them: everything here runs on the main thread, so no queueing is needed.

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/services/GamesServices.h"
#include "engine/storage/SettingsStore.h"

namespace engine {

struct GamesServicesCall {
    enum class Kind { Init, SignIn, UnlockAchievement, SubmitScore, ShowAchievements, ShowAllLeaderboards };
    Kind kind;
    /// Achievement or leaderboard name; empty for the other kinds.
    std::string name;
    /// The submitted score (SubmitScore only).
    int64_t score = 0;
    /// Whether the player was signed in when the call was made; signed-out unlocks and
    /// scores are recorded here but not kept, as a real service would drop them.
    bool signedIn = false;
};

/// "init", "signIn", "unlockAchievement", "submitScore", "showAchievements", "showAllLeaderboards".
const char* gamesServicesCallName(GamesServicesCall::Kind kind);

class LocalGamesServices : public GamesServices {
public:
    enum class Screen { Achievements, AllLeaderboards };
    /// Shows one of the plug-in's screens (the desktop front-end sets one that opens a dialog).
    using Presenter = std::function<void(Screen screen, const LocalGamesServices& services)>;

    /// Today as eight digits YYYYMMDD, or empty when the day is not known.
    using Clock = std::function<std::string()>;
    /// A score a leaderboard keeps, with the day it was submitted (empty: not known).
    struct ScoreEntry {
        int64_t score = 0;
        std::string day;
        friend bool operator==(const ScoreEntry&, const ScoreEntry&) = default;
    };

    /// File name of the records inside the data folder.
    static constexpr const char* fileName = "games-services.store";
    /// How many scores each leaderboard keeps.
    static constexpr size_t keptScores = 5;

    LocalGamesServices();

    /// Loads the records kept in `folder`. Without it, init() uses the engine's writable path
    /// (FileUtils), and with no path at all the records are kept in memory only.
    void openInFolder(const std::string& folder);
    /// When set, sign-in fails: it reports gamesServicesDisconnected and stays signed out.
    void setSignInFails(bool fails) { signInFails_ = fails; }
    void setPresenter(Presenter presenter) { presenter_ = std::move(presenter); }
    /// Whether the screens are the plug-in's own (true, the default: a stand-in for the phone's
    /// plug-in) or the game's pages (the window and the browser, which have none of their own).
    void setOwnScreens(bool own) { ownScreens_ = own; }
    /// Where the day of an unlock or a score comes from; the default reads the local clock.
    void setClock(Clock clock) { clock_ = std::move(clock); }
    /// Writes records not yet written; true when none is left unwritten.
    bool flush();
    /// True when some record is only in memory.
    bool hasUnsavedRecords() const { return store_.isDirty(); }
    /// The records file's file-system calls (fault-injection tests).
    void setFileSystemCalls(const FileSystemCalls& calls) { store_.setFileSystemCalls(calls); }

    void init() override;
    void setListener(GamesServicesListener* listener) override { listener_ = listener; }
    void signIn() override;
    bool isSignedIn() const override { return signedIn_; }
    void unlockAchievement(const std::string& name) override;
    void submitScore(const std::string& leaderboard, int64_t score) override;
    void showAchievements() override;
    void showAllLeaderboards() override;
    bool hasOwnScreens() const override { return ownScreens_; }

    /// The day the achievement was first unlocked (YYYYMMDD); empty when it is not unlocked or
    /// its day is not known.
    std::string achievementDay(const std::string& name) const;
    /// The leaderboard's best scores, best first (at most keptScores). A best kept before the
    /// lists were (or kept without one) shows as the only entry, without a day.
    std::vector<ScoreEntry> topScores(const std::string& leaderboard) const;
    /// Today by the clock, checked: eight digits or empty.
    std::string today() const;
    /// "score@day;score@day" and back; decode skips what it cannot read.
    static std::string encodeScores(const std::vector<ScoreEntry>& scores);
    static std::vector<ScoreEntry> decodeScores(const std::string& text);

    bool isAchievementUnlocked(const std::string& name) const;
    /// Unlocked achievement names, sorted.
    std::vector<std::string> unlockedAchievements() const;
    /// Best accepted score per leaderboard.
    std::map<std::string, int64_t> bestScores() const;
    /// A best score as the records file keeps it (decimal text: scores are 64-bit, the store's
    /// integers 32-bit). False for anything else, which reads as no score.
    static bool parseBestScore(const std::string& text, int64_t& score);
    /// How a key this process changed meets the value another process flushed for it: an
    /// unlock stays unlocked and the better score stays the best; otherwise ours.
    static SettingsValue mergeRecord(const std::string& key, const SettingsValue& mine,
                                     const SettingsValue& onDisk);

    /// Every call since construction (or clearCalls), in order.
    const std::vector<GamesServicesCall>& calls() const { return calls_; }
    void clearCalls() { calls_.clear(); }

private:
    void record(GamesServicesCall::Kind kind, const std::string& name = {}, int64_t score = 0);
    void present(Screen screen);

    SettingsStore store_;
    bool opened_ = false;
    bool signedIn_ = false;
    bool signInFails_ = false;
    bool presenterMissingLogged_ = false;
    bool ownScreens_ = true;
    Clock clock_;
    GamesServicesListener* listener_ = nullptr;
    Presenter presenter_;
    std::vector<GamesServicesCall> calls_;
};

} // namespace engine
