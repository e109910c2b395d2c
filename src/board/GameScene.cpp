// Building the play scene from GameApp's current selection, and its HUD: the tabs, the
// settings button and the in-game toggles.

#include "board/GameScene.h"
#include "board/SceneLayout.h"

#include "app/GameApp.h"
#include "engine/core/Action.h"
#include "engine/core/Director.h"
#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/graphics/Label.h"
#include "engine/graphics/LayerColor.h"
#include "engine/graphics/Sprite.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "model/GoalTypes.h"
#include "rules/BoardState.h"
#include "rules/MoveTimers.h"
#include "rules/TileSupply.h"
#include "scenery/AnimatedBackground.h"
#include "tile/ColourCue.h"
#include "tile/GameTile.h"

namespace {

using scenelayout::ratio;

constexpr const char* kAtlas = "spine.atlas";
constexpr const char* kRowLabelFont = "11FontNoShadow.fnt";

// Draw order of the board: the white ground at the back, then rows, outline, queue.
constexpr int kGroundZ = -1000;
constexpr int kRowTileZ = 0;
constexpr int kOutlineZ = 1;
constexpr int kRowLabelZ = 4;
// The HUD: tabs behind their captions, the buttons above everything but the panels.
constexpr int kTabZ = 3;
constexpr int kButtonZ = 8;

constexpr const char* kCaptionFont = "11FontShadow.fnt";
// Margin of the HUD from the screen's left and right edges, as a fraction of W.
constexpr float kHudMargin = 0.04f;
// Height of the HUD's top line; tall screens keep it clear of the decorative squares.
constexpr float kHudTopOfWindow = 0.935f;
constexpr float kTallHudTopOfWindow = 0.875f;
// Height of the settings button as a multiple of the level tab's height.
constexpr float kSettingsButtonOfTab = 1.05f;
// Height of the level caption as a fraction of its tab's height, before the width limits below are
// applied.
constexpr float kCaptionOfTab = 0.95f;
constexpr float kCaptionFitOfTab = 0.925f;
constexpr float kEndlessCaptionFitOfTab = 0.9f;
// Multiplies the scale a caption already has, so it must be applied once per caption.
constexpr float kForeignCaptionScale = 0.8f;
// The tab behind a caption is this much taller than the caption.
constexpr float kTabOfCaption = 1.15f;

constexpr engine::Color3B kCampaignTabColour{253, 221, 3};
constexpr engine::Color3B kDailyTabColour{200, 116, 253};

// The look of one row: skinPrefix selects the tiles' skins, colour tints the tiles, the sum label
// and the lock icon.
struct RowTheme {
    const char* skinPrefix;
    engine::Color3B colour;
};
// Indexed by board.rowThemes[direction], so the values stored there must be 0 to 3. A rebuilt
// board brings its own indices; reordering this table would change its colours.
constexpr std::array<RowTheme, 4> kRowThemes{{
    {"blue", {109, 207, 246}},
    {"pink", {216, 141, 241}},
    {"orange", {255, 167, 62}},
    {"purple", {169, 130, 247}},
}};

// Moves node so that its bounding box is centred on point (skeletons need not be centred on
// their origin).
void centreNodeAt(engine::Node* node, engine::Vec2 point) {
    // Shifts the node by the distance between its box centre and the point: a box centred on (12,
    // 5) sent to (10, 10) moves the position by (-2, +5). Scale the node first, since scaling
    // moves and resizes the box.
    const engine::Rect box = node->getBoundingBox();
    node->setPosition(node->getPosition() + (point - engine::Vec2(box.getMidX(), box.getMidY())));
}

// Callers scale and place the button by its bounding box straight away, so the skin is chosen, its
// attachments are put in the slots and a zero-length update poses the skeleton before it is
// returned.
std::unique_ptr<engine::SkeletonAnimation> makeButton(const char* file, const std::string& skin) {
    auto button = engine::SkeletonAnimation::createWithBinaryFile(file, kAtlas, 1.0f);
    button->setSkin(skin);
    button->setSlotsToSetupPose();
    button->update(0.0f);
    return button;
}

// A caption on its tab: centred, and no wider than fit times the tab (in the tab's space).
void fitCaptionToTab(engine::Label* caption, const engine::Sprite* tab, float fit) {
    // The caption is a child of the tab, so both widths are in the tab's unscaled space and the
    // tab's own scale drops out. With a tab content width of 200 and fit 0.925 the limit is 185; a
    // caption of content width 250 at scale 0.8 takes 200 and is shrunk to 185. A caption that
    // fits keeps its scale.
    if (!caption || !tab) return;
    const engine::Size tabContent = tab->getContentSize();
    caption->setPosition(0.5f * tabContent.width, 0.5f * tabContent.height);
    const float width = caption->getContentSize().width * caption->getScaleX();
    if (width > fit * tabContent.width)
        caption->setScale(ratio(fit * tabContent.width, caption->getContentSize().width));
}

} // namespace

// The board lives on the heap so that the header needs only its name; board_ owns it.
GameScene::GameScene() : PlayScene(*new rules::BoardState), board_(&board) {}
GameScene::GameScene(const PlaySelection& selection)
    : PlayScene(*new rules::BoardState), givenSelection_(selection), board_(&board) {}
// Keeps its own copy of settled, so the caller's board may go away afterwards. applySelection
// later puts this copy in place of the board it makes from the selection.
GameScene::GameScene(const PlaySelection& selection, const rules::BoardState& settled)
    : PlayScene(*new rules::BoardState), givenSelection_(selection), board_(&board),
      givenBoard_(std::make_unique<rules::BoardState>(settled)) {}
// Defaulted here, where rules::BoardState is a complete type, because deleting the owned boards
// needs its definition.
GameScene::~GameScene() = default;

bool GameScene::notificationsHeld() const {
    // The first and third tutorial levels keep their notifications queued for good.
    return gameEnded() || levelIndex == 0 || levelIndex == 2;
}

void GameScene::fuseRanOut(bool detonator) {
    if (detonator) {
        detonatorFinished();
    } else {
        selectorFinished();
    }
}

