// Sprites and colour layers: size, anchor, frame changes, drawing and the missing-frame path.

#include <gtest/gtest.h>

#include <memory>

#include "engine/core/Director.h"
#include "engine/core/DrawList.h"
#include "engine/core/FileUtils.h"
#include "engine/graphics/LayerColor.h"
#include "engine/graphics/Sprite.h"
#include "engine/graphics/SpriteFrameCache.h"

namespace {

using engine::Rect;
using engine::Size;
using engine::Vec2;

// Every test gets a reset director, a zero missing-asset count and four named frames cut from one
// 64 x 32 texture. Frames are then fetched by name through the global SpriteFrameCache, so the
// tests that compare texture pointers need the cache to hand back frames bound to this test's
// texture_, not to one from an earlier test.
class SpriteTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Director::reset();
        // The count is global and the tests compare it with fixed values such as 1 and 2, so it
        // has to start from zero each time.
        engine::resetMissingAssets();
        // A 64 x 32 texture holding a 20 x 10 frame at (8, 4) and a 12 x 6 frame at (40, 20).
        texture_ =
            std::make_shared<engine::Texture>("test.png", 64, 32, std::vector<uint8_t>(64 * 32 * 4, 255));
        auto& cache = engine::SpriteFrameCache::get();
        // Arguments after the name and texture: region in texels, whether it is stored turned,
        // trim offset, original size. This frame is untrimmed, so its offset is zero and its
        // original size equals the region's size.
        cache.addSpriteFrame(
            engine::SpriteFrame("wide.png", texture_, Rect(8, 4, 20, 10), false, Vec2(), Size(20, 10)));
        // Differs from wide.png in both width and height, so a frame change shows in the content
        // size.
        cache.addSpriteFrame(
            engine::SpriteFrame("small.png", texture_, Rect(40, 20, 12, 6), false, Vec2(), Size(12, 6)));
        // Trimmed: the 12 x 6 picture sits 2 px right and 1 px up of the centre of a 20 x 12 original.
        cache.addSpriteFrame(engine::SpriteFrame("trimmed.png", texture_, Rect(40, 20, 12, 6), false,
                                                 Vec2(2, 1), Size(20, 12)));
        // Rotated: a 10 x 20 picture stored turned, occupying 20 x 10 texels at (8, 4).
        cache.addSpriteFrame(
            engine::SpriteFrame("turned.png", texture_, Rect(8, 4, 10, 20), true, Vec2(), Size(10, 20)));
    }
    // The director is global, so a factor of 2 left behind by a test would halve sprite sizes for
    // whatever runs next.
    void TearDown() override { engine::Director::get().setContentScaleFactor(1.0f); }

    // Visits the node as a root: identity transform, full opacity and white, so the quad shows the
    // node's own placement and colour. A count other than one fails the test but does not stop it;
    // with no quad a default one is returned, so the empty list is not indexed. Corners run
    // bottom-left, bottom-right, top-left, top-right.
    static engine::Quad drawOne(engine::Node& node) {
        engine::DrawList list;
        node.visit(list, engine::AffineTransform::identity(), 255, engine::Color3B::white());
        EXPECT_EQ(list.quads().size(), 1u);
        return list.quads().empty() ? engine::Quad{} : list.quads()[0];
    }

    // Shared with the frames made from it, and kept here so tests can compare its address with
    // what sprites and quads report.
    std::shared_ptr<engine::Texture> texture_;
};

// Serves positions and texture coordinates alike: one texel of the 64-wide texture is about
// 0.0156, far above the tolerance, so a slip of one texel still fails.
void expectNear(Vec2 actual, Vec2 expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4f);
    EXPECT_NEAR(actual.y, expected.y, 1e-4f);
}

