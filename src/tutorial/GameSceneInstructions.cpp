// The panel that explains a level's goal before play and serves as the pause panel during it;
// the HUD's mode-icon and number squares; the start of play with its board reveal; and the
// press effect of the skeletal buttons.

#include <algorithm>
#include <string>
#include <utility>

#include "app/GameApp.h"
#include "board/GameScene.h"
#include "engine/core/Action.h"
#include "engine/graphics/Label.h"
#include "engine/graphics/Sprite.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "model/GoalTypes.h"
#include "tile/GameTile.h"

namespace {

constexpr const char* kAtlas = "spine.atlas";
constexpr const char* kShadowFont = "11FontShadow.fnt";
constexpr const char* kPlainFont = "11FontNoShadow.fnt";
// The instruction text is laid out on this before its real text arrives.
constexpr const char* kTextPlaceholder = "REACH THE SCORE GOAL BE";

// Inside the panel the cards (20) are drawn over START (5); the remaining values order the
// children within a card.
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

constexpr engine::Color3B kStartColour{18, 240, 96};
constexpr engine::Color3B kMinColour{235, 122, 51};
constexpr engine::Color3B kMaxColour{114, 233, 97};

// The press effect and the pause after it, seconds.
constexpr double kPressSeconds = 0.23333333;
constexpr double kAfterPressSeconds = 0.25;
constexpr double kIntroStepSeconds = 0.005;
constexpr double kIntroHopSeconds = 0.1;

// What one mode needs for display: the icon on its card, the icon in its HUD square and the key of
// its instruction text.
struct ModeArt {
    const char* panelIcon;
    const char* hudIcon;
    const char* textKey;
};
// Indexed by mode, so the order of the rows matters: row 3 must stay rebound and row 8 panic, as
// modesForGoalType() returns these numbers.
constexpr ModeArt kModeArt[9] = {
    {"MODEICONscoreAttack.png", "UIMODEICONscoreAttack.png", "TUTE_SCOREATTACK"},
    {"MODEICONsurvival.png", "UIMODEICONsurvival.png", "TUTE_SURVIVAL"},
    {"MODEICONperfection.png", "UIMODEICONperfection.png", "TUTE_PERFECTION"},
    {"MODEICONrebound.png", "UIMODEICONrebound.png", "TUTE_REBOUND"},
    {"MODEICONselector.png", "UIMODEICONselector.png", "TUTE_SELECTOR"},
    {"MODEICONdetonator.png", "UIMODEICONdetonator.png", "TUTE_DETONATOR"},
    {"MODEICONcompactor.png", "UIMODEICONcompactor.png", "TUTE_COMPACTOR"},
    {"MODEICONclearance.png", "UIMODEICONclearance.png", "TUTE_CLEARANCE"},
    {"MODEICONpanic.png", "UIMODEICONpanic.png", "TUTE_PANIC"},
};

// The bounds must match the size of kModeArt. The -1 that stands for "no mode" fails the test,
// which is how an absent second mode gets skipped.
bool isMode(int mode) {
    return mode >= 0 && mode <= 8;
}

// A zero or negative denominator gives the neutral scale 1: 50 over 200 is 0.25, 50 over 0 is 1.
// The layout code nests it to divide by several factors in turn.
float ratio(float numerator, float denominator) {
    return denominator > 0.0f ? numerator / denominator : 1.0f;
}

// Null entries are skipped because the lists may hold them; addShadowToButton() can return null,
// for example.
void setAllVisible(const std::vector<engine::Node*>& nodes, bool visible) {
    for (engine::Node* node : nodes)
        if (node) node->setVisible(visible);
}

std::unique_ptr<engine::SkeletonAnimation> makeSkeleton(const char* file, const std::string& skin) {
    auto skeleton = engine::SkeletonAnimation::createWithBinaryFile(file, kAtlas, 1.0f);
    skeleton->setSkin(skin);
    skeleton->setSlotsToSetupPose();
    // Callers measure the bounding box straight away to fit the skeleton, so the pose is brought
    // up to date here with a step of no time.
    skeleton->update(0.0f);
    return skeleton;
}

// Bitmap fonts wrap at a line width; the outline fonts of other languages get a fixed box.
void setWrap(engine::Label& label, bool fixedBox, float width) {
    if (fixedBox) {
        // A height of 0 leaves the box open downwards, so the line count can grow and be checked
        // afterwards.
        label.setDimensions(width, 0.0f);
    } else {
        label.setMaxLineWidth(width);
    }
}

} // namespace

// --- Modes and the HUD squares -------------------------------------------------------------------

