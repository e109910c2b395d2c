// The tutorial script: sliding the panel in and around a step change, stepping through the
// script and doing each step's work (row fills, pulses, panel moves, swipe hints), and the
// taps that move it on.

#include <string>

#include "app/GameApp.h"
#include "board/GameScene.h"
#include "engine/core/Action.h"
#include "engine/graphics/Label.h"
#include "engine/graphics/Sprite.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "tile/GameTile.h"

namespace {

constexpr double kSlideSeconds = 0.125;
// The panel rests this long before it takes a tap, so a double tap cannot skip a step.
constexpr double kSettleSeconds = 0.5;
constexpr double kTapIconDelay = 4.0;
constexpr float kOffscreenFactor = 0.55f;
constexpr int kPanelMovingTag = 1;
constexpr int kPanelRestingTag = 0;
// Actions on the panel: the slide, and the timer that brings the tap icon up.
constexpr int kSlideActionTag = 7202;
constexpr int kTapIconActionTag = 7203;

constexpr int kLabelPulseTag = 7204;
constexpr float kLabelPulseFactor = 1.25f;
constexpr double kLabelPulseSeconds = 0.3;

constexpr double kFillStep = 0.1;

// Steps at which the board explains a special tile the first time it reaches the centre.
bool isSpecialTileStep(int step) {
    return step >= 32 && step <= 34;
}

} // namespace

void GameScene::initialTutePanelShow() {
    if (!tutorialPanel) {
        // Nothing to slide in: hand control straight back.
        reenableTouchOnly();
        return;
    }
    // A special tile's explanation arrives while its placement is still running; that move
    // gives control back when it ends, not the panel.
    const bool moveRunning = !inputEnabled && isSpecialTileStep(tutorialStep);
    inputEnabled = false;
    tutorialPanel->setTag(kPanelMovingTag);
    const float panelWidth = tutorialPanel->getBoundingBox().size.width;
    tutorialPanel->stopActionByTag(kSlideActionTag);
    tutorialPanel->setPosition(winSize.width + kOffscreenFactor * panelWidth, tutorialPanelY);
    engine::Sprite* panel = tutorialPanel;
    tutorialPanel->runAction(engine::tagged(
        kSlideActionTag,
        engine::sequence(engine::moveTo(kSlideSeconds, engine::Vec2(boardCentre.x, tutorialPanelY)),
                         engine::callFunc([this, moveRunning] {
                             if (!moveRunning) reenableTouchOnly();
                         }),
                         engine::delayTime(kSettleSeconds),
                         engine::callFunc([panel] { panel->setTag(kPanelRestingTag); }))));
    restartTapIconTimer();
}

void GameScene::tutePanelChange() {
    if (!tutorialPanel) {
        checkTuteStatus(true);
        reenableTouchOnly();
        return;
    }
    inputEnabled = false;
    tutorialPanel->setTag(kPanelMovingTag);
    // Everything is measured now: a step that moves the panel's resting place (22, 24) moves it
    // from the next change on.
    const float panelWidth = tutorialPanel->getBoundingBox().size.width;
    const engine::Vec2 start = tutorialPanel->getPosition();
    const engine::Vec2 out(-kOffscreenFactor * panelWidth, start.y);
    const engine::Vec2 waiting(winSize.width + kOffscreenFactor * panelWidth, tutorialPanelY);
    const engine::Vec2 back(start.x, tutorialPanelY);
    engine::Sprite* panel = tutorialPanel;
    tutorialPanel->stopActionByTag(kSlideActionTag);
    tutorialPanel->runAction(engine::tagged(
        kSlideActionTag,
        engine::sequence(engine::moveTo(kSlideSeconds, out), engine::place(waiting),
                         engine::callFunc([this] { checkTuteStatus(true); }),
                         engine::moveTo(kSlideSeconds, back),
                         engine::callFunc([this] { reenableTouchOnly(); }), engine::delayTime(kSettleSeconds),
                         engine::callFunc([panel] { panel->setTag(kPanelRestingTag); }))));
    restartTapIconTimer();
}

void GameScene::restartTapIconTimer() {
    if (!tapIcon || !tutorialPanel) return;
    tapIcon->stopAllActions();
    tapIcon->setVisible(false);
    tutorialPanel->stopActionByTag(kTapIconActionTag);
    tutorialPanel->runAction(engine::tagged(
        kTapIconActionTag, engine::sequence(engine::delayTime(kTapIconDelay),
                                            engine::callFunc([this] { checkIfShowTuteTapIcon(); }))));
}

bool GameScene::tutorialTakesTaps() const {
    return tutorialOverlay && tutorialOverlay->isVisible() && tutorialTapEnabled;
}

void GameScene::tutorialTap() {
    // A tap while the panel slides is swallowed, so one tap never skips two steps.
    if (tutorialPanel && tutorialPanel->getTag() == kPanelRestingTag) {
        app->playButtonPressSfx();
        tutePanelChange();
    }
}

void GameScene::endTutorial() {
    tutorialStep = -1;
    if (tutorialPanel) tutorialPanel->stopAllActions();
    if (tutorialOverlay) tutorialOverlay->setVisible(false);
}

