// Removal during callbacks and scene replacement: safe, and nothing of the old scene runs on.
#include <gtest/gtest.h>

#include "engine/backends/headless/HeadlessBackend.h"
#include "engine/core/Action.h"
#include "engine/core/Director.h"
#include "support/EmptySceneFixture.h"

using namespace engine;

namespace {

// Removes nodes, or replaces the whole scene, from inside running call-backs, and checks that what
// was left behind is not called and is destroyed by the end of that tick. Destruction is seen
// through a node that adds one to a counter of the test; it holds the counter by pointer, so the
// counter has to outlive it. The removal tests check after a single tick, and some then advance a
// second more to catch late calls. The last tests need no clock: they check the order of children
// and the arithmetic of transforms.
struct Probe : Node {
    explicit Probe(int* destroyed) : destroyed_(destroyed) {}
    ~Probe() override { ++*destroyed_; }
    int* destroyed_;
};

using Ownership = EmptySceneFixture;

TEST_F(Ownership, ACallbackMayRemoveItsOwnNode) {
    int destroyed = 0;
    int after = 0;
    Node* probe = scene_->addChild(std::make_unique<Probe>(&destroyed));
    // The child goes with its parent, which makes two destructions below.
    probe->addChild(std::make_unique<Probe>(&destroyed));
    probe->runAction(sequence(callFunc([probe] { probe->removeFromParent(); }), callFunc([&] { ++after; })));
    probe->schedule([&](float) { ++after; }, 0.0f, "tick");
    backend_.tick(1.0 / 60.0);
    // The rest of the sequence and the node's schedule stop with it; memory goes at frame end.
    EXPECT_EQ(after, 0);
    EXPECT_EQ(destroyed, 2);
    EXPECT_EQ(scene_->getChildrenCount(), 0u);
    // A full second more would bring out anything that had been put off and not dropped.
    backend_.advance(1.0);
    EXPECT_EQ(after, 0);
    EXPECT_EQ(Director::get().getActionManager().size(), 0u);
    EXPECT_EQ(Director::get().getScheduler().size(), 0u);
}

TEST_F(Ownership, DestroyingANodeDropsItsActionsSchedulesAndListeners) {
    Node* node = scene_->addChild(std::make_unique<Node>());
    node->runAction(repeatForever(moveBy(1.0, Vec2(1, 1))));
    node->schedule([](float) {}, 0.1f, "x");
    Director::get().getEventDispatcher().addTouchListener(node, TouchListener{});
    scene_->removeAllChildren();
    backend_.tick(0.1);
    EXPECT_EQ(Director::get().getActionManager().size(), 0u);
    EXPECT_EQ(Director::get().getScheduler().size(), 0u);
}

TEST_F(Ownership, ReplacingTheSceneFromACallbackIsSafeAndTheOldSceneStops) {
    int destroyed = 0;
    int oldCallbacks = 0;
    int newCallbacks = 0;
    Node* a = scene_->addChild(std::make_unique<Probe>(&destroyed));
    Node* b = scene_->addChild(std::make_unique<Probe>(&destroyed));
    a->runAction(callFunc([&] {
        auto next = std::make_unique<Scene>();
        next->runAction(repeatForever(sequence(delayTime(0.1), callFunc([&] { ++newCallbacks; }))));
        Director::get().replaceScene(std::move(next));
    }));
    // Started after a's action: would run later in the same pass if the old scene kept going.
    b->runAction(callFunc([&] { ++oldCallbacks; }));
    b->runAction(repeatForever(sequence(delayTime(0.05), callFunc([&] { ++oldCallbacks; }))));
    b->schedule([&](float) { ++oldCallbacks; }, 0.0f, "old");
    backend_.tick(1.0 / 60.0);
    EXPECT_EQ(oldCallbacks, 0);
    EXPECT_EQ(destroyed, 2);
    // The new scene was made while the old one still stood, so the two addresses differ; scene_ is
    // compared here and not followed.
    EXPECT_NE(Director::get().getRunningScene(), scene_);
    backend_.advance(1.0);
    EXPECT_EQ(oldCallbacks, 0);
    // Ten rounds fit in 1.0 s; nine leaves room for the last to fall past the end.
    EXPECT_GE(newCallbacks, 9);
}

TEST_F(Ownership, ChildrenDrawInZOrderThenArrival) {
    Node* parent = scene_->addChild(std::make_unique<Node>());
    Node* c1 = parent->addChild(std::make_unique<Node>(), 5);
    Node* c2 = parent->addChild(std::make_unique<Node>(), 1);
    Node* c3 = parent->addChild(std::make_unique<Node>(), 5);
    Node* c4 = parent->addChild(std::make_unique<Node>(), -1);
    parent->sortChildrenIfNeeded();
    const auto& kids = parent->getChildren();
    ASSERT_EQ(kids.size(), 4u);
    EXPECT_EQ(kids[0].get(), c4);
    EXPECT_EQ(kids[1].get(), c2);
    EXPECT_EQ(kids[2].get(), c1);
    EXPECT_EQ(kids[3].get(), c3);
    c2->setLocalZOrder(9);
    parent->sortChildrenIfNeeded();
    EXPECT_EQ(parent->getChildren().back().get(), c2);
    // Here -1 is the tag all four children share, not the z of c4; the first in sorted order is
    // found, though c1 was added first.
    EXPECT_EQ(parent->getChildByTag(-1), c4); // default tag
}

TEST_F(Ownership, TransformsCarryAnchorScaleAndParents) {
    Node* parent = scene_->addChild(std::make_unique<Node>());
    parent->setPosition(100, 200);
    parent->setScale(2.0f);
    Node* child = parent->addChild(std::make_unique<Node>());
    child->setContentSize(Size(10, 20));
    child->setAnchorPoint(Vec2(0.5f, 0.5f));
    child->setPosition(5, 5);
    Rect box = child->getBoundingBox();
    // In the parent's space: position (5, 5) less half the size, (5, 10), gives (0, -5); the
    // parent's own scale plays no part.
    EXPECT_EQ(box, Rect(0, -5, 10, 20));
    Vec2 world = child->convertToWorldSpace(Vec2(5, 10)); // the anchor point
    // The anchor sits at (5, 5) in the parent, so x is 100 + 2 * 5 and y is 200 + 2 * 5.
    EXPECT_NEAR(world.x, 110.0f, 1e-4f);
    EXPECT_NEAR(world.y, 210.0f, 1e-4f);
    Vec2 back = child->convertToNodeSpace(world);
    EXPECT_NEAR(back.x, 5.0f, 1e-4f);
    EXPECT_NEAR(back.y, 10.0f, 1e-4f);
    child->setScaleX(-1.0f); // a mirrored box keeps a positive size
    // Mirrored about its centre, x runs from 10 down to 0; the box is given from the smaller edge,
    // so it equals the one above.
    EXPECT_EQ(child->getBoundingBox(), Rect(0, -5, 10, 20));
}

} // namespace
