// What the window's renderer is handed and how it splits it, checked without a GL context: the
// draw list of a small known scene (drawing order, colours, corners, texture coordinates), the
// batch plan that regroups quads across texture changes (same picture, fewer draw calls: on
// hand-made overlaps, on random scenes and on the game's own screens, each compared pixel for
// pixel through a software stand-in of the renderer), and the letterbox that maps the game's
// picture into a window of another shape.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "ReferenceRaster.h"
#include "board/PlayScene.h"
#include "engine/backends/gl/RenderPlan.h"
#include "engine/core/Director.h"
#include "engine/core/DrawList.h"
#include "engine/graphics/LayerColor.h"
#include "engine/graphics/Sprite.h"
#include "engine/graphics/SpriteFrame.h"
#include "engine/graphics/Texture.h"
#include "menus/MenuScenes.h"
#include "menus/TitleScene.h"
#include "support/GameFixture.h"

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
    // All three sprites lie on one another: no regrouping.
    EXPECT_EQ(engine::planBatches(interleaved, 1000).batches().size(), 4u);

    // Raising B above both A sprites lets them share one draw call.
    b->setLocalZOrder(1);
    DrawList grouped = visit();
    EXPECT_EQ(grouped.batchCount(), 3);
    const auto plan = engine::planBatches(grouped, 1000);
    const auto& batches = plan.batches();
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
    const auto plan = engine::planBatches(list, 2);
    const auto& batches = plan.batches();
    ASSERT_EQ(batches.size(), 3u);
    EXPECT_EQ(batches[0].count, 2u);
    EXPECT_EQ(batches[1].count, 2u);
    EXPECT_EQ(batches[2].first, 4u);
    EXPECT_EQ(batches[2].count, 1u);
    EXPECT_EQ(plan.order(), (std::vector<size_t>{0, 1, 2, 3, 4}));
    EXPECT_TRUE(engine::planBatches(DrawList(), 2).batches().empty());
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

void PrintTo(const TransformCase& c, std::ostream* out) {
    *out << "{" << c.name << ": scale " << c.scale << ", rotation " << c.rotation << ", skew x " << c.skewX
         << ", anchor (" << c.anchor.x << ", " << c.anchor.y << ")}";
}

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

// --- Regrouping across texture changes ----------------------------------------------------------

// Textures whose texels differ across the picture, so a quad drawn with the wrong texture or
// texture coordinates shows.
std::shared_ptr<engine::Texture> patternTexture(const char* name, uint8_t seed) {
    std::vector<uint8_t> rgba(4 * 4 * 4);
    for (size_t i = 0; i < 16; ++i) {
        rgba[i * 4 + 0] = static_cast<uint8_t>(seed * 40 + i * 13);
        rgba[i * 4 + 1] = static_cast<uint8_t>(255 - seed * 60 - i * 7);
        rgba[i * 4 + 2] = static_cast<uint8_t>(i * 16);
        rgba[i * 4 + 3] = static_cast<uint8_t>(i % 3 == 0 ? 255 : 90 + i * 9);
    }
    return std::make_shared<engine::Texture>(name, 4, 4, std::move(rgba));
}

// A quad of w x h points with its bottom-left corner at (x, y), turned by degrees about its centre.
engine::Quad quadAt(const engine::Texture* texture, float x, float y, float w, float h, float degrees = 0,
                    Color4B color = Color4B(255, 255, 255, 160)) {
    engine::Quad q;
    q.texture = texture;
    q.color = color;
    const float cx = x + w / 2, cy = y + h / 2;
    const float c = std::cos(degrees * 3.14159265f / 180), s = std::sin(degrees * 3.14159265f / 180);
    const float corner[4][4] = {
        {-w / 2, -h / 2, 0, 1}, {w / 2, -h / 2, 1, 1}, {-w / 2, h / 2, 0, 0}, {w / 2, h / 2, 1, 0}};
    for (int i = 0; i < 4; ++i)
        q.corners[i] = {cx + corner[i][0] * c - corner[i][1] * s, cy + corner[i][0] * s + corner[i][1] * c,
                        corner[i][2], corner[i][3]};
    return q;
}

