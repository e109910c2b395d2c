// The scripted tutorial of the first three levels (and the special tiles' first appearance):
// the overlay with its text panel, line, label, tap icon, range tiles and swipe hint; the panel
// sliding in and around a step change; each step's work; the taps that move it on.

#include <algorithm>
#include <string>

#include "app/GameApp.h"
#include "board/BoardView.h"
#include "board/Hud.h"
#include "board/SceneLayout.h"
#include "board/TutorialScript.h"
#include "engine/core/Action.h"
#include "engine/core/Log.h"
#include "engine/graphics/Label.h"
#include "engine/graphics/Sprite.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "rules/BoardState.h"
#include "rules/Direction.h"
#include "tile/GameTile.h"

namespace {

using scenelayout::ratio;

constexpr const char* kAtlas = "spine.atlas";
constexpr const char* kLabelFont = "11FontShadow.fnt";
// The label's wrapping width is measured on this text, so every language wraps at about the
// same visual width.
constexpr const char* kPlaceholder = "IF YOU USE UP ALL THE SPACES";

constexpr int kOverlayZ = 100;
constexpr int kPanelZ = 0;
constexpr int kSwipeHintZ = 2;
constexpr int kLineZ = 3;
constexpr int kLabelZ = 1;
constexpr int kLabelTag = 1;
constexpr int kTapIconZ = 5;
constexpr int kRangeTileZ = 1;

// A text of this many lines is too tall for the panel.
constexpr int kMaxLinesBeforeShrink = 5;
constexpr float kShrinkFactor = 0.95f;
// A shrink step widens the wrap by as much, so the text keeps its width on screen.
constexpr float kWrapWiden = 1.0f / kShrinkFactor;
// The share of the panel's height its text may take: the face between the line near its
// bottom edge and its top.
constexpr float kFaceShare = 0.7f;
// The widest a text's lines may run: the face between the rounded ends.
constexpr float kFaceWidthShare = 0.93f;
// The panel keeps this far (in tile heights) from the centre tile and the row totals.
constexpr float kBandMargin = 0.1f;
// The art is squashed into a low band no further than this share of its height.
constexpr float kMinPanelHeightShare = 0.6f;
// Every shrink step also widens the wrap, so real texts fit long before this; the bound is
// for texts that can never fit (forced line breaks, or a width the formula keeps narrowing).
constexpr int kMaxShrinkSteps = 30;

constexpr float kIconPulseFactor = 1.1f;
constexpr double kIconPulseSeconds = 0.3;
constexpr int kIconPulseTag = 7201;

// Long enough for the "place" animation of the range tiles to reach its end pose.
constexpr float kRangeTileSettleSeconds = 200.0f;

engine::Color3B panelTintForLevel(int levelIndex) {
    switch (levelIndex) {
    case 5:
        return {109, 120, 254};
    case 7:
        return {245, 233, 9};
    case 9:
        return {197, 198, 197};
    default:
        return {38, 226, 228};
    }
}

// w + 0.5 h, less a tenth of w in the outline-font languages, from the label's content size.
float wrapWidthFor(const engine::Label& label, int languageIndex) {
    const engine::Size size = label.getContentSize();
    const float k = languageIndex != 0 ? -0.1f : 0.0f;
    return size.width + 0.5f * size.height + k * size.width;
}

// Bitmap fonts wrap at a maximum line width; the outline fonts get a fixed box that wide.
void applyWrapWidth(engine::Label& label, int languageIndex, float width) {
    if (languageIndex == 0) {
        label.setMaxLineWidth(width);
    } else {
        label.setDimensions(width, 0.0f);
    }
}

// The centre tile as drawn: its outline when it shows one, its blank otherwise.
engine::Rect centreBox(const BoardView& view) {
    if (view.centreOutline && view.centreOutline->isVisible()) {
        const engine::Rect box = view.centreOutline->getBoundingBox();
        if (box.size.height > 0.0f) return box;
    }
    return view.centreTile->blankSkeleton->getBoundingBox();
}

// A row total's height at its standard size (a pulse only grows it for a moment, away from
// the panel).
float totalHeight(const BoardView& view, const engine::Label& label) {
    return label.getContentSize().height * view.rowLabelScale;
}

// Letter index of the first "5" and of the last "3" before it, or -1 each.
std::pair<int, int> rangeLetters(const engine::Label& label) {
    int five = -1;
    for (int i = 0; i < label.getStringLength(); ++i) {
        const engine::LabelLetter* letter = label.getLetter(i);
        if (letter && letter->code == U'5') {
            five = i;
            break;
        }
    }
    int three = -1;
    for (int i = five - 1; i >= 0; --i) {
        const engine::LabelLetter* letter = label.getLetter(i);
        if (letter && letter->code == U'3') {
            three = i;
            break;
        }
    }
    return {three, five};
}

} // namespace