// Swaps the instruction items and the start button for the settings items. It neither opens nor
// closes the panel, and null entries are skipped.
void GameScene::startFreePlay() {
    setPhase(PlayPhase::Playing);
    if (panel.startButton) panel.startButton->setVisible(false);
    for (engine::Node* item : panel.instructionItems)
        if (item) item->setVisible(false);
    for (engine::Node* item : panel.settingsItems)
        if (item) item->setVisible(true);
}

void GameScene::showRowLock(int direction) {
    showUILock(isDirectionLocked(direction), view_.labelForDirection(direction));
}

void GameScene::panelPausesPlay(bool paused) {
    // Only Playing and Paused are exchanged. A panel opened during the tutorial or after the end
    // leaves the phase alone, so closing it cannot put such a game into Playing.
    if (paused && phase_ == PlayPhase::Playing) setPhase(PlayPhase::Paused);
    if (!paused && phase_ == PlayPhase::Paused) setPhase(PlayPhase::Playing);
}

// Freezes or releases the nodes that move by themselves and hides or shows the notification label
// and the timers' node to match. timers.node is used without a check near the end, so makeNode
// must have run.
void GameScene::holdMovers(bool hold) {
    // The mode timer joins the list only for timed-move goals; null entries are skipped in the
    // loop.
    engine::Node* paused[3] = {notifications.label, timers.node,
                               isTimedMoveType() ? timers.modeTimer : nullptr};
    for (engine::Node* node : paused) {
        if (!node) continue;
        if (hold) {
            node->pause();
        } else {
            node->resume();
        }
    }
    if (!hold) app->resumeSfx(timers.panicSfxId);

    if (notifications.label) notifications.label->setVisible(!hold);
    timers.node->setVisible(!hold);
}

GameSceneProbe GameScene::probe() const {
    // The values are matched to GameSceneProbe's members by position, so a member added or moved
    // there needs the same change here.
    return GameSceneProbe{
        board,       view_,         hud_,          tutorial,          panel,         results,
        timers,      notifications, background,    goalType,          levelIndex,    isEndlessMode,
        isDailyMode, gameWon,       touchConsumed, placementsStarted, swipeThreshold};
}

std::unique_ptr<GameScene> GameScene::create() {
    return engine::Node::create<GameScene>();
}

std::unique_ptr<GameScene> GameScene::create(const PlaySelection& selection) {
    return engine::Node::create<GameScene>(selection);
}

std::unique_ptr<GameScene> GameScene::create(const PlaySelection& selection,
                                             const rules::BoardState& settled) {
    return engine::Node::create<GameScene>(selection, settled);
}

// Code that knows only PlayScene gets a GameScene through these three factories, one for each way
// of constructing it.
std::unique_ptr<PlayScene> PlayScene::create() {
    return GameScene::create();
}

std::unique_ptr<PlayScene> PlayScene::create(const PlaySelection& selection) {
    return GameScene::create(selection);
}

std::unique_ptr<PlayScene> PlayScene::create(const PlaySelection& selection,
                                             const rules::BoardState& settled) {
    return GameScene::create(selection, settled);
}

// This test and the ones after it ask about the current goalType, so their answers hold only once
// applySelection has set it. init therefore reads the selection before it builds the board.
bool GameScene::isPanicType() const {
    return GoalTypes::isPanicType(goalType);
}
bool GameScene::isReboundType() const {
    return GoalTypes::isReboundType(goalType);
}
bool GameScene::isSelectorType() const {
    return GoalTypes::isSelectorType(goalType);
}
bool GameScene::isDetonatorType() const {
    return GoalTypes::isDetonatorType(goalType);
}
bool GameScene::isCompactorType() const {
    return GoalTypes::isCompactorType(goalType);
}
bool GameScene::isClearanceType() const {
    return GoalTypes::isClearanceType(goalType);
}
bool GameScene::isPerfectionType() const {
    return GoalTypes::isPerfectionType(goalType);
}
bool GameScene::isSurvivalType() const {
    return GoalTypes::isSurvivalType(goalType);
}
bool GameScene::isTimedMoveType() const {
    return GoalTypes::isTimedMoveType(goalType);
}

// The steps build on one another. The selection fixes the goal type and the rules' board;
// buildBoard measures the tile that the row labels and toggles are sized by; the level tab must
// stand before the settings button lines up with it; and the toggles take their right edge from
// that button. Moving a step up can leave it with a zero size or a null node.
bool GameScene::init() {
    app = GameApp::get();
    if (!app) {
        // The rules need no application: their board, dealt, for tools and tests; nothing drawn.
        engine::log("play scene: no application object; only the board model is built");
        applySelection(givenSelection_ ? *givenSelection_ : PlaySelection{});
        rules::dealStartingQueue(board, engine::sharedRandom());
        traceBoardSet();
        return true;
    }
    // 1. Who we are, the screen, the back key.
    setSceneTag(SceneTags::game);
    // Positions and sizes below are worked out as fractions of this size, so it is read before
    // anything is laid out.
    view_.winSize = engine::Director::get().getWinSize();
    app->hourglassOverlay = nullptr;
    installKeyListener();

    // 2. The white ground and the parent of every timer.
    addChild(engine::LayerColor::create(engine::Color4B(255, 255, 255, 255)), kGroundZ);
    timers.makeNode();

    // 3. A fresh game (the rules' board is made from the selection below).
    timers.panicSfxId = -1;
    inputEnabled = true;
    hud_.showGoalInProgress = true;
    gameWon = false;
    tutorial.reset();

    // 4-8. Number supply, timer lengths, goal, endless and tutorial settings.
    readSelection();

    // 9-11. Background, board, and the background's motion.
    background.createBG11s(this, view_.winSize,
                           scenery::AnimatedBackground::backgroundImageFor(levelIndex, goalType));
    buildBoard();
    background.scheduleBgUpdate(this);

    // 12. Music.
    chooseMusic();

    // 13-15. The HUD.
    buildRowLabels();
    createScoreDisplays();
    buildProgressTab();
    timers.build();
    buildLevelTab();
    getIconsForGoal(goalType);

    // 16-17. Settings button, toggles, and the squares of tall screens.
    buildSettingsButton();
    // Tablet shapes get no toggles beside the board; tappableControls leaves out the ones that are
    // null.
    if (!app->isiPadAspect()) buildInGameToggles();
    if (app->isXAspect()) background.createFrameOfSquares(this, scenery::FrameStyle::Play);

    // 18-19. The pre-game panel over the board; the tutorial levels start at once.
    panel.createInstructionalPanels();
    panel.showInstructionsOrSettings(true);
    // Levels 0 to 2 enter the Tutorial phase before startTutorialLevelAtOnce presses start for
    // them. Other games stay grey behind the panel until the player starts.
    if (!isEndlessMode && levelIndex >= 0 && levelIndex <= 2) {
        setPhase(PlayPhase::Tutorial);
        startTutorialLevelAtOnce();
    } else {
        greyOutBoardUntilStart();
    }

    // 20-21. Captions in other languages, then touches.
    if (app->isForeignLanguage()) fitCaptionsForLanguage();
    // A rebuilt board may have tiles in its rows, so it is drawn once the rows, labels and icons
    // exist. A fresh one needs no such pass: its rows are empty and buildStartingQueue has already
    // shown its queue.
    if (givenBoard_) drawBoard();
    // Installed last, when the controls a tap may land on have been built.
    installTouchListener();
    return true;
}

