#pragma once
// The play scene: a square frame of four rows of seven slots around the centre tile, the
// three-tile queue, and the rules that turn a swipe into a placement, a clear or a lock-out.
//
// Every rule step is a timed action on this scene or on its tiles, so the whole game runs on
// the engine's clock. The members are public because the scene's subsystems (board, swipe,
// clear, scoring, timers, game end, tutorial, panels) live in separate files and read each
// other's state; the tests read it too.
//
// Files: GameScene.cpp (set-up), GameSceneBoard.cpp (board and tile supply), GameSceneSwipe.cpp
// (swipes and placement), GameSceneClear.cpp (clears and unlocks), GameSceneInput.cpp (touch
// routing), GameSceneScoring.cpp, GameSceneTimers.cpp, GameSceneEnd.cpp, GameSceneTutorialHooks.cpp.

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Node.h"
#include "engine/core/Types.h"

namespace engine {
class Label;
class Sprite;
class SkeletonAnimation;
} // namespace engine

class GameApp;
class GameTile;

class GameScene : public engine::Scene {
public:
    /// The four swipe directions; each owns one row of seven slots.
    enum GameDirections : int32_t { Up = 0, Right = 1, Down = 2, Left = 3 };
    /// A row's slots, slot 0 first. The tiles belong to the scene.
    using Row = std::vector<GameTile*>;

    GameScene();
    ~GameScene() override;

    /// A play scene built from GameApp's current selection; null when it cannot be built.
    static std::unique_ptr<GameScene> create();
    bool init() override;

    // ==== Goal ===================================================================================
    int32_t goalType = 0;
    int32_t levelIndex = 0; ///< 0-based campaign index, -1 in endless play
    bool isEndlessMode = false;
    bool isDailyMode = false;
    bool isPanicType() const;
    bool isReboundType() const;
    bool isSelectorType() const;
    bool isDetonatorType() const;
    bool isCompactorType() const;
    bool isClearanceType() const;
    bool isPerfectionType() const;
    bool isSurvivalType() const;
    /// Selector and detonator types: a per-move timer runs.
    bool isTimedMoveType() const;

    // ==== Board and tile supply (GameSceneBoard.cpp) ==============================================
    Row rowUp, rowRight, rowDown, rowLeft;
    /// All 28 row tiles in creation order: bottom row, left column, top row, right column.
    std::vector<GameTile*> allRowTiles;
    int rowCapacity = 7;
    engine::Label* labelUp = nullptr;
    engine::Label* labelRight = nullptr;
    engine::Label* labelDown = nullptr;
    engine::Label* labelLeft = nullptr;
    bool lockedUp = false, lockedRight = false, lockedDown = false, lockedLeft = false;
    engine::Sprite* lockIconUp = nullptr;
    engine::Sprite* lockIconRight = nullptr;
    engine::Sprite* lockIconDown = nullptr;
    engine::Sprite* lockIconLeft = nullptr;
    GameTile* centreTile = nullptr;
    GameTile* nextTile = nullptr;
    GameTile* thirdTile = nullptr;
    engine::Vec2 centrePos, nextPos, thirdPos;
    float centreScale = 1.0f, nextScale = 1.0f, thirdScale = 1.0f;
    /// The outline behind the centre tile that tells what it is (hidden in detonator games).
    engine::SkeletonAnimation* centreOutline = nullptr;
    int minNumber = -3;
    int maxNumber = 5;
    int mimicChance = 0, stuckChance = 0, starChance = 0; ///< percent
    /// Minus the number of consecutive queue draws below 1.
    int nonPositiveRun = 0;
    bool placedStar = false, placedMimic = false, placedStuck = false;
    int placedNumber = 0;
    int lastDirection = -1;

    // Geometry, fixed at set-up.
    engine::Size winSize;
    engine::Vec2 boardCentre;
    /// One standard tile blank at its standard scale (tileW x tileH).
    engine::Size tileSize;
    float blankScale = 1.0f;
    float rowLabelScale = 1.0f;
    /// Colour theme (0 blue, 1 pink, 2 orange, 3 purple) of each direction's row.
    std::array<int, 4> rowTheme{{0, 1, 2, 3}};

    /// Draw order of the queue: the centre tile above the two that follow it.
    static constexpr int kQueueTileZ = 2;
    static constexpr int kCentreTileZ = 3;
    /// Requests for assignTileNumber besides a plain number.
    static constexpr int kNormalDraw = -100;
    static constexpr int kPositiveDraw = -90;
    void assignTileNumber(GameTile* tile, int request);
    void changeCenterTileValues();
    void assignTileOutlineSkin();
    /// The lock flag of that direction's row; false for anything but 0..3.
    bool isDirectionLocked(int direction) const;
    void setDirectionLocked(int direction, bool locked);
    int unlockedRowCount() const;
    bool allRowsLocked() const;
    bool anyRowLocked() const;
    /// Places the centre tile in a random unlocked row, as a swipe would (lastDirection kept).
    void assignRandomTile();

    Row& rowForDirection(int direction);
    engine::Label* labelForDirection(int direction) const;
    engine::Sprite* lockIconForDirection(int direction) const;
    /// Direction of one of the four rows, -1 for any other list.
    int directionOfRow(const Row& row) const;
    /// Slots taken by a number, a stuck tile or a mimic.
    static int occupiedCount(const Row& row);
    static int rowSum(const Row& row);
    /// First empty slot in slot order, -1 when the row is full.
    static int firstFreeSlot(const Row& row);
    /// "sum/11" on the row's label; the side labels shrink while the sum is negative.
    void showRowSum(int direction, int sum);
    /// The lock look of one row: its label when open, its lock icon when locked.
    void showUILock(bool locked, engine::Label* rowLabel);
    /// Forever tints node through the colours of the left, top, right and bottom rows.
    void multiColourNode(engine::Node* node, float period);