const char* TutorialScript::tutorialKeyForStep(int step) {
    static constexpr const char* kLevelKeys[] = {
        "TUTE_LEVEL1_01", "TUTE_LEVEL1_02", "TUTE_LEVEL1_03", "TUTE_LEVEL1_04", "TUTE_LEVEL1_05",
        "TUTE_LEVEL1_06", "TUTE_LEVEL1_07", "TUTE_LEVEL1_08", "TUTE_LEVEL1_09", "TUTE_LEVEL1_10",
        "TUTE_LEVEL1_11", "TUTE_LEVEL1_12", "TUTE_LEVEL1_13", "TUTE_LEVEL1_14", "TUTE_LEVEL1_15",
        "TUTE_LEVEL2_01", "TUTE_LEVEL2_02", "TUTE_LEVEL2_03", "TUTE_LEVEL2_04", "TUTE_LEVEL2_05",
        "TUTE_LEVEL3_01", "TUTE_LEVEL3_02", "TUTE_LEVEL3_03", "TUTE_LEVEL3_04", "TUTE_LEVEL3_05",
        "TUTE_LEVEL3_06", "TUTE_LEVEL3_07", "TUTE_LEVEL3_08"};
    constexpr int kLevelKeyCount = static_cast<int>(sizeof(kLevelKeys) / sizeof(kLevelKeys[0]));
    if (step >= 0 && step < kLevelKeyCount) return kLevelKeys[step];
    switch (step) {
    case 32:
        return "TUTE_MIMIC";
    case 33:
        return "TUTE_STAR";
    case 34:
        return "TUTE_LOCK";
    default:
        return nullptr;
    }
}

namespace {

// The swipe steps and the one direction each takes.
int swipeStepDirection(int step) {
    switch (step) {
    case 4:
        return rules::Direction::Up;
    case 8:
        return rules::Direction::Right;
    case 13:
        return rules::Direction::Left;
    case 24:
        return rules::Direction::Down;
    default:
        return -1;
    }
}

} // namespace

void TutorialScript::reset() {
    tutorialStep = -1;
    firstLockoutExplained = false;
}

bool TutorialScript::startLevel(int levelIndex) {
    static constexpr int kFirstStep[3] = {0, 15, 20};
    if (levelIndex < 0 || levelIndex > 2) return false;
    tutorialStep = kFirstStep[levelIndex];
    return true;
}

bool TutorialScript::acceptsSwipe(int direction) const {
    const int wanted = swipeStepDirection(tutorialStep);
    return wanted < 0 || direction == wanted;
}

void TutorialScript::swipeAccepted() {
    if (swipeStepDirection(tutorialStep) >= 0 && swipeHint) swipeHint->setVisible(false);
}

void TutorialScript::moveEnded() {
    if (swipeStepDirection(tutorialStep) < 0) return;
    tutorialTapEnabled = true;
    tutePanelChange();
}

bool TutorialScript::explainLockedUpBoard() {
    tutorialStep = 19;
    checkTuteStatus(false);
    initialTutePanelShow();
    if (tutorialOverlay) tutorialOverlay->setVisible(true);
    return true;
}