void GameScene::checkTuteStatus(bool advance) {
    if (advance && tutorialTapEnabled) {
        switch (tutorialStep) {
        case 14:
        case 27: // the end of levels 1 and 3: the level is won
            endTutorial();
            gameover(true);
            inputEnabled = true;
            return;
        case 16:
        case 18: // the end of the level-2 panels: free play
            endTutorial();
            inputEnabled = true;
            stopTutorialIconPulse();
            // The pre-game panel becomes the pause panel from here on.
            setPhase(PlayPhase::Playing);
            if (startButton) startButton->setVisible(false);
            for (engine::Node* item : instructionItems)
                if (item) item->setVisible(false);
            for (engine::Node* item : settingsItems)
                if (item) item->setVisible(true);
            return;
        case 19: // the board locked up: the same level again
            restartScene();
            return;
        case 32:
        case 33:
        case 34:
            endTutorial();
            inputEnabled = true;
            return;
        default:
            if (tutorialStep < 0) return;
            ++tutorialStep;
            break;
        }
    }

    // Range tiles belong to the step that placed them.
    if (tutorialLabel) tutorialLabel->removeAllChildren();

    doTutorialStepWork(tutorialStep);

    if (const char* key = tutorialKeyForStep(tutorialStep)) setTutorialText(app->getLS(key));
    if (tutorialStep == 2 || tutorialStep == 16) placeTuteNumbers();
}

void GameScene::doTutorialStepWork(int step) {
    auto pulseLabel = [this](engine::Label* label) {
        if (!label) return;
        label->stopActionByTag(kLabelPulseTag);
        label->runAction(engine::tagged(
            kLabelPulseTag, engine::repeatForever(engine::sequence(
                                engine::scaleTo(kLabelPulseSeconds, kLabelPulseFactor * rowLabelScale),
                                engine::scaleTo(kLabelPulseSeconds, rowLabelScale)))));
    };
    auto stopLabelPulse = [this](engine::Label* label) {
        if (!label) return;
        label->stopActionByTag(kLabelPulseTag);
        label->setScale(rowLabelScale);
    };
    auto pulseRow = [](Row& row, bool on) {
        for (GameTile* tile : row) {
            if (on) {
                tile->startPulse();
            } else {
                tile->stopPulse();
            }
        }
    };

    switch (step) {
    case 2:
        reportLevelStartAnalytics();
        break;
    case 3:
        tuteLevel1Populate1();
        pulseLabel(labelUp);
        stopTutorialIconPulse();
        break;
    case 4:
        stopLabelPulse(labelUp);
        addTuteSwipe(Up);
        tutorialTapEnabled = false;
        break;
    case 7:
        tuteLevel1Populate2();
        break;
    case 8:
        addTuteSwipe(Right);
        tutorialTapEnabled = false;
        break;
    case 12:
        tuteLevel1Populate3();
        break;
    case 13:
        addTuteSwipe(Left);
        tutorialTapEnabled = false;
        break;
    case 18:
        for (int direction = Up; direction <= Left; ++direction)
            if (isDirectionLocked(direction)) pulseRow(rowForDirection(direction), false);
        break;
    case 20:
        pulseRow(rowRight, true);
        break;
    case 21:
        pulseRow(rowRight, false);
        break;
    case 22:
        if (rowRight.size() > 1)
            tutorialPanelY = rowRight[1]->numberSkeleton->getPositionY() + 0.5f * tileSize.height;
        break;
    case 23:
        pulseRow(rowDown, true);
        pulseLabel(labelDown);
        break;
    case 24:
        if (rowLeft.size() > 1)
            tutorialPanelY = rowLeft[1]->numberSkeleton->getPositionY() - 0.5f * tileSize.height;
        addTuteSwipe(Down);
        tutorialTapEnabled = false;
        pulseRow(rowDown, false);
        stopLabelPulse(labelDown);
        break;
    default:
        break;
    }
}

// --- Row fills of level 1 ------------------------------------------------------------------------

void GameScene::fillTutorialRow(int direction, const std::vector<int>& numbers,
                                const std::string& labelText) {
    Row& row = rowForDirection(direction);
    std::vector<engine::ActionPtr> steps;
    for (size_t slot = 0; slot < numbers.size() && slot < row.size(); ++slot) {
        if (slot > 0) steps.push_back(engine::delayTime(kFillStep));
        GameTile* tile = row[slot];
        const int number = numbers[slot];
        steps.push_back(engine::callFunc([this, tile, number, direction, slot] {
            board.row(direction)[slot].setNumber(number);
            tile->setTileNumber(number, true);
        }));
    }
    steps.push_back(engine::delayTime(kFillStep));
    engine::Label* label = labelForDirection(direction);
    steps.push_back(engine::callFunc([label, labelText] {
        if (label) label->setString(labelText);
    }));
    runAction(engine::sequence(std::move(steps)));
}

void GameScene::tuteLevel1Populate1() {
    fillTutorialRow(Up, {1, 4, 2}, "7/11");
}

void GameScene::tuteLevel1Populate2() {
    fillTutorialRow(Right, {-3, 2, 5, -2, 4, 4}, "10/11");
}

void GameScene::tuteLevel1Populate3() {
    fillTutorialRow(Left, {1, 3, 5, 4}, "13/11");
}
