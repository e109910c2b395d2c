// The panel over the board: the instructions before START with their settings view, the pause
// panel during play, and what opening and closing it does to the board.

#include <algorithm>
#include <string>
#include <utility>

#include "app/GameApp.h"
#include "board/InstructionPanel.h"
#include "board/SceneLayout.h"

#include "board/BoardView.h"
#include "board/GoalModes.h"
#include "board/Hud.h"
#include "engine/core/Action.h"
#include "engine/graphics/Label.h"
#include "engine/graphics/Sprite.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "model/GoalTypes.h"
#include "rules/Direction.h"
#include "tile/GameTile.h"

namespace {

using scenelayout::ratio;
using scenelayout::setAllVisible;

constexpr const char* kAtlas = "spine.atlas";
constexpr const char* kShadowFont = "11FontShadow.fnt";
constexpr const char* kPlainFont = "11FontNoShadow.fnt";
// The instruction text is laid out on this before its real text arrives.
constexpr const char* kTextPlaceholder = "REACH THE SCORE GOAL BE";

constexpr int kPanelZ = 100;
constexpr int kCardZ = 20;
constexpr int kStartButtonZ = 5;
constexpr int kCardLineZ = 3;
constexpr int kCardTitleZ = 1;
constexpr int kCardTitleTag = 1;
constexpr int kCardIconZ = 2;
constexpr int kCardTextZ = 3;
constexpr int kCardTextTag = 3;

// Instruction texts are at most three lines; longer ones shrink in 5% steps while their wrap
// widens by as much, so the box keeps its width on screen.
constexpr int kMaxTextLines = 3;
constexpr float kTextShrink = 0.95f;
constexpr float kTextWiden = 1.0526316f;
// Widening the wrap cannot fix a text with forced line breaks: stop at the smallest size these
// steps reach (about a seventh of the first) rather than shrink for ever.
constexpr int kMaxTextShrinkSteps = 40;
// The card's line, a share of its height above its bottom edge: just over the lip.
constexpr float kCardLineHeight = 0.11f;
// The instruction keeps these shares of the card's height clear of its title and of the line.
constexpr float kTitleGap = 0.02f;
constexpr float kLineGap = 0.04f;

constexpr engine::Color3B kStartColour{18, 240, 96};
constexpr engine::Color3B kMinColour{235, 122, 51};
constexpr engine::Color3B kMaxColour{114, 233, 97};

// The slots go back to the setup pose after the skin is set so that they take up that skin's
// attachments, and the zero-length update applies this without moving time on. Callers measure the
// bounding box straight away to work out a scale, so the pose must be in place when this returns.
std::unique_ptr<engine::SkeletonAnimation> makeSkeleton(const char* file, const std::string& skin) {
    auto skeleton = engine::SkeletonAnimation::createWithBinaryFile(file, kAtlas, 1.0f);
    skeleton->setSkin(skin);
    skeleton->setSlotsToSetupPose();
    skeleton->update(0.0f);
    return skeleton;
}

// Bitmap fonts wrap at a line width; the outline fonts of other languages get a fixed box.
void setWrap(engine::Label& label, bool fixedBox, float width) {
    if (fixedBox) {
        label.setDimensions(width, 0.0f);
    } else {
        label.setMaxLineWidth(width);
    }
}

} // namespace

std::string InstructionPanel::getInstructionsTextForMode(int mode) {
    if (!goalmodes::isMode(mode)) return "";
    if (mode == GoalTypes::ScoreAttack && goal().endless)
        return host_.panelApp()->getLS("TUTE_CLASSICENDLESS");
    return host_.panelApp()->getLS(goalmodes::instructionKey(mode));
}

// --- Building the panel --------------------------------------------------------------------------