bool TutorialScript::explainFirstLockOut(int levelIndex, const std::vector<GameTile*>& row) {
    if (levelIndex != 1 || firstLockoutExplained) return false;
    tutorialStep = 17;
    firstLockoutExplained = true;
    checkTuteStatus(false);
    initialTutePanelShow();
    if (tutorialOverlay) tutorialOverlay->setVisible(true);
    for (GameTile* tile : row)
        tile->startPulse();
    return true;
}

void TutorialScript::centreTileArrived(const rules::Tile& centre, int levelIndex) {
    if (tutorialOverlay) return;
    int step = -1;
    if (levelIndex == 5 && centre.mimic) step = 32;
    if (levelIndex == 7 && centre.star) step = 33;
    if (levelIndex == 9 && centre.stuck) step = 34;
    if (step < 0) return;
    tutorialStep = step;
    showTutorialPanel();
}

void TutorialScript::showTutorialPanel() {
    if (tutorialOverlay) {
        // Already built in this scene: show the current step on the same panel.
        tutorialOverlay->setVisible(true);
        if (tutorialStep != -1) checkTuteStatus(false);
        initialTutePanelShow();
        return;
    }
    if (view_.rowUp.size() < 7 || view_.rowLeft.size() < 2 || !view_.centreTile) {
        engine::log("tutorial: no board to lay the panel out on, panel not shown");
        return;
    }

    tutorialOverlay = host_.tutorialLayer().addChild(engine::Node::create<engine::Node>(), kOverlayZ);

    auto panel = engine::Sprite::createWithSpriteFrameName("tabTuteInfoWhite.png");
    const engine::Size panelContent = panel->getContentSize();
    const float panelWidth = view_.rowUp[6]->blankSkeleton->getPositionX() -
                             view_.rowUp[0]->blankSkeleton->getPositionX() - 0.25f * view_.tileSize.width;
    const float panelScale = ratio(panelWidth, panelContent.width);
    const float panelHeight = panelContent.height * panelScale;

    const float restingHeight = layOutPanelBands(panelHeight);
    panel->setScale(panelScale, ratio(restingHeight, panelContent.height));
    panelSquash_ = ratio(panel->getScaleX(), panel->getScaleY());
    tutorialPanelY = panelLowY;
    panel->setPosition(view_.boardCentre.x, tutorialPanelY);
    panel->setColor(panelTintForLevel(host_.tutorialLevel()));
    tutorialPanel = tutorialOverlay->addChild(std::move(panel), kPanelZ, 0);

    auto line = engine::Sprite::createWithSpriteFrameName("tabTuteInfoLine.png");
    line->setPosition(0.5f * panelContent.width, 0.5f * panelContent.height - 0.35f * panelContent.height);
    tutorialPanel->addChild(std::move(line), kLineZ);

    buildPanelText(panelContent, panelHeight, panelScale);
    buildHints(panelContent);

    if (tutorialStep != -1) checkTuteStatus(false);
    initialTutePanelShow();
}

// The panel rests in the free band between the centre tile and a row's total: below the
// centre, or above it while the bottom row is explained. Sets both resting places and returns
// the height the panel takes there.
float TutorialScript::layOutPanelBands(float panelHeight) {
    // The bands are lower than the art in every shape, so the art is squashed to fit them; its
    // text is sized as before and then fitted to the face.
    float restingHeight = panelHeight;
    if (view_.labelDown && view_.labelUp) {
        const engine::Rect centre = centreBox(view_);
        const float margin = kBandMargin * view_.tileSize.height;
        const float lowBottom =
            view_.labelDown->getPositionY() + totalHeight(view_, *view_.labelDown) + margin;
        const float lowTop = centre.getMinY() - margin;
        const float highBottom = centre.getMaxY() + margin;
        const float highTop = view_.labelUp->getPositionY() - totalHeight(view_, *view_.labelUp) - margin;
        const float room = std::min(lowTop - lowBottom, highTop - highBottom);
        restingHeight = std::clamp(room, kMinPanelHeightShare * panelHeight, panelHeight);
        if (room < restingHeight)
            engine::log(
                "tutorial: the board leaves %.0f points for the %.0f-point panel; it covers a row total",
                static_cast<double>(room), static_cast<double>(restingHeight));
        panelLowY = 0.5f * (lowBottom + lowTop);
        panelHighY = 0.5f * (highBottom + highTop);
    } else {
        panelLowY = view_.rowLeft[1]->numberSkeleton->getPositionY() - 0.5f * view_.tileSize.height;
        panelHighY = view_.boardCentre.y + (view_.boardCentre.y - panelLowY);
    }
    return restingHeight;
}