void GameScene::readSelection() {
    // A selection handed to the constructor is used as it is, and the application's current fields
    // are neither read nor changed here.
    if (givenSelection_) {
        applySelection(*givenSelection_);
        return;
    }
    // A level that leaves its goal type unset still gets a playable one.
    if (app->currentGoalType < 0) app->currentGoalType = engine::sharedRandom().uniformInt(0, 20);
    // Copies the application's current choice into the same structure the constructor takes, so
    // both ways of starting go through applySelection.
    PlaySelection selection;
    selection.goalType = app->currentGoalType;
    selection.goalValue = app->currentGoalValue;
    selection.goalTime = app->currentGoalTime;
    selection.levelIndex = app->currentLevelIndex;
    selection.endless = app->isEndlessMode;
    selection.endlessGoalType = app->endlessGoalType;
    selection.daily = app->isDailyMode;
    // Endless play is no campaign level, and its goal type is the endless mode's.
    if (selection.endless) {
        // The selection is already filled, so these writes change only what others read from the
        // application; applySelection reaches the same level and goal type through its own endless
        // branch.
        app->currentLevelIndex = -1;
        app->currentGoalType = app->endlessGoalType;
    }
    applySelection(selection);
}

void GameScene::applySelection(const PlaySelection& selection) {
    levelIndex = selection.levelIndex;
    isEndlessMode = selection.endless;
    isDailyMode = selection.daily;
    // A given selection may also leave the goal type negative, in which case one is drawn here.
    goalType = selection.goalType >= 0 ? selection.goalType : engine::sharedRandom().uniformInt(0, 20);
    // The goal type's default stands unless the selection asks for at least 1, so 0 or a negative
    // value means the default.
    int goalValue = GoalTypes::getDefaultGoalValue(goalType);
    if (selection.goalValue >= 1) goalValue = selection.goalValue;

    // Endless play overrides the level, goal type and goal value worked out above, so this has to
    // come after them.
    if (isEndlessMode) {
        levelIndex = -1;
        goalType = selection.endlessGoalType;
        goalValue = GoalTypes::endlessGoalValue;
        hud_.showGoalInProgress = false;
    } else if (tutorial.startLevel(levelIndex)) {
        // startLevel answered that it takes this level, and the goal's progress is then not shown.
        // It is not asked in endless play.
        hud_.showGoalInProgress = false;
    }

    rules::GameSetup setup;
    setup.goalType = goalType;
    setup.goalValue = goalValue;
    setup.levelIndex = levelIndex;
    setup.endless = isEndlessMode;
    setup.goalTime = rules::panicSecondsFor(selection.goalTime);
    board = rules::makeBoard(setup);
    // A fresh game is finished here with the board just made; the rest is for rebuilding from a
    // given one.
    if (!givenBoard_) return;
    if (!givenBoard_->settled()) {
        // Only a settled board is whole: a step still due would never run here.
        engine::logAt(engine::LogLevel::Warning,
                      "play scene: the board to rebuild from was mid-move; its move is dropped");
        // Clears the pending move in the scene's own copy; the tiles and the rest of the board
        // stay as they were given.
        givenBoard_->move = rules::PendingMove{};
    }
    // Replaces the whole board, set-up and row themes included. Goal type and level are then taken
    // from it so that the HUD agrees with the rules, while the endless and daily flags still come
    // from the selection, which must therefore describe the same game.
    board = *givenBoard_;
    goalType = board.setup.goalType;
    levelIndex = board.setup.levelIndex;
}