bool boxesOverlap(const engine::Quad& a, const engine::Quad& b) {
    auto box = [](const engine::Quad& q) {
        float minX = q.corners[0].x, maxX = minX, minY = q.corners[0].y, maxY = minY;
        for (const auto& c : q.corners) {
            minX = std::min(minX, c.x), maxX = std::max(maxX, c.x);
            minY = std::min(minY, c.y), maxY = std::max(maxY, c.y);
        }
        return std::array<float, 4>{minX, minY, maxX, maxY};
    };
    const auto p = box(a), q = box(b);
    return p[0] <= q[2] && q[0] <= p[2] && p[1] <= q[3] && q[1] <= p[3];
}

// What makes a plan sound: no quad drawn twice (those left out must change no pixel), each batch
// one texture and within its reach, a batch drawn without blending only of opaque untextured
// quads, overlapping quads in their original order, and the same picture as drawing the list as
// it is.
void expectPlanDrawsTheSamePicture(const DrawList& list, const engine::BatchPlan& plan, size_t maxQuads,
                                   int width, int height, float scale) {
    const auto& quads = list.quads();
    const auto& order = plan.order();
    ASSERT_LE(order.size(), quads.size());
    std::vector<size_t> position(quads.size(), quads.size());
    for (size_t i = 0; i < order.size(); ++i) {
        ASSERT_LT(order[i], quads.size());
        EXPECT_EQ(position[order[i]], quads.size()) << "quad " << order[i] << " drawn twice";
        position[order[i]] = i;
    }
    size_t next = 0;
    for (const engine::QuadBatch& batch : plan.batches()) {
        EXPECT_EQ(batch.first, next);
        EXPECT_GE(batch.count, 1u);
        EXPECT_LE(batch.count, maxQuads);
        for (size_t i = batch.first; i < batch.first + batch.count; ++i) {
            EXPECT_EQ(quads[order[i]].texture, batch.texture) << "quad " << order[i];
            if (batch.opaque) {
                EXPECT_EQ(quads[order[i]].color.a, 255) << "quad " << order[i] << " drawn without blending";
            }
        }
        next = batch.first + batch.count;
    }
    EXPECT_EQ(next, order.size());
    for (size_t a = 0; a < quads.size(); ++a) {
        for (size_t b = a + 1; b < quads.size(); ++b) {
            if (position[a] == quads.size() || position[b] == quads.size()) continue; // left out
            if (boxesOverlap(quads[a], quads[b])) {
                EXPECT_LT(position[a], position[b])
                    << "overlapping quads " << a << " and " << b << " swapped";
            }
        }
    }

    std::vector<size_t> asListed(quads.size());
    for (size_t i = 0; i < asListed.size(); ++i)
        asListed[i] = i;
    rendertest::ReferenceRaster expected(width, height, scale), planned(width, height, scale);
    expected.drawInOrder(quads, asListed);
    engine::Color4B backdrop;
    if (plan.backdrop(backdrop)) planned.fill(backdrop);
    planned.drawInOrder(quads, order);
    EXPECT_GT(expected.coveredPixels(), 0u);
    EXPECT_TRUE(planned.pixels() == expected.pixels()) << "the regrouped picture differs";
}

struct QuadCase {
    int texture; // 0 A, 1 B, 2 C, -1 untextured
    float x, y, w, h;
    float degrees = 0;
    uint8_t alpha = 160;
};

struct PlanCase {
    const char* name;
    std::vector<QuadCase> quads;
    size_t maxQuads;
    std::vector<std::vector<size_t>> batches; // quad indices, batch by batch
};

void PrintTo(const PlanCase& c, std::ostream* out) {
    *out << c.name;
}

class BatchPlanCases : public ::testing::TestWithParam<PlanCase> {
protected:
    std::shared_ptr<engine::Texture> textures[3] = {patternTexture("a", 0), patternTexture("b", 1),
                                                    patternTexture("c", 2)};
};

TEST_P(BatchPlanCases, RegroupsOnlyWhereNothingBetweenOverlaps) {
    const PlanCase& c = GetParam();
    DrawList list;
    for (const QuadCase& q : c.quads)
        list.add(quadAt(q.texture < 0 ? nullptr : textures[q.texture].get(), q.x, q.y, q.w, q.h, q.degrees,
                        Color4B(200, 120, 40, q.alpha)));
    const engine::BatchPlan plan = engine::planBatches(list, c.maxQuads);
    std::vector<std::vector<size_t>> batches;
    for (const engine::QuadBatch& b : plan.batches())
        batches.emplace_back(plan.order().begin() + static_cast<std::ptrdiff_t>(b.first),
                             plan.order().begin() + static_cast<std::ptrdiff_t>(b.first + b.count));
    EXPECT_EQ(batches, c.batches) << c.name;
    expectPlanDrawsTheSamePicture(list, plan, c.maxQuads, 96, 32, 1.0f);
}

