// The options, endless and credits pages: a back button, a header tab and a column of rows.

#include <algorithm>

#include "app/GameApp.h"
#include "engine/core/Action.h"
#include "engine/graphics/Label.h"
#include "engine/graphics/Sprite.h"
#include "engine/services/GamesServices.h"
#include "menus/MenuLayout.h"
#include "menus/TitleScene.h"
#include "model/GoalTypes.h"

using menus::contentCentre;
using menus::heightOf;
using menus::ratio;
using menus::widthOf;

namespace {

constexpr engine::Color3B backColour{249, 107, 45};
// Share of the button's unscaled content width. The arrow is a child of the button, so it is
// measured in the button's own units and the button's scale applies on top.
constexpr float backIconWidth = 0.8f;
constexpr float headerCaptionScale = 0.9f; // × the title page caption's scale
constexpr float headerCaptionRaise = 0.075f;
// Share of the header that boundLabelToNode gets as the limit for the caption. Translated texts
// differ in length, so the scale alone cannot promise a fit.
constexpr float headerCaptionFit = 0.8f;
constexpr float underlineWidth = 0.89f;
constexpr float underlineDrop = 0.275f;
constexpr float rowCaptionScale = 0.9f; // × the header caption's scale before fitting
constexpr float rowCaptionFit = 0.9f;
constexpr float iconWidthOfTile = 0.5f;
// Distance between the centres of neighbouring rows. At 1.6 row heights, 0.6 of a row height stays
// free between one row and the next.
constexpr float rowSpacing = 1.6f; // row heights

constexpr engine::Color3B optionsHeaderColour{255, 162, 0};
constexpr engine::Color3B endlessHeaderColour{8, 254, 222};
constexpr engine::Color3B creditsHeaderColour{73, 250, 64};
constexpr engine::Color3B vibrationColour{193, 112, 252};
constexpr engine::Color3B leaderboardsColour{253, 221, 3};
constexpr engine::Color3B colourCueColour{251, 159, 0};

// Out of 255, so an icon that is switched off shows at roughly 14 per cent, drawn in black by
// setIconState.
constexpr uint8_t iconOffOpacity = 35;

// Credits. Neutral project credits: the page names no person. The texts come from the host's
// tables; a host without them (the phone's may lack the keys) shows these English ones.
struct CreditText {
    // Looked up with getLS; an empty answer makes buildCreditsTexts use the english text instead.
    const char* key;
    const char* english;
};
constexpr CreditText creditRoleLine{"CREDITS_ROLE", "DESIGN AND CODE"};
constexpr CreditText creditNameLine{"CREDITS_NAME", "THE NUMBREL TEAM"};
// One tile a word, placed from left to right in this order, with the logo tile after the last.
constexpr CreditText studioWords[2] = {{"CREDITS_STUDIO_1", "NUMBREL"}, {"CREDITS_STUDIO_2", "TEAM"}};
constexpr float studioWordFit = 0.9f; // of the word tile's width
// Multiplied by the window's width, not its height, so the lines grow with the width of the
// screen.
constexpr float creditLineHeightOfWindow = 0.1f;
constexpr float creditLineMaxWidthOfWindow = 0.9f;
constexpr float creditLineGap = 1.5f; // line heights from the upper line down to the lower
constexpr engine::Color3B studioTileColour{246, 170, 8};
constexpr float studioWordScale = 0.9f; // × the ENDLESS caption's scale
constexpr float studioTileGap = 0.2f;   // of the square tile's width
// Square tile heights added, on top of one credit line's height, between the window's middle and
// the centre of the studio row.
constexpr float studioTileRaise = 0.75f;
constexpr float studioLogoWidth = 0.625f;
constexpr float studioLogoRaise = 0.025f;
constexpr float engineLogoHeight = 1.5f;  // square tile heights
constexpr float engineLogoShift = 0.45f;  // of the name line's width
constexpr float engineLogoMargin = 0.05f; // of the window's width, kept free at either side

} // namespace

// --- Shared frame ---------------------------------------------------------------------------------