void GameScene::buildBoard() {
    auto measuring = GameTile::create();
    if (!measuring) return;
    // This first tile serves as the ruler for the layout and then stays in the scene: buildQueue
    // makes it the centre tile.
    GameTile* measuringTile = addChild(std::move(measuring), kCentreTileZ);
    view_.blankScale = measuringTile->blankSkeleton->getScaleX();
    view_.tileSize = measuringTile->blankSkeleton->getBoundingBox().size;
    // The board sits 0.08 of the window's width below the middle, which leaves more room above it
    // for the HUD.
    view_.boardCentre =
        engine::Vec2(view_.winSize.width / 2.0f, view_.winSize.height / 2.0f - 0.08f * view_.winSize.width);
    // Neighbouring tiles stand a quarter of a tile apart in a horizontal row and a fifth of a tile
    // apart in a column.
    const float stepX = 1.25f * view_.tileSize.width;
    const float stepY = 1.2f * view_.tileSize.height;
    const engine::Vec2 c = view_.boardCentre;

    // Sets the order of allRowTiles: with all tiles made, indices 0 to 6 are the bottom row, 7 to
    // 13 the left column, 14 to 20 the top row and 21 to 27 the right column. Code that walks that
    // list depends on it.
    const int creationOrder[4] = {Down, Left, Up, Right};
    // Themes are drawn before the loop below reads them; a given board keeps the ones it came
    // with.
    if (!givenBoard_) rules::drawRowThemes(board, engine::sharedRandom());

    // Slots run clockwise round the board: the top row left to right, the right column downwards,
    // the bottom row right to left, the left column upwards. With seven slots the offsets go from
    // -3 to +3 steps, so slot 3 is in the middle of its side.
    auto slotPosition = [&](int direction, int i) {
        float fi = static_cast<float>(i);
        switch (direction) {
        case Up:
            return engine::Vec2(c.x - 3 * stepX + fi * stepX, c.y + 4 * stepY);
        case Right:
            return engine::Vec2(c.x + 3.4f * stepX, c.y + 3 * stepY - fi * stepY);
        case Down:
            return engine::Vec2(c.x + 3 * stepX - fi * stepX, c.y - 4 * stepY);
        default:
            return engine::Vec2(c.x - 3.4f * stepX, c.y - 3 * stepY + fi * stepY);
        }
    };

    for (int direction : creationOrder) {
        const RowTheme& theme =
            kRowThemes[static_cast<size_t>(board.rowThemes[static_cast<size_t>(direction)])];
        Row& row = view_.rowForDirection(direction);
        for (int i = 0; i < view_.rowCapacity; ++i) {
            auto made = GameTile::create();
            if (!made) continue;
            GameTile* tile = addChild(std::move(made), kRowTileZ);
            tile->boardGoalType = goalType;
            tile->setSkinPrefix(theme.skinPrefix);
            tile->setTileColor(theme.colour);
            tile->setAllTilesPos(slotPosition(direction, i));
            tile->setTileNumber(0, false);
            row.push_back(tile);
            view_.allRowTiles.push_back(tile);
        }
    }

    buildQueue(measuringTile);
    buildStartingQueue();
}

void GameScene::buildQueue(GameTile* measuringTile) {
    const bool compactBoard = app->isiPadAspect();
    const float w = view_.winSize.width;
    // The width is divided by below, so a blank that measures nothing counts as 1 wide.
    const float tileW = view_.tileSize.width > 0.0f ? view_.tileSize.width : 1.0f;
    const float tileH = view_.tileSize.height;

    // In a window 1000 wide the centre tile is 275 wide, the next 81.25 and the third 65; on a
    // tablet shape they are 200, about 59 and about 47.
    const float centreWidth = w * (compactBoard ? 0.2f : 0.275f);
    const float thirdWidth = w * 0.065f * (compactBoard ? 0.72727f : 1.0f);
    const float nextWidth = 1.25f * thirdWidth;
    // At blankScale a blank is tileW wide, so this scale makes it centreWidth wide: blankScale
    // 0.5, tileW 80 and centreWidth 275 give about 1.72. The factor 1.25 for nextScale must match
    // the one in nextWidth.
    view_.centreScale = view_.blankScale * centreWidth / tileW;
    view_.thirdScale = view_.blankScale * thirdWidth / tileW;
    view_.nextScale = 1.25f * view_.thirdScale;

    const float centreHeight = tileH * centreWidth / tileW;
    const float thirdHeight = tileH * thirdWidth / tileW;
    const float nextHeight = tileH * nextWidth / tileW;
    view_.centrePos = engine::Vec2(view_.boardCentre.x + 0.15f * tileW, view_.boardCentre.y);
    // Detonator games use smaller offsets, which bring the two waiting tiles closer to the centre
    // tile.
    const float k = isDetonatorType() ? 0.1f : 0.35f;
    const float m = isDetonatorType() ? 0.2f : 0.45f;
    // The waiting tiles climb away to the upper left. In a window 1000 wide, outside detonator
    // games, the next tile's centre is 192.5 + 28.4 = 220.9 left of the centre tile's and the
    // third's is 192.5 + 71.5 + 36.6 = 300.6.
    view_.nextPos = engine::Vec2(view_.centrePos.x - 0.7f * centreWidth - k * nextWidth,
                                 view_.centrePos.y + 0.7f * centreHeight + k * nextHeight);
    view_.thirdPos =
        engine::Vec2(view_.centrePos.x - 0.7f * centreWidth - 1.1f * thirdWidth - m * nextWidth,
                     view_.centrePos.y + 0.7f * centreHeight + 1.1f * thirdHeight + m * nextHeight);

    view_.centreTile = measuringTile;
    view_.nextTile = addChild(GameTile::create(), kQueueTileZ);
    view_.thirdTile = addChild(GameTile::create(), kQueueTileZ);
    // The places are kept in view_ as well, because startPlayAtOnce puts the three tiles back at
    // them.
    const std::pair<GameTile*, std::pair<engine::Vec2, float>> layout[3] = {
        {view_.centreTile, {view_.centrePos, view_.centreScale}},
        {view_.nextTile, {view_.nextPos, view_.nextScale}},
        {view_.thirdTile, {view_.thirdPos, view_.thirdScale}}};
    for (const auto& [tile, place] : layout) {
        if (!tile) continue;
        tile->placeEffects = false;
        // Only the numbers of the queue show; their blanks stay see-through.
        tile->blankSkeleton->setOpacity(0);
        tile->setAllTilesPos(place.first);
        tile->setAllTilesScale(place.second);
    }

    auto outline = engine::SkeletonAnimation::createWithBinaryFile("outline.skel", kAtlas, 1.0f);
    outline->setAnimation(0, "idle", true);
    outline->setScale(1.01f * view_.centreScale);
    outline->setPosition(view_.centrePos);
    if (isDetonatorType()) outline->setVisible(false);
    view_.centreOutline = addChild(std::move(outline), kOutlineZ);

    // The swipe distance follows the centre tile's size: 0.575 of 275 is about 158 in a window
    // 1000 wide, and 115 on a tablet shape of that width.
    swipeThreshold = 0.575f * centreWidth;
}

