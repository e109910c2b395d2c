// The HUD's mode-icon and number squares, the press effect of the skeletal buttons, and the
// start of play with its board reveal.

#include <algorithm>
#include <string>
#include <utility>

#include "app/GameApp.h"
#include "board/GameScene.h"
#include "board/GoalModes.h"
#include "board/SceneLayout.h"
#include "engine/core/Action.h"
#include "engine/graphics/Label.h"
#include "engine/graphics/Sprite.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "model/GoalTypes.h"
#include "rules/MoveTimers.h"
#include "tile/GameTile.h"

namespace {

using scenelayout::ratio;
using scenelayout::setAllVisible;

constexpr const char* kShadowFont = "11FontShadow.fnt";
// The press effect and the pause after it, seconds.
constexpr double kPressSeconds = 0.23333333;
// Counted from the end of the press, so input comes back about 0.48 s after a button is tapped.
constexpr double kAfterPressSeconds = 0.25;
// The delay between tiles: a full board of 28 takes at least 0.14 s to reveal.
constexpr double kIntroStepSeconds = 0.005;
constexpr double kIntroHopSeconds = 0.1;

} // namespace

// --- Modes and the HUD squares -------------------------------------------------------------------

void GameScene::getIconsForGoal(int goalType) {
    const auto [first, second] = modesForGoalType(goalType);
    // Either slot may hold no mode and is then skipped. The order matters, since the first square
    // made stands leftmost.
    for (int mode : {first, second})
        if (goalmodes::isMode(mode))
            createIconSquare(getHudIconTextureForMode(mode), GoalTypes::getColourForGoalType(mode));
}

// Squares line up rightwards from iconRowOrigin, and the count already in modeIconSquares picks
// the place. With a width of 40 they stand at offsets 0, 46 and 92, so the count must be read
// before the new square is added.
engine::Sprite* GameScene::createIconSquare(const std::string& frame, engine::Color3B colour) {
    auto square = engine::Sprite::createWithSpriteFrameName("tabSquare.png");
    square->setColor(colour);
    square->setScale(hud_.levelTab ? hud_.levelTab->getScaleY() : app->tabScale);
    const float width = square->getBoundingBox().size.width;
    const float n = static_cast<float>(hud_.modeIconSquares.size());
    square->setPosition(hud_.iconRowOrigin.x + width * n * 1.15f, hud_.iconRowOrigin.y);
    const int z = hud_.levelTab ? hud_.levelTab->getLocalZOrder() : 0;
    engine::Sprite* placed = addChild(std::move(square), z);
    hud_.modeIconSquares.push_back(placed);

    auto icon = engine::Sprite::createWithSpriteFrameName(frame);
    const engine::Size content = placed->getContentSize();
    // A child is drawn at its parent's scale too, so that scale is divided out. For a square 100
    // wide at scale 0.5 and an icon 80 wide: 50 * 0.8 / 80 / 0.5 = 1, which shows the icon 40
    // wide, 0.8 of the square.
    icon->setScale(ratio(ratio(width * 0.8f, icon->getContentSize().width), placed->getScaleY()));
    icon->setPosition(0.5f * content.width, 0.535f * content.height);
    placed->addChild(std::move(icon), z + 1, kIconTag);
    return placed;
}

// The reference lends only its vertical scale and z-order, or 1 and 0 when null. The position is
// in the parent's coordinates, and a null parent means the scene itself. Squares listed in
// numberSquares fade out when the game ends.
engine::Sprite* GameScene::createNumberSquare(int n, engine::Color3B colour, engine::Vec2 position,
                                              const engine::Node* reference, engine::Node* parent) {
    auto square =
        engine::Sprite::createWithSpriteFrameName(n > 9 ? "tabRectangleSmall.png" : "tabSquare.png");
    square->setColor(colour);
    square->setScale(reference ? reference->getScaleY() : 1.0f);
    square->setPosition(position);
    const int z = reference ? reference->getLocalZOrder() : 0;
    engine::Sprite* placed = (parent ? parent : this)->addChild(std::move(square), z);
    hud_.numberSquares.push_back(placed);

    auto label =
        engine::Label::createWithBMFont(kShadowFont, std::to_string(n), engine::TextHAlignment::Center);
    const engine::Size content = placed->getContentSize();
    const float squareHeight = placed->getBoundingBox().size.height;
    // Fits the digits to 0.9 of the square's height on screen, again dividing out the scale
    // inherited from the square.
    label->setScale(ratio(ratio(squareHeight * 0.9f, label->getContentSize().height), placed->getScaleY()));
    label->setPosition(0.5f * content.width, 0.5f * content.height);
    placed->addChild(std::move(label), z + 1);
    return placed;
}

// --- Buttons -------------------------------------------------------------------------------------

void GameScene::buttonPressSpine(engine::SkeletonAnimation* button, std::function<void()> action,
                                 bool withSound) {
    // Without a button the action is dropped as well, not run at once.
    if (!button) return;
    if (withSound) app->playButtonPressSfx();
    // The key handlers also ignore keys while this is false, so neither a tap nor the back key can
    // start a second press.
    inputEnabled = false;
    button->setAnimation(0, "press", false);
    // The action may replace the scene; the rest of this sequence then simply never runs. A
    // selector's fuse may place a tile during the press; that move gives control back.
    const int placements = placementsStarted;
    button->runAction(engine::sequence(engine::delayTime(kPressSeconds), engine::callFunc(std::move(action)),
                                       engine::delayTime(kAfterPressSeconds),
                                       engine::callFunc([this, placements] {
                                           if (placementsStarted == placements) reenableTouchOnly();
                                       })));
}

