/*
 * Builds and moves the scenes' shared decoration: drifting background tiles, rows of coloured
 * squares and repeating tints. createBG11s has to run first, since it records the scene and window
 * size that the line builder and the shorter createFrameOfSquares use, and fills the tile list
 * that bgUpdate walks. Each tile carries its own restart point in its tag and user data, so the
 * update needs no table of lines. The squares and tints, in contrast, run on engine actions and
 * need no update from here.
 */
#include "scenery/AnimatedBackground.h"

#include "engine/core/Action.h"
#include "engine/core/Node.h"
#include "engine/graphics/Sprite.h"

namespace scenery {

namespace {

// Line starts as fractions of the window: x steps right by 0.05 W from line 4 on.
constexpr float lineStartX = -0.4f;
constexpr float lineStartXStep = 0.05f;
constexpr float lineStartY[AnimatedBackground::lineCount] = {-0.24f, -0.12f, 0.0f,  0.12f, 0.24f, 0.36f,
                                                             0.48f,  0.6f,   0.72f, 0.84f, 0.96f};
// Counted from 0, so this is the fourth line.
constexpr int firstSteppedLine = 3;

constexpr float tileWidthOfWindow = 0.1f;
constexpr float tileSpacingX = 2.0f; // tile widths between neighbours
constexpr float tileSpacingY = 0.5f; // tile heights
constexpr float stepXOfTile = 0.1f;
constexpr float stepYOfTile = 0.05f;
// Equal to tilesPerLine times tileSpacingX (10 × 2). A tile that wraps therefore comes in about
// two tile widths behind the one that wrapped before it, and the horizontal gaps stay even. Change
// the three together.
constexpr float wrapTileWidths = 20.0f;
// With stepXOfTile this makes 0.25 tile widths a second, so the 20 widths to the wrap take 80
// seconds.
constexpr float speedFactor = 2.5f;

constexpr std::array<engine::Color3B, AnimatedBackground::switchingColourCount> switchingColours{{
    {200, 116, 253},
    {73, 250, 64},
    {255, 162, 0},
    {253, 221, 3},
    {8, 254, 222},
    {254, 109, 235},
}};

constexpr std::array<engine::Color3B, 4> menuTint{{
    {169, 130, 247},
    {109, 207, 246},
    {216, 141, 241},
    {255, 167, 62},
}};
constexpr double menuTintStep = 0.1;

constexpr float squareWidthOfColumn = 0.9f;
constexpr float columnSpread = 1.005f;
constexpr float topRowOfWindow = 0.9f;
constexpr float playTopRowOfWindow = 0.9275f;
constexpr float playBottomRowOfWindow = 0.15f;
constexpr uint8_t dimmedFrameOpacity = 150;

// Hop wave: each column waits 0.1 s more than the one on its left, so a pass runs left to right.
constexpr double hopColumnDelay = 0.1;
// Time for the rise, and again for the fall, so one hop lasts 0.25 s.
constexpr double hopHalfTime = 0.125;
constexpr float hopHeight = 0.5f; // of the square's height
constexpr double hopPeriod = 10.0;

// Divides by the node's content width: a node 40 wide that should be 20 gets 0.5. A node without
// width gets scale 1, which avoids a division by zero.
float scaleToWidth(const engine::Node& node, float width) {
    float content = node.getContentSize().width;
    return content > 0.0f ? width / content : 1.0f;
}

} // namespace

void AnimatedBackground::createBG11s(engine::Node* scene, engine::Size winSize, const std::string& image) {
    // Both must be set before the loop, because createBG11Line reads them. With a null scene no
    // tile is made and bgTileBaseScale keeps its value.
    scene_ = scene;
    winSize_ = winSize;
    // This only forgets the pointers; it takes no node out of a scene.
    bgTiles.clear();
    bgTiles.reserve(static_cast<size_t>(lineCount * tilesPerLine));
    const float w = winSize.width;
    const float h = winSize.height;
    for (int line = 0; line < lineCount; ++line) {
        int steps = line < firstSteppedLine ? 0 : line - firstSteppedLine + 1;
        engine::Vec2 start(lineStartX * w + static_cast<float>(steps) * lineStartXStep * w,
                           lineStartY[line] * h);
        createBG11Line(start, image);
    }
    // All tiles share one scale, so the first stands for the rest. It is the value to hand to
    // setTileImage to get the built size back.
    if (!bgTiles.empty()) bgTileBaseScale = bgTiles.front()->getScale();
}

void AnimatedBackground::createBG11Line(engine::Vec2 start, const std::string& image) {
    if (!scene_) return;
    // Whole points, as the tag and user-data words hold them.
    const int startX = static_cast<int>(start.x);
    const intptr_t startY = static_cast<intptr_t>(start.y);
    for (int i = 0; i < tilesPerLine; ++i) {
        auto tile = engine::Sprite::createWithSpriteFrameName(baseImage);
        tile->setScale(scaleToWidth(*tile, tileWidthOfWindow * winSize_.width));
        // Read after setScale, so spacing, steps and wrap distance below follow the size on
        // screen.
        engine::Size size = tile->getBoundingBox().size;
        tile->setPosition(start.x + tileSpacingX * size.width * static_cast<float>(i),
                          start.y + tileSpacingY * size.height * static_cast<float>(i));
        // Each tile writes the same three values, since all are measured on the same frame at the
        // same scale.
        bgStepX = stepXOfTile * size.width;
        bgStepY = stepYOfTile * size.height;
        bgWrapDistance = wrapTileWidths * size.width;
        tile->setTag(startX);
        tile->setUserData(startY);
        // The swap comes after measuring, so another image's dimensions do not affect the layout.
        if (image != baseImage) tile->setSpriteFrame(image);
        // The scene takes ownership, and the list keeps the plain pointer that addChild returns.
        // These pointers are valid only while the scene keeps the tiles.
        bgTiles.push_back(scene_->addChild(std::move(tile), tileZOrder));
    }
}

void AnimatedBackground::scheduleBgUpdate(engine::Node* owner) {
    if (!owner) return;
    // The callback holds a plain pointer to this object, so the object has to outlive the schedule
    // on owner.
    owner->schedule([this](float dt) { bgUpdate(dt); }, 0.0f, updateKey);
}

void AnimatedBackground::bgUpdate(float dt) {
    // In a window 400 wide a tile is 40 wide, bgStepX is 4, and the tile moves 4 × 2.5 = 10 points
    // a second.
    const engine::Vec2 step(bgStepX * dt * speedFactor, bgStepY * dt * speedFactor);
    for (engine::Sprite* tile : bgTiles) {
        engine::Vec2 p = tile->getPosition() + step;
        const float startX = static_cast<float>(tile->getTag());
        // Only x is tested, and y is reset along with it. The distance past the limit is dropped,
        // not carried over.
        if (p.x > startX + bgWrapDistance) p = engine::Vec2(startX, static_cast<float>(tile->getUserData()));
        tile->setPosition(p);
    }
}

// Step sizes, wrap distance and bgTileBaseScale are left alone, so the drift keeps its speed
// whatever the new scale.
void AnimatedBackground::setTileImage(const std::string& frame, float scale) {
    for (engine::Sprite* tile : bgTiles) {
        tile->setSpriteFrame(frame);
        tile->setScale(scale);
    }
}

engine::Color3B AnimatedBackground::switchingColourAt(int index) {
    if (index < 0 || index >= switchingColourCount) return switchingColours[0];
    return switchingColours[static_cast<size_t>(index)];
}

engine::Color3B AnimatedBackground::getSwitchingColour() {
    engine::Color3B colour = switchingColourAt(colourCycleIndex);
    // Using >= also brings an index beyond the table back to 0.
    colourCycleIndex = colourCycleIndex >= switchingColourCount - 1 ? 0 : colourCycleIndex + 1;
    return colour;
}

void AnimatedBackground::createFrameOfSquares(engine::Node* parent, FrameStyle style) {
    createFrameOfSquares(parent, style, winSize_);
}

void AnimatedBackground::createFrameOfSquares(engine::Node* parent, FrameStyle style, engine::Size winSize) {
    if (!parent) return;
    const float w = winSize.width;
    const float h = winSize.height;
    if (style == FrameStyle::Play) {
        topRowY = playTopRowOfWindow * h;
        bottomRowY = playBottomRowOfWindow * h;
    } else {
        topRowY = topRowOfWindow * h;
        // The bottom row mirrors the top: 0.9 H above, 0.1 H below.
        bottomRowY = h - topRowOfWindow * h;
    }
    // Restarting gives every frame the same colours. 18 columns are three full rounds of six, so
    // the index is back at 0 afterwards.
    colourCycleIndex = 0;
    const float column = w / static_cast<float>(frameColumns);
    const uint8_t opacity = style == FrameStyle::Splash ? 255 : dimmedFrameOpacity;
    // Squares are appended to those of earlier calls; the list is not cleared here.
    frameSquares.reserve(frameSquares.size() + 2 * frameColumns);

    for (int i = 0; i < frameColumns; ++i) {
        // Taken once per column, outside the row loop, so the top and bottom squares match.
        const engine::Color3B colour = getSwitchingColour();
        // The spread still fits the window: the last square starts at 17 × 1.005 = 17.085 columns
        // and, 0.9 wide, ends at 17.985 of 18.
        const float x = column * static_cast<float>(i) * columnSpread;
        for (float y : {topRowY, bottomRowY}) {
            auto square = engine::Sprite::createWithSpriteFrameName("tabSquare.png");
            square->setScale(scaleToWidth(*square, squareWidthOfColumn * column));
            square->setColor(colour);
            square->setOpacity(opacity);
            // With this anchor, x is the square's left edge and y its vertical middle.
            square->setAnchorPoint(engine::Vec2(0.0f, 0.5f));
            const engine::Vec2 built(x, y);
            square->setPosition(built);
            if (style == FrameStyle::Menu) {
                // The final delay makes up for the first, so every column repeats after 10.25 s
                // and the wave keeps its shape: column 17 waits 1.7 s before its hop and 8.3 s
                // after. The wait must stay below hopPeriod.
                const double wait = hopColumnDelay * i;
                const float rise = hopHeight * square->getBoundingBox().size.height;
                square->runAction(engine::repeatForever(engine::sequence(
                    engine::delayTime(wait), engine::moveBy(hopHalfTime, engine::Vec2(0.0f, rise)),
                    engine::moveTo(hopHalfTime, built), engine::delayTime(hopPeriod - wait))));
            }
            frameSquares.push_back(parent->addChild(std::move(square), 0));
        }
    }
}

const std::array<engine::Color3B, 4>& AnimatedBackground::menuTintColours() {
    return menuTint;
}

// One round takes 0.4 s. The first tint starts from whatever colour the node has; later rounds run
// from the last colour into the first.
void AnimatedBackground::multiColourNode(engine::Node* node) {
    if (!node) return;
    node->runAction(engine::repeatForever(engine::sequence(
        engine::tintTo(menuTintStep, menuTint[0]), engine::tintTo(menuTintStep, menuTint[1]),
        engine::tintTo(menuTintStep, menuTint[2]), engine::tintTo(menuTintStep, menuTint[3]))));
}

void AnimatedBackground::multiColourNode(engine::Node* node, float period,
                                         const std::array<engine::Color3B, 4>& colours) {
    if (!node) return;
    node->runAction(engine::repeatForever(
        engine::sequence(engine::tintTo(period, colours[0]), engine::tintTo(period, colours[1]),
                         engine::tintTo(period, colours[2]), engine::tintTo(period, colours[3]))));
}

const char* AnimatedBackground::backgroundImageFor(int32_t levelIndex, int32_t goalType) {
    // The tutorial levels and endless play (index -1) keep the menus' image.
    if (levelIndex <= 2) return baseImage;
    switch (goalType) {
    case 8:
    case 9:
    case 10:
    case 11:
    case 12:
    case 13:
        return "bgPanic.png";
    case 1:
    case 19:
        return "bgSurvival.png";
    case 2:
        return "bgPerfection.png";
    case 3:
    case 14:
    case 15:
    case 16:
    case 17:
        return "bgRebound.png";
    case 4:
        return "bgSelector.png";
    case 5:
    case 18:
    case 20:
        return "bgDetonator.png";
    case 6:
        return "bgCompactor.png";
    case 7:
        return "bgClearance.png";
    default:
        // 0, anything above 20, and (never set by the game) a negative type.
        return "bgScoreAttack.png";
    }
}

} // namespace scenery