void InstructionPanel::createInstructionalPanels() {
    pausePanel = host_.panelLayer().addChild(engine::Node::create<engine::Node>(), kPanelZ);
    if (view_.rowUp.size() < 7 || view_.rowLeft.size() < 7) return;

    // 1. One card per mode.
    const auto [firstMode, secondMode] = goalmodes::modesForGoalType(goal().goalType);
    const float cardWidth = view_.rowUp[6]->blankSkeleton->getPositionX() -
                            view_.rowUp[0]->blankSkeleton->getPositionX() -
                            0.5f * view_.rowUp[0]->blankSkeleton->getBoundingBox().size.width;
    for (int mode : {firstMode, secondMode})
        if (goalmodes::isMode(mode)) buildModeCard(mode, cardWidth);
    if (modeCards.size() == 2) {
        const float cardHeight = modeCards[0]->getBoundingBox().size.height;
        modeCards[0]->setPositionY(modeCards[0]->getPositionY() + 0.55f * cardHeight);
        modeCards[1]->setPositionY(modeCards[1]->getPositionY() - 0.55f * cardHeight);
    }
    const float firstCardWidth = modeCards.empty() ? cardWidth : modeCards[0]->getBoundingBox().size.width;

    // 2. START.
    float startY = 0.0f;
    const float startScale = buildStartButton(firstCardWidth, startY);
    // 3. The level tab.
    const float tabY = buildLevelTab(startScale);
    // 4. The settings view: restart, quit, sound and music, and the tile range.
    buildSettingsView(startY, tabY);

    // 5. Two cards share the room between START and the tab.
    if (modeCards.size() == 2) {
        const float middle = startY + 0.5f * (tabY - startY);
        const float firstHeight = modeCards[0]->getBoundingBox().size.height;
        modeCards[0]->setPositionY(middle + 0.515f * firstHeight);
        modeCards[1]->setPositionY(middle - 0.525f * firstHeight);
    }

    setAllVisible(settingsItems, false);
}

void InstructionPanel::buildModeCard(int mode, float cardWidth) {
    const engine::Vec2 c = view_.boardCentre;
    const int language = host_.panelApp()->languageIndex;
    auto card = engine::Sprite::createWithSpriteFrameName("tabModeInfoWhiteTall.png");
    card->setColor(GoalTypes::getColourForGoalType(mode));
    const engine::Size content = card->getContentSize();
    const float cardScale = ratio(cardWidth, content.width);
    card->setScale(cardScale);
    card->setPosition(c);
    engine::Sprite* placed = pausePanel->addChild(std::move(card), kCardZ);
    modeCards.push_back(placed);
    const float cardHeight = content.height * cardScale;

    auto line = engine::Sprite::createWithSpriteFrameName("tabTuteInfoLine.png");
    const float lineY = kCardLineHeight * content.height;
    const float lineTop = lineY + 0.5f * line->getContentSize().height;
    line->setPosition(0.5f * content.width, lineY);
    placed->addChild(std::move(line), kCardLineZ);

    // Title: the mode's name with its icon, centred together at the card's top.
    const std::string name = GoalTypes::getStringForGoalType(
        mode, goal().endless, [this](const std::string& key) { return host_.panelApp()->getLS(key); });
    auto title = host_.panelApp()->createLabel(kShadowFont, name);
    title->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    const float titleScale =
        ratio(ratio(ratio(cardHeight * 0.45f, 1.362f), title->getContentSize().height), cardScale);
    title->setScale(titleScale);
    const float titleHeight = title->getContentSize().height * titleScale; // in the card's space
    title->setPosition(0.5f * content.width, content.height - 0.5f * titleHeight);
    engine::Label* titleLabel = placed->addChild(std::move(title), kCardTitleZ, kCardTitleTag);

    auto icon = engine::Sprite::createWithSpriteFrameName(goalmodes::modeIconTexture(mode));
    const float iconScale = ratio(ratio(titleHeight * 0.65f, icon->getContentSize().height), titleScale);
    icon->setScale(iconScale);
    const float iconWidth = icon->getContentSize().width * iconScale;
    const float iconHeight = icon->getContentSize().height * iconScale;
    icon->setPosition(-0.6f * iconWidth, 0.825f * iconHeight);
    titleLabel->addChild(std::move(icon), kCardIconZ, goalmodes::kIconTag);
    titleLabel->setPositionX(titleLabel->getPositionX() + 0.5f * iconWidth * titleScale);

    // Text: centred between the line and the title, at most three lines.
    const bool fixedBox = language != 0;
    auto text = host_.panelApp()->createLabel(kShadowFont, kTextPlaceholder);
    text->setLineHeight(text->getLineHeight() * 0.85f);
    float textScale = titleScale * 0.425f * 1.362f;
    if (language == 2) textScale *= 0.9f;
    text->setScale(textScale);
    // The wrap is a width on screen, 1.01 card widths: in the label's own units that is the
    // card's width divided by the scale the label is drawn at (its own times the card's).
    float wrapWidth = placed->getBoundingBox().size.width * 1.01f / (textScale * placed->getScaleX());
    if (fixedBox) wrapWidth *= 0.95f;
    setWrap(*text, fixedBox, wrapWidth);
    text->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    text->setAlignment(engine::TextHAlignment::Center);
    const float belowTitle = titleLabel->getPositionY() - 0.25f * titleHeight;
    text->setPosition(0.5f * content.width, 0.5f * (lineY + belowTitle));
    engine::Label* textLabel = placed->addChild(std::move(text), kCardTextZ, kCardTextTag);
    textLabel->setString(getInstructionsTextForMode(mode));

    if (titleLabel->getContentSize().width * titleLabel->getScaleX() > 0.75f * content.width)
        titleLabel->setScale(ratio(0.75f * content.width, titleLabel->getContentSize().width));
    for (int step = 0; textLabel->getStringNumLines() > kMaxTextLines && step < kMaxTextShrinkSteps; ++step) {
        textLabel->setScale(textLabel->getScaleX() * kTextShrink);
        wrapWidth *= kTextWiden;
        setWrap(*textLabel, fixedBox, wrapWidth);
    }
    // The instruction stands below its title and above the line: three lines of a long
    // translation are taller than the room the centring leaves, so it moves down, and shrinks
    // (its lines as they are) while it is still too tall.
    const float titleBottom =
        titleLabel->getPositionY() - 0.5f * titleLabel->getContentSize().height * titleLabel->getScaleY();
    const float roomTop = titleBottom - kTitleGap * content.height;
    const float roomBottom = lineTop + kLineGap * content.height;
    auto textHeight = [textLabel] { return textLabel->getContentSize().height * textLabel->getScaleY(); };
    for (int step = 0; textHeight() > roomTop - roomBottom && step < kMaxTextShrinkSteps; ++step)
        textLabel->setScale(textLabel->getScaleX() * kTextShrink);
    const float half = 0.5f * textHeight();
    const float lowest = roomBottom + half;
    textLabel->setPositionY(std::clamp(textLabel->getPositionY(), lowest, std::max(lowest, roomTop - half)));
}

