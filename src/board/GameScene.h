#pragma once
// The play scene: a square frame of four rows of seven slots around the centre tile, the
// three-tile queue, and the HUD around them. It presents the rules (src/rules): a swipe or a
// fuse starts a move in the rules (rules/Move.h), and the scene waits each step's delay with
// its actions, runs the step in the rules and shows what it did; it decides no rule itself.
// Between moves everything it shows of the game is drawn from board (drawBoard).
//
// Its parts: what it draws of the board (BoardView) and the HUD (Hud), plain nodes and places;
// and the collaborators it owns, each in its own files here: the notification queue
// (NotificationQueue), the move timers' display (TimerDisplay), the panel over the board
// (InstructionPanel), the results (ResultsPanel) and the tutorial script (TutorialScript, which
// owns every tutorial step). A collaborator gets the parts it draws on and a small Host
// interface for what it asks of the scene; none sees the scene itself. Its phase (PlayPhase)
// changes in setPhase only, and taps route through one table (GameSceneInput.cpp).
//
// Files: GameScene.cpp (set-up and HUD), GameSceneBoard.cpp (board and tile supply),
// GameSceneSwipe.cpp (swipes and placement), GameSceneClear.cpp (clears and unlocks),
// GameSceneInput.cpp (tap routing and keys), GameSceneScoring.cpp (goal progress),
// GameSceneEnd.cpp (game end and results), GameSceneStart.cpp (HUD squares, buttons, the start
// of play). The rest of the game, the tools and the tests see it as a PlayScene (PlayScene.h)
// and read its state through probe() (GameSceneProbe.h).

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "board/BoardView.h"
#include "board/GameSceneProbe.h"
#include "board/GoalModes.h"
#include "board/Hud.h"
#include "board/InstructionPanel.h"
#include "board/NotificationQueue.h"
#include "board/PlayPhase.h"
#include "board/PlayScene.h"
#include "board/PlaySelection.h"
#include "board/ResultsPanel.h"
#include "board/RulesTrace.h"
#include "board/TimerDisplay.h"
#include "board/TutorialScript.h"
#include "engine/core/Action.h"
#include "engine/core/Node.h"
#include "engine/core/Types.h"
#include "rules/Direction.h"
#include "scenery/AnimatedBackground.h"

namespace engine {
class Label;
class Sprite;
class SkeletonAnimation;
} // namespace engine

// Declared only, so that what names the scene is not rebuilt whenever the rules change.
namespace rules {
struct BoardState;
struct Evaluation;
struct MoveStart;
struct StepOutcome;
struct Tile;
enum class MoveStep : uint8_t;
} // namespace rules

class GameApp;
class GameTile;

