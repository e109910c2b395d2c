// Touch routing and keys.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/backends/headless/HeadlessBackend.h"
#include "engine/core/Director.h"
#include "support/EmptySceneFixture.h"

using namespace engine;

namespace {

// Feeds touches and keys in through the headless backend and compares the whole log with what is
// expected, so a missing, extra or misplaced event fails. The began handler's answer decides
// whether a listener hears the rest of a touch; the swallow flag decides whether nodes below are
// asked at all. A node with a higher z is asked first.
class Input : public EmptySceneFixture {
protected:
    // A listener on a node at z-order z that records events under `name`.
    Node* listen(const std::string& name, int z, bool claim, bool swallow) {
        Node* owner = scene_->addChild(std::make_unique<Node>(), z);
        TouchListener l;
        l.swallowTouches = swallow;
        // Name and claim are captured by value, as the listener lives on after listen() returns.
        l.onTouchBegan = [this, name, claim](Touch&) {
            log_.push_back(name + ":began");
            return claim;
        };
        l.onTouchMoved = [this, name](Touch&) { log_.push_back(name + ":moved"); };
        l.onTouchEnded = [this, name](Touch&) { log_.push_back(name + ":ended"); };
        Director::get().getEventDispatcher().addTouchListener(owner, std::move(l));
        return owner;
    }

    std::vector<std::string> log_;
};

TEST_F(Input, ARefusedTouchBringsNoMovesAndTopmostIsAskedFirst) {
    listen("low", 0, true, false);
    listen("high", 10, false, false);
    backend_.touchBegan(Vec2(1, 1));
    backend_.touchMoved(Vec2(2, 2));
    backend_.touchEnded(Vec2(3, 3));
    EXPECT_EQ(log_, (std::vector<std::string>{"high:began", "low:began", "low:moved", "low:ended"}));
}

TEST_F(Input, SwallowingHidesTheTouchFromTheRest) {
    listen("low", 0, true, false);
    // The low listener would claim too, so its silence comes from the swallowing alone.
    listen("high", 10, true, true);
    backend_.touchBegan(Vec2(1, 1));
    backend_.touchMoved(Vec2(2, 2));
    backend_.touchEnded(Vec2(3, 3));
    EXPECT_EQ(log_, (std::vector<std::string>{"high:began", "high:moved", "high:ended"}));
}

TEST_F(Input, PausedOrDetachedOwnersHearNothingAndAListenerMayRemoveItself) {
    Node* paused = listen("paused", 5, true, false);
    // It stands above the other node at z 1, so it would be asked first if pausing did not silence
    // it.
    paused->pause();
    Node* self = scene_->addChild(std::make_unique<Node>(), 1);
    TouchListener l;
    l.onTouchBegan = [this, self](Touch&) {
        log_.push_back("self:began");
        self->removeFromParent();
        // Claims the touch although its owner has just left the scene, so an ended event would
        // follow if detached owners were still served.
        return true;
    };
    l.onTouchEnded = [this](Touch&) { log_.push_back("self:ended"); };
    Director::get().getEventDispatcher().addTouchListener(self, std::move(l));
    backend_.touchBegan(Vec2(1, 1));
    backend_.touchEnded(Vec2(1, 1));
    backend_.tick(0.01);
    backend_.touchBegan(Vec2(1, 1));
    EXPECT_EQ(log_, (std::vector<std::string>{"self:began"}));
}

TEST_F(Input, KeysReachListenersOfTheRunningSceneOnly) {
    std::vector<KeyCode> keys;
    KeyListener kl;
    kl.onKeyReleased = [&](KeyCode k) { keys.push_back(k); };
    Director::get().getEventDispatcher().addKeyListener(scene_, kl);
    // This scene is never run; a single entry in keys shows that its listener was passed over.
    auto other = std::make_unique<Scene>();
    Director::get().getEventDispatcher().addKeyListener(other.get(), kl);
    backend_.key(KeyCode::Back);
    EXPECT_EQ(keys, std::vector<KeyCode>{KeyCode::Back});
}

} // namespace
