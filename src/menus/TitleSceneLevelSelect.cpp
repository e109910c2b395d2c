// The level select: the 99 campaign levels nine at a time on 11 pages.

#include <algorithm>
#include <cstdio>

#include "app/GameApp.h"
#include "engine/graphics/Label.h"
#include "engine/graphics/Sprite.h"
#include "menus/MenuLayout.h"
#include "menus/TitleScene.h"

using menus::contentCentre;
using menus::heightOf;
using menus::ratio;
using menus::widthOf;

namespace {

constexpr float squareWidthOfWindow = 0.19f;
constexpr float squareWidthOfWindowWide = 0.14f; // iPad-like screens
constexpr float columnStep = 1.65f;              // square widths
constexpr float rowStep = 1.5f;                  // square heights
constexpr float gridRaise = 0.1f;                // square heights above the centre
constexpr float numberHeightOfSquare = 0.9f;
constexpr float laterPageNumberScale = 0.8f; // two-digit numbers from page 2 on
constexpr float badgeRaise = 0.765f;         // of the badge's content height
constexpr engine::Color3B headerColour{253, 221, 3};
constexpr int headerTag = 40;
constexpr float headerScale = 1.25f; // × tabScale
constexpr float headerCaptionHeight = 0.725f;
constexpr float headerCaptionFit = 0.85f; // of the tab's width, clear of its rounded ends
constexpr engine::Color3B backColour{249, 107, 45};
constexpr float backIconWidth = 0.8f;
constexpr engine::Color3B pageLabelColour{251, 159, 0};
constexpr float pageLabelHeight = 0.9f; // of the back button's height
constexpr float pageLabelDrop = 1.4f;   // square heights below the last square
constexpr float arrowStep = 1.65f;      // arrow button widths from the page label
constexpr float pageLabelFit = 0.85f;   // of the room between the arrows
constexpr float arrowIconWidth = 0.5f;
constexpr engine::Color3B tutorialLevelColour{0, 240, 237};
constexpr int tutorialLevelCount = 3;
constexpr int allLevelsDone = 99;

} // namespace