void GameScene::buildStartingQueue() {
    // Without all three queue tiles nothing is dealt or shown.
    if (!view_.centreTile || !view_.nextTile || !view_.thirdTile) return;
    // A given board already has its queue; dealing again would replace the tiles the player had
    // coming.
    if (!givenBoard_) rules::dealStartingQueue(board, engine::sharedRandom());
    traceBoardSet();
    // queue[0] is the tile to be placed, queue[1] the next and queue[2] the third. The outline's
    // skin is chosen last, once the centre tile shows its content.
    showQueueTile(view_.centreTile, board.queue[0]);
    showQueueTile(view_.nextTile, board.queue[1]);
    showQueueTile(view_.thirdTile, board.queue[2]);
    assignTileOutlineSkin();
}

void GameScene::buildRowLabels() {
    // Row labels are as tall as 0.95 of a standard blank fitted to one board unit, whatever
    // blank art the goal type uses.
    const float unit = view_.winSize.width / (app->isiPadAspect() ? 13.0f : 10.0f);
    // This blank is used for measuring alone: it is not added to the scene and goes when the
    // function returns.
    auto probe = engine::SkeletonAnimation::createWithBinaryFile("blank.skel", kAtlas, 1.0f);
    const engine::Size probeSize = probe->getBoundingBox().size;
    // The height a blank would have at one unit wide: a blank of 120 x 150 and a unit of 100 give
    // 125, so the labels become 118.75 high.
    const float unitBlankHeight = probeSize.width > 0.0f ? probeSize.height * unit / probeSize.width : unit;

    const engine::Vec2 c = view_.boardCentre;
    const float stepX = 1.25f * view_.tileSize.width;
    const float stepY = 1.2f * view_.tileSize.height;
    struct Placement {
        int direction;
        engine::Vec2 anchor;
        engine::Vec2 position;
        int cueSide; // where the colour-blind cue goes beside the label (0 above, 1 right, ...)
    };
    // Each label sits inside the frame next to its row.
    const Placement placements[4] = {
        {Up, {0.5f, 1.0f}, {c.x, c.y + 4 * stepY - 0.6f * view_.tileSize.height}, 3},
        {Right, {1.0f, 0.5f}, {c.x + 3.4f * stepX - 0.6f * view_.tileSize.width, c.y}, 0},
        {Down, {0.5f, 0.0f}, {c.x, c.y - 4 * stepY + 0.6f * view_.tileSize.height}, 3},
        {Left, {0.0f, 0.5f}, {c.x - 3.4f * stepX + 0.6f * view_.tileSize.width, c.y}, 0},
    };

    for (const Placement& placement : placements) {
        const RowTheme& theme =
            kRowThemes[static_cast<size_t>(board.rowThemes[static_cast<size_t>(placement.direction)])];
        const engine::Color3B colour = theme.colour;
        auto label = engine::Label::createWithBMFont(kRowLabelFont, "0/11", engine::TextHAlignment::Center);
        const float labelHeight = label->getBoundingBox().size.height;
        // Measured on the unscaled label. The same text and font are used on each pass, so the
        // value left in view_ holds for all four labels.
        view_.rowLabelScale = labelHeight > 0.0f ? 0.95f * unitBlankHeight / labelHeight : 1.0f;
        label->setScale(view_.rowLabelScale);
        label->setAnchorPoint(placement.anchor);
        label->setPosition(placement.position);
        label->setColor(colour);
        engine::Label* placed = addChild(std::move(label), kRowLabelZ);
        if (app->colourCueOn) colourcue::markRowLabel(placed, theme.skinPrefix, placement.cueSide);

        auto icon = engine::Sprite::createWithSpriteFrameName("lockOut.png");
        const float iconHeight = icon->getContentSize().height;
        // The lock icon takes the label's height and centre, so it is sized after the label has
        // its scale, anchor and position. It starts hidden.
        const engine::Rect box = placed->getBoundingBox();
        icon->setScale(iconHeight > 0.0f ? box.size.height / iconHeight : 1.0f);
        icon->setPosition(box.getMidX(), box.getMidY());
        icon->setColor(colour);
        icon->setVisible(false);
        engine::Sprite* lockIcon = addChild(std::move(icon), kRowLabelZ);

        switch (placement.direction) {
        case Up:
            view_.labelUp = placed;
            view_.lockIconUp = lockIcon;
            break;
        case Right:
            view_.labelRight = placed;
            view_.lockIconRight = lockIcon;
            break;
        case Down:
            view_.labelDown = placed;
            view_.lockIconDown = lockIcon;
            break;
        default:
            view_.labelLeft = placed;
            view_.lockIconLeft = lockIcon;
            break;
        }
    }
}

void GameScene::chooseMusic() {
    // Endless play has level -1, which would pass the first test, so it is excluded by name. The
    // levels up to 2 leave the music as it is.
    if (levelIndex <= 2 && !isEndlessMode) return;
    // Panic and detonator games start their own tracks with play.
    if (isPanicType() || isDetonatorType()) {
        app->stopBGM();
        return;
    }
    const int current = app->bgmTrack;
    // One of the four tracks that is still playing goes on into the new game instead of starting
    // over.
    if (current >= 1 && current <= 4 && app->bgmAudioId != -1) return;
    int track = engine::sharedRandom().uniformInt(1, 4);
    // Draws again until the track differs from the last one: after a stopped track 3 the choice is
    // 1, 2 or 4. A current value outside 1 to 4 accepts the first draw.
    while (track == current)
        track = engine::sharedRandom().uniformInt(1, 4);
    app->playBGM(track);
}

void GameScene::presetTutorialBoard() {
    // The third tutorial level opens on a locked right column and a bottom row one 5 short of 11.
    if (levelIndex != 2 || isEndlessMode) return;
    // A lock lives in three places: the look of the tiles, the rules' state and the label with its
    // icon. All are set here so that they agree.
    for (GameTile* tile : view_.rowRight)
        tile->showLock();
    setDirectionLocked(Right, true);
    showUILock(true, view_.labelRight);
    // 3 - 2 - 1 + 1 + 3 + 2 is 6, and the seventh slot stays free for the missing 5.
    presetRow(Down, {3, -2, -1, 1, 3, 2});
}

// --- HUD --------------------------------------------------------------------------------------