TEST_F(SpriteTest, BoundingBoxFollowsScaleAndAnchor) {
    struct Case {
        Vec2 anchor;
        float scaleX, scaleY;
        Rect box;
    };
    // The sprite is 20 x 10 at (100, 200), and the box starts at position minus anchor times
    // scaled size. Fourth case: the width is 20 * 0.5 = 10, so min x is 100 - 1 * 10 = 90 and min
    // y is 200 - 0.5 * 10 = 195. The mirrored case must still give a positive width.
    const Case cases[] = {
        {{0.5f, 0.5f}, 1, 1, Rect(90, 195, 20, 10)}, {{0.5f, 0.5f}, 2, 3, Rect(80, 185, 40, 30)},
        {{0, 0}, 2, 2, Rect(100, 200, 40, 20)},      {{1, 0.5f}, 0.5f, 1, Rect(90, 195, 10, 10)},
        {{0.5f, 0}, -1, 1, Rect(90, 200, 20, 10)}, // mirrored by a negative scale
    };
    for (const Case& c : cases) {
        // A new sprite per case, so no scale or anchor carries over from the one before.
        auto sprite = engine::Sprite::createWithSpriteFrameName("wide.png");
        sprite->setPosition(100, 200);
        sprite->setAnchorPoint(c.anchor);
        sprite->setScale(c.scaleX, c.scaleY);
        const Rect box = sprite->getBoundingBox();
        EXPECT_NEAR(box.getMinX(), c.box.getMinX(), 1e-4f);
        EXPECT_NEAR(box.getMinY(), c.box.getMinY(), 1e-4f);
        EXPECT_NEAR(box.size.width, c.box.size.width, 1e-4f);
        EXPECT_NEAR(box.size.height, c.box.size.height, 1e-4f);
    }
}

TEST_F(SpriteTest, DefaultsToCentreAnchorAndFrameSize) {
    auto sprite = engine::Sprite::createWithSpriteFrameName("wide.png");
    // A centre anchor belongs to sprites; a colour layer starts with its anchor at (0, 0), as the
    // layer test below checks.
    EXPECT_EQ(sprite->getAnchorPoint(), Vec2(0.5f, 0.5f));
    EXPECT_EQ(sprite->getContentSize(), Size(20, 10));
    EXPECT_EQ(sprite->getTexture(), texture_.get());
}

TEST_F(SpriteTest, ContentSizeIsInPointsUnderAContentScaleFactor) {
    // Set before the sprite is made, so this covers creation under the factor and not a change
    // made afterwards. 20 x 10 texels at factor 2 become 10 x 5 points.
    engine::Director::get().setContentScaleFactor(2.0f);
    auto sprite = engine::Sprite::createWithSpriteFrameName("wide.png");
    EXPECT_EQ(sprite->getContentSize(), Size(10, 5));
    sprite->setAnchorPoint({0, 0});
    const engine::Quad q = drawOne(*sprite);
    // With the anchor and position at the origin, the top-right corner equals the drawn size, so
    // the geometry must be in points as well as the reported size.
    expectNear({q.corners[3].x, q.corners[3].y}, {10, 5});
}

TEST_F(SpriteTest, SetSpriteFrameKeepsPositionScaleAnchorAndColour) {
    auto sprite = engine::Sprite::createWithSpriteFrameName("wide.png");
    // The values differ from the defaults, so a property reset by the frame change would show. The
    // fractions are exact in binary, which lets the checks below use plain equality.
    sprite->setPosition(30, 40);
    sprite->setScale(1.5f, 2.0f);
    sprite->setAnchorPoint({0.25f, 0.75f});
    sprite->setColor({10, 20, 30});
    sprite->setOpacity(99);
    sprite->setFlippedX(true);
    sprite->setSpriteFrame("small.png");
    EXPECT_EQ(sprite->getPosition(), Vec2(30, 40));
    EXPECT_EQ(sprite->getScaleX(), 1.5f);
    EXPECT_EQ(sprite->getScaleY(), 2.0f);
    EXPECT_EQ(sprite->getAnchorPoint(), Vec2(0.25f, 0.75f));
    EXPECT_EQ(sprite->getColor(), engine::Color3B(10, 20, 30));
    EXPECT_EQ(sprite->getOpacity(), 99);
    EXPECT_TRUE(sprite->isFlippedX());
    EXPECT_EQ(sprite->getContentSize(), Size(12, 6));
    // Checked both ways: the new frame is shown and the old one no longer is, though both use the
    // same texture.
    EXPECT_TRUE(sprite->isFrameDisplayed(engine::SpriteFrameCache::get().findSpriteFrame("small.png")));
    EXPECT_FALSE(sprite->isFrameDisplayed(engine::SpriteFrameCache::get().findSpriteFrame("wide.png")));
}