class GameScene final : public PlayScene,
                        private NotificationQueue::Host,
                        private TimerDisplay::Host,
                        private ResultsPanel::Host,
                        private InstructionPanel::Host,
                        private TutorialScript::Host {

public:
    bool init() override;

    // ==== Phase ==================================================================================
    PlayPhase phase() const override { return phase_; }
    bool awaitingStart() const override {
        return phase_ == PlayPhase::PreGame || phase_ == PlayPhase::Tutorial ||
               (phase_ == PlayPhase::Ended && endedBeforeStart_);
    }
    bool gameEnded() const override { return phase_ == PlayPhase::Ended; }

    // ==== Goal ===================================================================================
    bool isPanicType() const;
    bool isReboundType() const;
    bool isSelectorType() const;
    bool isDetonatorType() const override;
    bool isCompactorType() const;
    bool isClearanceType() const;
    bool isPerfectionType() const;
    bool isSurvivalType() const;
    bool isTimedMoveType() const override;

    // ==== Scene assembly and HUD (GameScene.cpp) =================================================
    /// Visible controls by member name (settingsButton, the toggles, startButton, the panel's
    /// buttons, the results' buttons).
    std::vector<std::pair<std::string, const engine::Node*>> tappableControls() const override;
    /// START on the instructions, the results' next (or quit when there is no next), and on the
    /// settings view the settings button, which closes it (resume).
    std::string mainControl() const override;

    // ==== Board and tile supply (GameSceneBoard.cpp) ==============================================
    /// Draw order of the queue: the centre tile above the two that follow it.
    static constexpr int kQueueTileZ = 2;
    static constexpr int kCentreTileZ = 3;
    /// Shows what a board slot or queue place holds on its tile: the one way a rules tile
    /// becomes a tile's look (a number with or without its place effects).
    static void showTileContent(GameTile* tile, const rules::Tile& content, bool withEffect);
    /// Shows a queue tile's content (the queue tiles have no place effects).
    static void showQueueTile(GameTile* tile, const rules::Tile& content);
    void changeCenterTileValues() override;
    void assignTileOutlineSkin();
    bool isDirectionLocked(int direction) const override;
    void setDirectionLocked(int direction, bool locked) override;
    int unlockedRowCount() const override;
    bool allRowsLocked() const override;
    /// Shows the whole board as the rules hold it: every slot and queue tile, the row sums,
    /// locks and rebound marks, the centre's outline, the goal progress and the time left.
    /// Between moves the scene's board is a picture of this alone (with the selection).
    void drawBoard();
    void assignRandomTile() override;

    /// "sum/11" on the row's label; the side labels shrink while the sum is negative.
    void showRowSum(int direction, int sum);
    void showRowText(engine::Label* label, const std::string& text) override;
    void showUILock(bool locked, engine::Label* rowLabel) override;
    /// Forever tints node through the colours of the left, top, right and bottom rows.
    void multiColourNode(engine::Node* node, float period);

    // ==== Swipes and placement (GameSceneSwipe.cpp) ===============================================
    void touchMoved(engine::Vec2 start, engine::Vec2 current) override;
    /// True when a placement started.
    bool assignTile(Row& row, engine::Label* label, int direction);
    /// Plays what a swipe or a placement the rules began did; true when a placement started.
    bool playMoveStart(const rules::MoveStart& start);
    /// Runs the move's next step in the rules; expected is the step this point of the scene's
    /// timeline shows (a mismatch is logged as an error).
    rules::StepOutcome runMoveStep(rules::MoveStep expected);
    void traceInput(RulesInput::Kind kind, int value = 0, bool flag = false) const;
    /// The board was set from outside a move (a deal, the tutorial, a preset).
    void traceBoardSet() const;
    void makeReboundTileMove(int direction);
    void processTileChange(int slot, Row& row, engine::Label* label);
    void continueTileChange(int slot, Row& row, engine::Label* label);
    void processStarChange(Row& row, engine::Label* label);
    void reenableTouch();
    void reenableTouchOnly();
    void reboundMoveMade();
    void setRebound(Row& row, bool on);

    // ==== Clears and unlocks (GameSceneClear.cpp) ================================================
    void clearTiles(Row& row, engine::Label* label);
    void clearRow(Row& row, engine::Label* label);

    // ==== Input routing (GameSceneInput.cpp) =====================================================
    void screenTapped(engine::Vec2 location) override;
    bool boardTakesArrowKeys() const override;
    /// The back key: a tap on the results' quit button once the game has ended, on the settings
    /// button before that. Ignored while the hourglass is up or a move resolves.
    void backKeyReleased();
    void restartScene() override;
    void quitScene() override;
    /// Flip a switch and re-skin every button that shows it.
    void musicPressed();
    void sfxPressed();
    void vibratePressed();

    // ==== Scoring and notifications (GameSceneScoring.cpp) =======================================
    /// The caption's localisation key: "TILES", "PERFECT_11s", "ANY_11" or "SCORE".
    const char* goalCaptionKey() const;
    void updateProgressLabel() override;
    void createScoreDisplays();

    // ==== Mode timers (TimerDisplay) ============================================================
    /// What a move timer running out does: a detonator loses, a selector places the tile itself.
    void detonatorFinished();
    void selectorFinished();

    // ==== Game end (GameSceneEnd.cpp) ============================================================
    /// Highest note file there is ("1.mp3" .. "15.mp3").
    static constexpr int kHighestNote = 15;
    void gameover(bool success) override;
    /// Per-frame steps of the closing sweeps.
    void completeAnim(float dt);
    void completeAnimDetonate(float dt);
    /// The level-start report of a campaign game (none in endless play).
    void reportLevelStartAnalytics();
    void resultsNextPressed() override;
    GameTile* sweepTile(int index) const override;
    void playTileSfx(int note) override;
    void playStarSfx();
    void playUnlockSound(float dt);
    void playFullPerfectSound();

    // ==== HUD squares, buttons and the start of play (GameSceneStart.cpp) ========================
    static std::string getModeIconTextureForMode(int mode) { return goalmodes::modeIconTexture(mode); }
    static std::string getHudIconTextureForMode(int mode) { return goalmodes::hudIconTexture(mode); }
    /// The localisation key of a mode's instruction text; empty outside 0..8.
    static const char* instructionKeyForMode(int mode) { return goalmodes::instructionKey(mode); }
    void getIconsForGoal(int goalType);
    engine::Sprite* createIconSquare(const std::string& frame, engine::Color3B colour);
    engine::Sprite* createNumberSquare(int n, engine::Color3B colour, engine::Vec2 position,
                                       const engine::Node* reference, engine::Node* parent);
    void startButtonPressed() override;
    void pressedStart();
    void pressedStartPhase2() override;
    /// The press effect of a skeletal button; action runs as the effect ends, and input comes
    /// back a moment later.
    void buttonPressSpine(engine::SkeletonAnimation* button, std::function<void()> action, bool withSound);
    /// One step of the board reveal at the start of play.
    void introBlanks();

    // ==== Test set-up and what tests and tools read and do (PlayScene) ==========================
    void presetCentreTile(PresetTile kind, int number = 0) override;
    void presetRow(int direction, const std::vector<int>& numbers) override;
    void presetSlot(int direction, int slot, const rules::Tile& content) override;
    void presetQueueTile(int index, const rules::Tile& content) override;
    void presetWon(bool won) override { gameWon = won; }
    void startPlayAtOnce() override;
    GameSceneProbe probe() const override;
    void setSwipeThreshold(float points) override { swipeThreshold = points; }
    void notify(const std::string& text, bool quick) override { notifications.add(text, quick); }
    void showPanel(bool show) override { panel.showInstructionsOrSettings(show); }
    void showPregameSettings(bool settings) override { panel.settingsTogglePregame(settings); }
    void startMoveTimer() override { timers.startMoveTimer(); }

    /// A scene rebuilt from a saved board: its timers run on from the board's clocks.
    void resumeTimersFromBoard() { timers.resumeFromBoard(); }
    /// Plays a swipe from the board's centre by an offset, as a finger would (a new touch).
    void replaySwipe(engine::Vec2 offset) {
        touchConsumed = false;
        touchMoved(engine::Vec2(), offset);
    }

    /// The scene itself, for the code that needs more of it than PlayScene (the resume): as
    /// PlayScene::create, which the rest of the game uses.
    static std::unique_ptr<GameScene> create();
    static std::unique_ptr<GameScene> create(const PlaySelection& selection);
    static std::unique_ptr<GameScene> create(const PlaySelection& selection,
                                             const rules::BoardState& settled);

    // Public for engine::Node::create; the scene is made through create.
    GameScene();
    explicit GameScene(const PlaySelection& selection);
    GameScene(const PlaySelection& selection, const rules::BoardState& settled);
    ~GameScene() override;

private:
    // ==== The scene's parts ======================================================================
    BoardView view_;
    Hud hud_;
    /// The drifting tiles behind everything. Its per-frame update captures its address, so it
    /// stays a member of the scene.
    scenery::AnimatedBackground background;

    int32_t goalType = 0;
    int32_t levelIndex = 0; ///< 0-based campaign index, -1 in endless play
    bool isEndlessMode = false;
    bool isDailyMode = false;

    bool touchConsumed = false;
    /// Placements begun so far. A hand-back planned before one began (the end of a bounce or of
    /// a button's press) must not reopen input in the middle of it.
    int placementsStarted = 0;
    float swipeThreshold = 0.0f; ///< points
    bool gameWon = false;
    int sweepIndex = 0;

    // The collaborators, each given the parts it draws on and this scene as its small host.
    NotificationQueue notifications{view_, *this};
    TimerDisplay timers{board, view_, *this};
    ResultsPanel results{board, view_, hud_, *this};
    InstructionPanel panel{view_, hud_, *this};
    TutorialScript tutorial{board, view_, hud_, *this};

    // ==== What the collaborators ask of the scene (their Host interfaces) ========================
    // Notifications.
    GameApp* notificationApp() const override { return app; }
    engine::Node& notificationLayer() override { return *this; }
    bool notificationsHeld() const override;
    bool selectorGame() const override { return isSelectorType(); }
    /// Also the results' tint.
    void tintThroughRows(engine::Node* node, float period) override { multiColourNode(node, period); }
    // Timers.
    GameApp* timerApp() const override { return app; }
    engine::Node& timerLayer() override { return *this; }
    int32_t timerGoalType() const override { return goalType; }
    bool timersHeld() const override { return gameEnded(); }
    void traceTimerInput(RulesInput::Kind kind) override { traceInput(kind); }
    void panicRanOut() override { gameover(false); }
    void fuseRanOut(bool detonator) override;
    // Results.
    GameApp* resultsApp() const override { return app; }
    engine::Node& resultsLayer() override { return *this; }
    ResultsPanel::Game resultsGame() const override {
        return {gameWon, levelIndex, isEndlessMode, isDailyMode};
    }
    // The panel over the board.
    GameApp* panelApp() const override { return app; }
    engine::Node& panelLayer() override { return *this; }
    InstructionPanel::Goal panelGoal() const override {
        return {goalType, levelIndex, isEndlessMode, isDailyMode};
    }
    engine::Node* tutorialOverlay() const override { return tutorial.tutorialOverlay; }
    void showRowLock(int direction) override;
    void panelPausesPlay(bool paused) override;
    void holdMovers(bool hold) override;
    engine::Sprite* makeNumberSquare(int n, engine::Color3B colour, engine::Vec2 position,
                                     const engine::Node* reference, engine::Node* parent) override {
        return createNumberSquare(n, colour, position, reference, parent);
    }
    // The tutorial (showRowText is the scene's own, public).
    GameApp* tutorialApp() const override { return app; }
    engine::Node& tutorialLayer() override { return *this; }
    int tutorialLevel() const override { return levelIndex; }
    bool inputTaken() const override { return inputEnabled; }
    void takeInput(bool taken) override { inputEnabled = taken; }
    void handBackTouch() override { reenableTouchOnly(); }
    void tutorialWon() override { gameover(true); }
    void startFreePlay() override;
    void restartLevel() override { restartScene(); }
    void reportLevelStart() override { reportLevelStartAnalytics(); }
    void boardSetByScript() override { traceBoardSet(); }

    /// The one place the phase changes.
    void setPhase(PlayPhase next);
    PlayPhase phase_ = PlayPhase::PreGame;
    bool endedBeforeStart_ = false;

    /// One row of the tap routing table: a control (none: anywhere), the phases it answers in,
    /// before or after START, what must be up, and what a tap there does.
    enum class TapStart : uint8_t { Either, Before, After };
    struct TapRoute {
        const engine::Node* (*control)(const GameScene&);
        PhaseSet phases;
        /// Before or after START (or either).
        TapStart start;
        /// What must be up (kPanelUp, ...), all of it; kAlways for nothing.
        uint8_t needs;
        void (GameScene::*action)();
    };
    static const TapRoute kTapRoutes[];
    // What a tap route may need to be up.
    static constexpr uint8_t kAlways = 0;
    static constexpr uint8_t kPanelUp = 1;
    /// The panel shows the instructions (before START: with START).
    static constexpr uint8_t kInstructionsUp = 2;
    /// The panel shows its settings view before START.
    static constexpr uint8_t kPregameSettingsUp = 4;
    /// The tutorial's panel rests and takes taps.
    static constexpr uint8_t kTutorialTakesTaps = 8;
    // Actions of the tap routes (GameSceneInput.cpp).
    void passTapToTutorial() { tutorial.tutorialTap(); }
    void settingsTapped();
    void musicTapped();
    void sfxTapped();
    void vibrateTapped();
    void panelQuitTapped();
    void panelRestartTapped();
    void panelMusicTapped();
    void panelSfxTapped();
    void swallowTap();
    void closePregameSettings();
    void closePausePanel();
    void resultsNextTapped();
    void resultsQuitTapped();

    void readSelection();
    void applySelection(const PlaySelection& selection);
    std::optional<PlaySelection> givenSelection_;
    /// What board refers to.
    std::unique_ptr<rules::BoardState> board_;
    /// A settled board to rebuild the scene from, instead of a new deal.
    std::unique_ptr<rules::BoardState> givenBoard_;
    void buildBoard();
    void buildQueue(GameTile* measuringTile);
    void buildStartingQueue();
    void buildRowLabels();
    void chooseMusic();
    void presetTutorialBoard();
    void installTouchListener();
    void installKeyListener();
    // HUD (GameScene.cpp).
    void buildProgressTab();
    void buildLevelTab();
    void buildSettingsButton();
    void buildInGameToggles();
    void startTutorialLevelAtOnce();
    void greyOutBoardUntilStart();
    void fitCaptionsForLanguage();
    // Results (GameSceneEnd.cpp).
    void fadePlayingHud();
    void startClosingEffects();

    /// Where the centre tile heads for when it slides or bounces towards a row.
    engine::Vec2 slideTarget(int direction);
    void lockOutRow(Row& row, engine::Label* label, const rules::Evaluation& e);
    /// What follows a lock-out on screen: the lost game, the notes, the tutorial's explanation.
    /// True when the tutorial took over (control stays with its panel).
    bool showLockOutOutcome(Row& row, engine::Label* label, const rules::Evaluation& e);
    /// The lock effect and sound of a row that refuses a tile or locks out.
    void playRowLockEffect(Row& row, engine::Label* label, double animationDelay);
    /// Runs fn after seconds on the scene (at once, in this call, when seconds is 0).
    // The call-back is stored in the action itself (no std::function), so the timers a move
    // sets take nothing from the heap once the action pools are warm.
    template <class F> void after(double seconds, F&& fn) {
        if (seconds <= 0.0) {
            fn();
            return;
        }
        runAction(engine::sequence(engine::delayTime(seconds), engine::callFunc(std::forward<F>(fn))));
    }
};