std::pair<int, int> GameScene::modesForGoalType(int goalType) {
    // Goal types 0 to 8 are modes themselves and have no second one. A combined type splits into
    // two, in the order of its cards and squares: PanicSurvival becomes {8, 1}, panic and then
    // survival.
    if (isMode(goalType)) return {goalType, -1};
    switch (goalType) {
    case GoalTypes::PanicSurvival:
        return {8, 1};
    case GoalTypes::PanicPerfection:
        return {8, 2};
    case GoalTypes::PanicClearance:
        return {8, 7};
    case GoalTypes::PanicRebound:
        return {8, 3};
    case GoalTypes::PanicDetonator:
        return {8, 5};
    case GoalTypes::ReboundSurvival:
        return {3, 1};
    case GoalTypes::ReboundPerfection:
        return {3, 2};
    case GoalTypes::ReboundClearance:
        return {3, 7};
    case GoalTypes::ReboundDetonator:
        return {3, 5};
    case GoalTypes::SurvivalDetonator:
        return {1, 5};
    case GoalTypes::SurvivalCompactor:
        return {1, 6};
    case GoalTypes::DetonatorClearance:
        return {5, 7};
    default:
        // An unknown goal type has no modes, so it gets neither a card nor a HUD square.
        return {-1, -1};
    }
}

std::string GameScene::getModeIconTextureForMode(int mode) {
    return isMode(mode) ? kModeArt[mode].panelIcon : "";
}

std::string GameScene::getHudIconTextureForMode(int mode) {
    return isMode(mode) ? kModeArt[mode].hudIcon : "";
}

std::string GameScene::getInstructionsTextForMode(int mode) {
    if (!isMode(mode)) return "";
    // Endless play has its own text for score attack alone; the other modes keep their usual one.
    if (mode == GoalTypes::ScoreAttack && isEndlessMode) return app->getLS("TUTE_CLASSICENDLESS");
    return app->getLS(kModeArt[mode].textKey);
}

void GameScene::getIconsForGoal(int goalType) {
    // Each square takes the colour of its single mode, so a combined goal type shows two squares
    // coloured separately.
    const auto [first, second] = modesForGoalType(goalType);
    for (int mode : {first, second})
        if (isMode(mode))
            createIconSquare(getHudIconTextureForMode(mode), GoalTypes::getColourForGoalType(mode));
}

engine::Sprite* GameScene::createIconSquare(const std::string& frame, engine::Color3B colour) {
    auto square = engine::Sprite::createWithSpriteFrameName("tabSquare.png");
    square->setColor(colour);
    // The level tab, when there is one, sets scale and z order so that the squares match it;
    // otherwise the application's tab scale is used.
    square->setScale(levelTab ? levelTab->getScaleY() : app->tabScale);
    const float width = square->getBoundingBox().size.width;
    // Counted before this square is stored, so the first lands on the row's origin. Squares 60
    // wide are 69 apart, which leaves a gap of 9.
    const float n = static_cast<float>(modeIconSquares.size());
    square->setPosition(iconRowOrigin.x + width * n * 1.15f, iconRowOrigin.y);
    const int z = levelTab ? levelTab->getLocalZOrder() : 0;
    engine::Sprite* placed = addChild(std::move(square), z);
    modeIconSquares.push_back(placed);

    auto icon = engine::Sprite::createWithSpriteFrameName(frame);
    const engine::Size content = placed->getContentSize();
    // The icon inherits the square's scale, so the wanted width is divided by that scale as well.
    // For a square 60 wide on screen at scale 0.5 and an icon 80 wide: 48 / 80 = 0.6, then 0.6 /
    // 0.5 = 1.2, and 80 * 1.2 * 0.5 is 48 again.
    icon->setScale(ratio(ratio(width * 0.8f, icon->getContentSize().width), placed->getScaleY()));
    icon->setPosition(0.5f * content.width, 0.535f * content.height);
    placed->addChild(std::move(icon), z + 1, kIconTag);
    return placed;
}

