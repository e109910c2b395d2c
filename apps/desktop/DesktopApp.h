#pragma once
// numbrel, the game in a window: sets up the data folder, assets, host, sound and window,
// runs the game's main loop, and serves the automation options (script, screenshot, timed
// exit). main() only parses the command line and hands it here.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "CommandLine.h"
#include "KeyboardSwipe.h"
#include "ScriptPlayer.h"
#include "engine/backends/sdl/SdlBackend.h"

class DesktopHost;
class GameApp;

namespace desktop {

class SdlDialogs;

class DesktopApp : private ScriptTarget {
public:
    explicit DesktopApp(DesktopOptions options);
    ~DesktopApp() override;

    /// Runs the game until the window closes, the game quits, the script ends or the time is
    /// up. Returns the process exit status: 0, 1 when the game cannot start, 2 for a script
    /// that cannot be read or run.
    int run();

    /// Called once a frame after the front-end's own work (benchmarks measure through it).
    std::function<void(DesktopApp&, const engine::SdlBackend::FrameInfo&)> frameObserver;
    engine::SdlBackend* backend() const { return backend_.get(); }
    GameApp* app() const { return app_; }
    SdlDialogs* dialogs() const { return dialogs_.get(); }
    /// Replaces the running scene by the play scene of campaign level index (0-based).
    bool startLevel(int index) override;

private:
    bool loadScript();
    void prepareFolders();
    void startHost();
    void installAudio();
    /// Minimum size, icon, and the size and place the player left the window at.
    void placeWindow(engine::SdlBackend::Options& backendOptions);
    /// Writes the window's size and place to the data folder for the next run.
    void rememberWindowPlace();
    void beforeFrame(const engine::SdlBackend::FrameInfo& info);
    void onKey(const std::string& keyName);
    bool boardTakesSwipes() const;
    void playSwipe(int direction);
    /// A swipe key typed ahead during a move, played once the board takes it.
    void playWaitingSwipe();
    /// Ends the run once the frame asked for by --screenshot-after is written.
    void finish();

    // ScriptTarget
    void pointerDown(engine::Vec2 p) override;
    void pointerMove(engine::Vec2 p) override;
    void pointerUp(engine::Vec2 p) override;
    void backKey() override;
    std::pair<engine::Vec2, engine::Vec2> swipePath(int direction) override;
    bool startEndless(int goalType) override;
    bool startDaily(int slot) override;
    void answerDate(int year, int month, int day) override;
    void failDate() override;
    void enterBackground() override;
    void enterForeground() override;
    void dump() override;

    DesktopOptions options_;
    ScriptSetup scriptSetup_;
    std::unique_ptr<ScriptPlayer> script_;
    bool automated_ = false;
    int exitStatus_ = 0;
    std::unique_ptr<engine::SdlBackend> backend_;
    std::unique_ptr<DesktopHost> host_;
    std::shared_ptr<SdlDialogs> dialogs_;
    GameApp* app_ = nullptr;
    double scriptClock_ = 0.0;
    double lastWall_ = 0.0;
    double gameSeconds_ = 0.0;
    double finishStartedWall_ = 0.0;
    bool screenshotRequested_ = false;
    bool screenshotDone_ = false;
    int dumpShots_ = 0;        ///< pictures asked for by dump lines (--shot-at-dumps)
    int dumpShotsWaiting_ = 0; ///< of those, not yet written
    bool finishing_ = false;
    SwipeKeyQueue swipeKeys_;
    std::string dataFolder_;
};

} // namespace desktop
