/*
 * Checks the hourglass overlay that the app lays over the running scene, from the node tree down
 * to the quads it draws. The tests put up an empty tagged scene, call addHourglass and
 * removeHourglass, and compare two views of the result: the app's own hourglassOverlay pointer and
 * the layers found among the scene's children. Both are needed, since a cleared pointer alone
 * would not show that the layer has left the scene.
 */
#include "DailyFixture.h"
#include "app/GameApp.h"
#include "engine/core/DrawList.h"
#include "engine/graphics/LayerColor.h"
#include "engine/skeleton/SkeletonAnimation.h"

namespace {

class Hourglass : public DailyFixture {
protected:
    int overlaysOn(const engine::Scene* scene) const {
        int n = 0;
        for (const auto& child : scene->getChildren())
            n += dynamic_cast<engine::LayerColor*>(child.get()) && child->getLocalZOrder() == 10000 ? 1 : 0;
        return n;
    }
};

TEST_F(Hourglass, CoversTheTitleSceneWithALoopingHourglass) {
    engine::Scene* scene = runBareScene(SceneTags::title);
    app->addHourglass();

    ASSERT_NE(app->hourglassOverlay, nullptr);
    EXPECT_EQ(app->hourglassOverlay->getParent(), scene);
    EXPECT_EQ(app->hourglassOverlay->getLocalZOrder(), 10000);
    EXPECT_EQ(app->hourglassOverlay->getColor(), engine::Color3B(0, 0, 0));
    EXPECT_EQ(app->hourglassOverlay->getOpacity(), 70);
    EXPECT_EQ(app->hourglassOverlay->getContentSize().width, 1080.0f);
    EXPECT_EQ(app->hourglassOverlay->getContentSize().height, 1920.0f);

    ASSERT_EQ(app->hourglassOverlay->getChildrenCount(), 1u);
    auto* glass = dynamic_cast<engine::SkeletonAnimation*>(app->hourglassOverlay->getChildren()[0].get());
    ASSERT_NE(glass, nullptr);
    EXPECT_TRUE(glass->isValid());
    EXPECT_EQ(glass->getLocalZOrder(), 10000);
    // Half of the layer's 1080 width.
    EXPECT_NEAR(glass->getBoundingBox().size.width, 540.0f, 0.01f);
    EXPECT_NEAR(glass->getPositionX(), 540.0f, 0.01f);
    // The node sits half its own height below the layer's middle at 960: a box 400 high would give
    // 760.
    EXPECT_NEAR(glass->getPositionY(), 960.0f - 0.5f * glass->getBoundingBox().size.height, 0.01f);
    EXPECT_EQ(glass->getCurrentAnimationName(0), "hourglass");
    ASSERT_NE(glass->getCurrent(0), nullptr);
    EXPECT_TRUE(glass->getCurrent(0)->getLoop());
    EXPECT_EQ(missingAssets(), 0);

    // The shade is faint, the hourglass on it is not.
    engine::DrawList list;
    engine::Director::get().buildDrawList(list);
    int glassQuads = 0;
    // The scene was empty, so the quads come from the overlay: textured ones count as the
    // hourglass, untextured ones as the shade.
    for (const engine::Quad& quad : list.quads()) {
        if (quad.texture) {
            ++glassQuads;
            EXPECT_EQ(quad.color.a, 255);
        } else {
            EXPECT_EQ(quad.color.a, 70);
        }
    }
    // Without this, a hourglass that drew nothing would pass the loop above.
    EXPECT_GT(glassQuads, 0);

    app->addHourglass();
    tick();
    EXPECT_EQ(overlaysOn(scene), 1) << "a second overlay replaces the first";

    app->removeHourglass();
    tick();
    EXPECT_EQ(app->hourglassOverlay, nullptr);
    EXPECT_EQ(overlaysOn(scene), 0);
    app->removeHourglass(); // nothing left to remove
}

TEST_F(Hourglass, OnlyTheTitleAndPlayScenesGetOne) {
    struct Case {
        int tag;
        bool shown;
    };
    for (Case c : {Case{SceneTags::title, true}, Case{SceneTags::game, true}, Case{SceneTags::splash, false},
                   Case{-1, false}}) {
        engine::Scene* scene = runBareScene(c.tag);
        app->addHourglass();
        EXPECT_EQ(app->hourglassOverlay != nullptr, c.shown) << c.tag;
        // Counted with no tick in between, so the layer has to be attached within the addHourglass
        // call itself.
        EXPECT_EQ(overlaysOn(scene), c.shown ? 1 : 0) << c.tag;
        app->removeHourglass();
    }
}

TEST_F(Hourglass, RemovingAfterItsSceneWasReplacedIsHarmless) {
    runBareScene(SceneTags::title);
    app->addHourglass();
    ASSERT_NE(app->hourglassOverlay, nullptr);
    engine::Scene* next = runBareScene(SceneTags::title); // the old scene and its overlay are gone
    advance(0.1);

    app->removeHourglass();
    EXPECT_EQ(app->hourglassOverlay, nullptr);
    // The new scene has the title tag too and could carry an overlay, so zero children shows that
    // none came across.
    EXPECT_EQ(next->getChildrenCount(), 0u);
}

} // namespace