engine::Sprite* GameScene::createNumberSquare(int n, engine::Color3B colour, engine::Vec2 position,
                                              const engine::Node* reference, engine::Node* parent) {
    // From 10 upwards the number needs the wider frame, so callers can't know the width before the
    // square exists.
    auto square =
        engine::Sprite::createWithSpriteFrameName(n > 9 ? "tabRectangleSmall.png" : "tabSquare.png");
    square->setColor(colour);
    square->setScale(reference ? reference->getScaleY() : 1.0f);
    square->setPosition(position);
    const int z = reference ? reference->getLocalZOrder() : 0;
    // Without a parent the square goes straight into the scene. It is recorded in numberSquares in
    // both cases.
    engine::Sprite* placed = (parent ? parent : this)->addChild(std::move(square), z);
    numberSquares.push_back(placed);

    auto label =
        engine::Label::createWithBMFont(kShadowFont, std::to_string(n), engine::TextHAlignment::Center);
    const engine::Size content = placed->getContentSize();
    const float squareHeight = placed->getBoundingBox().size.height;
    // Same double division as for the mode icon, here by height: the digits fill 0.9 of the square
    // on screen.
    label->setScale(ratio(ratio(squareHeight * 0.9f, label->getContentSize().height), placed->getScaleY()));
    label->setPosition(0.5f * content.width, 0.5f * content.height);
    placed->addChild(std::move(label), z + 1);
    return placed;
}

// --- Building the panel --------------------------------------------------------------------------