// Builds the page in dependency order, because each part is sized or placed from one made before
// it: the nine squares, then the header above the top row, the back button from the header's
// height and the first square's left edge, the page label from the last square and the back
// button, and finally the arrows from the label and the back button. Moving a block up would make
// it read a node that has not been stored yet.
void TitleScene::buildLevelSelectElements() {
    const float w = winSize.width;
    const float h = winSize.height;
    pages_.levelSelectPage = addChild(engine::Node::create<engine::Node>(), pageZOrder);
    engine::Node* page = pages_.levelSelectPage;

    // The three columns span two column steps plus one square, 2 × 1.65 + 1 = 4.3 square widths.
    // That is about 82% of the window's width at 0.19 and about 60% at 0.14.
    const float share = app->isiPadAspect() ? squareWidthOfWindowWide : squareWidthOfWindow;
    for (int i = 0; i < levelsPerPage; ++i) {
        const size_t slot = static_cast<size_t>(i);
        auto square = engine::Sprite::createWithSpriteFrameName("tabSquare.png");
        square->setScale(ratio(share * w, square->getContentSize().width));
        const float sw = widthOf(square.get());
        const float sh = heightOf(square.get());
        const int column = i % 3;
        const int row = i / 3;
        // The middle column and row sit on the centre lines, the grid raised by 0.1 of a square.
        // Slot 5, for example, is column 2 and row 1, so it lands 1.65 square widths right of the
        // centre and 0.1 square heights above it. Row 0 is the top row because y grows upwards.
        square->setPosition(w / 2.0f + static_cast<float>(column - 1) * columnStep * sw,
                            h / 2.0f + gridRaise * sh + static_cast<float>(1 - row) * rowStep * sh);
        // Only a starting colour: syncPageLabel, called at the end of the build, recolours both
        // the square and its outline by level.
        square->setColor(getAssetColour(i));
        levels_.levelSquares[slot] = page->addChild(std::move(square), 2);
        engine::Sprite* placed = levels_.levelSquares[slot];

        levels_.squareShadows[slot] = addShadowToButton(placed, page, "tabSquareShadow.png");

        // The outline is a child of the page and not of the square, at the same place and scale,
        // so syncPageLabel can hide the square and still show the outline for a locked level.
        auto outline = engine::Sprite::createWithSpriteFrameName("levelSelectEmpty.png");
        outline->setScale(placed->getScale());
        outline->setColor(placed->getColor());
        outline->setPosition(placed->getPosition());
        levels_.lockedSquares[slot] = page->addChild(std::move(outline), 1);

        auto number =
            engine::Label::createWithBMFont("11FontNoShadow.fnt", "0", engine::TextHAlignment::Center);
        // The number is a child of the square and takes on its scale, so that scale is divided
        // out. With a square 100 high at scale 0.5 and a label 60 high, the result is 90 / 60 /
        // 0.5 = 3, which shows as 60 × 3 × 0.5 = 90.
        number->setScale(ratio(numberHeightOfSquare * sh, number->getContentSize().height) /
                         placed->getScale());
        number->setPosition(contentCentre(placed));
        levels_.levelNumberLabels[slot] = placed->addChild(std::move(number));

        auto badge = engine::Sprite::createWithSpriteFrameName("levelCompleteBadge.png");
        engine::Size badgeSize = badge->getContentSize();
        // In the square's own unscaled units: half a badge in from the right edge puts the badge's
        // right side flush with the square's.
        badge->setPosition(placed->getContentSize().width - 0.5f * badgeSize.width,
                           badgeRaise * badgeSize.height);
        levels_.completeBadges[slot] = placed->addChild(std::move(badge));
    }
    // Kept as the base for every later resize. syncPageLabel works from this value and not from
    // the label's current scale, so the reduction on later pages does not build up with each page
    // turn.
    levels_.numberLabelScale = levels_.levelNumberLabels[0]->getScale();

    engine::Sprite* topMiddle = levels_.levelSquares[1];
    auto header = engine::Sprite::createWithSpriteFrameName("tabRectangle.png");
    header->setColor(headerColour);
    header->setScale(app->tabScale * headerScale);
    // The header's lower edge ends up one square height above the centre of the top row, which
    // leaves a gap of half a square.
    header->setPosition(w / 2.0f,
                        topMiddle->getPositionY() + heightOf(topMiddle) + 0.5f * heightOf(header.get()));
    levels_.levelSelectHeader = page->addChild(std::move(header), 0, headerTag);

    auto caption = app->createLabel("11FontShadow.fnt", app->getLS("LEVELS"));
    caption->setAlignment(engine::TextHAlignment::Center);
    // The caption is a sibling of the header, not its child, so unlike the level numbers its scale
    // is not divided by the parent's.
    caption->setScale(
        ratio(headerCaptionHeight * heightOf(levels_.levelSelectHeader), caption->getContentSize().height));
    // Longer translations are narrowed to the tab, never past it.
    if (widthOf(caption.get()) > headerCaptionFit * widthOf(levels_.levelSelectHeader))
        caption->setScale(
            ratio(headerCaptionFit * widthOf(levels_.levelSelectHeader), caption->getContentSize().width));
    caption->setPosition(levels_.levelSelectHeader->getPosition());
    levels_.levelSelectHeaderLabel = page->addChild(std::move(caption), 1);

    engine::Sprite* first = levels_.levelSquares[0];
    auto back = engine::Sprite::createWithSpriteFrameName("tabSquare.png");
    back->setColor(backColour);
    back->setScale(ratio(heightOf(levels_.levelSelectHeader), back->getContentSize().height));
    // Lines up the button's left edge with the left edge of the first column, whatever the two
    // widths are.
    back->setPosition(first->getPositionX() - 0.5f * widthOf(first) + 0.5f * widthOf(back.get()),
                      levels_.levelSelectHeader->getPositionY());
    levels_.levelSelectBackButton = page->addChild(std::move(back), 1);
    addShadowToButton(levels_.levelSelectBackButton, page, "tabSquareShadow.png");
    auto arrow = engine::Sprite::createWithSpriteFrameName("backArrow.png");
    arrow->setScale(ratio(backIconWidth * levels_.levelSelectBackButton->getContentSize().width,
                          arrow->getContentSize().width));
    arrow->setPosition(contentCentre(levels_.levelSelectBackButton));
    levels_.levelSelectBackButton->addChild(std::move(arrow));

    engine::Sprite* last = levels_.levelSquares[8];
    // The text here only gives the label a size to scale by; syncPageLabel replaces it with the
    // real page and page count.
    auto indicator =
        engine::Label::createWithBMFont("11FontNoShadow.fnt", "01/11", engine::TextHAlignment::Center);
    indicator->setColor(pageLabelColour);
    indicator->setScale(
        ratio(pageLabelHeight * heightOf(levels_.levelSelectBackButton), indicator->getContentSize().height));
    indicator->setPosition(w / 2.0f, last->getPositionY() - pageLabelDrop * heightOf(last));
    levels_.pageLabel = page->addChild(std::move(indicator), 1);

    auto left = engine::Sprite::createWithSpriteFrameName("tabSquare.png");
    left->setScale(levels_.levelSelectBackButton->getScale());
    left->setColor(levels_.levelSelectHeader->getColor());
    left->setPosition(levels_.pageLabel->getPositionX() - arrowStep * widthOf(left.get()),
                      levels_.pageLabel->getPositionY());
    levels_.pageLeftButton = page->addChild(std::move(left), 1);
    addShadowToButton(levels_.pageLeftButton, page, "tabSquareShadow.png");
    auto leftIcon = engine::Sprite::createWithSpriteFrameName("pageLeftArrow.png");
    const float arrowScale = ratio(arrowIconWidth * levels_.pageLeftButton->getContentSize().width,
                                   leftIcon->getContentSize().width);
    leftIcon->setScale(arrowScale);
    leftIcon->setPosition(contentCentre(levels_.pageLeftButton));
    levels_.pageLeftButton->addChild(std::move(leftIcon));

    auto right = engine::Sprite::createWithSpriteFrameName("tabSquare.png");
    right->setScale(levels_.pageLeftButton->getScale());
    right->setColor(levels_.pageLeftButton->getColor());
    // Mirrors the left button about the middle of the window, which matches the page label because
    // that is centred at half the width.
    right->setPosition(w - levels_.pageLeftButton->getPositionX(), levels_.pageLeftButton->getPositionY());
    levels_.pageRightButton = page->addChild(std::move(right), 1);
    addShadowToButton(levels_.pageRightButton, page, "tabSquareShadow.png");
    auto rightIcon = engine::Sprite::createWithSpriteFrameName("pageRightArrow.png");
    rightIcon->setScale(arrowScale);
    rightIcon->setPosition(contentCentre(levels_.pageRightButton));
    levels_.pageRightButton->addChild(std::move(rightIcon));

    // The text has to be set before the fit, since fitPageLabel measures the label as it stands.
    syncPageLabel();
    fitPageLabel();
    pages_.levelSelectPage->setVisible(false);
}