void GameScene::buildProgressTab() {
    // The tab is sized and placed from the caption, so createScoreDisplays has to run before this.
    if (!hud_.goalCaption) return;
    // The caption sits on the tab; the progress number stands below it.
    auto tab = engine::Sprite::createWithSpriteFrameName(isPerfectionType() ? "tabRectangleLong.png"
                                                                            : "tabRectangle.png");
    const engine::Rect caption = hud_.goalCaption->getBoundingBox();
    tab->setScale(ratio(kTabOfCaption * caption.size.height, tab->getContentSize().height));
    tab->setPosition(caption.getMidX(), caption.getMidY());
    tab->setColor(hud_.progressLabel ? hud_.progressLabel->getColor() : engine::Color3B::white());
    hud_.progressTab = addChild(std::move(tab), kTabZ);
    // A long caption ("PERFECT 11S") keeps to its tab, as the other tab captions do.
    const float room = 0.925f * hud_.progressTab->getBoundingBox().size.width;
    if (caption.size.width > room) {
        // Shrinks in proportion to the present scale: a caption 400 wide with room for 370 is
        // multiplied by 0.925. The width was measured before the tab was made, and the caption has
        // not changed since.
        hud_.goalCaption->setScale(hud_.goalCaption->getScaleX() * room / caption.size.width);
    }
}

void GameScene::buildLevelTab() {
    const float w = view_.winSize.width;
    const float topY = (app->isXAspect() ? kTallHudTopOfWindow : kHudTopOfWindow) * view_.winSize.height;

    auto tab = engine::Sprite::createWithSpriteFrameName(isEndlessMode ? "tabRectangleLong.png"
                                                                       : "tabRectangle.png");
    tab->setScale(app->tabScale);
    if (isEndlessMode) {
        // Index 0 is used when no endless mode has this goal type.
        int colourIndex = 0;
        for (const GoalTypes::EndlessMode& mode : GoalTypes::endlessModes)
            if (mode.goalType == goalType) colourIndex = mode.assetColourIndex;
        hud_.levelTabColour = GoalTypes::getAssetColour(colourIndex);
    } else {
        hud_.levelTabColour = isDailyMode ? kDailyTabColour : kCampaignTabColour;
    }
    tab->setColor(hud_.levelTabColour);
    const float tabWidth = tab->getBoundingBox().size.width;
    const float tabHeight = tab->getBoundingBox().size.height;
    // The tab's left edge lies on the margin: in a window 1000 wide a tab of 200 is centred at 40
    // + 100 = 140. Its width is therefore read after scaling.
    tab->setPosition(kHudMargin * w + 0.5f * tabWidth, topY);
    hud_.levelTab = addChild(std::move(tab), kTabZ);

    std::string captionText;
    if (isEndlessMode) {
        captionText = app->getLS(goalType == GoalTypes::Detonator ? "DETONATOR"
                                 : goalType == GoalTypes::Rebound ? "REBOUND"
                                                                  : "CLASSIC");
    } else {
        captionText = app->getLS(isDailyMode ? "DAILY" : "LEVEL");
    }
    auto caption = app->createLabel(kCaptionFont, captionText);
    caption->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    // Content sizes are compared because the caption becomes a child of the tab and inherits its
    // scale.
    caption->setScale(
        ratio(kCaptionOfTab * hud_.levelTab->getContentSize().height, caption->getContentSize().height));
    hud_.levelCaption = hud_.levelTab->addChild(std::move(caption), 1);
    fitCaptionToTab(hud_.levelCaption, hud_.levelTab,
                    isEndlessMode ? kEndlessCaptionFitOfTab : kCaptionFitOfTab);

    // The number square stands right of the tab; endless games have no number.
    const int number = isDailyMode ? app->dailyProgress.currentDailySlot : levelIndex + 1;
    // The square is made in endless play as well, although it is hidden below, so
    // levelNumberSquare can be used without a check in this function.
    hud_.levelNumberSquare = createNumberSquare(
        number, hud_.levelTabColour, engine::Vec2(hud_.levelTab->getPositionX() + 0.5f * tabWidth, topY),
        hud_.levelTab, this);
    const float squareWidth = hud_.levelNumberSquare->getBoundingBox().size.width;
    hud_.levelNumberSquare->setPositionX(hud_.levelNumberSquare->getPositionX() + 0.65f * squareWidth);
    float rowEnd = hud_.levelNumberSquare->getBoundingBox().getMaxX();
    // With the square hidden, the icon row starts from the tab's own right edge; otherwise the
    // unseen square would leave a gap.
    if (isEndlessMode) {
        hud_.levelNumberSquare->setVisible(false);
        rowEnd = hud_.levelTab->getBoundingBox().getMaxX();
    }
    // The mode icons follow, one square-width apart.
    hud_.iconRowOrigin = engine::Vec2(rowEnd + 0.65f * tabHeight, topY);
}

void GameScene::buildSettingsButton() {
    auto button = makeButton("settings.skel", "settings");
    button->setAnimation(2, "settings", true);
    // Without a level tab the button is sized by a board tile and placed at the usual HUD height.
    const float tabHeight =
        hud_.levelTab ? hud_.levelTab->getBoundingBox().size.height : view_.tileSize.height;
    // Scaled before its width is read, because the position depends on it: in a window 1000 wide a
    // button 80 wide is centred at 960 - 40 = 920.
    button->setScale(ratio(kSettingsButtonOfTab * tabHeight, button->getBoundingBox().size.height));
    const float width = button->getBoundingBox().size.width;
    const float y = hud_.levelTab ? hud_.levelTab->getPositionY() : kHudTopOfWindow * view_.winSize.height;
    centreNodeAt(button.get(), engine::Vec2(view_.winSize.width * (1.0f - kHudMargin) - 0.5f * width, y));
    hud_.settingsButton = addChild(std::move(button), kButtonZ);
}