void GameScene::createInstructionalPanels() {
    // Added before the row check, so pausePanel is set even when the method stops there. The check
    // itself protects the uses of index 0 and 6 below.
    pausePanel = addChild(engine::Node::create<engine::Node>(), kPanelZ);
    if (rowUp.size() < 7 || rowLeft.size() < 7) return;

    const float tileW = tileSize.width;
    const float tileH = tileSize.height;
    const engine::Vec2 c = boardCentre;
    const float w = winSize.width;
    // The two ends of the left row anchor the panel's height: START sits by tile 0 and the level
    // tab by tile 6. Positions come from the skeletons because a tile's own node stays at the
    // origin.
    const engine::SkeletonAnimation* l0 = rowLeft[0]->blankSkeleton;
    const engine::SkeletonAnimation* l6 = rowLeft[6]->blankSkeleton;
    const int language = app->languageIndex;

    // 1. One card per mode.
    const auto [firstMode, secondMode] = modesForGoalType(goalType);
    // The distance between the end tiles' centres less half a tile: centres 300 apart and tiles 50
    // wide give a card 275 wide.
    const float cardWidth = rowUp[6]->blankSkeleton->getPositionX() -
                            rowUp[0]->blankSkeleton->getPositionX() -
                            0.5f * rowUp[0]->blankSkeleton->getBoundingBox().size.width;
    for (int mode : {firstMode, secondMode}) {
        if (!isMode(mode)) continue;
        auto card = engine::Sprite::createWithSpriteFrameName("tabModeInfoWhiteTall.png");
        card->setColor(GoalTypes::getColourForGoalType(mode));
        // Two measures are in use from here on: content is in the card's own units, where its
        // children are placed, while cardHeight includes the card's scale.
        const engine::Size content = card->getContentSize();
        const float cardScale = ratio(cardWidth, content.width);
        card->setScale(cardScale);
        card->setPosition(c);
        engine::Sprite* placed = pausePanel->addChild(std::move(card), kCardZ);
        modeCards.push_back(placed);
        const float cardHeight = content.height * cardScale;

        auto line = engine::Sprite::createWithSpriteFrameName("tabTuteInfoLine.png");
        // An eighth of the card's height: 50 for a card 400 units high. The text below is centred
        // between this line and the title.
        const float lineY = 0.5f * content.height - 0.375f * content.height;
        line->setPosition(0.5f * content.width, lineY);
        placed->addChild(std::move(line), kCardLineZ);

        // Title: the mode's name with its icon, centred together at the card's top.
        const std::string name = GoalTypes::getStringForGoalType(
            mode, isEndlessMode, [this](const std::string& key) { return app->getLS(key); });
        auto title = app->createLabel(kShadowFont, name);
        title->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        // Turns a height on screen into a scale inside the card. With a card 300 high at scale 0.5
        // and a label 100 high: 135 / 1.362 is about 99.1, over 100 gives 0.991, over 0.5 gives
        // about 1.98.
        const float titleScale =
            ratio(ratio(ratio(cardHeight * 0.45f, 1.362f), title->getContentSize().height), cardScale);
        title->setScale(titleScale);
        const float titleHeight = title->getContentSize().height * titleScale; // in the card's space
        // Half the title's height below the top edge, so the title's upper side touches the top of
        // the card.
        title->setPosition(0.5f * content.width, content.height - 0.5f * titleHeight);
        engine::Label* titleLabel = placed->addChild(std::move(title), kCardTitleZ, kCardTitleTag);

        auto icon = engine::Sprite::createWithSpriteFrameName(getModeIconTextureForMode(mode));
        // The icon is a child of the title, so the title's scale is divided out. The two sizes
        // below are therefore in the title's units, not the card's.
        const float iconScale = ratio(ratio(titleHeight * 0.65f, icon->getContentSize().height), titleScale);
        icon->setScale(iconScale);
        const float iconWidth = icon->getContentSize().width * iconScale;
        const float iconHeight = icon->getContentSize().height * iconScale;
        // A negative x puts the icon to the left of the text. Its centre is 0.6 of its width away,
        // which leaves a tenth of the width as a gap.
        icon->setPosition(-0.6f * iconWidth, 0.825f * iconHeight);
        titleLabel->addChild(std::move(icon), kCardIconZ, kIconTag);
        // Moving the title right by half the icon's width recentres the pair. The factor
        // titleScale converts that width to the card's units: an icon 80 wide under a scale of 0.5
        // shifts it by 20.
        titleLabel->setPositionX(titleLabel->getPositionX() + 0.5f * iconWidth * titleScale);

        // Text: centred between the line and the title, at most three lines.
        const bool fixedBox = language != 0;
        auto text = app->createLabel(kShadowFont, kTextPlaceholder);
        text->setLineHeight(text->getLineHeight() * 0.85f);
        // The 1.362 cancels the divisor inside titleScale, so the text's size does not depend on
        // it. Changing it in one of the two places would change the size of the text.
        float textScale = titleScale * 0.425f * 1.362f;
        if (language == 2) textScale *= 0.9f;
        text->setScale(textScale);
        // The wrap is a width on screen, 1.01 card widths: in the label's own units that is the
        // card's width divided by the scale the label is drawn at (its own times the card's).
        float wrapWidth = placed->getBoundingBox().size.width * 1.01f / (textScale * placed->getScaleX());
        if (fixedBox) wrapWidth *= 0.95f;
        // As an example of the width, a card 300 wide on screen at scale 0.5 with text at scale
        // 0.5 gives 303 / 0.25 = 1212 label units, before the 5% taken off a fixed box.
        setWrap(*text, fixedBox, wrapWidth);
        text->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        text->setAlignment(engine::TextHAlignment::Center);
        // Taken a quarter of the title's height below its centre, not at its lower edge, so the
        // text sits a little closer to the title.
        const float belowTitle = titleLabel->getPositionY() - 0.25f * titleHeight;
        text->setPosition(0.5f * content.width, 0.5f * (lineY + belowTitle));
        engine::Label* textLabel = placed->addChild(std::move(text), kCardTextZ, kCardTextTag);
        // The real text goes in once scale and wrap are set, because the loop below counts the
        // lines that result from them.
        textLabel->setString(getInstructionsTextForMode(mode));

        // A long name is cut back to three quarters of the card. In a card 800 wide, a label of
        // 1000 units at scale 0.8 takes up 800 and drops to 600 / 1000 = 0.6. The icon shrinks
        // along with its parent.
        if (titleLabel->getContentSize().width * titleLabel->getScaleX() > 0.75f * content.width)
            titleLabel->setScale(ratio(0.75f * content.width, titleLabel->getContentSize().width));
        // Each pass changes scale and wrap together and then counts again: a text at scale 1
        // wrapped at 400 goes to 0.95 and about 421, which is still 400 wide when drawn but holds
        // more letters per line.
        for (int step = 0; textLabel->getStringNumLines() > kMaxTextLines && step < kMaxTextShrinkSteps;
             ++step) {
            textLabel->setScale(textLabel->getScaleX() * kTextShrink);
            wrapWidth *= kTextWiden;
            setWrap(*textLabel, fixedBox, wrapWidth);
        }
    }
    if (modeCards.size() == 2) {
        const float cardHeight = modeCards[0]->getBoundingBox().size.height;
        modeCards[0]->setPositionY(modeCards[0]->getPositionY() + 0.55f * cardHeight);
        modeCards[1]->setPositionY(modeCards[1]->getPositionY() - 0.55f * cardHeight);
    }
    // With no card built, START still gets its size from the planned card width.
    const float firstCardWidth = modeCards.empty() ? cardWidth : modeCards[0]->getBoundingBox().size.width;

    // 2. START.
    auto start = engine::Sprite::createWithSpriteFrameName("tabRectangle.png");
    start->setColor(kStartColour);
    // Half the card's width: 150 over a frame 200 wide gives 0.75. The level tab reuses this
    // scale, so the two match.
    const float startScale = ratio(0.5f * firstCardWidth, start->getContentSize().width);
    start->setScale(startScale);
    // With box and tile both 60 high this is 18 - 13.5, so START's centre lies 4.5 above that of
    // tile 0.
    const float startY = l0->getPositionY() + 0.3f * l0->getBoundingBox().size.height - 0.225f * tileH;
    start->setPosition(0.5f * w, startY);
    startButton = pausePanel->addChild(std::move(start), kStartButtonZ);
    startButtonShadow = addShadowToButton(startButton, pausePanel, "tabRectangleShadow.png");
    // START itself stays out of the list, unlike its shadow: settingsTogglePregame() switches it
    // separately and startButtonPressed() hides it after the dip.
    instructionItems.push_back(startButtonShadow);
    {
        auto caption = app->createLabel(kShadowFont, app->getLS("START"));
        caption->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        const engine::Size content = startButton->getContentSize();
        const float buttonHeight = startButton->getBoundingBox().size.height;
        caption->setScale(ratio(ratio(buttonHeight * 0.85f, caption->getContentSize().height), startScale));
        caption->setPosition(0.5f * content.width, 0.5f * content.height);
        // Fitted by height first, then cut back if a longer translation would pass 0.925 of the
        // button's width.
        if (caption->getContentSize().width * caption->getScaleX() > 0.925f * content.width)
            caption->setScale(ratio(0.925f * content.width, caption->getContentSize().width));
        startButton->addChild(std::move(caption), 1, 1);
    }

    // 3. The level tab, with the level number (or the endless mode's name).
    auto tab = engine::Sprite::createWithSpriteFrameName(isEndlessMode ? "tabRectangleLong.png"
                                                                       : "tabRectangle.png");
    tab->setScale(startScale);
    // The counterpart at the far end of the row: with box and tile both 60 high, 9 down and 6 up
    // put the tab 3 below the centre of tile 6.
    const float tabY = l6->getPositionY() - 0.15f * l6->getBoundingBox().size.height + 0.1f * tileH;
    tab->setPosition(0.5f * w, tabY);
    std::string tabText = app->getLS(isDailyMode ? "DAILY" : "LEVEL");
    engine::Color3B tabColour = levelTabColour;
    // Endless play replaces both the text and the colour chosen above. Any goal type other than
    // detonator and rebound counts as classic.
    if (isEndlessMode) {
        if (goalType == GoalTypes::Detonator) {
            tabText = app->getLS("DETONATOR");
            tabColour = GoalTypes::getAssetColour(1);
        } else if (goalType == GoalTypes::Rebound) {
            tabText = app->getLS("REBOUND");
            tabColour = GoalTypes::getAssetColour(5);
        } else {
            tabText = app->getLS("CLASSIC");
            tabColour = GoalTypes::getAssetColour(0);
        }
    }
    tab->setColor(tabColour);
    engine::Sprite* panelTab = pausePanel->addChild(std::move(tab));
    instructionItems.push_back(panelTab);
    {
        auto caption = app->createLabel(kShadowFont, tabText);
        caption->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        const engine::Size content = panelTab->getContentSize();
        const float tabHeight = panelTab->getBoundingBox().size.height;
        caption->setScale(ratio(ratio(tabHeight * 0.95f, caption->getContentSize().height), startScale));
        caption->setPosition(0.5f * content.width, 0.5f * content.height);
        const float fit = isEndlessMode ? 0.9f : 0.925f;
        if (caption->getContentSize().width * caption->getScaleX() > fit * content.width)
            caption->setScale(ratio(fit * content.width, caption->getContentSize().width));
        panelTab->addChild(std::move(caption), 1, 1);
    }
    if (!isEndlessMode) {
        // levelIndex counts from 0, so index 0 is shown as level 1; a daily slot is shown
        // unchanged.
        const int number = isDailyMode ? app->currentDailySlot : levelIndex + 1;
        const float tabWidth = panelTab->getBoundingBox().size.width;
        engine::Sprite* square = createNumberSquare(
            number, tabColour, engine::Vec2(panelTab->getPositionX() + 0.5f * tabWidth, tabY), panelTab,
            pausePanel);
        instructionItems.push_back(square);
        const float squareWidth = square->getBoundingBox().size.width;
        // The square's width is known only now, so it is moved clear of the tab here, and then
        // both shift left to centre the pair. With a tab 200 wide and a square 40 wide, the pair
        // runs from 122 left of the middle to 124 right of it.
        square->setPositionX(square->getPositionX() + 0.65f * squareWidth);
        for (engine::Node* node : {static_cast<engine::Node*>(panelTab), static_cast<engine::Node*>(square)})
            node->setPositionX(node->getPositionX() - 0.55f * squareWidth);
    }

    // 4. The settings view: restart, quit, sound and music, and the tile range.
    auto makePanelButton = [&](const std::string& skin, float x) {
        auto button = makeSkeleton("pauseButtons.skel", skin);
        button->setScale(ratio(1.25f * tileW, button->getBoundingBox().size.width));
        button->setPosition(x, startY);
        engine::SkeletonAnimation* placed = pausePanel->addChild(std::move(button), 0);
        settingsItems.push_back(placed);
        return placed;
    };
    // The step spreads four buttons evenly about the board's centre: at 2.75, 0.92, -0.92 and
    // -2.75 tile widths.
    const float buttonStep = 1.83333f * tileW;
    const float restartX = c.x + 2.75f * tileW;
    panelRestartButton = makePanelButton("restart", restartX);
    panelQuitButton = makePanelButton("quit", restartX - buttonStep);
    // The skin shows the setting as it stands while the panel is built, and the same goes for the
    // music button.
    panelSfxToggle = makePanelButton(app->sfxOn ? "sfxOn" : "sfxOff", restartX - 2.0f * buttonStep);
    panelMusicToggle = makePanelButton(app->musicOn ? "musicOn" : "musicOff", restartX - 3.0f * buttonStep);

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
    auto makeRangeLabel = [&](const char* key, engine::Color3B colour,
                              const engine::SkeletonAnimation* tile) {
        auto label = app->createLabel(kPlainFont, app->getLS(key));
        label->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        label->setColor(colour);
        // The label is a direct child of the unscaled panel, so one division by its own height is
        // enough here, unlike the captions inside buttons.
        float scale = ratio(0.65f * tile->getBoundingBox().size.height, label->getContentSize().height);
        if (language == 4) scale *= 0.75f;
        label->setScale(scale);
        const float labelWidth = label->getBoundingBox().size.width;
        // Counting from the tile's left edge, the label's centre is 0.85 of its width away, so a
        // gap of 0.35 of its width remains between them.
        label->setPosition(tile->getPositionX() - 0.5f * tile->getBoundingBox().size.width -
                               0.85f * labelWidth,
                           tile->getPositionY());
        settingsItems.push_back(pausePanel->addChild(std::move(label), 1));
    };
    makeRangeLabel("MIN", kMinColour, lowTile);
    makeRangeLabel("MAX", kMaxColour, highTile);

    // 5. Two cards share the room between START and the tab.
    if (modeCards.size() == 2) {
        // Cards of equal height end up 1.04 heights apart, just clear of each other. With START at
        // 100, the tab at 700 and cards 200 high, the middle is 400, the cards go to 503 and 295,
        // and 8 is left between them.
        const float middle = startY + 0.5f * (tabY - startY);
        const float firstHeight = modeCards[0]->getBoundingBox().size.height;
        modeCards[0]->setPositionY(middle + 0.515f * firstHeight);
        modeCards[1]->setPositionY(middle - 0.525f * firstHeight);
    }

    // Both views are built into the one panel, and it starts out showing the instructions.
    setAllVisible(settingsItems, false);
}

