/*
 * Checks the moving tile lines, the frame of squares and the colour cycles behind the menus
 * against numbers worked out for a 1080 x 1920 window. Most tests build the scenery under a parent
 * node and then read it back through raw tile and square pointers, calling bgUpdate by hand to
 * move the tiles. The tint and splash tests instead let time pass in a running scene, so the
 * engine itself drives the change.
 */
#include <cmath>

#include "MenuFixture.h"
#include "engine/graphics/SpriteFrameCache.h"

namespace {

using scenery::AnimatedBackground;

// Holds a parent node and an empty background for each test. The background's tiles become
// children of host_, so host_ has to stay alive as long as bgTiles is read.
class AnimatedBackgroundTest : public MenuFixture {
protected:
    void SetUp() override {
        MenuFixture::SetUp();
        start(1);
        host_ = engine::Node::create<engine::Node>();
    }
    // The expected pixel values below derive from this size: a tile is 1080 / 10 = 108 wide, and
    // the wrap distance is 20 x 108 = 2160.
    engine::Size win{1080.0f, 1920.0f};
    std::unique_ptr<engine::Node> host_;
    AnimatedBackground background;
};

// Rebuilds a line's start from the two integers kept on every tile. The fraction is lost: -0.24 x
// 1920 = -460.8 is stored as -460, and 1843.2 as 1843.
engine::Vec2 startOf(const engine::Sprite* tile) {
    return {static_cast<float>(tile->getTag()), static_cast<float>(tile->getUserData())};
}

TEST_F(AnimatedBackgroundTest, ElevenLinesOfTenTilesKeepTheirStartsInTagAndUserData) {
    background.createBG11s(host_.get(), win);
    ASSERT_EQ(background.bgTiles.size(), 110u);
    const float w = background.bgTiles[0]->getBoundingBox().size.width;
    EXPECT_FLOAT_EQ(w, 108.0f); // a tenth of the window
    EXPECT_FLOAT_EQ(background.bgStepX, 0.1f * w);
    EXPECT_FLOAT_EQ(background.bgWrapDistance, 20.0f * w);

    // Line 1 starts at (-0.4 W, -0.24 H); line 11 at (-0.4 W + 8 × 0.05 W, 0.96 H) = (0, 1843.2).
    EXPECT_EQ(startOf(background.bgTiles[0]), engine::Vec2(-432.0f, -460.0f));
    EXPECT_EQ(startOf(background.bgTiles[100]), engine::Vec2(0.0f, 1843.0f));
    for (size_t i = 0; i < background.bgTiles.size(); ++i) {
        const engine::Sprite* tile = background.bgTiles[i];
        EXPECT_EQ(tile->getLocalZOrder(), -900);
        EXPECT_EQ(tile->getParent(), host_.get());
        EXPECT_EQ(frameOf(tile), "bg11.png");
        // Two tile widths and half a tile height apart along the line.
        const float k = static_cast<float>(i % 10);
        // The tolerance of 1 absorbs the fraction dropped from the stored start. For tile 3 of a
        // line the offsets are 2 x 108 x 3 = 648 across and 0.5 x 108 x 3 = 162 up.
        EXPECT_NEAR(tile->getPositionX() - startOf(tile).x, 2.0f * w * k, 1.0f) << i;
        EXPECT_NEAR(tile->getPositionY() - startOf(tile).y, 0.5f * w * k, 1.0f) << i;
    }
}

TEST_F(AnimatedBackgroundTest, BeltMovesEveryTileAlikeAndWrapsExactlyToTheStart) {
    background.createBG11s(host_.get(), win);
    std::vector<engine::Vec2> before;
    for (auto* tile : background.bgTiles)
        before.push_back(tile->getPosition());

    // A zero step must leave every position exactly as built, with no snapping to the whole-number
    // start.
    background.bgUpdate(0.0f);
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ(background.bgTiles[i]->getPosition(), before[i]);

    // Ten seconds carry every tile 2.5 widths on: the last tile of each line passes the
    // 20-width limit and comes back exactly at its line's start; the others just move.
    const float w = background.bgTiles[0]->getBoundingBox().size.width;
    // The last tile of a line begins 18 widths along, and 18 + 2.5 = 20.5 passes the limit of 20.
    // Its neighbour reaches only 16 + 2.5 = 18.5 and keeps moving.
    background.bgUpdate(10.0f);
    for (size_t i = 0; i < before.size(); ++i) {
        const engine::Sprite* tile = background.bgTiles[i];
        if (i % 10 == 9) {
            EXPECT_EQ(tile->getPosition(), startOf(tile)) << i;
        } else {
            EXPECT_NEAR(tile->getPositionX() - before[i].x, 2.5f * w, 0.01f) << i;
            EXPECT_NEAR(tile->getPositionY() - before[i].y, 1.25f * w, 0.01f) << i;
        }
    }

    // A step far past the limit still lands on the start, not beyond it.
    background.bgUpdate(100000.0f);
    for (auto* tile : background.bgTiles)
        EXPECT_EQ(tile->getPosition(), startOf(tile));
}

// Swapping the image must not change the layout, so the same tile index is compared between a
// default background and one built with another image.
TEST_F(AnimatedBackgroundTest, PlaySceneImageIsDrawnAtTheMenusScale) {
    AnimatedBackground menu;
    menu.createBG11s(host_.get(), win);
    background.createBG11s(host_.get(), win, "bgSurvival.png");
    ASSERT_EQ(background.bgTiles.size(), 110u);
    EXPECT_EQ(frameOf(background.bgTiles[37]), "bgSurvival.png");
    EXPECT_FLOAT_EQ(background.bgTiles[37]->getScale(), menu.bgTiles[37]->getScale());
    EXPECT_EQ(background.bgTiles[37]->getPosition(), menu.bgTiles[37]->getPosition());
}

TEST_F(AnimatedBackgroundTest, PlaySceneImageByLevelAndGoalType) {
    struct Case {
        int32_t levelIndex, goalType;
        const char* image;
    };
    // The rows with goal type 19 at levels 2 and 3 pin the boundary: below 3 the goal type is
    // ignored and bg11.png is used, while from 3 on the goal type picks the image.
    const Case cases[] = {
        {-1, 5, "bg11.png"},           {0, 8, "bg11.png"},          {2, 19, "bg11.png"},
        {3, 19, "bgSurvival.png"},     {3, 1, "bgSurvival.png"},    {3, 0, "bgScoreAttack.png"},
        {50, 21, "bgScoreAttack.png"}, {50, 8, "bgPanic.png"},      {50, 13, "bgPanic.png"},
        {50, 2, "bgPerfection.png"},   {50, 3, "bgRebound.png"},    {50, 17, "bgRebound.png"},
        {50, 4, "bgSelector.png"},     {50, 18, "bgDetonator.png"}, {50, 20, "bgDetonator.png"},
        {50, 6, "bgCompactor.png"},    {50, 7, "bgClearance.png"},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(AnimatedBackground::backgroundImageFor(c.levelIndex, c.goalType), c.image)
            << c.levelIndex << "/" << c.goalType;
        // A correct name is not enough; the sprite frame must also be loaded, or the scene would
        // have nothing to draw.
        EXPECT_NE(engine::SpriteFrameCache::get().findSpriteFrame(c.image), nullptr) << c.image;
    }
}

TEST_F(AnimatedBackgroundTest, SwitchingColoursCycleThroughSix) {
    std::vector<engine::Color3B> seen;
    // Seven calls for six colours, so the last one shows the wrap back to the first. Each call
    // advances the cycle, which makes the order of calls matter.
    for (int i = 0; i < 7; ++i)
        seen.push_back(background.getSwitchingColour());
    EXPECT_EQ(seen[0], engine::Color3B(200, 116, 253));
    EXPECT_EQ(seen[5], engine::Color3B(254, 109, 235));
    EXPECT_EQ(seen[6], seen[0]);
    for (int i = 1; i < 6; ++i)
        EXPECT_NE(seen[static_cast<size_t>(i)], seen[0]) << i;

    // An index that went astray gives the first colour and restarts the cycle.
    background.colourCycleIndex = 9;
    EXPECT_EQ(background.getSwitchingColour(), seen[0]);
    EXPECT_EQ(background.colourCycleIndex, 0);
}

TEST_F(AnimatedBackgroundTest, FramesOfSquaresBySceneStyle) {
    struct Case {
        scenery::FrameStyle style;
        float top, bottom;
        uint8_t opacity;
        bool moves;
    };
    // On a height of 1920 the rows lie at 0.9 and 0.1 for Splash and Menu, and at 0.9275 and 0.15
    // for Play.
    const Case cases[] = {
        {scenery::FrameStyle::Splash, 1728.0f, 192.0f, 255, false},
        {scenery::FrameStyle::Menu, 1728.0f, 192.0f, 150, true},
        {scenery::FrameStyle::Play, 1780.8f, 288.0f, 150, false},
    };
    for (const Case& c : cases) {
        AnimatedBackground frame;
        frame.colourCycleIndex = 4; // building restarts the cycle
        auto parent = engine::Node::create<engine::Node>();
        frame.createFrameOfSquares(parent.get(), c.style, win);
        ASSERT_EQ(frame.frameSquares.size(), 36u);
        EXPECT_FLOAT_EQ(frame.topRowY, c.top);
        EXPECT_FLOAT_EQ(frame.bottomRowY, c.bottom);
        for (size_t i = 0; i < frame.frameSquares.size(); ++i) {
            const engine::Sprite* square = frame.frameSquares[i];
            // Squares are stored in pairs, top then bottom, giving 18 columns. Index 13 is the
            // bottom square of column 6, which wears colour 6 % 6 = 0 again and stands at x = 60 x
            // 6 x 1.005 = 361.8.
            const size_t column = i / 2;
            EXPECT_EQ(square->getColor(),
                      AnimatedBackground::switchingColourAt(static_cast<int>(column % 6)));
            EXPECT_EQ(square->getOpacity(), c.opacity);
            EXPECT_FLOAT_EQ(square->getPositionX(), 60.0f * static_cast<float>(column) * 1.005f);
            EXPECT_FLOAT_EQ(square->getPositionY(), i % 2 == 0 ? c.top : c.bottom);
            EXPECT_NEAR(square->getBoundingBox().size.width, 54.0f, 0.001f);
            EXPECT_EQ(square->getNumberOfRunningActions() > 0, c.moves);
        }
    }
}

TEST_F(AnimatedBackgroundTest, MenuTintCycleRunsThroughItsFourColoursForever) {
    auto node = engine::Node::create<engine::Node>();
    engine::Node* label = host_->addChild(std::move(node));
    // The tint runs as an action, so the node has to be in the running scene to advance. The scene
    // takes over host_ here, and label stays valid because its parent still owns it.
    engine::Director::get().getRunningScene()->addChild(std::move(host_));
    AnimatedBackground::multiColourNode(label);
    const auto& colours = AnimatedBackground::menuTintColours();
    // Each sample falls about 1 ms into the next 0.1 s tint, so a channel may already have drifted
    // by 1% of its change, at most 2.55.
    auto near = [](engine::Color3B a, engine::Color3B b) {
        return std::abs(a.r - b.r) <= 3 && std::abs(a.g - b.g) <= 3 && std::abs(a.b - b.b) <= 3;
    };
    // Just after each tint has ended the node wears its colour; after the fourth, the first again.
    advance(0.101, 0.001);
    EXPECT_TRUE(near(label->getColor(), colours[0]));
    advance(0.1, 0.001);
    EXPECT_TRUE(near(label->getColor(), colours[1]));
    // Skips over the third colour: the total is now 0.401 s, just after the fourth tint has ended.
    advance(0.2, 0.001);
    EXPECT_TRUE(near(label->getColor(), colours[3]));
    advance(0.1, 0.001);
    EXPECT_TRUE(near(label->getColor(), colours[0]));
}

class SplashBackgroundTest : public MenuFixture {};

// Nothing here calls bgUpdate; the movement shows that the running splash scene does so itself.
// One second moves the tile 27 across and 13.5 up, far short of the wrap distance.
TEST_F(SplashBackgroundTest, SplashSceneMovesItsLinesEveryFrame) {
    start(1);
    auto* splash = dynamic_cast<SplashScene*>(runningScene());
    ASSERT_NE(splash, nullptr);
    ASSERT_EQ(splash->background.bgTiles.size(), 110u);
    engine::Sprite* tile = splash->background.bgTiles[0];
    const engine::Vec2 before = tile->getPosition();
    advance(1.0);
    // A quarter tile width and an eighth of a tile height per second.
    EXPECT_NEAR(tile->getPositionX() - before.x, 0.25f * 108.0f, 0.5f);
    EXPECT_NEAR(tile->getPositionY() - before.y, 0.125f * 108.0f, 0.5f);
    // Splash frame: full opacity, no motion.
    ASSERT_EQ(splash->background.frameSquares.size(), 36u);
    EXPECT_EQ(splash->background.frameSquares[0]->getOpacity(), 255);
    // Still exactly at column 0 of the top row, 0.9 x 1920 = 1728, after a second has passed.
    EXPECT_EQ(splash->background.frameSquares[0]->getPosition(), engine::Vec2(0.0f, 1728.0f));
}

} // namespace