void TutorialScript::buildPanelText(const engine::Size& panelContent, float panelHeight, float panelScale) {
    const int language = host_.tutorialApp()->languageIndex;
    auto label = host_.tutorialApp()->createLabel(kLabelFont, kPlaceholder);
    label->setAlignment(engine::TextHAlignment::Center);
    standardWrap_ = wrapWidthFor(*label, language);
    applyWrapWidth(*label, language, standardWrap_);
    const float labelHeight = label->getContentSize().height;
    float labelScale = 1.0f;
    if (language == 0) {
        labelScale = ratio(ratio(panelHeight * 0.19f, labelHeight), panelScale);
    } else {
        const float f = language == 4 ? 0.325f : 0.335f;
        labelScale = ratio(ratio(f * panelHeight, labelHeight), panelScale);
    }
    label->setPosition(0.5f * panelContent.width, 0.5f * panelContent.height + 0.05f * panelContent.height);
    tutorialLabel = tutorialPanel->addChild(std::move(label), kLabelZ, kLabelTag);
    tutorialLabelScale = labelScale;
    setLabelScale(labelScale);
}

// The swipe hint over the centre tile and the tap icon on the panel, both hidden until a step
// shows them.
void TutorialScript::buildHints(const engine::Size& panelContent) {
    auto hint = engine::SkeletonAnimation::createWithBinaryFile("swipe.skel", kAtlas, 1.0f);
    hint->setScale(view_.centreScale);
    hint->setPosition(view_.centreTile->numberSkeleton->getPosition());
    hint->setVisible(false);
    swipeHint = tutorialOverlay->addChild(std::move(hint), kSwipeHintZ);

    auto icon = engine::SkeletonAnimation::createWithBinaryFile("swipe.skel", kAtlas, 1.0f);
    icon->setScale(swipeHint->getScale(), swipeHint->getScale() * panelSquash_);
    icon->setAnimation(0, "tap", true);
    icon->setPosition(0.95f * panelContent.width, 0.2f * panelContent.height);
    icon->setVisible(false);
    tapIcon = tutorialPanel->addChild(std::move(icon), kTapIconZ);
}

void TutorialScript::setLabelScale(float scale) {
    if (tutorialLabel) tutorialLabel->setScale(scale, scale * panelSquash_);
}

bool TutorialScript::labelTallerThanFace() const {
    if (!tutorialLabel || !tutorialPanel) return false;
    const float onScreen =
        tutorialLabel->getContentSize().height * tutorialLabel->getScaleY() * tutorialPanel->getScaleY();
    const float face = kFaceShare * tutorialPanel->getContentSize().height * tutorialPanel->getScaleY();
    return onScreen > face;
}

void TutorialScript::setTutorialText(const std::string& text) {
    if (!tutorialLabel) return;
    const int language = host_.tutorialApp()->languageIndex;
    // Every text starts from the standard size and wrap, whatever an earlier one needed.
    setLabelScale(tutorialLabelScale);
    float wrap = standardWrap_;
    applyWrapWidth(*tutorialLabel, language, wrap);
    tutorialLabel->setString(text);
    // Too tall: first its lines take the face's whole width, then it shrinks with the wrap
    // widened as much, so its width on screen holds.
    for (int step = 0;
         (tutorialLabel->getStringNumLines() >= kMaxLinesBeforeShrink || labelTallerThanFace()) &&
         step < kMaxShrinkSteps;
         ++step) {
        const float widest =
            kFaceWidthShare * tutorialPanel->getContentSize().width / tutorialLabel->getScaleX();
        if (wrap < widest) {
            wrap = std::min(wrap * kWrapWiden, widest);
        } else {
            setLabelScale(tutorialLabel->getScaleX() * kShrinkFactor);
            wrap *= kWrapWiden;
        }
        applyWrapWidth(*tutorialLabel, language, wrap);
    }
}

