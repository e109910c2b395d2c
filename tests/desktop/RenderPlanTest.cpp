// What the window's renderer is handed and how it splits it, checked without a GL context: the
// draw list of a small known scene (drawing order, colours, corners, texture coordinates) and
// the letterbox that maps the game's picture into a window of another shape.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/backends/sdl/RenderPlan.h"
#include "engine/core/Director.h"
#include "engine/graphics/DrawList.h"
#include "engine/graphics/LayerColor.h"
#include "engine/graphics/Sprite.h"
#include "engine/graphics/SpriteFrame.h"
#include "engine/graphics/Texture.h"

namespace {

using engine::Color3B;
using engine::Color4B;
using engine::DrawList;
using engine::Vec2;

std::shared_ptr<engine::Texture> solidTexture(const char* name, int side) {
    return std::make_shared<engine::Texture>(name, side, side, std::vector<uint8_t>(side * side * 4, 255));
}

class KnownScene : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Director::reset();
        scene = engine::Node::create<engine::Scene>();
        frameA =
            engine::SpriteFrame("a", textureA, engine::Rect(0, 0, 8, 8), false, Vec2(), engine::Size(8, 8));
        frameB =
            engine::SpriteFrame("b", textureB, engine::Rect(0, 0, 8, 8), false, Vec2(), engine::Size(8, 8));
    }
    void TearDown() override {
        scene.reset();
        engine::Director::reset();
    }
    engine::Sprite* addSprite(const engine::SpriteFrame& frame, int z = 0) {
        return scene->addChild(engine::Sprite::createWithSpriteFrame(&frame), z);
    }
    DrawList visit() {
        DrawList list;
        scene->visit(list, engine::AffineTransform::identity(), 255, Color3B::white());
        return list;
    }

    std::shared_ptr<engine::Texture> textureA = solidTexture("a", 8);
    std::shared_ptr<engine::Texture> textureB = solidTexture("b", 8);
    engine::SpriteFrame frameA, frameB;
    std::unique_ptr<engine::Scene> scene;
};

TEST_F(KnownScene, DrawsInZOrderThenArrivalAndBatchesEachTextureRun) {
    scene->addChild(engine::LayerColor::create(Color4B(255, 255, 255, 255), 100, 100), -10);
    engine::Sprite* a1 = addSprite(frameA);
    engine::Sprite* b = addSprite(frameB);
    engine::Sprite* a2 = addSprite(frameA);
    a1->setTag(1);
    a2->setTag(2);

    DrawList interleaved = visit();
    ASSERT_EQ(interleaved.quads().size(), 4u);
    EXPECT_EQ(interleaved.quads()[0].texture, nullptr); // the colour layer, below everything
    EXPECT_EQ(interleaved.quads()[1].texture, textureA.get());
    EXPECT_EQ(interleaved.quads()[2].texture, textureB.get());
    EXPECT_EQ(interleaved.quads()[3].texture, textureA.get());
    EXPECT_EQ(interleaved.batchCount(), 4);

    // Raising B above both A sprites lets them share one draw call.
    b->setLocalZOrder(1);
    DrawList grouped = visit();
    EXPECT_EQ(grouped.batchCount(), 3);
    auto batches = engine::planBatches(grouped, 1000);
    ASSERT_EQ(batches.size(), 3u);
    EXPECT_EQ(batches[1].texture, textureA.get());
    EXPECT_EQ(batches[1].first, 1u);
    EXPECT_EQ(batches[1].count, 2u);
    EXPECT_EQ(batches[2].texture, textureB.get());

    // An invisible node and its children draw nothing.
    a2->setVisible(false);
    EXPECT_EQ(visit().quads().size(), 3u);
}

TEST_F(KnownScene, LongRunsAreCutAtTheIndexBuffersReach) {
    for (int i = 0; i < 5; ++i)
        addSprite(frameA);
    DrawList list = visit();
    EXPECT_EQ(list.batchCount(), 1);
    auto batches = engine::planBatches(list, 2);
    ASSERT_EQ(batches.size(), 3u);
    EXPECT_EQ(batches[0].count, 2u);
    EXPECT_EQ(batches[1].count, 2u);
    EXPECT_EQ(batches[2].first, 4u);
    EXPECT_EQ(batches[2].count, 1u);
    EXPECT_TRUE(engine::planBatches(DrawList(), 2).empty());
}

TEST_F(KnownScene, ColourAndOpacityCascadeIntoTheQuad) {
    auto parent = engine::Node::create<engine::Node>();
    parent->setOpacity(128);
    parent->setColor(Color3B(0, 0, 255)); // colour does not cascade by default
    auto child = engine::Sprite::createWithSpriteFrame(&frameA);
    child->setColor(Color3B(255, 0, 0));
    child->setOpacity(255);
    parent->addChild(std::move(child));
    scene->addChild(std::move(parent));
    DrawList list = visit();
    ASSERT_EQ(list.quads().size(), 1u);
    EXPECT_EQ(list.quads()[0].color, Color4B(255, 0, 0, 128));
}

// Corners are bottom-left, bottom-right, top-left, top-right of the picture.
struct TransformCase {
    const char* name;
    float scale, rotation, skewX;
    Vec2 anchor;
    Vec2 corners[4];
};

class SpriteCorners : public KnownScene, public ::testing::WithParamInterface<TransformCase> {};