// START under the cards, at the left column's foot; returns its scale and sets startY.
float InstructionPanel::buildStartButton(float firstCardWidth, float& startY) {
    const float w = view_.winSize.width;
    const float tileH = view_.tileSize.height;
    const engine::SkeletonAnimation* l0 = view_.rowLeft[0]->blankSkeleton;
    auto start = engine::Sprite::createWithSpriteFrameName("tabRectangle.png");
    start->setColor(kStartColour);
    const float startScale = ratio(0.5f * firstCardWidth, start->getContentSize().width);
    start->setScale(startScale);
    startY = l0->getPositionY() + 0.3f * l0->getBoundingBox().size.height - 0.225f * tileH;
    start->setPosition(0.5f * w, startY);
    startButton = pausePanel->addChild(std::move(start), kStartButtonZ);
    startButtonShadow = addShadowToButton(startButton, pausePanel, "tabRectangleShadow.png");
    instructionItems.push_back(startButtonShadow);
    {
        auto caption = host_.panelApp()->createLabel(kShadowFont, host_.panelApp()->getLS("START"));
        caption->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        const engine::Size content = startButton->getContentSize();
        const float buttonHeight = startButton->getBoundingBox().size.height;
        caption->setScale(ratio(ratio(buttonHeight * 0.85f, caption->getContentSize().height), startScale));
        caption->setPosition(0.5f * content.width, 0.5f * content.height);
        if (caption->getContentSize().width * caption->getScaleX() > 0.925f * content.width)
            caption->setScale(ratio(0.925f * content.width, caption->getContentSize().width));
        startButton->addChild(std::move(caption), 1, 1);
    }
    return startScale;
}