engine::Sprite* GameScene::addShadowToButton(engine::Node* button, engine::Node* parent,
                                             const std::string& frame) {
    if (!button || !parent) return nullptr;
    auto shadow = engine::Sprite::createWithSpriteFrameName(frame);
    // The shadow is a sibling placed once, not a child, so it stays still while the button dips.
    // It lies 0.142 of the button's height lower (14.2 for 100) and one z step behind.
    shadow->setScale(button->getScaleX(), button->getScaleY());
    shadow->setPosition(button->getPositionX(),
                        button->getPositionY() - 0.142f * button->getBoundingBox().size.height);
    return parent->addChild(std::move(shadow), button->getLocalZOrder() - 1);
}

// --- Opening, closing and switching the panel ----------------------------------------------------

void GameScene::showInstructionsOrSettings(bool show) {
    // The overlay comes back on closing only if it was visible when the panel opened, so a
    // tutorial step that had hidden it keeps it hidden.
    if (tutorial.tutorialOverlay) {
        if (show) {
            overlayWasVisible = tutorial.tutorialOverlay->isVisible();
            tutorial.tutorialOverlay->setVisible(false);
        } else if (overlayWasVisible) {
            tutorial.tutorialOverlay->setVisible(true);
        }
    }
    // Forgotten after a close, so closing again without opening leaves the overlay as it is.
    if (!show) overlayWasVisible = false;

    for (GameTile* tile : {centreTile, nextTile, thirdTile})
        if (tile) tile->setVisible(!show);

    // Opening hides label and lock icon for each direction. Closing reads the lock state afresh
    // instead of restoring a saved one.
    for (int direction = Up; direction <= Left; ++direction) {
        engine::Label* label = labelForDirection(direction);
        if (show) {
            if (label) label->setVisible(false);
            if (engine::Sprite* icon = lockIconForDirection(direction)) icon->setVisible(false);
        } else {
            showUILock(isDirectionLocked(direction), label);
        }
    }

    if (pausePanel) pausePanel->setVisible(show);
    panelShown_ = show;
    // Only a running game is paused, and only a paused one goes on. Opening the panel before the
    // start leaves the phase alone, and so does the close in pressedStart(), where play has
    // already been set.
    if (show && phase_ == PlayPhase::Playing) setPhase(PlayPhase::Paused);
    if (!show && phase_ == PlayPhase::Paused) setPhase(PlayPhase::Playing);
    if (centreOutline && !isDetonatorType()) centreOutline->setVisible(!show);

    for (GameTile* tile : allRowTiles) {
        // Uncover only what is covered: an uncover restores the look saved by its cover.
        if (!show && !tile->blankOverlay->isVisible()) continue;
        tile->hideWithBlank(show);
    }

    // The mode timer joins in just for timed moves; otherwise its place is null and skipped.
    // timers.node also carries the intro actions of pressedStart(), so they are held along with
    // it.
    engine::Node* paused[3] = {notifications.label, timers.node, isTimedMoveType() ? timers.modeTimer : nullptr};
    for (engine::Node* node : paused) {
        if (!node) continue;
        if (show) {
            node->pause();
        } else {
            node->resume();
        }
    }
    if (!show) app->resumeSfx(timers.panicSfxId);

    if (notifications.label) notifications.label->setVisible(!show);
    timers.node->setVisible(!show);
}