void GameScene::buildInGameToggles() {
    const bool tall = app->isXAspect();
    const float width = view_.tileSize.width * (tall ? 1.25f : 1.0f);
    // Below the bottom row, and on tall screens above the decorative squares.
    const float stepY = 1.2f * view_.tileSize.height;
    // The bottom edge of the bottom row: four steps below the board's centre, then half a tile
    // more.
    const float rowBottom = view_.boardCentre.y - 4.0f * stepY - 0.5f * view_.tileSize.height;
    const float floor =
        tall ? 0.15f * view_.winSize.height + 0.5f * 0.9f * view_.winSize.width / 18.0f : 0.0f;
    // Half way between the row's lower edge and the floor, which is the window's bottom edge
    // except on tall screens.
    const float y = 0.5f * (rowBottom + floor);
    const float rightEdge = hud_.settingsButton ? hud_.settingsButton->getBoundingBox().getMaxX()
                                                : view_.winSize.width * (1.0f - kHudMargin);

    // The music toggle's right edge lines up with the settings button; the others follow to its
    // left, with half a toggle's width between neighbours.
    const float musicX = rightEdge - 0.5f * width;
    float sfxX = musicX - 1.5f * width;
    float vibrateX = sfxX - 1.5f * width;
    // Tall screens spread the toggles instead: vibration in the middle of the window and sound
    // half way to music. With music at 900 in a window 1000 wide they stand at 500, 700 and 900.
    if (tall) {
        vibrateX = 0.5f * view_.winSize.width;
        sfxX = 0.5f * (vibrateX + musicX);
    }
    // Scales a toggle to the common width before centring it, and adds it to inGameToggles as well
    // as returning it. Its skin shows the setting as it is when the scene is built.
    auto make = [&](const std::string& skin, float x) {
        auto toggle = makeButton("pauseButtons.skel", skin);
        toggle->setScale(ratio(width, toggle->getBoundingBox().size.width));
        centreNodeAt(toggle.get(), engine::Vec2(x, y));
        engine::SkeletonAnimation* placed = addChild(std::move(toggle), kButtonZ);
        hud_.inGameToggles.push_back(placed);
        return placed;
    };
    hud_.musicToggle = make(app->musicOn ? "musicOn" : "musicOff", musicX);
    hud_.sfxToggle = make(app->sfxOn ? "sfxOn" : "sfxOff", sfxX);
    hud_.vibrateToggle = make(app->hapticsOn ? "vibrateOn" : "vibrateOff", vibrateX);
}

void GameScene::startTutorialLevelAtOnce() {
    pressedStart();
    // Runs after start has been pressed and for a fresh game alone; a rebuilt board already has
    // its tiles and locks, which the preset would overwrite.
    if (!givenBoard_) presetTutorialBoard();
    // The tutorial points at the tile range with the first icon square (shown by its step).
    if (hud_.modeIconSquares.empty()) return;
    engine::Sprite* square = hud_.modeIconSquares.front();
    // The range icon is white art: the square takes the slate of the range's tiles behind it.
    constexpr engine::Color3B kRangeSquareColour{64, 70, 86};
    square->setColor(kRangeSquareColour);
    // The cast gives null when the square has no icon or the tagged child is no sprite, and the
    // picture is then left alone.
    if (auto* icon = dynamic_cast<engine::Sprite*>(square->getChildByTag(kIconTag))) {
        icon->setSpriteFrame("minMax.png");
        icon->setScale(0.8f * icon->getScaleX());
    }
    if (levelIndex == 0) square->setVisible(false);
}

void GameScene::greyOutBoardUntilStart() {
    // The reveal at the start of play gives each tile its row colour back.
    for (GameTile* tile : view_.allRowTiles) {
        // Only the skins drawn now turn grey. The tile's skinPrefix keeps its row colour, which
        // lets startPlayAtOnce restore it by setting the same prefix again.
        tile->blankSkeleton->setSkin("grey");
        tile->blankOverlay->setSkin("grey");
    }
}

void GameScene::fitCaptionsForLanguage() {
    // Translations run longer than the English captions the tabs were sized for.
    if (hud_.goalCaption && hud_.progressTab) {
        hud_.goalCaption->setScale(kForeignCaptionScale * hud_.goalCaption->getScaleX());
        // Measured after the reduction above, so a caption that now fits stays at 0.8 of its
        // former scale. On a tab 200 wide the limit is 185: a caption once 220 wide is now 176 and
        // stays, while one of 250 is now 200 and is shrunk to 185.
        const float width = hud_.goalCaption->getBoundingBox().size.width;
        const float limit = kCaptionFitOfTab * hud_.progressTab->getBoundingBox().size.width;
        if (width > limit) hud_.goalCaption->setScale(ratio(limit, hud_.goalCaption->getContentSize().width));
    }
    if (hud_.levelCaption && hud_.levelTab) {
        hud_.levelCaption->setScale(kForeignCaptionScale * hud_.levelCaption->getScaleX());
        // This caption is the tab's child, so it goes through fitCaptionToTab, which works in the
        // tab's space; the goal caption above shares the tab's parent and is compared by bounding
        // boxes.
        fitCaptionToTab(hud_.levelCaption, hud_.levelTab, kCaptionFitOfTab);
    }
}

// Pairs a name with each control that exists. Visibility is not checked, so a hidden button is
// listed too, and the caller has to test for that. The nodes stay the scene's.
std::vector<std::pair<std::string, const engine::Node*>> GameScene::tappableControls() const {
    std::vector<std::pair<std::string, const engine::Node*>> controls;
    auto add = [&](const char* name, const engine::Node* node) {
        if (node) controls.emplace_back(name, node);
    };
    add("settingsButton", hud_.settingsButton);
    add("musicToggle", hud_.musicToggle);
    add("sfxToggle", hud_.sfxToggle);
    add("vibrateToggle", hud_.vibrateToggle);
    add("startButton", panel.startButton);
    add("panelRestartButton", panel.panelRestartButton);
    add("panelQuitButton", panel.panelQuitButton);
    add("panelSfxToggle", panel.panelSfxToggle);
    add("panelMusicToggle", panel.panelMusicToggle);
    add("resultsQuitButton", results.resultsQuitButton);
    add("resultsNextButton", results.resultsNextButton);
    return controls;
}