TEST_P(SpriteCorners, WorldCornersFollowAnchorScaleRotationAndSkew) {
    const TransformCase& c = GetParam();
    engine::Sprite* sprite = addSprite(frameA); // 8 x 8 points
    sprite->setPosition(100, 200);
    sprite->setAnchorPoint(c.anchor);
    sprite->setScale(c.scale);
    sprite->setRotation(c.rotation);
    sprite->setSkewX(c.skewX);
    DrawList list = visit();
    ASSERT_EQ(list.quads().size(), 1u);
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(list.quads()[0].corners[i].x, c.corners[i].x, 1e-3) << c.name << " corner " << i;
        EXPECT_NEAR(list.quads()[0].corners[i].y, c.corners[i].y, 1e-3) << c.name << " corner " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Transforms, SpriteCorners,
    ::testing::Values(
        TransformCase{"centred", 1, 0, 0, {0.5f, 0.5f}, {{96, 196}, {104, 196}, {96, 204}, {104, 204}}},
        TransformCase{
            "bottom-left anchor", 1, 0, 0, {0, 0}, {{100, 200}, {108, 200}, {100, 208}, {108, 208}}},
        TransformCase{"scaled twice", 2, 0, 0, {0.5f, 0.5f}, {{92, 192}, {108, 192}, {92, 208}, {108, 208}}},
        // A quarter turn clockwise: the picture's top edge now faces right.
        TransformCase{"quarter turn", 1, 90, 0, {0.5f, 0.5f}, {{96, 204}, {96, 196}, {104, 204}, {104, 196}}},
        // 45 degrees of x skew slides the top edge right by the picture's height.
        TransformCase{"skewed", 1, 0, 45, {0, 0}, {{100, 200}, {108, 200}, {108, 208}, {116, 208}}}),
    [](const auto& info) {
        std::string name = info.param.name;
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return name;
    });

TEST_F(KnownScene, PicturesAreUprightTheTopCornersSampleTheTopRow) {
    // Texture rows are kept from the top, so v = 0 is the picture's top edge.
    addSprite(frameA);
    DrawList list = visit();
    ASSERT_EQ(list.quads().size(), 1u);
    const auto& q = list.quads()[0].corners;
    EXPECT_FLOAT_EQ(q[0].v, 1.0f); // bottom-left
    EXPECT_FLOAT_EQ(q[1].v, 1.0f); // bottom-right
    EXPECT_FLOAT_EQ(q[2].v, 0.0f); // top-left
    EXPECT_FLOAT_EQ(q[3].v, 0.0f); // top-right
    EXPECT_FLOAT_EQ(q[0].u, 0.0f);
    EXPECT_FLOAT_EQ(q[1].u, 1.0f);
}

struct LetterboxCase {
    const char* name;
    float surfaceWidth, surfaceHeight;
    float scale, offsetX, offsetY;
};

class LetterboxFit : public ::testing::TestWithParam<LetterboxCase> {};

TEST_P(LetterboxFit, KeepsTheGamesShapeAndCentresIt) {
    const engine::Size game(540, 960);
    const LetterboxCase& c = GetParam();
    engine::Letterbox box = engine::Letterbox::fit(game, c.surfaceWidth, c.surfaceHeight);
    EXPECT_FLOAT_EQ(box.scale, c.scale) << c.name;
    EXPECT_FLOAT_EQ(box.offsetX, c.offsetX) << c.name;
    EXPECT_FLOAT_EQ(box.offsetY, c.offsetY) << c.name;
    // The picture's top-left corner is the game's top-left point, its bottom-right the game's
    // bottom-right, and every point maps back to itself.
    Vec2 topLeft = box.toGame({c.offsetX, c.offsetY}, game);
    EXPECT_NEAR(topLeft.x, 0, 1e-3);
    EXPECT_NEAR(topLeft.y, 960, 1e-3);
    Vec2 bottomRight = box.toGame({c.offsetX + 540 * c.scale, c.offsetY + 960 * c.scale}, game);
    EXPECT_NEAR(bottomRight.x, 540, 1e-3);
    EXPECT_NEAR(bottomRight.y, 0, 1e-3);
    for (Vec2 p : {Vec2(0, 0), Vec2(270, 437), Vec2(540, 960), Vec2(-20, 1000)}) {
        Vec2 back = box.toGame(box.toSurface(p, game), game);
        EXPECT_NEAR(back.x, p.x, 1e-3);
        EXPECT_NEAR(back.y, p.y, 1e-3);
    }
}

INSTANTIATE_TEST_SUITE_P(Windows, LetterboxFit,
                         ::testing::Values(LetterboxCase{"same size", 540, 960, 1, 0, 0},
                                           LetterboxCase{"wider: bars left and right", 1080, 960, 1, 270, 0},
                                           LetterboxCase{"taller: bars above and below", 540, 1160, 1, 0,
                                                         100},
                                           LetterboxCase{"half size", 270, 480, 0.5f, 0, 0},
                                           LetterboxCase{"landscape screen", 1920, 1080, 1.125f, 656.25f, 0}),
                         [](const auto& info) {
                             std::string name = info.param.name;
                             for (char& ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return name;
                         });

TEST(Letterbox, AnEmptyGameOrSurfaceMapsNothing) {
    engine::Letterbox box = engine::Letterbox::fit(engine::Size(0, 0), 100, 100);
    EXPECT_FLOAT_EQ(box.width, 0);
    box = engine::Letterbox::fit(engine::Size(540, 960), 0, 100);
    EXPECT_FLOAT_EQ(box.height, 0);
}

} // namespace