void GameScene::settingsTogglePregame(bool settings) {
    // Swaps the two views inside the panel without opening or closing it; phase, tile covers and
    // timers are not touched. settingsToggleTutorial() does both.
    pregameSettingsShown_ = settings;
    setAllVisible(instructionItems, !settings);
    setAllVisible(settingsItems, settings);
    for (engine::SkeletonAnimation* toggle : inGameToggles)
        toggle->setVisible(!settings);
    if (startButton) startButton->setVisible(!settings);
}

void GameScene::settingsToggleTutorial(bool settings) {
    // The view is swapped before the panel opens. On closing, the instruction items become visible
    // again, but inside a panel that is hidden right after.
    settingsTogglePregame(settings);
    showInstructionsOrSettings(settings);
}

// --- Buttons -------------------------------------------------------------------------------------

void GameScene::buttonPressSpine(engine::SkeletonAnimation* button, std::function<void()> action,
                                 bool withSound) {
    // Without a button the action is dropped too, not run directly.
    if (!button) return;
    if (withSound) app->playButtonPressSfx();
    // Touch stays off for the press and the pause after it, about 0.48 s, unless the action itself
    // changes that.
    inputEnabled = false;
    button->setAnimation(0, "press", false);
    // The action may replace the scene; the rest of this sequence then simply never runs. A
    // selector's fuse may place a tile during the press; that move gives control back.
    const int placements = placementsStarted;
    button->runAction(engine::sequence(engine::delayTime(kPressSeconds), engine::callFunc(std::move(action)),
                                       engine::delayTime(kAfterPressSeconds),
                                       engine::callFunc([this, placements] {
                                           // An unchanged count means no move has begun since the
                                           // press: 12 then and 12 now gives touch back, while 13
                                           // leaves that to the move.
                                           if (placementsStarted == placements) reenableTouchOnly();
                                       })));
}