engine::Sprite* TitleScene::buildBackButton(engine::Node* page) {
    // Takes scale and place from the level select page's back button, so that button must exist
    // before a page is built. Copying both keeps the button in the same spot from page to page.
    auto back = engine::Sprite::createWithSpriteFrameName("tabSquare.png");
    back->setScale(levels_.levelSelectBackButton->getScale());
    back->setPosition(levels_.levelSelectBackButton->getPosition());
    back->setColor(backColour);
    // The page takes the sprite over with the move, and the raw pointer returned by addChild is
    // what the rest of the code works with. The shadow and the arrow are therefore added through
    // button, as back is empty from here on.
    engine::Sprite* button = page->addChild(std::move(back), 1);
    addShadowToButton(button, page, "tabSquareShadow.png");
    auto arrow = engine::Sprite::createWithSpriteFrameName("backArrow.png");
    arrow->setScale(ratio(backIconWidth * button->getContentSize().width, arrow->getContentSize().width));
    arrow->setPosition(contentCentre(button));
    button->addChild(std::move(arrow));
    return button;
}

// Borrows the text of a title page label, so the header reads like the button that led here
// without a second lookup. A null label gives an empty caption.
TitleScene::PageFrame TitleScene::buildPageFrame(engine::Node* page, engine::Color3B headerColour,
                                                 engine::Label* titleCaption, float captionScaleOf) {
    return buildPageFrame(page, headerColour, titleCaption ? titleCaption->getString() : std::string(),
                          captionScaleOf);
}

TitleScene::PageFrame TitleScene::buildPageFrame(engine::Node* page, engine::Color3B headerColour,
                                                 const std::string& text, float captionScaleOf) {
    PageFrame frame;
    // The back button comes first because the header copies its scale and height on the screen,
    // which puts the two on one line.
    frame.backButton = buildBackButton(page);

    auto header = engine::Sprite::createWithSpriteFrameName("tabRectangle.png");
    header->setScale(frame.backButton->getScale());
    header->setPosition(winSize.width / 2.0f, frame.backButton->getPositionY());
    header->setColor(headerColour);
    frame.header = page->addChild(std::move(header), 1);

    auto caption = app->createLabel("11FontShadow.fnt", text);
    caption->setAlignment(engine::TextHAlignment::Center);
    // Stored before boundLabelToNode runs below. Rows derive their caption size from this value,
    // so a long header text that needs fitting does not make the rows' captions smaller too.
    frame.captionScale = headerCaptionScale * captionScaleOf;
    caption->setScale(frame.captionScale);
    // In the header's own content units, since the caption and the underline are its children.
    // Page coordinates would put them far off the tab.
    engine::Vec2 centre = contentCentre(frame.header);
    caption->setPosition(centre.x, centre.y + headerCaptionRaise * frame.header->getContentSize().height);
    frame.caption = frame.header->addChild(std::move(caption), 1);
    boundLabelToNode(frame.caption, frame.header, headerCaptionFit);

    auto underline = engine::Sprite::createWithSpriteFrameName("tabRectangleUnderline.png");
    underline->setScale(
        ratio(underlineWidth * frame.header->getContentSize().width, underline->getContentSize().width));
    underline->setPosition(centre.x, centre.y - underlineDrop * frame.header->getContentSize().height);
    frame.header->addChild(std::move(underline));
    return frame;
}

// Builds one tab with a fitted caption and, if iconFrame is not empty, a square icon tile to its
// right. iconScale goes in and out: a value of zero or less means not yet chosen, and the first
// icon built fills it in. The returned row is what the tap handlers test for hits.
engine::Sprite* TitleScene::buildRow(engine::Node* page, const PageFrame& frame, float y,
                                     engine::Color3B colour, const std::string& captionKey,
                                     const std::string& iconFrame, float& iconScale,
                                     engine::Sprite** iconOut) {
    auto row = engine::Sprite::createWithSpriteFrameName("tabRectangle.png");
    row->setScale(frame.header->getScale());
    row->setPosition(winSize.width / 2.0f, y);
    row->setColor(colour);
    engine::Sprite* placed = page->addChild(std::move(row), 1);
    addShadowToButton(placed, page, "tabRectangleShadow.png");

    auto caption = app->createLabel("11FontShadow.fnt", app->getLS(captionKey));
    caption->setAlignment(engine::TextHAlignment::Center);
    caption->setScale(rowCaptionScale * frame.captionScale);
    caption->setPosition(contentCentre(placed));
    engine::Label* label = placed->addChild(std::move(caption), 1);
    boundLabelToNode(label, placed, rowCaptionFit);

    if (!iconFrame.empty()) {
        auto tile = engine::Sprite::createWithSpriteFrameName("tabSquare.png");
        // The scale must be set before the position, because widthOf measures the tile as scaled.
        tile->setScale(placed->getScale());
        tile->setColor(colour);
        // The tile's centre stands one tile width beyond the row's right edge, which leaves half a
        // tile between them. With a row 200 wide and a tile 60 wide, the centre is 100 + 60 = 160
        // right of the row's centre and the tile begins at 130, a gap of 30.
        tile->setPosition(placed->getPositionX() + 0.5f * widthOf(placed) + widthOf(tile.get()), y);
        engine::Sprite* iconTile = page->addChild(std::move(tile), 0);
        auto icon = engine::Sprite::createWithSpriteFrameName(iconFrame);
        // The page's first icon sets the scale the others share.
        if (iconScale <= 0.0f)
            iconScale =
                ratio(iconWidthOfTile * iconTile->getContentSize().width, icon->getContentSize().width);
        icon->setScale(iconScale);
        icon->setPosition(contentCentre(iconTile));
        engine::Sprite* placedIcon = iconTile->addChild(std::move(icon));
        // Written just when an icon was built. For a row without one the caller's pointer keeps
        // its old value.
        if (iconOut) *iconOut = placedIcon;
    }
    return placed;
}