void TutorialScript::placeTuteNumbers() {
    if (tutorialLabel) {
        const auto [three, five] = rangeLetters(*tutorialLabel);
        const auto threePosition = tutorialLabel->getLetterPosition(three);
        const auto fivePosition = tutorialLabel->getLetterPosition(five);
        if (threePosition && fivePosition) {
            // One text line high, in the label's own space.
            const float lineHeight = tutorialLabel->getContentSize().height /
                                     static_cast<float>(std::max(1, tutorialLabel->getStringNumLines()));
            auto low = engine::SkeletonAnimation::createWithBinaryFile("tile.skel", kAtlas, 1.0f);
            low->setSkin("-3");
            const float scale = ratio(lineHeight, low->getBoundingBox().size.height);
            low->setScale(scale);
            low->setPosition(*threePosition);
            auto high = engine::SkeletonAnimation::createWithBinaryFile("tile.skel", kAtlas, 1.0f);
            high->setSkin("5");
            high->setScale(scale);
            high->setPosition(*fivePosition);
            for (engine::SkeletonAnimation* tile : {tutorialLabel->addChild(std::move(low), kRangeTileZ),
                                                    tutorialLabel->addChild(std::move(high), kRangeTileZ)}) {
                tile->setAnimation(0, "place", false);
                tile->update(kRangeTileSettleSeconds);
            }
        } else {
            engine::log("tutorial: no \"3\" before a \"5\" in the range text, range tiles not placed");
        }
    }

    startTutorialIconPulse();
}

void TutorialScript::startTutorialIconPulse() {
    if (hud_.modeIconSquares.empty() || !hud_.modeIconSquares.front()) return;
    engine::Sprite* square = hud_.modeIconSquares.front();
    savedIconScale = square->getScale();
    square->setVisible(true);
    square->stopActionByTag(kIconPulseTag);
    square->runAction(engine::tagged(
        kIconPulseTag, engine::repeatForever(engine::sequence(
                           engine::scaleTo(kIconPulseSeconds, kIconPulseFactor * savedIconScale),
                           engine::scaleTo(kIconPulseSeconds, savedIconScale)))));
}

void TutorialScript::stopTutorialIconPulse() {
    if (hud_.modeIconSquares.empty() || !hud_.modeIconSquares.front()) return;
    engine::Sprite* square = hud_.modeIconSquares.front();
    square->stopActionByTag(kIconPulseTag);
    square->setScale(savedIconScale);
}

void TutorialScript::addTuteSwipe(int direction) {
    if (!swipeHint) return;
    static constexpr const char* kSwipeAnimations[4] = {"swipeUp", "swipeRight", "swipeDown", "swipeLeft"};
    if (direction < rules::Direction::Up || direction > rules::Direction::Left) return;
    swipeHint->setAnimation(0, kSwipeAnimations[direction], true);
    swipeHint->update(0.0f);
    swipeHint->setVisible(true);
}

void TutorialScript::checkIfShowTuteTapIcon() {
    if (tapIcon) tapIcon->setVisible(tutorialTapEnabled);
}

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

void TutorialScript::initialTutePanelShow() {
    if (!tutorialPanel) {
        // Nothing to slide in: hand control straight back.
        host_.handBackTouch();
        return;
    }
    // A special tile's explanation arrives while its placement is still running; that move
    // gives control back when it ends, not the panel.
    const bool moveRunning = !host_.inputTaken() && isSpecialTileStep(tutorialStep);
    host_.takeInput(false);
    tutorialPanel->setTag(kPanelMovingTag);
    const float panelWidth = tutorialPanel->getBoundingBox().size.width;
    tutorialPanel->stopActionByTag(kSlideActionTag);
    tutorialPanel->setPosition(view_.winSize.width + kOffscreenFactor * panelWidth, tutorialPanelY);
    engine::Sprite* panel = tutorialPanel;
    tutorialPanel->runAction(engine::tagged(
        kSlideActionTag,
        engine::sequence(engine::moveTo(kSlideSeconds, engine::Vec2(view_.boardCentre.x, tutorialPanelY)),
                         engine::callFunc([this, moveRunning] {
                             if (!moveRunning) host_.handBackTouch();
                         }),
                         engine::delayTime(kSettleSeconds),
                         engine::callFunc([panel] { panel->setTag(kPanelRestingTag); }))));
    restartTapIconTimer();
}