// The level tab at the left column's head, with the level number (or the endless mode's
// name); returns the height it stands at.
float InstructionPanel::buildLevelTab(float startScale) {
    const float w = view_.winSize.width;
    const float tileH = view_.tileSize.height;
    const engine::SkeletonAnimation* l6 = view_.rowLeft[6]->blankSkeleton;
    auto tab = engine::Sprite::createWithSpriteFrameName(goal().endless ? "tabRectangleLong.png"
                                                                        : "tabRectangle.png");
    tab->setScale(startScale);
    const float tabY = l6->getPositionY() - 0.15f * l6->getBoundingBox().size.height + 0.1f * tileH;
    tab->setPosition(0.5f * w, tabY);
    std::string tabText = host_.panelApp()->getLS(goal().daily ? "DAILY" : "LEVEL");
    engine::Color3B tabColour = hud_.levelTabColour;
    if (goal().endless) {
        if (goal().goalType == GoalTypes::Detonator) {
            tabText = host_.panelApp()->getLS("DETONATOR");
            tabColour = GoalTypes::getAssetColour(1);
        } else if (goal().goalType == GoalTypes::Rebound) {
            tabText = host_.panelApp()->getLS("REBOUND");
            tabColour = GoalTypes::getAssetColour(5);
        } else {
            tabText = host_.panelApp()->getLS("CLASSIC");
            tabColour = GoalTypes::getAssetColour(0);
        }
    }
    tab->setColor(tabColour);
    engine::Sprite* panelTab = pausePanel->addChild(std::move(tab));
    instructionItems.push_back(panelTab);
    {
        auto caption = host_.panelApp()->createLabel(kShadowFont, tabText);
        caption->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        const engine::Size content = panelTab->getContentSize();
        const float tabHeight = panelTab->getBoundingBox().size.height;
        caption->setScale(ratio(ratio(tabHeight * 0.95f, caption->getContentSize().height), startScale));
        caption->setPosition(0.5f * content.width, 0.5f * content.height);
        const float fit = goal().endless ? 0.9f : 0.925f;
        if (caption->getContentSize().width * caption->getScaleX() > fit * content.width)
            caption->setScale(ratio(fit * content.width, caption->getContentSize().width));
        panelTab->addChild(std::move(caption), 1, 1);
    }
    if (!goal().endless) {
        const int number =
            goal().daily ? host_.panelApp()->dailyProgress.currentDailySlot : goal().levelIndex + 1;
        const float tabWidth = panelTab->getBoundingBox().size.width;
        engine::Sprite* square = host_.makeNumberSquare(
            number, tabColour, engine::Vec2(panelTab->getPositionX() + 0.5f * tabWidth, tabY), panelTab,
            pausePanel);
        instructionItems.push_back(square);
        const float squareWidth = square->getBoundingBox().size.width;
        square->setPositionX(square->getPositionX() + 0.65f * squareWidth);
        for (engine::Node* node : {static_cast<engine::Node*>(panelTab), static_cast<engine::Node*>(square)})
            node->setPositionX(node->getPositionX() - 0.55f * squareWidth);
    }
    return tabY;
}

void InstructionPanel::buildSettingsView(float startY, float tabY) {
    const float tileW = view_.tileSize.width;
    const engine::Vec2 c = view_.boardCentre;
    const int language = host_.panelApp()->languageIndex;
    auto makePanelButton = [&](const std::string& skin, float x) {
        auto button = makeSkeleton("pauseButtons.skel", skin);
        button->setScale(ratio(1.25f * tileW, button->getBoundingBox().size.width));
        button->setPosition(x, startY);
        engine::SkeletonAnimation* placed = pausePanel->addChild(std::move(button), 0);
        settingsItems.push_back(placed);
        return placed;
    };
    const float buttonStep = 1.83333f * tileW;
    const float restartX = c.x + 2.75f * tileW;
    panelRestartButton = makePanelButton("restart", restartX);
    panelQuitButton = makePanelButton("quit", restartX - buttonStep);
    panelSfxToggle =
        makePanelButton(host_.panelApp()->sfxOn ? "sfxOn" : "sfxOff", restartX - 2.0f * buttonStep);
    panelMusicToggle =
        makePanelButton(host_.panelApp()->musicOn ? "musicOn" : "musicOff", restartX - 3.0f * buttonStep);

    auto makeRangeTile = [&](const char* skin, float x) {
        auto tile = makeSkeleton("tile.skel", skin);
        tile->setScale(ratio(1.1f * tileW, tile->getBoundingBox().size.width));
        tile->setPosition(x, tabY);
        engine::SkeletonAnimation* placed = pausePanel->addChild(std::move(tile), 0);
        settingsItems.push_back(placed);
        return placed;
    };
    engine::SkeletonAnimation* highTile = makeRangeTile("5", c.x + 2.2f * tileW);
    engine::SkeletonAnimation* lowTile = makeRangeTile("-3", c.x - 0.7f * tileW);
    // Each label stands left of its tile; MAX has only the room between the two tiles, and MIN
    // takes the same size so the pair reads alike.
    const engine::Rect lowBox = lowTile->getBoundingBox();
    const engine::Rect highBox = highTile->getBoundingBox();
    const float labelGap = 0.15f * lowBox.size.width;
    const float labelRoom = highBox.getMinX() - lowBox.getMaxX() - 2.0f * labelGap;
    auto makeRangeLabel = [&](const char* key, engine::Color3B colour) {
        auto label = host_.panelApp()->createLabel(kPlainFont, host_.panelApp()->getLS(key));
        label->setAnchorPoint(engine::Vec2(1.0f, 0.5f));
        label->setColor(colour);
        return label;
    };
    auto minLabel = makeRangeLabel("MIN", kMinColour);
    auto maxLabel = makeRangeLabel("MAX", kMaxColour);
    float scale = ratio(0.65f * lowBox.size.height,
                        std::max(minLabel->getContentSize().height, maxLabel->getContentSize().height));
    if (language == 4) scale *= 0.75f;
    for (const engine::Label* label : {minLabel.get(), maxLabel.get()}) {
        const float width = label->getContentSize().width;
        if (width * scale > labelRoom && labelRoom > 0.0f) scale = ratio(labelRoom, width);
    }
    minLabel->setScale(scale);
    maxLabel->setScale(scale);
    minLabel->setPosition(lowBox.getMinX() - labelGap, lowTile->getPositionY());
    maxLabel->setPosition(highBox.getMinX() - labelGap, highTile->getPositionY());
    settingsItems.push_back(pausePanel->addChild(std::move(minLabel), 1));
    settingsItems.push_back(pausePanel->addChild(std::move(maxLabel), 1));
}