// Shows a setting by its icon: white and opaque for on, black and faint for off. A null icon is
// ignored, so the toggles may call this for a row that has not been built.
void TitleScene::setIconState(engine::Sprite* icon, bool on) {
    if (!icon) return;
    icon->setColor(on ? engine::Color3B::white() : engine::Color3B::black());
    icon->setOpacity(on ? 255 : iconOffOpacity);
}

// --- Options --------------------------------------------------------------------------------------

void TitleScene::buildOptionsElements() {
    // The title page's options label must exist by now, since its text and scale shape the header.
    pages_.optionsPage = addChild(engine::Node::create<engine::Node>(), pageZOrder);
    PageFrame frame = buildPageFrame(pages_.optionsPage, optionsHeaderColour, titleView_.optionsLabel,
                                     titleView_.optionsLabel->getScale());
    options_.optionsBackButton = frame.backButton;

    const float middle = winSize.height / 2.0f;
    float iconScale = 0.0f;
    // The vibration row comes first: its height spaces the others and its icon sets the scale.
    options_.vibrationRow = buildRow(pages_.optionsPage, frame, middle, vibrationColour, "VIBRATION",
                                     "vibrationIcon.png", iconScale, &options_.vibrationIcon);
    // All spacing is counted from the middle row. With r = 100 and the middle at 1000, music
    // stands at 1320, sound effects at 1160, vibration at 1000 and achievements at 840; the colour
    // cue row later takes 680.
    const float r = heightOf(options_.vibrationRow);
    options_.musicRow = buildRow(pages_.optionsPage, frame, middle + 2.0f * rowSpacing * r, getAssetColour(2),
                                 "MUSIC", "musicIcon.png", iconScale, &options_.musicIcon);
    options_.sfxRow = buildRow(pages_.optionsPage, frame, middle + rowSpacing * r, getAssetColour(5), "SFX",
                               "sfxIcon.png", iconScale, &options_.sfxIcon);
    options_.achievementsRow = buildRow(pages_.optionsPage, frame, middle - rowSpacing * r, getAssetColour(0),
                                        "ACHIEVEMENTS", "achievementsIcon.png", iconScale, nullptr);
    // The frame and the icon scale outlive this method because buildColourCueRow adds its row
    // later and has to match the rows built here.
    optionsFrame = frame;
    optionsIconScale = iconScale;

    // The icons start from the app's current settings. Later presses set them from the value each
    // toggle returns, so icon and setting stay in step.
    setIconState(options_.musicIcon, app->musicOn);
    setIconState(options_.sfxIcon, app->sfxOn);
    setIconState(options_.vibrationIcon, app->hapticsOn);
    pages_.optionsPage->setVisible(false);
}

void TitleScene::buildColourCueRow() {
    // Makes repeated calls harmless: once the row exists nothing more is built. It also waits for
    // buildOptionsElements, whose page, vibration row, frame and icon scale are used below.
    if (options_.colourCueRow || !pages_.optionsPage || !options_.vibrationRow) return;
    // Built when the page is first shown, as the credits' texts are: a menu that never opens
    // the options asks the host for nothing more. Under the other rows, which keep their places.
    const float r = heightOf(options_.vibrationRow);
    options_.colourCueRow =
        buildRow(pages_.optionsPage, optionsFrame, options_.vibrationRow->getPositionY() - 2.0f * rowSpacing * r,
                 colourCueColour, "COLOUR_CUE", "colourCueIcon.png", optionsIconScale, &options_.colourCueIcon);
    setIconState(options_.colourCueIcon, app->colourCueOn);
}