TEST_F(SpriteTest, MissingFrameIsCountedAndLeavesAnEmptySprite) {
    auto sprite = engine::Sprite::createWithSpriteFrameName("nosuch.png");
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->getContentSize(), Size());
    EXPECT_EQ(sprite->getSpriteFrame(), nullptr);
    EXPECT_EQ(engine::missingAssetCount(), 1);

    // A sprite that already showed a frame loses it when the new name is unknown: its size drops
    // to zero while its position stays. The second unknown name brings the count from 1 to 2.
    auto shown = engine::Sprite::createWithSpriteFrameName("wide.png");
    shown->setPosition(5, 6);
    shown->setSpriteFrame("alsomissing.png");
    EXPECT_EQ(shown->getContentSize(), Size());
    EXPECT_EQ(shown->getPosition(), Vec2(5, 6));
    EXPECT_EQ(engine::missingAssetCount(), 2);

    // Drawing, bounding boxes and frame changes carry on without it.
    engine::DrawList list;
    sprite->visit(list, engine::AffineTransform::identity(), 255, engine::Color3B::white());
    shown->visit(list, engine::AffineTransform::identity(), 255, engine::Color3B::white());
    EXPECT_TRUE(list.quads().empty());
    EXPECT_EQ(sprite->getBoundingBox().size, Size());
    // An empty sprite is not stuck that way; a later valid frame gives it a size again.
    sprite->setSpriteFrame("wide.png");
    EXPECT_EQ(sprite->getContentSize(), Size(20, 10));
}

TEST_F(SpriteTest, DrawPlacesTheQuadInWorldSpaceWithItsTexels) {
    auto parent = std::make_unique<engine::Node>();
    parent->setPosition(100, 50);
    parent->setScale(2.0f);
    parent->setOpacity(128);
    // The parent takes the sprite over; the plain pointer is used here only while the parent
    // lives.
    auto* sprite = parent->addChild(engine::Sprite::createWithSpriteFrameName("wide.png"));
    sprite->setPosition(10, 10);
    sprite->setColor({255, 0, 0});
    engine::DrawList list;
    parent->visit(list, engine::AffineTransform::identity(), 255, engine::Color3B::white());
    // Stops the test here, because the next line would otherwise index an empty list.
    ASSERT_EQ(list.quads().size(), 1u);
    const engine::Quad& q = list.quads()[0];
    EXPECT_EQ(q.texture, texture_.get());
    // Sprite centre (10, 10) in the parent -> world (120, 70); half size 10 x 5 doubled.
    expectNear({q.corners[0].x, q.corners[0].y}, {100, 60});
    expectNear({q.corners[1].x, q.corners[1].y}, {140, 60});
    expectNear({q.corners[2].x, q.corners[2].y}, {100, 80});
    expectNear({q.corners[3].x, q.corners[3].y}, {140, 80});
    // Texels (8, 4)..(28, 14) of 64 x 32; v runs down the texture, so the bottom edge has the larger v.
    expectNear({q.corners[0].u, q.corners[0].v}, {8 / 64.0f, 14 / 32.0f});
    expectNear({q.corners[3].u, q.corners[3].v}, {28 / 64.0f, 4 / 32.0f});
    // The sprite's own opacity is left at its default, so the 128 comes from the parent through
    // the visit, while the red is the sprite's own colour.
    EXPECT_EQ(q.color, engine::Color4B(255, 0, 0, 128));
}

TEST_F(SpriteTest, FlipsSwapTextureCoordinatesNotGeometry) {
    auto plain = engine::Sprite::createWithSpriteFrameName("wide.png");
    auto flipped = engine::Sprite::createWithSpriteFrameName("wide.png");
    flipped->setFlippedX(true);
    flipped->setFlippedY(true);
    const engine::Quad a = drawOne(*plain);
    const engine::Quad b = drawOne(*flipped);
    for (int i = 0; i < 4; ++i)
        expectNear({b.corners[i].x, b.corners[i].y}, {a.corners[i].x, a.corners[i].y});
    // Both flips: each corner shows the texel of the opposite corner.
    expectNear({b.corners[0].u, b.corners[0].v}, {a.corners[3].u, a.corners[3].v});
    // With both flips corner i takes the texel of corner 3 - i: 0 pairs with 3, and 1 with 2. A
    // single horizontal flip would pair 0 with 1 instead.
    expectNear({b.corners[1].u, b.corners[1].v}, {a.corners[2].u, a.corners[2].v});
}