void TutorialScript::tutePanelChange() {
    if (!tutorialPanel) {
        checkTuteStatus(true);
        host_.handBackTouch();
        return;
    }
    host_.takeInput(false);
    tutorialPanel->setTag(kPanelMovingTag);
    // Everything is measured now: a step that moves the panel's resting place (22, 24) moves it
    // from the next change on.
    const float panelWidth = tutorialPanel->getBoundingBox().size.width;
    const engine::Vec2 start = tutorialPanel->getPosition();
    const engine::Vec2 out(-kOffscreenFactor * panelWidth, start.y);
    const engine::Vec2 waiting(view_.winSize.width + kOffscreenFactor * panelWidth, tutorialPanelY);
    const engine::Vec2 back(start.x, tutorialPanelY);
    engine::Sprite* panel = tutorialPanel;
    tutorialPanel->stopActionByTag(kSlideActionTag);
    tutorialPanel->runAction(engine::tagged(
        kSlideActionTag, engine::sequence(engine::moveTo(kSlideSeconds, out), engine::place(waiting),
                                          engine::callFunc([this] { checkTuteStatus(true); }),
                                          engine::moveTo(kSlideSeconds, back),
                                          engine::callFunc([this] { host_.handBackTouch(); }),
                                          engine::delayTime(kSettleSeconds),
                                          engine::callFunc([panel] { panel->setTag(kPanelRestingTag); }))));
    restartTapIconTimer();
}

void TutorialScript::restartTapIconTimer() {
    if (!tapIcon || !tutorialPanel) return;
    tapIcon->stopAllActions();
    tapIcon->setVisible(false);
    tutorialPanel->stopActionByTag(kTapIconActionTag);
    tutorialPanel->runAction(engine::tagged(
        kTapIconActionTag, engine::sequence(engine::delayTime(kTapIconDelay),
                                            engine::callFunc([this] { checkIfShowTuteTapIcon(); }))));
}

bool TutorialScript::tutorialTakesTaps() const {
    return tutorialOverlay && tutorialOverlay->isVisible() && tutorialTapEnabled;
}

void TutorialScript::tutorialTap() {
    // A tap while the panel slides is swallowed, so one tap never skips two steps.
    if (tutorialPanel && tutorialPanel->getTag() == kPanelRestingTag) {
        host_.tutorialApp()->playButtonPressSfx();
        tutePanelChange();
    }
}

void TutorialScript::endTutorial() {
    tutorialStep = -1;
    if (tutorialPanel) tutorialPanel->stopAllActions();
    if (tutorialOverlay) tutorialOverlay->setVisible(false);
}