void TitleScene::fitPageLabel() {
    if (!levels_.pageLabel || !levels_.pageLeftButton || !levels_.pageRightButton) return;
    // Between the arrows, never under them: the arrows stand by the label's height, which on
    // narrow or tablet screens leaves less room than "01/11" takes at that height.
    const float room = levels_.pageRightButton->getBoundingBox().getMinX() -
                       levels_.pageLeftButton->getBoundingBox().getMaxX();
    const float limit = pageLabelFit * room;
    // Without the check for a positive limit, arrows that touch or overlap would give the label a
    // zero or negative scale.
    if (limit > 0.0f && widthOf(levels_.pageLabel) > limit)
        levels_.pageLabel->setScale(ratio(limit, levels_.pageLabel->getContentSize().width));
}

// Must run after every change of currentPage or of the saved level, as the squares keep whatever
// state was last written to them.
void TitleScene::syncPageLabel() {
    if (!levels_.pageLabel) return;
    const int playerLevel = app->getSaveFileLevel();
    // Read as a zero-based index, the saved level is the next level to play, and so also the
    // number of levels completed. At 99 it lies past the last index, 98, so every square is open
    // and has its badge.
    const int nextToPlay = std::min(playerLevel, allLevelsDone);

    char text[16];
    std::snprintf(text, sizeof text, "%02d/%d", levels_.currentPage + 1, levels_.pageCount);
    levels_.pageLabel->setString(text);

    for (int i = 0; i < levelsPerPage; ++i) {
        const size_t slot = static_cast<size_t>(i);
        // Levels count from zero in the code and from one on screen: page index 2, slot 4 is level
        // 22 and shows "23".
        const int level = levelsPerPage * levels_.currentPage + i;
        engine::Label* number = levels_.levelNumberLabels[slot];
        number->setString(std::to_string(level + 1));
        number->setScale(levels_.currentPage == 0 ? levels_.numberLabelScale
                                                  : laterPageNumberScale * levels_.numberLabelScale);

        engine::Color3B colour = tutorialLevelColour;
        if (level >= tutorialLevelCount) {
            // A level beyond the loaded catalogue asks for the colour of goal type -1 instead of
            // reading past the end of the vector.
            const bool inCatalogue = level < static_cast<int>(app->levels.size());
            colour =
                getColourForGoalType(inCatalogue ? app->levels[static_cast<size_t>(level)].goalType : -1);
        }
        levels_.levelSquares[slot]->setColor(colour);
        levels_.lockedSquares[slot]->setColor(colour);

        // With a saved level of 12, the second page holds levels 9 to 17: 9 to 11 are open with a
        // badge, 12 is open without one, and 13 to 17 show only their outlines.
        const bool locked = level > nextToPlay;
        levels_.levelSquares[slot]->setVisible(!locked);
        levels_.squareShadows[slot]->setVisible(!locked);
        number->setVisible(!locked);
        levels_.completeBadges[slot]->setVisible(level < nextToPlay);
        levels_.lockedSquares[slot]->setVisible(locked);
    }
}

