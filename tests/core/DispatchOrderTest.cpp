// The order touch listeners are asked in, across a tree of nodes: the node drawn on top first
// (children above their parent, children with a negative z below it), the listeners of one
// node in the order they were added; and touches claimed by more listeners than fit inline.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/backends/headless/HeadlessBackend.h"
#include "engine/core/Director.h"
#include "support/EmptySceneFixture.h"

using namespace engine;

namespace {

class DispatchOrder : public EmptySceneFixture {
protected:
    Node* node(Node* parent, int z) { return parent->addChild(std::make_unique<Node>(), z); }
    // A listener that claims without swallowing and records its events under `name`.
    TouchListener* listen(Node* owner, const std::string& name) {
        TouchListener l;
        l.onTouchBegan = [this, name](Touch&) {
            log_.push_back(name);
            return true;
        };
        l.onTouchMoved = [this, name](Touch&) { log_.push_back(name + ":moved"); };
        l.onTouchEnded = [this, name](Touch&) { log_.push_back(name + ":ended"); };
        return Director::get().getEventDispatcher().addTouchListener(owner, std::move(l));
    }

    std::vector<std::string> log_;
};

TEST_F(DispatchOrder, TopmostDrawnNodeFirstThroughTheWholeTree) {
    // Drawn: under, scene, a.under, a, a.first, a.second (added later, same z), a.above, b.
    Node* a = node(scene_, 0);
    Node* b = node(scene_, 5);
    Node* under = node(scene_, -3);
    Node* aAbove = node(a, 2);
    Node* aUnder = node(a, -1);
    Node* aFirst = node(a, 1);
    Node* aSecond = node(a, 1);
    listen(scene_, "scene");
    listen(a, "a");
    listen(b, "b");
    listen(under, "under");
    listen(aAbove, "a.above");
    listen(aUnder, "a.under");
    listen(aSecond, "a.second");
    listen(aFirst, "a.first");
    listen(a, "a, added later");
    backend_.touchBegan(Vec2(1, 1));
    EXPECT_EQ(log_, (std::vector<std::string>{"b", "a.above", "a.second", "a.first", "a", "a, added later",
                                              "a.under", "scene", "under"}));

    // A new z-order counts from the next touch on.
    backend_.touchEnded(Vec2(1, 1));
    log_.clear();
    b->setLocalZOrder(-5);
    backend_.touchBegan(Vec2(1, 1));
    ASSERT_FALSE(log_.empty());
    EXPECT_EQ(log_.front(), "a.above");
    EXPECT_EQ(log_.back(), "b");
}

TEST_F(DispatchOrder, ManyClaimsFollowTheTouchAndOneRemovedMidwayHearsNoMore) {
    // More claimants than the dispatcher keeps without the heap.
    std::vector<TouchListener*> listeners;
    for (int i = 0; i < 12; ++i)
        listeners.push_back(listen(node(scene_, 20 - i), "n" + std::to_string(i)));
    backend_.touchBegan(Vec2(1, 1));
    backend_.touchMoved(Vec2(2, 2));
    ASSERT_EQ(log_.size(), 24u);
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(log_[static_cast<size_t>(i)], "n" + std::to_string(i));
        EXPECT_EQ(log_[static_cast<size_t>(12 + i)], "n" + std::to_string(i) + ":moved");
    }
    log_.clear();
    Director::get().getEventDispatcher().removeTouchListener(listeners[10]);
    Director::get().getEventDispatcher().removeTouchListener(listeners[2]);
    backend_.touchEnded(Vec2(3, 3));
    std::vector<std::string> expected;
    for (int i = 0; i < 12; ++i)
        if (i != 2 && i != 10) expected.push_back("n" + std::to_string(i) + ":ended");
    EXPECT_EQ(log_, expected);
}

} // namespace