void GameScene::startButtonPressed() {
    if (!startButton || !awaitingStart()) return;
    setPhase(PlayPhase::Playing);
    app->playButtonPressSfx();
    // No second tap while the button dips; play starts with input held back anyway.
    inputEnabled = false;
    // A fifth of the button's height: a button 80 high goes 16 down and the same 16 back up.
    const float dip = 0.2f * startButton->getBoundingBox().size.height;
    // Play opens 0.2 s after the tap: two moves of 0.05 s, a rest of 0.1 s, then the button hides
    // itself and pressedStart() runs.
    startButton->runAction(engine::sequence(
        engine::moveBy(0.05, engine::Vec2(0.0f, -dip)), engine::moveBy(0.05, engine::Vec2(0.0f, dip)),
        engine::delayTime(0.1), engine::hide(), engine::callFunc([this] { pressedStart(); })));
}

// --- The start of play ---------------------------------------------------------------------------

void GameScene::pressedStart() {
    // From here on the hidden panel is the pause panel.
    showInstructionsOrSettings(false);
    // The views are switched while the panel is closed, so its next opening shows the settings
    // straight away.
    setAllVisible(instructionItems, false);
    setAllVisible(settingsItems, true);

    sweepIndex = 0;
    // One tile is handled per pass. The tag lets introBlanks() end this loop by itself and spare
    // the queue's sequence, which runs on the same node.
    timers.node->runAction(engine::tagged(
        kIntroActionTag, engine::repeatForever(engine::sequence(engine::callFunc([this] { introBlanks(); }),
                                                                engine::delayTime(kIntroStepSeconds)))));

    // The queue grows out of the third tile's place.
    if (centreTile && nextTile && thirdTile) {
        // The centre tile starts in the third place at that place's size, while the other two
        // start at scale 0 and are out of sight until their own move.
        centreTile->setAllTilesPos(thirdPos);
        centreTile->setAllTilesScale(thirdScale);
        nextTile->setAllTilesPos(thirdPos);
        nextTile->setAllTilesScale(0.0f);
        thirdTile->setAllTilesScale(0.0f);
    }
    // Input stays held until pressedStartPhase2(), which comes 0.1 + 0.155 + 0.35 = 0.605 s later.
    inputEnabled = false;

    // Shorter than the 0.155 s between the two hops, so the first can finish:
    // moveAndScaleAllTiles() stops whatever the layers are still doing.
    const float move = 0.15f;
    timers.node->runAction(
        engine::sequence(engine::delayTime(0.1), engine::callFunc([this, move] {
                             if (!centreTile || !nextTile) return;
                             // First hop: the centre tile moves on to the next place while the
                             // next tile grows in the third. The tiles are checked again because
                             // this runs later than the test above.
                             centreTile->moveAndScaleAllTiles(nextPos.x, nextPos.y, nextScale, move);
                             nextTile->moveAndScaleAllTiles(thirdPos.x, thirdPos.y, thirdScale, move);
                         }),
                         engine::delayTime(0.155), engine::callFunc([this, move] {
                             if (!centreTile || !nextTile || !thirdTile) return;
                             // Second hop: each tile reaches its own place, and the third grows
                             // where it stands.
                             centreTile->moveAndScaleAllTiles(centrePos.x, centrePos.y, centreScale, move);
                             nextTile->moveAndScaleAllTiles(nextPos.x, nextPos.y, nextScale, move);
                             thirdTile->moveAndScaleAllTiles(thirdPos.x, thirdPos.y, thirdScale, move);
                         }),
                         engine::delayTime(0.35), engine::callFunc([this] { pressedStartPhase2(); })));

    // Level 1 reports its start from its tutorial; endless games never report.
    if (levelIndex > 0) reportLevelStartAnalytics();
}

