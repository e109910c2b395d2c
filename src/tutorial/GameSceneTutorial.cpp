// The tutorial panel: the overlay, the text panel with its line, label, tap icon and range
// tiles, and the swipe hint over the centre tile.

#include <algorithm>
#include <string>

#include "app/GameApp.h"
#include "board/GameScene.h"
#include "engine/core/Action.h"
#include "engine/core/Log.h"
#include "engine/graphics/Label.h"
#include "engine/graphics/Sprite.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "tile/GameTile.h"

namespace {

constexpr const char* kAtlas = "spine.atlas";
constexpr const char* kLabelFont = "11FontShadow.fnt";
// The label's wrapping width is measured on this text, so every language wraps at about the
// same visual width.
constexpr const char* kPlaceholder = "IF YOU USE UP ALL THE SPACES";

// Z-orders compare only between children of one parent: the overlay sits in the scene, the panel
// and swipe hint in the overlay, the line, label and tap icon in the panel, and the range tiles in
// the label.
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
// Applied once per shrink step, so the scale goes 1, 0.95, 0.9025 and so on, down to about 0.21 of
// the standard size after 30 steps.
constexpr float kShrinkFactor = 0.95f;
// Every shrink step also widens the wrap, so real texts fit long before this; the bound is
// for texts that can never fit (forced line breaks, or a width the formula keeps narrowing).
constexpr int kMaxShrinkSteps = 30;

constexpr float kIconPulseFactor = 1.1f;
constexpr double kIconPulseSeconds = 0.3;
constexpr int kIconPulseTag = 7201;

// Long enough for the "place" animation of the range tiles to reach its end pose.
constexpr float kRangeTileSettleSeconds = 200.0f;

// A zero or negative denominator gives 1, so an element that measures as empty keeps a neutral
// scale instead of causing a division by zero.
float ratio(float numerator, float denominator) {
    return denominator > 0.0f ? numerator / denominator : 1.0f;
}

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
    // A text 400 wide and 40 high wraps at 400 + 20 = 420 with language index 0, and at 420 - 40 =
    // 380 with any other index.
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

// The placeholder, unwrapped, then wrapped at the width measured on it.
void wrapOnPlaceholder(engine::Label& label, int languageIndex) {
    // Both limits are cleared first, because one left from an earlier wrap would make the
    // measurement below that of already wrapped text.
    label.setMaxLineWidth(0.0f);
    label.setDimensions(0.0f, 0.0f);
    label.setString(kPlaceholder);
    applyWrapWidth(label, languageIndex, wrapWidthFor(label, languageIndex));
}

// Letter index of the first "5" and of the last "3" before it, or -1 each.
std::pair<int, int> rangeLetters(const engine::Label& label) {
    // For "FROM -3 TO 5" the result is {6, 11}. Without a "5" the second loop starts at -2 and
    // never runs, so both indexes stay -1.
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

// Steps 0 to 27 index the table directly: level 1 starts at 0, level 2 at 15, level 3 at 20.
// Adding or removing a key shifts all later steps, which checkTuteStatus and doTutorialStepWork
// address by number. For a step without a key the result is null, and checkTuteStatus then leaves
// the label's text as it is.
const char* GameScene::tutorialKeyForStep(int step) {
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

void GameScene::showTutorialPanel() {
    if (tutorialOverlay) {
        // Already built in this scene: show the current step on the same panel.
        tutorialOverlay->setVisible(true);
        // Step -1 means that no tutorial is running. Passing false redoes the work and text of the
        // current step without moving on to the next.
        if (tutorialStep != -1) checkTuteStatus(false);
        initialTutePanelShow();
        return;
    }
    // These are the tiles the layout below indexes. The check comes before the overlay is created,
    // because a non-null overlay counts as a finished panel; after this return a later call can
    // still build it.
    if (rowUp.size() < 7 || rowLeft.size() < 2 || !centreTile) {
        engine::log("tutorial: no board to lay the panel out on, panel not shown");
        return;
    }

    tutorialOverlay = addChild(engine::Node::create<engine::Node>(), kOverlayZ);

    auto panel = engine::Sprite::createWithSpriteFrameName("tabTuteInfoWhite.png");
    const engine::Size panelContent = panel->getContentSize();
    // The panel spans from the first to the seventh tile of rowUp, less a quarter tile. With tiles
    // at x 100 and 700 and a tile width of 100 that is 575, so a sprite 460 wide is scaled by
    // 1.25.
    const float panelWidth = rowUp[6]->blankSkeleton->getPositionX() -
                             rowUp[0]->blankSkeleton->getPositionX() - 0.25f * tileSize.width;
    const float panelScale = ratio(panelWidth, panelContent.width);
    panel->setScale(panelScale);
    // Kept in a member because both slides read it as the resting height, and steps 22 and 24
    // change it.
    tutorialPanelY = rowLeft[1]->numberSkeleton->getPositionY() - 0.5f * tileSize.height;
    panel->setPosition(boardCentre.x, tutorialPanelY);
    panel->setColor(panelTintForLevel(levelIndex));
    // Tag 0 is the resting state that tutorialTap requires before it accepts a tap;
    // initialTutePanelShow sets it to 1 while the panel moves.
    tutorialPanel = tutorialOverlay->addChild(std::move(panel), kPanelZ, 0);
    const float panelHeight = panelContent.height * panelScale;

    auto line = engine::Sprite::createWithSpriteFrameName("tabTuteInfoLine.png");
    // Children of the panel are placed in its unscaled content space, so these positions use
    // panelContent and not the scaled size. The line ends up at 0.15 of the height, the label at
    // 0.55.
    line->setPosition(0.5f * panelContent.width, 0.5f * panelContent.height - 0.35f * panelContent.height);
    tutorialPanel->addChild(std::move(line), kLineZ);

    const int language = app->languageIndex;
    auto label = app->createLabel(kLabelFont, kPlaceholder);
    label->setAlignment(engine::TextHAlignment::Center);
    applyWrapWidth(*label, language, wrapWidthFor(*label, language));
    // Measured after wrapping, so the scale below is fitted to the height of all the placeholder's
    // lines.
    const float labelHeight = label->getContentSize().height;
    float labelScale = 1.0f;
    if (language == 0) {
        // The label inherits the panel's scale, so that is divided out again. With a panel height
        // of 200, a label height of 40 and a panel scale of 1.25, 38 / 40 / 1.25 gives 0.76, which
        // shows as 38 high.
        labelScale = ratio(ratio(panelHeight * 0.19f, labelHeight), panelScale);
    } else {
        const float f = language == 4 ? 0.325f : 0.335f;
        labelScale = ratio(ratio(f * panelHeight, labelHeight), panelScale);
    }
    label->setScale(labelScale);
    label->setPosition(0.5f * panelContent.width, 0.5f * panelContent.height + 0.05f * panelContent.height);
    tutorialLabel = tutorialPanel->addChild(std::move(label), kLabelZ, kLabelTag);
    // The standard scale; setTutorialText recognises a shrunk label by its difference from this
    // value.
    tutorialLabelScale = labelScale;

    auto hint = engine::SkeletonAnimation::createWithBinaryFile("swipe.skel", kAtlas, 1.0f);
    hint->setScale(centreScale);
    hint->setPosition(centreTile->numberSkeleton->getPosition());
    hint->setVisible(false);
    // The hint hangs on the overlay and not on the panel, so it stays over the centre tile while
    // the panel slides.
    swipeHint = tutorialOverlay->addChild(std::move(hint), kSwipeHintZ);

    auto icon = engine::SkeletonAnimation::createWithBinaryFile("swipe.skel", kAtlas, 1.0f);
    icon->setScale(swipeHint->getScale());
    icon->setAnimation(0, "tap", true);
    icon->setPosition(0.95f * panelContent.width, 0.2f * panelContent.height);
    icon->setVisible(false);
    tapIcon = tutorialPanel->addChild(std::move(icon), kTapIconZ);

    // This has to follow the creation of the label and the hint, since the step's work may write
    // to one and show the other. It precedes the slide so that the panel comes in with its text
    // already set.
    if (tutorialStep != -1) checkTuteStatus(false);
    initialTutePanelShow();
}

void GameScene::setTutorialText(const std::string& text) {
    if (!tutorialLabel) return;
    const int language = app->languageIndex;
    // Only the loop below changes the scale after the panel is built, and it changes the wrap with
    // it. An equal scale therefore means that the standard wrap is still in force.
    if (tutorialLabel->getScale() != tutorialLabelScale) {
        // An earlier text was shrunk: start again from the standard size and wrap.
        tutorialLabel->setScale(tutorialLabelScale);
        wrapOnPlaceholder(*tutorialLabel, language);
    }
    tutorialLabel->setString(text);
    // Four lines are accepted, five start the shrinking. The line count is read again after every
    // step because the new wrap can lower it.
    for (int step = 0; tutorialLabel->getStringNumLines() >= kMaxLinesBeforeShrink && step < kMaxShrinkSteps;
         ++step) {
        tutorialLabel->setScale(tutorialLabel->getScale() * kShrinkFactor);
        // The width is now measured on the actual text, no longer on the placeholder.
        applyWrapWidth(*tutorialLabel, language, wrapWidthFor(*tutorialLabel, language));
    }
}

// Must run after setTutorialText, because the tiles are placed on the letters of the final,
// wrapped text. The icon pulse starts whether or not the tiles could be placed.
void GameScene::placeTuteNumbers() {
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
            // Three lines in a label 120 high give a line height of 40, so a skeleton 160 high is
            // scaled by 0.25. The second tile reuses this scale to match the first.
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
                // Advances the animation in one go, so the tiles appear in their final pose
                // instead of playing the placement.
                tile->update(kRangeTileSettleSeconds);
            }
        } else {
            engine::log("tutorial: no \"3\" before a \"5\" in the range text, range tiles not placed");
        }
    }