// The toggle's return value is the new state and goes straight to the icon, so the page keeps no
// copy of the setting. The other three toggles work the same way.
void TitleScene::musicPressed() {
    setIconState(options_.musicIcon, app->toggleMusic());
}

void TitleScene::sfxPressed() {
    setIconState(options_.sfxIcon, app->toggleSfx());
    // Played after the toggle, so it is heard only when sound effects were just turned on.
    app->playButtonPressSfx();
}

void TitleScene::vibrationsPressed() {
    setIconState(options_.vibrationIcon, app->toggleHaptics());
}

void TitleScene::colourCuePressed() {
    setIconState(options_.colourCueIcon, app->toggleColourCue());
}

// Picks one of three ways: the game's own page if the service has no screens, the service's screen
// if the player is signed in, otherwise a sign-in. After signing in the player has to press again,
// as nothing here opens the screen afterwards.
void TitleScene::pressedAchievements() {
    engine::GamesServices& services = engine::gamesServices();
    // Without screens of its own (the window, the browser) the game shows what it keeps.
    if (!services.hasOwnScreens())
        changeToAchievements();
    else if (services.isSignedIn())
        services.showAchievements();
    else
        services.signIn();
}

// Follows the same three ways as pressedAchievements, so a change to the sign-in rule belongs in
// both.
void TitleScene::pressedLeaderboards() {
    engine::GamesServices& services = engine::gamesServices();
    if (!services.hasOwnScreens())
        changeToLeaderboards();
    else if (services.isSignedIn())
        services.showAllLeaderboards();
    else
        services.signIn();
}

// Tests the buttons in turn and the first hit takes the tap, so one tap starts at most one action.
// The sound effects row passes extra arguments to buttonPress because its handler plays the press
// sound itself, after the toggle.
void TitleScene::tapOptionsPage(engine::Vec2 p) {
    if (isHit(options_.optionsBackButton, p))
        buttonPress(options_.optionsBackButton, [this] { changeToTitle(); });
    else if (isHit(options_.musicRow, p))
        buttonPress(options_.musicRow, [this] { musicPressed(); });
    else if (isHit(options_.sfxRow, p))
        buttonPress(
            options_.sfxRow, [this] { sfxPressed(); }, 0.0f, false);
    else if (isHit(options_.vibrationRow, p))
        buttonPress(options_.vibrationRow, [this] { vibrationsPressed(); });
    else if (isHit(options_.achievementsRow, p))
        buttonPress(options_.achievementsRow, [this] { pressedAchievements(); });
    else if (isHit(options_.colourCueRow, p))
        buttonPress(options_.colourCueRow, [this] { colourCuePressed(); });
}

// --- Endless --------------------------------------------------------------------------------------

void TitleScene::buildEndlessElements() {
    pages_.endlessPage = addChild(engine::Node::create<engine::Node>(), pageZOrder);
    PageFrame frame = buildPageFrame(pages_.endlessPage, endlessHeaderColour, titleView_.endlessLabel,
                                     titleView_.endlessLabel->getScale());
    endless_.endlessBackButton = frame.backButton;

    // Places in endlessModes are fixed: 0 classic, 1 rebound, 2 detonator. Reordering that table
    // would swap the names, colours and goal types of the rows below.
    const auto& classic = GoalTypes::endlessModes[0];
    const auto& rebound = GoalTypes::endlessModes[1];
    const auto& detonator = GoalTypes::endlessModes[2];
    const float middle = winSize.height / 2.0f;
    // Stays at zero through the rebound row, which has no icon, and is set by the leaderboards
    // row. The mode rows pass an empty icon name and so get no tile.
    float iconScale = 0.0f;
    // Built first although it stands third on the page: it sits in the middle, and its height r
    // spaces the other three.
    endless_.reboundRow =
        buildRow(pages_.endlessPage, frame, middle, getAssetColour(rebound.assetColourIndex),
                 std::string(rebound.name), "", iconScale, nullptr);
    const float r = heightOf(endless_.reboundRow);
    endless_.leaderboardsRow =
        buildRow(pages_.endlessPage, frame, middle + 2.0f * rowSpacing * r, leaderboardsColour,
                 "LEADERBOARDS", "leaderboardIcon.png", iconScale, nullptr);
    endless_.classicRow =
        buildRow(pages_.endlessPage, frame, middle + rowSpacing * r, getAssetColour(classic.assetColourIndex),
                 std::string(classic.name), "", iconScale, nullptr);
    endless_.detonatorRow = buildRow(pages_.endlessPage, frame, middle - rowSpacing * r,
                                     getAssetColour(detonator.assetColourIndex), std::string(detonator.name),
                                     "", iconScale, nullptr);
    // The mode rows carry their goal type; pressedEndlessButton reads it from there.
    endless_.classicRow->setTag(classic.goalType);
    endless_.reboundRow->setTag(rebound.goalType);
    endless_.detonatorRow->setTag(detonator.goalType);
    pages_.endlessPage->setVisible(false);
}