INSTANTIATE_TEST_SUITE_P(
    Overlaps, BatchPlanCases,
    ::testing::Values(
        PlanCase{"apart", {{0, 0, 0, 8, 8}, {1, 20, 0, 8, 8}, {0, 40, 0, 8, 8}}, 100, {{0, 2}, {1}}},
        PlanCase{"stacked", {{0, 0, 0, 8, 8}, {1, 20, 0, 8, 8}, {0, 24, 4, 8, 8}}, 100, {{0}, {1}, {2}}},
        PlanCase{"back past several batches",
                 {{0, 0, 0, 8, 8}, {1, 20, 0, 8, 8}, {2, 40, 0, 8, 8}, {0, 60, 0, 8, 8}},
                 100,
                 {{0, 3}, {1}, {2}}},
        // The last A is clear of C but lies on B, so it cannot move in front of B.
        PlanCase{"blocked further back",
                 {{0, 0, 0, 8, 8}, {1, 20, 0, 8, 8}, {2, 40, 0, 8, 8}, {0, 22, 2, 8, 8}},
                 100,
                 {{0}, {1}, {2}, {3}}},
        PlanCase{"joins the nearest batch of its texture",
                 {{0, 0, 0, 8, 8}, {1, 20, 0, 8, 8}, {0, 22, 2, 8, 8}, {2, 40, 0, 8, 8}, {0, 60, 0, 8, 8}},
                 100,
                 {{0}, {1}, {2, 4}, {3}}},
        PlanCase{"over its own texture only",
                 {{0, 0, 0, 8, 8}, {1, 20, 0, 8, 8}, {0, 4, 4, 8, 8}},
                 100,
                 {{0, 2}, {1}}},
        PlanCase{"touching counts as overlapping",
                 {{0, 0, 0, 8, 8}, {1, 10, 0, 8, 8}, {0, 18, 0, 8, 8}},
                 100,
                 {{0}, {1}, {2}}},
        // B turned 45 degrees: the last A misses its diamond but not its box.
        PlanCase{"a turned quad counts with its whole box",
                 {{0, 0, 0, 8, 8}, {1, 16, 0, 8, 8, 45}, {0, 24, 8, 4, 4}},
                 100,
                 {{0}, {1}, {2}}},
        PlanCase{"a corner at no real place keeps the quad in line",
                 {{0, 0, 0, 8, 8}, {1, 20, 0, 8, 8}, {0, std::numeric_limits<float>::quiet_NaN(), 0, 8, 8}},
                 100,
                 {{0}, {1}, {2}}},
        PlanCase{"untextured quads group too",
                 {{-1, 0, 0, 8, 8}, {0, 20, 0, 8, 8}, {-1, 40, 0, 8, 8}},
                 100,
                 {{0, 2}, {1}}},
        PlanCase{"a full batch opens another",
                 {{0, 0, 0, 8, 8}, {0, 10, 0, 8, 8}, {0, 20, 0, 8, 8}},
                 2,
                 {{0, 1}, {2}}},
        PlanCase{"past a full batch",
                 {{0, 0, 0, 8, 8}, {0, 10, 0, 8, 8}, {1, 30, 0, 8, 8}, {0, 50, 0, 8, 8}, {0, 60, 0, 8, 8}},
                 2,
                 {{0, 1}, {2}, {3, 4}}},
        // Quads that change no pixel are left out.
        PlanCase{"a fully transparent quad",
                 {{0, 0, 0, 8, 8, 0, 0}, {1, 4, 0, 8, 8}, {0, 40, 0, 8, 8}},
                 100,
                 {{1}, {2}}},
        PlanCase{"under a later opaque rectangle",
                 {{0, 2, 2, 4, 4}, {1, 20, 0, 8, 8}, {-1, 0, 0, 10, 10, 0, 255}},
                 100,
                 {{1}, {2}}},
        PlanCase{"under a see-through rectangle",
                 {{0, 2, 2, 4, 4}, {-1, 0, 0, 10, 10, 0, 254}},
                 100,
                 {{0}, {1}}},
        PlanCase{"sticking out of an opaque rectangle",
                 {{0, 8, 8, 4, 4}, {-1, 0, 0, 10, 10, 0, 255}},
                 100,
                 {{0}, {1}}},
        PlanCase{"under a turned opaque quad", {{0, 4, 4, 2, 2}, {-1, 0, 0, 10, 10, 30, 255}}, 100, {{0}, {1}}},
        PlanCase{"over an opaque rectangle", {{-1, 0, 0, 10, 10, 0, 255}, {0, 2, 2, 4, 4}}, 100, {{0}, {1}}}),
    [](const auto& info) {
        std::string name = info.param.name;
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return name;
    });

