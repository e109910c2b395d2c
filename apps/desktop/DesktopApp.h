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
#include "InstanceLock.h"
#include "KeyboardSwipe.h"
#include "ScriptPlayer.h"
#include "ToastOverlay.h"
#include "engine/backends/sdl/SdlBackend.h"
#include "resume/GameRecord.h"

class DesktopHost;
class GameApp;

namespace desktop {

class SdlDialogs;

class DesktopApp : private ScriptTarget {
public:
    explicit DesktopApp(DesktopOptions options);
    ~DesktopApp() override;

    /// Exit statuses of run().
    static constexpr int kCannotStart = 1;
    static constexpr int kScriptFailed = 2;
    static constexpr int kFolderInUse = 3;
    static constexpr int kScreenshotFailed = 4;

    /// Runs the game until the window closes, the game quits, the script ends or the time is
    /// up. Returns the process exit status: 0, or one of the above.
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
    /// Chooses and makes the data folder and becomes its one instance; false when another
    /// numbrel has it (said on standard error).
    bool claimDataFolder();
    /// Reads --replay's record; false (and a message naming the line) when it does not parse.
    bool loadReplay();
    void prepareFolders();
    void screenshotWritten(bool written);
    void startHost();
    void installAudio();
    /// Minimum size, icon, and the size and place the player left the window at.
    void placeWindow(engine::SdlBackend::Options& backendOptions);
    /// Writes the window's size and place to the data folder for the next run.
    void rememberWindowPlace();
    void beforeFrame(const engine::SdlBackend::FrameInfo& info);
    void onKey(const std::string& keyName);
    /// Ends the run once the frame asked for by --screenshot-after is written.
    void finish();

    // ScriptTarget
    void pointerDown(engine::Vec2 p) override;
    void pointerMove(engine::Vec2 p) override;
    void pointerUp(engine::Vec2 p) override;
    void backKey() override;
    void key(const std::string& name) override;
    std::pair<engine::Vec2, engine::Vec2> swipePath(int direction) override;
    bool startEndless(int goalType) override;
    bool startDaily(int slot) override;
    void answerDate(int year, int month, int day) override;
    void failDate() override;
    void enterBackground() override;
    void enterForeground() override;
    void dump() override;
    bool holdsScript() const override { return dumpShotsWaiting_ > 0; }

    DesktopOptions options_;
    std::string dataFolder_;
    std::string hostLanguage_; ///< the language the host answers with
    InstanceLock instanceLock_;
    ScriptSetup scriptSetup_;
    std::unique_ptr<ScriptPlayer> script_;
    std::unique_ptr<resume::GameRecord> replay_;
    bool replayStarted_ = false;
    bool replayLive_ = false; ///< the record is played through and the player has the game
    ToastOverlay replaySign_; ///< says, while a record plays, that it is a replay
    void showReplayState();
    std::string scratchDataDir_; ///< made for a replay, removed at the end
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
    double nextShowCheckWall_ = 0.0;
    bool screenshotRequested_ = false;
    bool screenshotDone_ = false;
    int dumpShots_ = 0;        ///< pictures asked for by dump lines (--shot-at-dumps)
    int dumpShotsWaiting_ = 0; ///< of those, not yet written
    bool finishing_ = false;
    std::unique_ptr<BoardSwipeKeys> swipeKeys_;
};

} // namespace desktop