void TitleScene::tapEndlessPage(engine::Vec2 p) {
    if (isHit(endless_.endlessBackButton, p)) {
        buttonPress(endless_.endlessBackButton, [this] { changeToTitle(); });
        return;
    }
    // The three mode rows share one handler, which tells them apart by the tag set in
    // buildEndlessElements. A new mode row needs its tag there and its place in this list.
    for (engine::Sprite* row : {endless_.classicRow, endless_.reboundRow, endless_.detonatorRow}) {
        if (!isHit(row, p)) continue;
        // The row is captured by value, since the loop variable is gone by the time a delayed
        // action would run.
        buttonPress(row, [this, row] { pressedEndlessButton(row); });
        return;
    }
    if (isHit(endless_.leaderboardsRow, p))
        buttonPress(endless_.leaderboardsRow, [this] { pressedLeaderboards(); });
}

// --- Credits --------------------------------------------------------------------------------------

void TitleScene::buildCreditsElements() {
    pages_.creditsPage = addChild(engine::Node::create<engine::Node>(), pageZOrder);
    // The text comes from the credits label but the scale from the endless label, so both title
    // page labels must exist. The studio words below use the endless label's scale as well.
    PageFrame frame = buildPageFrame(pages_.creditsPage, creditsHeaderColour, titleView_.creditsLabel,
                                     titleView_.endlessLabel->getScale());
    credits_.creditsBackButton = frame.backButton;
    pages_.creditsPage->setVisible(false);
}