// The shadow copies the button's scale and sits 14.2% of its height lower, one z level beneath it.
// It is a separate node under the given parent, so moving or hiding the button later does not
// affect it; a null button or parent gives null.
engine::Sprite* InstructionPanel::addShadowToButton(engine::Node* button, engine::Node* parent,
                                             const std::string& frame) {
    if (!button || !parent) return nullptr;
    auto shadow = engine::Sprite::createWithSpriteFrameName(frame);
    shadow->setScale(button->getScaleX(), button->getScaleY());
    shadow->setPosition(button->getPositionX(),
                        button->getPositionY() - 0.142f * button->getBoundingBox().size.height);
    return parent->addChild(std::move(shadow), button->getLocalZOrder() - 1);
}

// --- Opening, closing and switching the panel ----------------------------------------------------

void InstructionPanel::showInstructionsOrSettings(bool show) {
    if (engine::Node* overlay = host_.tutorialOverlay()) {
        if (show) {
            overlayWasVisible = overlay->isVisible();
            overlay->setVisible(false);
        } else if (overlayWasVisible) {
            overlay->setVisible(true);
        }
    }
    if (!show) overlayWasVisible = false;

    for (GameTile* tile : {view_.centreTile, view_.nextTile, view_.thirdTile})
        if (tile) tile->setVisible(!show);

    for (int direction = rules::Direction::Up; direction <= rules::Direction::Left; ++direction) {
        engine::Label* label = view_.labelForDirection(direction);
        if (show) {
            if (label) label->setVisible(false);
            if (engine::Sprite* icon = view_.lockIconForDirection(direction)) icon->setVisible(false);
        } else {
            host_.showRowLock(direction);
        }
    }

    if (pausePanel) pausePanel->setVisible(show);
    shown = show;
    host_.panelPausesPlay(show);
    if (view_.centreOutline && !GoalTypes::isDetonatorType(goal().goalType))
        view_.centreOutline->setVisible(!show);

    for (GameTile* tile : view_.allRowTiles) {
        // Uncover only what is covered: an uncover restores the look saved by its cover.
        if (!show && !tile->blankOverlay->isVisible()) continue;
        tile->hideWithBlank(show);
    }

    host_.holdMovers(show);
}

void InstructionPanel::settingsTogglePregame(bool settings) {
    settingsShown = settings;
    setAllVisible(instructionItems, !settings);
    setAllVisible(settingsItems, settings);
    for (engine::SkeletonAnimation* toggle : hud_.inGameToggles)
        toggle->setVisible(!settings);
    if (startButton) startButton->setVisible(!settings);
}

// Picks the view first, then opens or closes the panel, so it opens with the settings in place. On
// closing, the instruction items are switched back on but stay unseen beneath the hidden panel.
void InstructionPanel::settingsToggleTutorial(bool settings) {
    settingsTogglePregame(settings);
    showInstructionsOrSettings(settings);
}