// The page moves by one step at a time, so a single correction is enough to wrap. With 11 pages,
// index 10 goes forward to 0 and index 0 goes back to 10.
void TitleScene::changePage(bool forward) {
    levels_.currentPage += forward ? 1 : -1;
    if (levels_.currentPage >= levels_.pageCount) levels_.currentPage = 0;
    if (levels_.currentPage < 0) levels_.currentPage = levels_.pageCount - 1;
    syncPageLabel();
}

void TitleScene::tapLevelSelectPage(engine::Vec2 p) {
    if (isHit(levels_.levelSelectBackButton, p)) {
        buttonPress(levels_.levelSelectBackButton, [this] { changeToTitle(); });
        return;
    }
    if (isHit(levels_.pageRightButton, p)) {
        buttonPress(levels_.pageRightButton, [this] { changePage(true); });
        return;
    }
    if (isHit(levels_.pageLeftButton, p)) {
        buttonPress(levels_.pageLeftButton, [this] { changePage(false); });
        return;
    }
    // A locked square is hidden but still answers to its area; the player level refuses it.
    for (int i = 0; i < levelsPerPage; ++i) {
        engine::Sprite* square = levels_.levelSquares[static_cast<size_t>(i)];
        if (!isHit(square, p)) continue;
        // The level is worked out at the tap and captured by value, so the delayed action starts
        // the level that was showing when the square was touched.
        const int level = levelsPerPage * levels_.currentPage + i;
        // Accepts the same levels that syncPageLabel shows as open. A refused tap never reaches
        // buttonPress, so there is no press animation and touches stay enabled.
        if (level <= app->getSaveFileLevel())
            buttonPress(square, [this, level] { levelButtonPressed(level); });
        return;
    }
}