void TutorialScript::checkTuteStatus(bool advance) {
    if (advance && tutorialTapEnabled) {
        switch (tutorialStep) {
        case 14:
        case 27: // the end of levels 1 and 3: the level is won
            endTutorial();
            host_.tutorialWon();
            host_.takeInput(true);
            return;
        case 16:
        case 18: // the end of the level-2 panels: free play
            endTutorial();
            host_.takeInput(true);
            stopTutorialIconPulse();
            // The pre-game panel becomes the pause panel from here on.
            host_.startFreePlay();
            return;
        case 19: // the board locked up: the same level again
            host_.restartLevel();
            return;
        case 32:
        case 33:
        case 34:
            endTutorial();
            host_.takeInput(true);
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

    if (const char* key = tutorialKeyForStep(tutorialStep)) setTutorialText(host_.tutorialApp()->getLS(key));
    if (tutorialStep == 2 || tutorialStep == 16) placeTuteNumbers();
}

void TutorialScript::doTutorialStepWork(int step) {
    auto pulseLabel = [this](engine::Label* label) {
        if (!label) return;
        label->stopActionByTag(kLabelPulseTag);
        label->runAction(engine::tagged(
            kLabelPulseTag, engine::repeatForever(engine::sequence(
                                engine::scaleTo(kLabelPulseSeconds, kLabelPulseFactor * view_.rowLabelScale),
                                engine::scaleTo(kLabelPulseSeconds, view_.rowLabelScale)))));
    };
    auto stopLabelPulse = [this](engine::Label* label) {
        if (!label) return;
        label->stopActionByTag(kLabelPulseTag);
        label->setScale(view_.rowLabelScale);
    };
    auto pulseRow = [](const BoardView::Row& row, bool on) {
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
        host_.reportLevelStart();
        break;
    case 3:
        tuteLevel1Populate1();
        pulseLabel(view_.labelUp);
        stopTutorialIconPulse();
        break;
    case 4:
        stopLabelPulse(view_.labelUp);
        addTuteSwipe(rules::Direction::Up);
        tutorialTapEnabled = false;
        break;
    case 7:
        tuteLevel1Populate2();
        break;
    case 8:
        addTuteSwipe(rules::Direction::Right);
        tutorialTapEnabled = false;
        break;
    case 12:
        tuteLevel1Populate3();
        break;
    case 13:
        addTuteSwipe(rules::Direction::Left);
        tutorialTapEnabled = false;
        break;
    case 18:
        for (int direction = rules::Direction::Up; direction <= rules::Direction::Left; ++direction)
            if (board_.isLocked(direction)) pulseRow(view_.rowForDirection(direction), false);
        break;
    case 20:
        pulseRow(view_.rowRight, true);
        break;
    case 21:
        pulseRow(view_.rowRight, false);
        break;
    case 22: // the bottom row is explained next: the panel rests above the centre
        tutorialPanelY = panelHighY;
        break;
    case 23:
        pulseRow(view_.rowDown, true);
        pulseLabel(view_.labelDown);
        break;
    case 24:
        tutorialPanelY = panelLowY;
        addTuteSwipe(rules::Direction::Down);
        tutorialTapEnabled = false;
        pulseRow(view_.rowDown, false);
        stopLabelPulse(view_.labelDown);
        break;
    default:
        break;
    }
}

// --- Row fills of level 1
// ------------------------------------------------------------------------

void TutorialScript::fillTutorialRow(int direction, const std::vector<int>& numbers,
                                     const std::string& labelText) {
    const BoardView::Row& row = view_.rowForDirection(direction);
    std::vector<engine::ActionPtr> steps;
    for (size_t slot = 0; slot < numbers.size() && slot < row.size(); ++slot) {
        if (slot > 0) steps.push_back(engine::delayTime(kFillStep));
        GameTile* tile = row[slot];
        const int number = numbers[slot];
        steps.push_back(engine::callFunc([this, tile, number, direction, slot] {
            board_.row(direction)[slot].setNumber(number);
            host_.boardSetByScript();
            tile->setTileNumber(number, true);
        }));
    }
    steps.push_back(engine::delayTime(kFillStep));
    engine::Label* label = view_.labelForDirection(direction);
    steps.push_back(engine::callFunc([this, label, labelText] { host_.showRowText(label, labelText); }));
    host_.tutorialLayer().runAction(engine::sequence(std::move(steps)));
}

void TutorialScript::tuteLevel1Populate1() {
    fillTutorialRow(rules::Direction::Up, {1, 4, 2}, "7/11");
}

void TutorialScript::tuteLevel1Populate2() {
    fillTutorialRow(rules::Direction::Right, {-3, 2, 5, -2, 4, 4}, "10/11");
}

void TutorialScript::tuteLevel1Populate3() {
    fillTutorialRow(rules::Direction::Left, {1, 3, 5, 4}, "13/11");
}