void GameScene::startButtonPressed() {
    if (!panel.startButton || !awaitingStart()) return;
    // On a tutorial level that has already ended the phase stays Ended, and this only clears
    // endedBeforeStart_.
    setPhase(PlayPhase::Playing);
    app->playButtonPressSfx();
    // No second tap while the button dips; play starts with input held back anyway.
    inputEnabled = false;
    const float dip = 0.2f * panel.startButton->getBoundingBox().size.height;
    // The button is back in place after 0.1 s, rests for 0.1 s and hides, so pressedStart runs 0.2
    // s after the tap.
    panel.startButton->runAction(engine::sequence(
        engine::moveBy(0.05, engine::Vec2(0.0f, -dip)), engine::moveBy(0.05, engine::Vec2(0.0f, dip)),
        engine::delayTime(0.1), engine::hide(), engine::callFunc([this] { pressedStart(); })));
}

// --- The start of play ---------------------------------------------------------------------------

void GameScene::pressedStart() {
    // From here on the hidden panel is the pause panel.
    panel.showInstructionsOrSettings(false);
    setAllVisible(panel.instructionItems, false);
    setAllVisible(panel.settingsItems, true);

    // The closing sweeps count with the same index, so each sweep sets it to 0 before it starts.
    sweepIndex = 0;
    // The tag lets introBlanks stop this endless loop alone, leaving the queue's sequence on the
    // same node running.
    timers.node->runAction(engine::tagged(
        kIntroActionTag, engine::repeatForever(engine::sequence(engine::callFunc([this] { introBlanks(); }),
                                                                engine::delayTime(kIntroStepSeconds)))));

    // The queue grows out of the third tile's place.
    if (view_.centreTile && view_.nextTile && view_.thirdTile) {
        view_.centreTile->setAllTilesPos(view_.thirdPos);
        view_.centreTile->setAllTilesScale(view_.thirdScale);
        view_.nextTile->setAllTilesPos(view_.thirdPos);
        view_.nextTile->setAllTilesScale(0.0f);
        view_.thirdTile->setAllTilesScale(0.0f);
    }
    inputEnabled = false;

    const float move = 0.15f;
    // The steps fall at 0.1 s, 0.255 s and 0.605 s. The second wait is slightly longer than a 0.15
    // s move, so the first glide ends before the next begins. The centre tile thus travels by way
    // of the next tile's place.
    timers.node->runAction(engine::sequence(
        engine::delayTime(0.1), engine::callFunc([this, move] {
            if (!view_.centreTile || !view_.nextTile) return;
            view_.centreTile->moveAndScaleAllTiles(view_.nextPos.x, view_.nextPos.y, view_.nextScale, move);
            view_.nextTile->moveAndScaleAllTiles(view_.thirdPos.x, view_.thirdPos.y, view_.thirdScale, move);
        }),
        engine::delayTime(0.155), engine::callFunc([this, move] {
            // Checked again because this runs later than the check that set the tiles up.
            if (!view_.centreTile || !view_.nextTile || !view_.thirdTile) return;
            view_.centreTile->moveAndScaleAllTiles(view_.centrePos.x, view_.centrePos.y, view_.centreScale,
                                                   move);
            view_.nextTile->moveAndScaleAllTiles(view_.nextPos.x, view_.nextPos.y, view_.nextScale, move);
            view_.thirdTile->moveAndScaleAllTiles(view_.thirdPos.x, view_.thirdPos.y, view_.thirdScale, move);
        }),
        engine::delayTime(0.35), engine::callFunc([this] { pressedStartPhase2(); })));

    // Level 1 reports its start from its tutorial; endless games never report.
    if (levelIndex > 0) reportLevelStartAnalytics();
}

// Clocks start here rather than at the START tap, so the reveal costs the player no time.
void GameScene::pressedStartPhase2() {
    inputEnabled = true;
    if (isPanicType()) {
        traceInput(RulesInput::Kind::StartPanic);
        rules::startPanic(board);
        timers.startPanic();
        app->playBGM(5);
    }
    if (isTimedMoveType()) timers.startMoveTimer();
    if (isDetonatorType()) app->playBGM(6);
    if (tutorial.tutorialStep >= 0) tutorial.showTutorialPanel();
}

// Handles one tile per call, in sweepTile's order: up, right, down, left, seven each, so index 9
// is the third tile of the right row. A missing tile ends the sweep just as index 28 does.
void GameScene::introBlanks() {
    GameTile* tile = sweepTile(sweepIndex);
    if (!tile) {
        sweepIndex = 0;
        timers.node->stopActionByTag(kIntroActionTag);
        return;
    }
    // Back to the row's colours, with a small hop.
    tile->setSkinPrefix(tile->skinPrefix);
    engine::SkeletonAnimation* blank = tile->blankSkeleton;
    // Read before the hop, so that moveTo brings the blank back to exactly this spot.
    const engine::Vec2 rest = blank->getPosition();
    blank->runAction(
        engine::sequence(engine::moveBy(kIntroHopSeconds, engine::Vec2(0.0f, 0.2f * view_.tileSize.height)),
                         engine::moveTo(kIntroHopSeconds, rest)));
    ++sweepIndex;
}
