/*
 * Turns raw touches and keys into callbacks on listeners owned by scene nodes. A touch that begins
 * is offered down an ordered snapshot of listeners, and those that claim it are stored in active_
 * under its id; later moves and the end look up that record and go to its claimants alone. Keys
 * have no claims and go to the eligible listeners in the order they were added. Removal only
 * clears an entry's owner while dispatching_ is above zero, and purgeDead frees the entry once the
 * outermost dispatch is over. Each owner's listenerCount_ must match its live entries, since Node
 * and the scene walk skip owners whose count is zero.
 */
#include "engine/core/Input.h"

#include <algorithm>

#include "engine/core/Director.h"
#include "engine/core/Node.h"

namespace engine {
namespace {

// A listener takes part only while its owner is in the running scene and not paused.
bool ownerEligible(const Node* owner) {
    if (!owner) return false;
    Scene* running = Director::get().getRunningScene();
    if (!running) return false;
    for (const Node* n = owner; n; n = n->getParent()) {
        // Tested before the scene comparison, so a pause on the owner, on a node between, or on
        // the running scene itself silences the listener. An owner outside the running scene
        // climbs to a null parent and fails.
        if (n->isPaused()) return false;
        if (n == running) return true;
    }
    return false;
}

} // namespace

// The listener gets its own heap block, so the returned handle stays valid while touchListeners_
// grows or is compacted. It dangles once the entry is purged. Without an owner nothing is stored
// and the result is null.
TouchListener* EventDispatcher::addTouchListener(Node* owner, TouchListener listener) {
    if (!owner) return nullptr;
    auto owned = std::make_unique<TouchListener>(std::move(listener));
    TouchListener* raw = owned.get();
    touchListeners_.push_back({owner, std::move(owned)});
    ++owner->listenerCount_;
    return raw;
}

KeyListener* EventDispatcher::addKeyListener(Node* owner, KeyListener listener) {
    if (!owner) return nullptr;
    auto owned = std::make_unique<KeyListener>(std::move(listener));
    KeyListener* raw = owned.get();
    keyListeners_.push_back({owner, std::move(owned)});
    ++owner->listenerCount_;
    return raw;
}

// Clearing the owner is what marks an entry dead. It has to happen at once, even in mid-dispatch,
// because a node's destructor calls this and the entry would otherwise keep a pointer to a
// destroyed node.
void EventDispatcher::removeListenersFor(Node* owner) {
    if (!owner) return;
    for (auto& e : touchListeners_) {
        if (e.owner == owner) {
            e.owner = nullptr;
            --owner->listenerCount_;
        }
    }
    for (auto& e : keyListeners_) {
        if (e.owner == owner) {
            e.owner = nullptr;
            --owner->listenerCount_;
        }
    }
    purgeDead();
}

void EventDispatcher::removeTouchListener(TouchListener* listener) {
    for (auto& e : touchListeners_) {
        // An entry already marked dead is passed over, so removing the same listener twice within
        // one dispatch lowers the count once. A null handle matches no entry.
        if (e.listener.get() == listener && e.owner) {
            --e.owner->listenerCount_;
            e.owner = nullptr;
        }
    }
    purgeDead();
}

// dispatching_ is a depth, not a flag: a handler that feeds in another touch raises it from 1 to
// 2, and the inner call's purge does nothing. The entries go when the outer call brings it back to
// 0.
void EventDispatcher::purgeDead() {
    // A listener may be removing itself from inside its own callback: free it later.
    if (dispatching_ > 0) return;
    touchListeners_.erase(std::remove_if(touchListeners_.begin(), touchListeners_.end(),
                                         [](const TouchEntry& e) { return !e.owner; }),
                          touchListeners_.end());
    keyListeners_.erase(
        std::remove_if(keyListeners_.begin(), keyListeners_.end(), [](const KeyEntry& e) { return !e.owner; }),
        keyListeners_.end());
    // Forget claims of freed listeners, so a new listener at the same address never receives
    // the rest of a touch it did not begin.
    for (auto& active : active_) {
        active.claimedBy.eraseIf([this](const TouchListener* l) {
            for (const auto& e : touchListeners_)
                if (e.listener.get() == l) return false;
            return true;
        });
    }
}

// Asked again before each touch callback, as an earlier handler may have removed the listener,
// paused its owner or changed the scene. The argument is only compared with stored addresses, not
// dereferenced.
bool EventDispatcher::listenerAlive(const TouchListener* listener) const {
    for (const auto& e : touchListeners_)
        if (e.listener.get() == listener) return e.owner && ownerEligible(e.owner);
    return false;
}

EventDispatcher::ListenerList EventDispatcher::orderedTouchListeners() {
    ListenerList result;
    if (Scene* running = Director::get().getRunningScene()) collectTopmostFirst(running, result);
    return result;
}

// Walks the scene in reverse drawing order (children above their parent, then the parent, then
// the children drawn below it), so owners come out topmost first without numbering every node.
void EventDispatcher::collectTopmostFirst(Node* node, ListenerList& out) {
    node->sortChildrenIfNeeded();
    const auto& children = node->getChildren();
    size_t below = 0; // children with a negative z are drawn before their parent
    // Counting from the front works only because the children were just sorted. With z values -1,
    // 0 and 2, below is 1, and the visits run 2, 0, the node itself, then -1.
    while (below < children.size() && children[below]->getLocalZOrder() < 0)
        ++below;
    for (size_t i = children.size(); i-- > below;)
        collectTopmostFirst(children[i].get(), out);
    // The count spares a scan of the whole listener list for each node that owns none.
    if (node->listenerCount_ > 0) {
        for (const auto& e : touchListeners_)
            if (e.owner == node && ownerEligible(e.owner)) out.push_back(e.listener.get());
    }
    for (size_t i = below; i-- > 0;)
        collectTopmostFirst(children[i].get(), out);
}

// The result points into active_, so it must not be used after a callback or anything else that
// may add or erase a touch.
EventDispatcher::ActiveTouch* EventDispatcher::findActive(int id) {
    for (auto& a : active_)
        if (a.touch.id == id) return &a;
    return nullptr;
}

void EventDispatcher::touchBegan(int id, Vec2 location) {
    observe(ObservedInput::Kind::TouchBegan, id, location, KeyCode::Unknown);
    // finishTouch does not call the observer, so the observer sees the new begin but no cancel for
    // the old touch.
    if (findActive(id)) finishTouch(id, location, true); // a lost end: cancel the old touch
    ++dispatching_;
    ActiveTouch active;
    active.touch.id = id;
    active.touch.location = active.touch.previousLocation = active.touch.startLocation = location;
    // A snapshot: a listener added by one of the handlers below does not hear this begin, and
    // removed ones are caught by listenerAlive.
    const ListenerList listeners = orderedTouchListeners();
    for (size_t i = 0; i < listeners.size(); ++i) {
        TouchListener* listener = listeners[i];
        if (!listenerAlive(listener) || !listener->onTouchBegan) continue;
        if (listener->onTouchBegan(active.touch)) {
            active.claimedBy.push_back(listener);
            if (listener->swallowTouches) break;
        }
    }
    // A touch nobody claimed is not stored, so its moves and end find no record and return early.
    // Storing comes before purgeDead, which can then strike out claimants that were removed during
    // the loop.
    if (!active.claimedBy.empty()) active_.push_back(std::move(active));
    --dispatching_;
    purgeDead();
}

void EventDispatcher::touchMoved(int id, Vec2 location) {
    observe(ObservedInput::Kind::TouchMoved, id, location, KeyCode::Unknown);
    ActiveTouch* active = findActive(id);
    if (!active) return;
    ++dispatching_;
    active->touch.previousLocation = active->touch.location;
    active->touch.location = location;
    // Touch and claims are copied because a handler may begin or finish another touch, which can
    // move or erase the record active points to.
    Touch touch = active->touch;
    const ListenerList claimed = active->claimedBy;
    for (size_t i = 0; i < claimed.size(); ++i) {
        TouchListener* listener = claimed[i];
        if (!listenerAlive(listener) || !listener->onTouchMoved) continue;
        listener->onTouchMoved(touch);
    }
    --dispatching_;
    purgeDead();
}

void EventDispatcher::finishTouch(int id, Vec2 location, bool cancelled) {
    ActiveTouch* active = findActive(id);
    if (!active) return;
    ++dispatching_;
    active->touch.previousLocation = active->touch.location;
    active->touch.location = location;
    Touch touch = active->touch;
    const ListenerList claimed = active->claimedBy;
    // The record goes before the callbacks run, so a handler that finishes the same id again finds
    // nothing and the end is not delivered twice.
    active_.erase(active_.begin() + (active - active_.data()));
    for (size_t i = 0; i < claimed.size(); ++i) {
        TouchListener* listener = claimed[i];
        if (!listenerAlive(listener)) continue;
        // A cancelled touch falls back to onTouchEnded when the listener has no cancel handler, so
        // a claimant with just an end handler still learns that its touch is over.
        auto& fn = cancelled && listener->onTouchCancelled ? listener->onTouchCancelled : listener->onTouchEnded;
        if (fn) fn(touch);
    }
    --dispatching_;
    purgeDead();
}

void EventDispatcher::touchEnded(int id, Vec2 location) {
    observe(ObservedInput::Kind::TouchEnded, id, location, KeyCode::Unknown);
    finishTouch(id, location, false);
}
void EventDispatcher::touchCancelled(int id, Vec2 location) {
    observe(ObservedInput::Kind::TouchCancelled, id, location, KeyCode::Unknown);
    finishTouch(id, location, true);
}

void EventDispatcher::keyPressed(KeyCode key) {
    observe(ObservedInput::Kind::KeyPressed, 0, Vec2(), key);
    ++dispatching_;
    for (size_t i = 0; i < keyListeners_.size(); ++i) {
        if (!keyListeners_[i].owner || !ownerEligible(keyListeners_[i].owner)) continue;
        KeyListener* l = keyListeners_[i].listener.get();
        if (l->onKeyPressed) l->onKeyPressed(key);
    }
    --dispatching_;
    purgeDead();
}

void EventDispatcher::keyReleased(KeyCode key) {
    observe(ObservedInput::Kind::KeyReleased, 0, Vec2(), key);
    ++dispatching_;
    // Index loop: a handler may add listeners (a new scene's), which only hear the next key.
    const size_t count = keyListeners_.size();
    for (size_t i = 0; i < count && i < keyListeners_.size(); ++i) {
        if (!keyListeners_[i].owner || !ownerEligible(keyListeners_[i].owner)) continue;
        // The raw pointer stays good if the handler adds listeners, as growing the vector moves
        // the entries but not the listeners they own.
        KeyListener* l = keyListeners_[i].listener.get();
        if (l->onKeyReleased) l->onKeyReleased(key);
    }
    --dispatching_;
    purgeDead();
}

void EventDispatcher::clear() {
    // Counts are lowered before the entries go, or the surviving nodes would still report
    // listeners they no longer have.
    for (auto& e : touchListeners_)
        if (e.owner) --e.owner->listenerCount_;
    for (auto& e : keyListeners_)
        if (e.owner) --e.owner->listenerCount_;
    touchListeners_.clear();
    keyListeners_.clear();
    active_.clear();
}

} // namespace engine