    // ==== Swipes and placement (GameSceneSwipe.cpp) ===============================================
    bool inputEnabled = true;
    bool touchConsumed = false;
    float swipeThreshold = 0.0f; ///< points
    engine::Color3B lockoutColour;
    void touchMoved(engine::Vec2 start, engine::Vec2 current);
    /// True when a placement started.
    bool assignTile(Row& row, engine::Label* label, int direction);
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
    /// A touch began on the scene with input enabled: controls first, else it may swipe.
    void screenTapped(engine::Vec2 location);

    // ==== Scoring and notifications (GameSceneScoring.cpp) =======================================
    int goalProgress = 0;
    int goalValue = 0;
    int lastClearScore = 0;
    int lastClearCount = 0;
    int comboCount = 0;
    int perfectStreak = 0;
    bool lastClearPerfect = false;
    bool showGoalInProgress = true;
    std::deque<std::pair<std::string, bool>> notificationQueue; ///< (text, quick)
    engine::Label* notificationLabel = nullptr;
    /// Every notification text put on screen so far, in order.
    std::vector<std::string> notificationsShown;
    float notificationScale = 1.0f;
    engine::Label* progressLabel = nullptr;
    engine::Label* goalCaption = nullptr;
    /// Points of the k-th removed tile of a clear (k from 1).
    static int clearPointsForTile(int k);
    /// Score tag of the k-th removed tile, by goal family.
    int scoreTagValue(int k, bool perfect) const;
    /// Records a clear: points, tiles removed, slots accounted, perfect.
    void recordClear(int points, int removed, int accounted, bool perfect);
    /// Records the tiles an unlock emptied (survival games count them).
    void recordUnlock(int emptied);
    bool isGoalReached() const;
    void updateProgressLabel();
    void createScoreDisplays();
    void scoreAddNotification(bool quick);
    void comboNotification();
    void scoreNotification();
    void addNotification(const std::string& text, bool quick);
    void checkNotifications();
    void finishNotificationMove();

    // ==== Mode timers (GameSceneTimers.cpp) ======================================================
    float goalTime = 30.0f;
    float timeLeft = 30.0f;
    float detonatorSeconds = 3.1f;
    float selectorSeconds = 3.1f;
    engine::Node* timerNode = nullptr;
    engine::Label* timerLabel = nullptr;
    engine::SkeletonAnimation* modeTimer = nullptr;
    int panicSfxId = -1;
    /// Action tags on timerNode.
    static constexpr int kMoveTimerTag = 1;
    static constexpr int kPanicTickTag = 2;
    static constexpr int kCountdownSoundTag = 3;
    void createTimerDisplays();
    void startTimer();
    void timerUpdate();
    void stopTimer();
    void playPanicCountdownSfx();
    void startDetonatorTimer();
    void stopDetonatorTimer();
    void detonatorFinished();
    void selectorFinished();
    void reenableSelectorTimer();

    // ==== Game end (GameSceneEnd.cpp) ============================================================
    bool gameEnded = false;
    bool gameWon = false;
    int sweepIndex = 0;
    engine::SkeletonAnimation* resultsQuitButton = nullptr;
    engine::SkeletonAnimation* resultsNextButton = nullptr;
    /// The results title's text once the results panel shows; empty before.
    std::string resultsTitle;
    void gameover(bool success);
    void playTileSfx(int note);
    void playStarSfx();
    void playUnlockSound(float dt);
    void playFullPerfectSound();

    // ==== Tutorial hooks (GameSceneTutorialHooks.cpp) ============================================
    int tutorialStep = -1;
    bool firstLockoutExplained = false;
    bool tutorialTapEnabled = true;
    engine::Node* tutorialOverlay = nullptr;
    engine::SkeletonAnimation* swipeHint = nullptr;
    void showTutorialPanel();
    void checkTuteStatus(bool advance);
    void initialTutePanelShow();
    void tutePanelChange();

    // ==== Test set-up ===========================================================================
    /// What presetCentreTile puts in the centre.
    enum class PresetTile { Number, Star, Mimic, Stuck };
    /// Replaces the centre tile's content (a number, or a special tile) without effects.
    void presetCentreTile(PresetTile kind, int number = 0);
    /// Fills a row's first slots with numbers (0 leaves a slot empty) and shows its sum.
    void presetRow(int direction, const std::vector<int>& numbers);

    GameApp* app = nullptr;

private:
    void readSelection();
    void chooseSpecialChances();
    void buildBoard();
    void buildQueue(GameTile* measuringTile);
    void buildStartingQueue();
    void buildRowLabels();
    void chooseMusic();
    void presetTutorialBoard();
    void installTouchListener();

    /// Where the centre tile heads for when it slides or bounces towards a row.
    engine::Vec2 slideTarget(int direction);
    void lockOutRow(Row& row, engine::Label* label, int direction);
    /// The lock effect and sound of a row that refuses a tile or locks out.
    void playRowLockEffect(Row& row, engine::Label* label, double animationDelay);
    /// Runs fn after seconds on the scene (at once, in this call, when seconds is 0).
    void after(double seconds, std::function<void()> fn);
};
