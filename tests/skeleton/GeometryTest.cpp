// Bounds, content size, skins and the quads a skeleton draws.
#include "SkeletonTestSupport.h"

#include "engine/core/DrawList.h"
#include "engine/graphics/Texture.h"

namespace skeleton_test {
namespace {

using Geometry = SkeletonTest;

std::vector<Quad> draw(SkeletonAnimation& s, uint8_t parentOpacity = 255) {
    DrawList list;
    s.visit(list, AffineTransform::identity(), parentOpacity, Color3B::white());
    return list.quads();
}

TEST_F(Geometry, BoundsAreTheSetUpPoseUnderTheNodeTransform) {
    auto s = fixture();
    // Box: 20 square round the mover (x 10); badge: 10 square at x 30 on another bone.
    EXPECT_EQ(s->getLocalBounds(), Rect(0, -10, 35, 20));
    EXPECT_EQ(s->getContentSize(), Size(35, 20));
    s->setPosition(100, 200);
    s->setScale(2);
    EXPECT_EQ(s->getBoundingBox(), Rect(100, 180, 70, 40));

    // Animations do not move the bounds: buttons keep their hit box while they press.
    s->setAnimation(0, "move", false);
    s->update(1);
    EXPECT_EQ(s->getBoundingBox(), Rect(100, 180, 70, 40));

    // The creation scale is part of the skeleton's own size.
    auto half = fixture(0.5f);
    EXPECT_EQ(half->getBoundingBox(), Rect(0, -5, 17.5f, 10));
}

TEST_F(Geometry, ASkinChangeChangesTheBoundsAndKeepsTheAttachmentNames) {
    auto s = fixture();
    EXPECT_EQ(s->getSkinName(), "small");
    ASSERT_TRUE(s->setSkin("big"));
    EXPECT_EQ(s->getLocalBounds(), Rect(-10, -20, 45, 40));
    EXPECT_EQ(s->getAttachmentName("box"), "box");
    // "small" has an "alt" for the box, "big" does not: the slot shows nothing then.
    s->setSkin("small");
    s->setAttachment("box", "alt");
    s->setSkin("big");
    EXPECT_EQ(s->getAttachmentName("box"), "");
    s->setSkin("small");
    EXPECT_EQ(s->getAttachmentName("box"), "alt");
    // A skin's missing attachment comes from the "default" skin.
    EXPECT_TRUE(s->setAttachment("extra", "extra"));
    EXPECT_EQ(s->getAttachmentName("extra"), "extra");
    EXPECT_EQ(draw(*s).size(), 3u);
}

TEST_F(Geometry, QuadsFollowBonesAndUseTheAtlasTexture) {
    auto s = fixture();
    s->setPosition(100, 0);
    s->update(0);
    std::vector<Quad> quads = draw(*s);
    ASSERT_EQ(quads.size(), 2u);
    const Quad& box = quads[0];
    ASSERT_NE(box.texture, nullptr);
    EXPECT_EQ(box.texture->getName(), "spine.pvr.ccz");
    EXPECT_EQ(quads[1].texture, box.texture); // one texture: one batch
    EXPECT_FLOAT_EQ(box.corners[0].x, 100);   // bottom-left of the 20-unit box round x 10
    EXPECT_FLOAT_EQ(box.corners[0].y, -10);
    EXPECT_FLOAT_EQ(box.corners[3].x, 120);
    EXPECT_FLOAT_EQ(box.corners[3].y, 10);
    // Texture rows run from the top: the bottom corners take the larger v.
    EXPECT_GT(box.corners[0].v, box.corners[2].v);
    EXPECT_LT(box.corners[0].u, box.corners[1].u);

    s->setAnimation(0, "spin", false);
    s->update(1);
    quads = draw(*s);
    // Turned a quarter counter-clockwise round the mover: bottom-left goes to bottom-right.
    EXPECT_NEAR(quads[0].corners[0].x, 120, 1e-4);
    EXPECT_NEAR(quads[0].corners[0].y, -10, 1e-4);

    s->setAnimation(0, "grow", false);
    s->update(1);
    quads = draw(*s);
    // Scaled (3, 2) in the bone's own axes, which are still turned: width runs up the screen.
    EXPECT_NEAR(quads[0].corners[3].x - quads[0].corners[0].x, -40, 1e-3);
    EXPECT_NEAR(quads[0].corners[3].y - quads[0].corners[0].y, 60, 1e-3);
    s->setBonesToSetupPose();
    s->setAnimation(0, "grow", false);
    s->update(1);
    quads = draw(*s);
    EXPECT_NEAR(quads[0].corners[3].x - quads[0].corners[0].x, 60, 1e-3);
    EXPECT_NEAR(quads[0].corners[3].y - quads[0].corners[0].y, 40, 1e-3);
}

TEST_F(Geometry, ColoursMultiplyNodeSlotAndAttachment) {
    auto s = fixture();
    s->update(0);
    s->setColor(Color3B(255, 128, 0));
    s->setOpacity(128);
    ASSERT_TRUE(s->setSlotColor("box", Color4B(255, 255, 128, 128)));
    std::vector<Quad> quads = draw(*s);
    ASSERT_EQ(quads.size(), 2u);
    EXPECT_EQ(quads[0].color, Color4B(255, 128, 0, 64));
    EXPECT_EQ(quads[1].color, Color4B(255, 128, 0, 128));

    // A slot faded out draws nothing; a parent's opacity cascades.
    s->setSlotColor("box", Color4B(255, 255, 255, 0));
    quads = draw(*s, 128);
    ASSERT_EQ(quads.size(), 1u);
    EXPECT_EQ(quads[0].color.a, 64);
    s->setVisible(false);
    EXPECT_TRUE(draw(*s).empty());
}

TEST_F(Geometry, TheGeneratedTextureIsSharedThroughTheTextureCache) {
    // The game preloads the atlas texture by its name; skeletons then draw with that texture.
    Texture* preloaded = TextureCache::get().addImage("spine.pvr.ccz");
    ASSERT_NE(preloaded, nullptr);
    auto s = SkeletonAnimation::createWithBinaryFile("tile.skel", "spine.atlas");
    s->setSkin("blue5");
    std::vector<Quad> quads = draw(*s);
    ASSERT_FALSE(quads.empty());
    EXPECT_EQ(quads[0].texture, preloaded);
    // Clearing the cache does not leave the skeleton drawing freed pixels.
    TextureCache::get().removeAllTextures();
    quads = draw(*s);
    ASSERT_FALSE(quads.empty());
    EXPECT_GT(quads[0].texture->getPixelsWide(), 0);
}

} // namespace
} // namespace skeleton_test