// An opaque rectangle over the whole screen, drawn before anything shows, is the backdrop the
// renderer clears to; opaque untextured batches draw without blending; as listed, neither.
TEST(BatchPlan, AFirstOpaqueRectangleOverTheScreenIsTheBackdrop) {
    auto a = patternTexture("a", 0);
    const engine::Size screen(96, 32);
    const Color4B grey(90, 100, 110, 255);
    struct Case {
        const char* name;
        std::vector<engine::Quad> quads;
        bool backdrop;
        std::vector<bool> opaqueBatches;
    };
    const Case cases[] = {
        {"the whole screen", {quadAt(nullptr, 0, 0, 96, 32, 0, grey), quadAt(a.get(), 4, 4, 8, 8)}, true, {false}},
        {"past its edges", {quadAt(nullptr, -5, -5, 120, 40, 0, grey), quadAt(a.get(), 4, 4, 8, 8)}, true, {false}},
        {"after what it hides",
         {quadAt(a.get(), 4, 4, 8, 8), quadAt(nullptr, 0, 0, 96, 32, 0, grey), quadAt(a.get(), 40, 4, 8, 8)},
         true,
         {false}},
        {"short of an edge",
         {quadAt(nullptr, 0, 0, 95, 32, 0, grey), quadAt(a.get(), 4, 4, 8, 8)},
         false,
         {true, false}},
        {"see-through",
         {quadAt(nullptr, 0, 0, 96, 32, 0, Color4B(90, 100, 110, 200)), quadAt(a.get(), 4, 4, 8, 8)},
         false,
         {false, false}},
        {"after a quad sticking out",
         {quadAt(a.get(), -4, 4, 8, 8), quadAt(nullptr, 0, 0, 96, 32, 0, grey), quadAt(nullptr, 50, 2, 4, 4, 0, grey)},
         false,
         {false, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DrawList list;
        for (const auto& q : c.quads)
            list.add(q);
        const auto plan = engine::planBatches(list, 100, engine::BatchPlan::Regrouping::AcrossTextures, screen);
        Color4B backdrop;
        EXPECT_EQ(plan.backdrop(backdrop), c.backdrop);
        if (c.backdrop) {
            EXPECT_EQ(backdrop, grey);
        }
        std::vector<bool> opaque;
        for (const auto& b : plan.batches())
            opaque.push_back(b.opaque);
        EXPECT_EQ(opaque, c.opaqueBatches);
        expectPlanDrawsTheSamePicture(list, plan, 100, 96, 32, 1.0f);

        const auto listed = engine::planBatches(list, 100, engine::BatchPlan::Regrouping::InOrder, screen);
        EXPECT_FALSE(listed.backdrop(backdrop));
        EXPECT_EQ(listed.order().size(), list.quads().size());
        for (const auto& b : listed.batches())
            EXPECT_FALSE(b.opaque);
    }
}

// The screen's area a quad covers, and the overdraw of a frame: what its quads cover over the
// screen's area, all of them and those drawn with blending.
TEST(Overdraw, CountsTheAreaInsideTheScreen) {
    const engine::Size screen(100, 50);
    struct Case {
        const char* name;
        engine::Quad quad;
        float area;
    };
    const Case cases[] = {
        {"inside", quadAt(nullptr, 10, 10, 20, 10), 200},
        {"half off the left", quadAt(nullptr, -10, 10, 20, 10), 100},
        {"over every edge", quadAt(nullptr, -50, -50, 300, 200), 5000},
        {"off the screen", quadAt(nullptr, 200, 10, 20, 10), 0},
        {"turned, inside", quadAt(nullptr, 40, 15, 10, 10, 45), 100},
        {"turned over a corner", quadAt(nullptr, -10, -10, 20, 20, 45), 100}, // a quarter of the diamond
        {"a corner at no real place", quadAt(nullptr, std::numeric_limits<float>::quiet_NaN(), 0, 10, 10), 0},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(engine::coveredArea(c.quad, screen), c.area, 0.01f) << c.name;

    auto a = patternTexture("a", 0);
    DrawList list;
    list.add(quadAt(nullptr, 0, 0, 100, 50, 0, Color4B(1, 2, 3, 255))); // the backdrop
    list.add(quadAt(nullptr, 0, 0, 50, 50, 0, Color4B(1, 2, 3, 255)));  // opaque, not blended
    list.add(quadAt(a.get(), 50, 0, 50, 50));
    list.add(quadAt(a.get(), 60, 0, 200, 50, 0, Color4B(0, 0, 0, 0))); // transparent: not drawn
    const auto plan = engine::planBatches(list, 100, engine::BatchPlan::Regrouping::AcrossTextures, screen);
    const engine::Overdraw planned = engine::measureOverdraw(list, plan, screen);
    EXPECT_DOUBLE_EQ(planned.drawn, 1.0);
    EXPECT_DOUBLE_EQ(planned.blended, 0.5);
    const auto listed = engine::planBatches(list, 100, engine::BatchPlan::Regrouping::InOrder, screen);
    const engine::Overdraw asListed = engine::measureOverdraw(list, listed, screen);
    EXPECT_DOUBLE_EQ(asListed.drawn, 2.4);
    EXPECT_DOUBLE_EQ(asListed.blended, 2.4);
    EXPECT_EQ(engine::measureOverdraw(list, plan, engine::Size()).drawn, 0.0);
}

TEST(BatchPlan, RandomScenesKeepTheirPictureWithFewerDrawCalls) {
    auto a = patternTexture("a", 0), b = patternTexture("b", 1), c = patternTexture("c", 2);
    const engine::Texture* textures[4] = {a.get(), b.get(), c.get(), nullptr};
    std::mt19937 random(1234);
    auto uniform = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(random); };
    size_t runs = 0, batches = 0;
    for (int scene = 0; scene < 150; ++scene) {
        SCOPED_TRACE(scene);
        DrawList list;
        const int count = 10 + scene % 50;
        for (int i = 0; i < count; ++i) {
            const engine::Texture* texture = textures[random() % 4];
            const float degrees = random() % 5 == 0 ? uniform(0, 90) : 0.0f;
            // Now and then a quad that is fully transparent, or opaque (an untextured one hides
            // what lies wholly under it).
            const unsigned kind = random() % 10;
            const auto alpha = static_cast<uint8_t>(kind == 0 ? 0 : kind == 1 ? 255 : 60 + random() % 196);
            list.add(quadAt(texture, uniform(-10, 120), uniform(-10, 120), uniform(2, 30), uniform(2, 30),
                            degrees,
                            Color4B(static_cast<uint8_t>(random()), static_cast<uint8_t>(random()),
                                    static_cast<uint8_t>(random()), alpha)));
        }
        const size_t maxQuads = scene % 7 == 0 ? 3 : 16384;
        const engine::BatchPlan plan = engine::planBatches(list, maxQuads);
        expectPlanDrawsTheSamePicture(list, plan, maxQuads, 128, 128, 1.0f);
        runs += static_cast<size_t>(list.batchCount());
        batches += plan.batches().size();
        if (maxQuads > static_cast<size_t>(count)) {
            EXPECT_LE(plan.batches().size(), static_cast<size_t>(list.batchCount()));
        }
    }
    EXPECT_LT(batches, runs);
}

// The game's own screens, as the window would draw them.
class GameScreenPlans : public GameFixture {
protected:
    bool launchInSetUp() const override { return false; }
    void TearDown() override {
        GameApp::firstSceneFactory = nullptr;
        GameFixture::TearDown();
    }
    void expectFewerDrawCallsSamePicture(const char* screen) {
        SCOPED_TRACE(screen);
        DrawList list;
        engine::Director::get().buildDrawList(list);
        ASSERT_GT(list.quads().size(), 50u);
        const engine::BatchPlan plan = engine::planBatches(
            list, 16384, engine::BatchPlan::Regrouping::AcrossTextures, engine::Director::get().getWinSize());
        expectPlanDrawsTheSamePicture(list, plan, 16384, 270, 480, 0.25f);
        EXPECT_LT(plan.batches().size(), static_cast<size_t>(list.batchCount()));
        // Drawn as listed, each texture run is a draw call of its own.
        const auto inOrder = engine::planBatches(list, 16384, engine::BatchPlan::Regrouping::InOrder);
        EXPECT_EQ(inOrder.batches().size(), static_cast<size_t>(list.batchCount()));
        std::printf("[ plan     ] %s: %zu quads, %d texture runs, %zu draw calls\n", screen,
                    list.quads().size(), list.batchCount(), plan.batches().size());
    }
};

TEST_F(GameScreenPlans, MenusAndPlaySceneKeepTheirPicture) {
    menus::installMenuScenes();
    store().setInt("oeerf003", 35); // a player with progress opens on the menus
    launch();
    advance(3.0);
    ASSERT_NE(dynamic_cast<TitleScene*>(runningScene()), nullptr);
    expectFewerDrawCallsSamePicture("title page");

    ASSERT_TRUE(app->selectCampaignLevel(20));
    ASSERT_TRUE(handover::startGameScene());
    advance(0.5);
    auto* game = dynamic_cast<PlayScene*>(runningScene());
    ASSERT_NE(game, nullptr);
    expectFewerDrawCallsSamePicture("pre-game panel");
    game->startPlayAtOnce();
    advance(1.0);
    expectFewerDrawCallsSamePicture("board");
    game->presetRow(PlayScene::Up, {1, 1, 2, 2, 1, 1});
    game->presetCentreTile(PlayScene::PresetTile::Number, 3);
    drag({540, 960}, {540, 1400});
    advance(0.4);
    expectFewerDrawCallsSamePicture("a row clearing");
    game->gameover(true);
    advance(0.8);
    expectFewerDrawCallsSamePicture("results");
}

struct LetterboxCase {
    const char* name;
    float surfaceWidth, surfaceHeight;
    float scale, offsetX, offsetY;
};

void PrintTo(const LetterboxCase& c, std::ostream* out) {
    *out << "{" << c.name << ": surface " << c.surfaceWidth << "x" << c.surfaceHeight << " -> scale "
         << c.scale << ", offset (" << c.offsetX << ", " << c.offsetY << ")}";
}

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

// The game has portrait layouts only: windows of other shapes give it a portrait frame of their
// full height, which the letterbox then centres between bars.
TEST(PortraitFrame, LandscapeAndSquatWindowsGetAPortraitFrameOfTheirHeight) {
    struct Case {
        float width, height;
        float frameWidth, frameHeight;
    } cases[] = {
        {540, 960, 540, 960},     // a phone shape is its own frame
        {1080, 2400, 1080, 2400}, // so is a tall phone
        {1536, 2048, 1536, 2048}, // and a 4:3 tablet (1.333)
        {1000, 1300, 1000, 1300}, // the squarest portrait the layouts take (1.3)
        {1280, 720, 405, 720},    // a laptop: a 9:16 phone frame
        {1920, 1080, 608, 1080},  // a landscape screen
        {1000, 1000, 750, 1000},  // square: a 3:4 tablet frame
        {1000, 1200, 900, 1200},  // squat portrait (1.2)
        {3000, 1, 1, 1},          // never thinner than a pixel
    };
    for (const Case& c : cases) {
        const engine::Size frame = engine::portraitFrame(engine::Size(c.width, c.height));
        EXPECT_EQ(frame, engine::Size(c.frameWidth, c.frameHeight)) << c.width << "x" << c.height;
        // The frame always fits its window, so the letterbox keeps it at full size.
        const engine::Letterbox box = engine::Letterbox::fit(frame, c.width, c.height);
        EXPECT_FLOAT_EQ(box.scale, 1.0f) << c.width << "x" << c.height;
        EXPECT_FLOAT_EQ(box.offsetY, 0.0f);
    }
}

TEST(Letterbox, AnEmptyGameOrSurfaceMapsNothing) {
    engine::Letterbox box = engine::Letterbox::fit(engine::Size(0, 0), 100, 100);
    EXPECT_FLOAT_EQ(box.width, 0);
    box = engine::Letterbox::fit(engine::Size(540, 960), 0, 100);
    EXPECT_FLOAT_EQ(box.height, 0);
}

} // namespace