    startTutorialIconPulse();
}

void GameScene::startTutorialIconPulse() {
    if (modeIconSquares.empty() || !modeIconSquares.front()) return;
    engine::Sprite* square = modeIconSquares.front();
    // Both the pulse and stopTutorialIconPulse return to this scale, so it is read before the
    // action starts changing it.
    savedIconScale = square->getScale();
    square->setVisible(true);
    square->stopActionByTag(kIconPulseTag);
    // The targets are absolute, so repeated cycles do not drift: a square at 0.5 goes to 0.55 and
    // back in 0.6 seconds.
    square->runAction(engine::tagged(
        kIconPulseTag, engine::repeatForever(engine::sequence(
                           engine::scaleTo(kIconPulseSeconds, kIconPulseFactor * savedIconScale),
                           engine::scaleTo(kIconPulseSeconds, savedIconScale)))));
}

void GameScene::stopTutorialIconPulse() {
    if (modeIconSquares.empty() || !modeIconSquares.front()) return;
    engine::Sprite* square = modeIconSquares.front();
    square->stopActionByTag(kIconPulseTag);
    // The action can be stopped at any point of a cycle, which would otherwise leave the square
    // partly enlarged.
    square->setScale(savedIconScale);
}

// The steps that call this also switch tutorialTapEnabled off, so that a tap cannot carry the
// script past the requested swipe.
void GameScene::addTuteSwipe(int direction) {
    if (!swipeHint) return;
    static constexpr const char* kSwipeAnimations[4] = {"swipeUp", "swipeRight", "swipeDown", "swipeLeft"};
    // The direction is used as an index, so the table has to keep the order of the direction
    // values from Up to Left.
    if (direction < Up || direction > Left) return;
    swipeHint->setAnimation(0, kSwipeAnimations[direction], true);
    // A zero-length update applies the new animation's first pose before the hint becomes visible.
    swipeHint->update(0.0f);
    swipeHint->setVisible(true);
}

void GameScene::checkIfShowTuteTapIcon() {
    // The timer calls this four seconds after a slide begins. The flag is read at that moment, so
    // a step that has disabled taps meanwhile keeps the icon hidden.
    if (tapIcon) tapIcon->setVisible(tutorialTapEnabled);
}
