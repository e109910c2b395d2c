#pragma once
// The games-services plug-in as the game sees it: sign-in, achievements and leaderboards.
// The engine holds one shared instance (gamesServices()); the app may replace it with another
// implementation. Main thread only: every listener callback runs on the main thread.

#include <cstdint>
#include <memory>
#include <string>

namespace engine {

/// Connection-status codes passed to GamesServicesListener::onConnectionStatusChanged.
constexpr int gamesServicesConnected = 1000;
constexpr int gamesServicesDisconnected = 1001;

class GamesServicesListener {
public:
    virtual ~GamesServicesListener() = default;
    /// gamesServicesConnected, gamesServicesDisconnected, or a code the listener ignores.
    virtual void onConnectionStatusChanged(int status) = 0;
    // Reports the game does not act on; empty by default.
    virtual void onScoreSubmitted(const std::string& /*leaderboard*/, int64_t /*score*/) {}
    virtual void onAchievementUnlocked(const std::string& /*name*/) {}
    virtual void onIncrementalAchievementStep(const std::string& /*name*/, int /*steps*/) {}
    virtual void onIncrementalAchievementUnlocked(const std::string& /*name*/) {}
};

class GamesServices {
public:
    virtual ~GamesServices() = default;
    /// Prepares the plug-in; call once at start-up before anything else.
    virtual void init() = 0;
    /// Non-owning; the listener must outlive the plug-in or be replaced (nullptr clears it).
    virtual void setListener(GamesServicesListener* listener) = 0;
    /// Starts a sign-in through the plug-in's own interface; the outcome arrives as a
    /// connection status on the listener.
    virtual void signIn() = 0;
    virtual bool isSignedIn() const = 0;
    /// Fire and forget: nothing is reported back to the caller.
    virtual void unlockAchievement(const std::string& name) = 0;
    virtual void submitScore(const std::string& leaderboard, int64_t score) = 0;
    /// Opens the plug-in's own screens.
    virtual void showAchievements() = 0;
    virtual void showAllLeaderboards() = 0;
    /// False for a plug-in that has no screens of its own (the records kept on this machine):
    /// the game then shows its own pages of what the plug-in keeps.
    virtual bool hasOwnScreens() const { return true; }
};

/// The shared instance; a LocalGamesServices unless the app installed another.
GamesServices& gamesServices();
/// Installs `services` as the shared instance (nullptr goes back to a fresh local one) and
/// hands back the previous one, which the caller now owns (may be null).
std::unique_ptr<GamesServices> replaceGamesServices(std::unique_ptr<GamesServices> services);

} // namespace engine