void GameScene::pressedStartPhase2() {
    // Clocks start here along with input, so the opening moves cost the player no time.
    inputEnabled = true;
    if (isPanicType()) {
        board.timeLeft = board.setup.goalTime;
        timers.startPanic();
        app->playBGM(5);
    }
    if (isTimedMoveType()) timers.startMoveTimer();
    // Tested apart from panic: where both hold, playBGM(6) is called after playBGM(5).
    if (isDetonatorType()) app->playBGM(6);
    // A negative step means that there is no tutorial panel to show.
    if (tutorial.tutorialStep >= 0) tutorial.showTutorialPanel();
}

void GameScene::introBlanks() {
    GameTile* tile = sweepTile(sweepIndex);
    // Running past the last tile ends the sweep: the index goes back to 0 and the repeating action
    // is stopped by its tag.
    if (!tile) {
        sweepIndex = 0;
        timers.node->stopActionByTag(kIntroActionTag);
        return;
    }
    // Back to the row's colours, with a small hop.
    tile->setSkinPrefix(tile->skinPrefix);
    engine::SkeletonAnimation* blank = tile->blankSkeleton;
    // The hop returns to this recorded point rather than by an opposite relative move, so no
    // offset can build up. For a tile 60 high the blank rises 12 and is back after 0.2 s; the
    // number layer does not move.
    const engine::Vec2 rest = blank->getPosition();
    blank->runAction(
        engine::sequence(engine::moveBy(kIntroHopSeconds, engine::Vec2(0.0f, 0.2f * tileSize.height)),
                         engine::moveTo(kIntroHopSeconds, rest)));
    ++sweepIndex;
}
