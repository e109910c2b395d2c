#pragma once
// What the rest of the game, the tools and the tests may ask of a play scene: its phase, the
// moves a player or a tool makes on it, the board set-ups tests use, and its read-only probe.
// GameScene (GameScene.h) is the one play scene; only src/board and the code that builds a scene
// from its parts need that header, so changing the scene's insides rebuilds little else.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/InspectableScene.h"
#include "app/KeyboardFocus.h"
#include "board/BoardView.h"
#include "board/GameSceneProbe.h"
#include "board/GoalModes.h"
#include "board/PlayPhase.h"
#include "board/PlaySelection.h"
#include "engine/core/Node.h"
#include "engine/core/Types.h"
#include "rules/Direction.h"

namespace engine {
class Label;
} // namespace engine

// Declared only, so that what names the scene is not rebuilt whenever the rules change.
namespace rules {
struct BoardState;
struct Tile;
} // namespace rules

class GameApp;
class GameTile;
class RulesTrace;

class PlayScene : public engine::Scene, public InspectableScene {
public:
    /// The rules' four swipe directions, named here as PlayScene::Up and so on.
    using enum rules::Direction;
    /// A row's slots, slot 0 first. The tiles belong to the scene.
    using Row = BoardView::Row;

    ~PlayScene() override = default;

    /// A play scene built from GameApp's current selection; null when it cannot be built.
    static std::unique_ptr<PlayScene> create();
    /// A play scene for this selection instead of GameApp's. Without an application only the
    /// rules' board is built (dealt, nothing drawn), so tools and tests can play it by the rules.
    static std::unique_ptr<PlayScene> create(const PlaySelection& selection);
    /// A play scene of this selection rebuilt from a settled board of its game (what the board
    /// holds between moves): nothing is drawn or dealt, and every tile, label and timer shows
    /// that board. Play goes on from START, as in any game.
    static std::unique_ptr<PlayScene> create(const PlaySelection& selection,
                                             const rules::BoardState& settled);
    /// A listener to what the scenes hand the rules (one for every play scene); null for none.
    static void setRulesTrace(RulesTrace* trace);

    // ==== Phase ==================================================================================
    virtual PlayPhase phase() const = 0;
    /// START has not been pressed: the instructions panel, or a tutorial level (which keeps that
    /// meaning for the settings button after its end).
    virtual bool awaitingStart() const = 0;
    virtual bool gameEnded() const = 0;
    virtual bool isDetonatorType() const = 0;
    /// Selector and detonator types: a per-move timer runs.
    virtual bool isTimedMoveType() const = 0;

    // ==== The board ==============================================================================
    /// The lock flag of that direction's row; false for anything but 0..3.
    virtual bool isDirectionLocked(int direction) const = 0;
    /// Sets a row's lock flag (the board set-ups of the tutorial and of tests).
    virtual void setDirectionLocked(int direction, bool locked) = 0;
    virtual int unlockedRowCount() const = 0;
    virtual bool allRowsLocked() const = 0;
    /// The queue moves up one place (the next tile becomes the centre), as after a placement.
    virtual void changeCenterTileValues() = 0;
    /// Places the centre tile in a random unlocked row, as a swipe would (lastDirection kept).
    virtual void assignRandomTile() = 0;
    /// Any text on a row's label ("0/11", "13/11"), a side label fitted beside the centre tile.
    virtual void showRowText(engine::Label* label, const std::string& text) = 0;
    /// The lock look of one row: its label when open, its lock icon when locked.
    virtual void showUILock(bool locked, engine::Label* rowLabel) = 0;
    virtual void updateProgressLabel() = 0;
    /// The board tile a sweep visits at index 0..27 (top row, right column, bottom row, left
    /// column, each in slot order); null outside that.
    virtual GameTile* sweepTile(int index) const = 0;

    // ==== What a player does =====================================================================
    virtual void touchMoved(engine::Vec2 start, engine::Vec2 current) = 0;
    /// A touch began on the scene with input enabled: controls first, else it may swipe.
    virtual void screenTapped(engine::Vec2 location) = 0;
    /// The arrow keys are swipes while the board is live; on a panel they move the focus.
    virtual bool boardTakesArrowKeys() const = 0;
    /// Replaces this scene by a new play scene made from GameApp's current selection.
    virtual void restartScene() = 0;
    /// Back to the title scene.
    virtual void quitScene() = 0;
    /// The START button's own press (sound, dip), then the start of play.
    virtual void startButtonPressed() = 0;
    /// The second half of START: input opens and the game's timers and music start.
    virtual void pressedStartPhase2() = 0;
    /// The results' restart-or-next button: chooses what to play, then restarts the scene.
    virtual void resultsNextPressed() = 0;
    virtual void gameover(bool success) = 0;
    virtual void playTileSfx(int note) = 0;

    // ==== Test set-up ===========================================================================
    /// What presetCentreTile puts in the centre.
    enum class PresetTile { Number, Star, Mimic, Stuck };
    /// Replaces the centre tile's content (a number, or a special tile) without effects.
    virtual void presetCentreTile(PresetTile kind, int number = 0) = 0;
    /// Fills a row's first slots with numbers (0 leaves a slot empty) and shows its sum.
    virtual void presetRow(int direction, const std::vector<int>& numbers) = 0;
    /// Puts content in one slot, on the board and on its tile, without effects.
    virtual void presetSlot(int direction, int slot, const rules::Tile& content) = 0;
    /// Replaces the content of a queue tile (0 centre, 1 next, 2 third) without effects.
    virtual void presetQueueTile(int index, const rules::Tile& content) = 0;
    /// Marks the game won or not, as the results' buttons read it.
    virtual void presetWon(bool won) = 0;
    /// A live board at once, for the rules' own tests and tools: the pre-game panel closed (or
    /// a tutorial level's intro finished) without timers, music or the tutorial panel.
    virtual void startPlayAtOnce() = 0;

    // ==== What tests and tools read and do ======================================================
    /// A read-only view of the scene's state, for tests and tools.
    virtual GameSceneProbe probe() const = 0;
    /// The swipe length that counts as a swipe, in points.
    virtual void setSwipeThreshold(float points) = 0;
    /// Queues a notification text of the scene's own.
    virtual void notify(const std::string& text, bool quick) = 0;
    /// Opens or closes the panel over the board, as the settings button does.
    virtual void showPanel(bool show) = 0;
    /// Before START: the panel's settings view instead of the instructions, or back.
    virtual void showPregameSettings(bool settings) = 0;
    /// Restarts the per-move fuse of a timed-move game.
    virtual void startMoveTimer() = 0;

    // ==== Goal icons ============================================================================
    static constexpr int kIconTag = goalmodes::kIconTag;
    /// The board reveal's repeating action on the timers' node.
    static constexpr int kIntroActionTag = 1337;
    /// The single modes (0..8) a goal type combines, first and second; -1 for none.
    static std::pair<int, int> modesForGoalType(int goalType) {
        return goalmodes::modesForGoalType(goalType);
    }

    // The scene's only public state: the rules' board, the application, whether input is taken,
    // and the keyboard focus. Everything else is read through probe().
    /// The board, the queue, the streaks, the goal and the timers as the rules keep them. Every
    /// decision is the rules' (src/rules); the scene plays the outcomes and its tiles show them.
    rules::BoardState& board;
    GameApp* app = nullptr;
    bool inputEnabled = true;
    std::unique_ptr<KeyboardFocus> keyFocus;

protected:
    explicit PlayScene(rules::BoardState& rulesBoard) : board(rulesBoard) {}
};