// Built when the page is first shown, so the menus ask the host for these texts only then.
void TitleScene::buildCreditsTexts() {
    // Needs buildCreditsElements to have run, because the page and its back button are used below.
    // It adds its nodes on each call, so it is meant to be called once for a page.
    const float w = winSize.width;
    const float h = winSize.height;
    // Returns a copy of the host's text, or the English one if the host's is empty, so a missing
    // key still gives a readable line.
    auto text = [this](const CreditText& credit) {
        const std::string& localised = app->getLS(credit.key);
        return localised.empty() ? std::string(credit.english) : localised;
    };
    auto line = [&](const CreditText& credit) {
        auto label = app->createLabel("11FontNoShadow.fnt", text(credit));
        label->setAlignment(engine::TextHAlignment::Center);
        return label;
    };

    // Two lines: the lower one is "first", the upper one stands on the centre.
    auto lower = line(creditNameLine);
    auto upper = line(creditRoleLine);
    // One scale serves both lines, taken from the lower one's height, so they look the same size.
    float lineScale = ratio(creditLineHeightOfWindow * w, lower->getContentSize().height);
    // Our lines are longer than a name: keep them on the screen.
    float widest = std::max(lower->getContentSize().width, upper->getContentSize().width) * lineScale;
    // Suppose the scale is 2 and the wider line comes to 1200 in a window 1000 wide. The limit is
    // 900, so the scale becomes 2 × 900 / 1200 = 1.5 and that line is exactly 900 wide. The
    // narrower line shrinks by the same factor.
    if (widest > creditLineMaxWidthOfWindow * w) lineScale *= creditLineMaxWidthOfWindow * w / widest;
    lower->setScale(lineScale);
    upper->setScale(lineScale);
    upper->setPosition(w / 2.0f, h / 2.0f);
    // Comes after setScale because heightOf gives the scaled height, and before the move below,
    // which empties lower.
    lower->setPosition(w / 2.0f, h / 2.0f - creditLineGap * heightOf(lower.get()));
    credits_.creditNameLabels[0] = pages_.creditsPage->addChild(std::move(lower), 1);
    credits_.creditNameLabels[1] = pages_.creditsPage->addChild(std::move(upper), 1);
    for (engine::Label* line : credits_.creditNameLabels)
        multiColourNode(line);
    // The lower line, index 0, is the measure for the studio row's height and for the engine
    // logo's shift.
    engine::Label* first = credits_.creditNameLabels[0];

    // The studio row: two word tiles and the logo tile, centred together.
    const float tileScale = credits_.creditsBackButton->getScale(); // the header's

    std::vector<engine::Sprite*> tiles;
    for (const CreditText& word : studioWords) {
        auto tile = engine::Sprite::createWithSpriteFrameName("tabRectangle.png");
        tile->setScale(tileScale);
        tile->setColor(studioTileColour);
        auto caption = app->createLabel("11FontShadow.fnt", text(word));
        caption->setAlignment(engine::TextHAlignment::Center);
        caption->setScale(studioWordScale * titleView_.endlessLabel->getScale());
        caption->setPosition(contentCentre(tile.get()));
        engine::Label* placed = tile->addChild(std::move(caption), 1);
        // The caption is fitted while tile still owns the sprite; the next line moves it to the
        // page and leaves tile empty.
        boundLabelToNode(placed, tile.get(), studioWordFit);
        tiles.push_back(pages_.creditsPage->addChild(std::move(tile), 1));
    }
    auto square = engine::Sprite::createWithSpriteFrameName("tabSquare.png");
    square->setScale(tileScale);
    square->setColor(studioTileColour);
    auto logo = engine::Sprite::createWithSpriteFrameName("creditsStudioLogo.png");
    logo->setScale(ratio(studioLogoWidth * square->getContentSize().width, logo->getContentSize().width));
    engine::Vec2 squareCentre = contentCentre(square.get());
    logo->setPosition(squareCentre.x, squareCentre.y + studioLogoRaise * logo->getContentSize().height);
    square->addChild(std::move(logo), 1);
    tiles.push_back(pages_.creditsPage->addChild(std::move(square), 1));

    // tiles.back() must be the square logo tile here and in the lines below, so the square has to
    // be pushed last.
    const float gap = studioTileGap * widthOf(tiles.back());
    // Three tiles have two gaps. With word tiles of 200 and a square of 60, the gap is 12 and the
    // total 24 + 460 = 484. The row then starts 242 left of the middle, and the centres fall at
    // -142, +70 and +212, so it ends 242 right of it.
    float total = gap * static_cast<float>(tiles.size() - 1);
    for (engine::Sprite* tile : tiles)
        total += widthOf(tile);
    // The tiles' lower edge ends up one line height plus a quarter of a tile above the middle,
    // which clears the upper credit line centred there.
    const float rowY = h / 2.0f + heightOf(first) + studioTileRaise * heightOf(tiles.back());
    float left = w / 2.0f - total / 2.0f;
    for (engine::Sprite* tile : tiles) {
        tile->setPosition(left + widthOf(tile) / 2.0f, rowY);
        left += widthOf(tile) + gap;
    }

    auto engineLogo = engine::Sprite::createWithSpriteFrameName("creditsEngineLogo.png");
    engineLogo->setScale(
        ratio(engineLogoHeight * heightOf(tiles.back()), engineLogo->getContentSize().height));
    // Right of centre by the name line, but never past the screen's edge: a long line would
    // push it off. Narrow screens shrink it to the room there is.
    const float room = (1.0f - 2.0f * engineLogoMargin) * w;
    // This must come before the clamp. std::clamp needs a lower bound that is not above the upper
    // one, and a logo wider than the room would cross them. In a window 1000 wide the room is 900;
    // a logo of that width has both bounds at 500 and is centred.
    if (widthOf(engineLogo.get()) > room)
        engineLogo->setScale(engineLogo->getScale() * room / widthOf(engineLogo.get()));
    const float halfWidth = widthOf(engineLogo.get()) / 2.0f;
    const float x = std::clamp(w / 2.0f + engineLogoShift * widthOf(first), engineLogoMargin * w + halfWidth,
                               (1.0f - engineLogoMargin) * w - halfWidth);
    // Uses the height after any shrinking, so the logo's lower edge stays half a logo height above
    // the bottom row's line.
    engineLogo->setPosition(x, background.bottomRowY + heightOf(engineLogo.get()));
    credits_.creditsEngineLogo = pages_.creditsPage->addChild(std::move(engineLogo), 1);
}

void TitleScene::tapCreditsPage(engine::Vec2 p) {
    if (isHit(credits_.creditsBackButton, p))
        buttonPress(credits_.creditsBackButton, [this] { changeToTitle(); });
}