// The names returned must match those in tappableControls. The end of the game is tested first, so
// the results' buttons win over a panel; an empty name means there is no main action, as during
// play with no panel open.
std::string GameScene::mainControl() const {
    if (gameEnded()) {
        if (results.resultsNextButton && results.resultsNextButton->isVisible()) return "resultsNextButton";
        return results.resultsQuitButton ? "resultsQuitButton" : "";
    }
    if (!panel.shown) return {};
    if (!panel.settingsShown && panel.startButton && panel.startButton->isVisible()) return "startButton";
    // With the panel open and no visible start button to press, the settings button is the main
    // action.
    return "settingsButton";
}

void GameScene::installTouchListener() {
    engine::TouchListener listener;
    // A touch this listener accepts is kept from the listeners behind it.
    listener.swallowTouches = true;
    listener.onTouchBegan = [this](engine::Touch& touch) {
        // A touch that begins during a move is never tracked, even if the move ends first.
        if (!inputEnabled) return false;
        screenTapped(touch.getLocation());
        return true;
    };
    listener.onTouchMoved = [this](engine::Touch& touch) {
        // The start point is passed along with the present one, so a swipe is measured from where
        // the finger came down and not from the previous event.
        touchMoved(touch.getStartLocation(), touch.getLocation());
    };
    engine::Director::get().getEventDispatcher().addTouchListener(this, std::move(listener));
}

// --- Test set-up --------------------------------------------------------------------------------

void GameScene::presetCentreTile(PresetTile kind, int number) {
    if (!view_.centreTile) return;
    rules::Tile content;
    switch (kind) {
    case PresetTile::Star:
        content = rules::Tile::ofStar();
        break;
    case PresetTile::Mimic:
        content = rules::Tile::ofMimic();
        break;
    case PresetTile::Stuck:
        content = rules::Tile::ofStuck();
        break;
    case PresetTile::Number:
        content = rules::Tile::ofNumber(number);
        break;
    }
    // The rules' board changes first and is traced, then the tile is made to show it; changing one
    // without the other would leave the picture and the rules apart.
    board.queue[0] = content;
    traceBoardSet();
    // Clears what the tile showed before, so that a star, for example, does not linger under a new
    // number.
    view_.centreTile->setStar(false);
    view_.centreTile->setMimic(false);
    view_.centreTile->setStuck(false);
    showTileContent(view_.centreTile, content, false);
    assignTileOutlineSkin();
}

void GameScene::presetRow(int direction, const std::vector<int>& numbers) {
    // The range test relies on Up being the lowest direction and Left the highest.
    if (direction < Up || direction > Left) return;
    Row& row = view_.rowForDirection(direction);
    // Stops at the shorter of the two lists: surplus numbers are dropped, and slots beyond the
    // given numbers keep their content.
    for (size_t i = 0; i < numbers.size() && i < row.size(); ++i) {
        board.row(direction)[i].setNumber(numbers[i]);
        row[i]->setTileNumber(numbers[i], false);
    }
    traceBoardSet();
    // The sum is taken from the rules' row, so it includes slots the list did not reach.
    showRowSum(direction, rules::rowSum(board.row(direction)));
}

void GameScene::presetSlot(int direction, int slot, const rules::Tile& content) {
    // Directions and slots out of range are ignored without a word. Unlike presetRow, this does
    // not call showRowSum.
    if (direction < Up || direction > Left || slot < 0 || slot >= rules::kRowCapacity) return;
    board.row(direction)[static_cast<size_t>(slot)] = content;
    traceBoardSet();
    GameTile* tile = view_.rowForDirection(direction)[static_cast<size_t>(slot)];
    tile->setStar(false);
    tile->setMimic(false);
    tile->setStuck(false);
    // The number is cleared along with the marks, so nothing of the old content is left when the
    // new content is not a number.
    tile->setTileNumber(0, false);
    showTileContent(tile, content, false);
}

void GameScene::presetQueueTile(int index, const rules::Tile& content) {
    GameTile* tiles[3] = {view_.centreTile, view_.nextTile, view_.thirdTile};
    if (index < 0 || index > 2 || !tiles[index]) return;
    board.queue[static_cast<size_t>(index)] = content;
    traceBoardSet();
    tiles[index]->setStar(false);
    tiles[index]->setMimic(false);
    tiles[index]->setStuck(false);
    showQueueTile(tiles[index], content);
    // The outline surrounds the centre tile alone, so a change to the other two leaves its skin as
    // it is.
    if (index == 0) assignTileOutlineSkin();
}

void GameScene::startPlayAtOnce() {
    // Nothing has been started yet but the pre-game panel (or a tutorial level's intro).
    timers.node->stopAllActions();
    // Closed through the panel's own method, while the items below are switched directly to the
    // state they have during play.
    if (panel.shown) panel.showInstructionsOrSettings(false);
    for (engine::Node* node : panel.instructionItems)
        node->setVisible(false);
    for (engine::Node* node : panel.settingsItems)
        node->setVisible(true);
    // Set after the panel has closed, so that the game ends up in Playing whatever phase the
    // closing left.
    setPhase(PlayPhase::Playing);
    if (panel.startButton) panel.startButton->setVisible(false);
    // Setting the same prefix again brings back the row colours that greyOutBoardUntilStart
    // covered.
    for (GameTile* tile : view_.allRowTiles)
        tile->setSkinPrefix(tile->skinPrefix);
    // Stopping the timers' actions may leave an introduction half done, so the queue tiles are put
    // straight at the places and scales buildQueue worked out.
    const std::pair<GameTile*, std::pair<engine::Vec2, float>> rest[3] = {
        {view_.centreTile, {view_.centrePos, view_.centreScale}},
        {view_.nextTile, {view_.nextPos, view_.nextScale}},
        {view_.thirdTile, {view_.thirdPos, view_.thirdScale}}};
    for (const auto& [tile, place] : rest) {
        if (!tile) continue;
        tile->setAllTilesPos(place.first);
        tile->setAllTilesScale(place.second);
    }
    sweepIndex = 0;
    // Touches are refused while this is false, so it is set again in case the start that was cut
    // short had turned it off.
    inputEnabled = true;
}