TEST_F(SpriteTest, TrimmedAndRotatedFramesMapOntoTheirOriginalBox) {
    auto trimmed = engine::Sprite::createWithSpriteFrameName("trimmed.png");
    trimmed->setAnchorPoint({0, 0});
    EXPECT_EQ(trimmed->getContentSize(), Size(20, 12));
    const engine::Quad t = drawOne(*trimmed);
    // Picture 12 x 6 centred in 20 x 12 is at (4, 3); the offset moves it by (2, 1).
    expectNear({t.corners[0].x, t.corners[0].y}, {6, 4});
    // Corner 3 is (6 + 12, 4 + 6): the quad covers just the trimmed picture, while the content
    // size stays the original 20 x 12.
    expectNear({t.corners[3].x, t.corners[3].y}, {18, 10});

    auto turned = engine::Sprite::createWithSpriteFrameName("turned.png");
    turned->setAnchorPoint({0, 0});
    // The size is that of the upright picture, although its region covers 20 x 10 texels, x from 8
    // to 28 and y from 4 to 14.
    EXPECT_EQ(turned->getContentSize(), Size(10, 20));
    const engine::Quad r = drawOne(*turned);
    expectNear({r.corners[3].x, r.corners[3].y}, {10, 20});
    // The picture's top-left corner is stored at the region's top-right texel.
    expectNear({r.corners[2].u, r.corners[2].v}, {28 / 64.0f, 4 / 32.0f});
    expectNear({r.corners[0].u, r.corners[0].v}, {8 / 64.0f, 4 / 32.0f});
    // Going along the picture's bottom edge from left to right runs down the region's left edge,
    // from (8, 4) to (8, 14).
    expectNear({r.corners[1].u, r.corners[1].v}, {8 / 64.0f, 14 / 32.0f});
}

TEST_F(SpriteTest, LayerColorCoversTheWindowFromItsBottomLeftCorner) {
    // A layer made without a size takes the window's, so the view has to be in place before the
    // layer is created.
    engine::Director::get().setView(std::make_unique<engine::View>("test", Size(540, 960)));
    auto layer = engine::LayerColor::create(engine::Color4B(0, 0, 0, 70));
    EXPECT_EQ(layer->getContentSize(), Size(540, 960));
    EXPECT_EQ(layer->getAnchorPoint(), Vec2(0, 0));
    EXPECT_EQ(layer->getOpacity(), 70);
    const engine::Quad q = drawOne(*layer);
    EXPECT_EQ(q.texture, nullptr);
    expectNear({q.corners[0].x, q.corners[0].y}, {0, 0});
    expectNear({q.corners[3].x, q.corners[3].y}, {540, 960});
    // The alpha of 70 is held as the layer's opacity and must count once; applied twice it would
    // come out near 70 * 70 / 255 = 19.
    EXPECT_EQ(q.color, engine::Color4B(0, 0, 0, 70));

    auto sized = engine::LayerColor::create(engine::Color4B(255, 255, 255, 255), 100, 40);
    sized->setPosition(10, 20);
    const engine::Quad s = drawOne(*sized);
    // The anchor is at (0, 0), so the position is the bottom-left corner and the opposite one is
    // (10 + 100, 20 + 40).
    expectNear({s.corners[0].x, s.corners[0].y}, {10, 20});
    expectNear({s.corners[3].x, s.corners[3].y}, {110, 60});
}

TEST_F(SpriteTest, WholeTextureSpriteAndMissingTexture) {
    // Root and search paths must be set before the sprite is created, since the file is looked up
    // by its bare name.
    engine::FileUtils::get().setResourceRoot(NUMBREL_TEST_BINARY_DIR "/assets");
    engine::FileUtils::get().setSearchPaths({"common", "fonts"});
    auto sprite = engine::Sprite::create("11FontNoShadow.png");
    ASSERT_NE(sprite->getTexture(), nullptr);
    // Compared with the loaded texture's own dimensions, so replacing the picture with one of
    // another size does not break the test.
    EXPECT_EQ(sprite->getContentSize(), Size(static_cast<float>(sprite->getTexture()->getPixelsWide()),
                                             static_cast<float>(sprite->getTexture()->getPixelsHigh())));
    EXPECT_EQ(engine::missingAssetCount(), 0);
    // An absent file acts like an absent frame: a usable, empty sprite and one more in the count.
    auto missing = engine::Sprite::create("absent.png");
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(missing->getContentSize(), Size());
    EXPECT_EQ(engine::missingAssetCount(), 1);
}

} // namespace
