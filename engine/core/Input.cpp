#include "engine/core/Input.h"

#include <algorithm>
#include <unordered_map>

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
        if (n->isPaused()) return false;
        if (n == running) return true;
    }
    return false;
}

void numberDrawOrder(Node* node, int& counter, std::unordered_map<const Node*, int>& order) {
    node->sortChildrenIfNeeded();
    const auto& children = node->getChildren();
    size_t i = 0;
    for (; i < children.size() && children[i]->getLocalZOrder() < 0; ++i)
        numberDrawOrder(children[i].get(), counter, order);
    order[node] = counter++;
    for (; i < children.size(); ++i) numberDrawOrder(children[i].get(), counter, order);
}

} // namespace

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
        if (e.listener.get() == listener && e.owner) {
            --e.owner->listenerCount_;
            e.owner = nullptr;
        }
    }
    purgeDead();
}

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
        auto& claims = active.claimedBy;
        claims.erase(std::remove_if(claims.begin(), claims.end(),
                                    [this](const TouchListener* l) {
                                        for (const auto& e : touchListeners_)
                                            if (e.listener.get() == l) return false;
                                        return true;
                                    }),
                     claims.end());
    }
}

bool EventDispatcher::listenerAlive(const TouchListener* listener) const {
    for (const auto& e : touchListeners_)
        if (e.listener.get() == listener) return e.owner && ownerEligible(e.owner);
    return false;
}

std::vector<TouchListener*> EventDispatcher::orderedTouchListeners() {
    std::vector<std::pair<int, TouchListener*>> ranked;
    Scene* running = Director::get().getRunningScene();
    if (!running) return {};
    std::unordered_map<const Node*, int> order;
    int counter = 0;
    numberDrawOrder(running, counter, order);
    for (size_t i = 0; i < touchListeners_.size(); ++i) {
        const auto& e = touchListeners_[i];
        if (!e.owner || !ownerEligible(e.owner)) continue;
        auto it = order.find(e.owner);
        if (it == order.end()) continue;
        ranked.emplace_back(it->second, e.listener.get());
    }
    // Topmost owner first; among listeners of one owner, the later added first.
    std::stable_sort(ranked.begin(), ranked.end(), [](const auto& l, const auto& r) { return l.first > r.first; });
    std::vector<TouchListener*> result;
    result.reserve(ranked.size());
    for (auto& r : ranked) result.push_back(r.second);
    return result;
}

EventDispatcher::ActiveTouch* EventDispatcher::findActive(int id) {
    for (auto& a : active_)
        if (a.touch.id == id) return &a;
    return nullptr;
}

void EventDispatcher::touchBegan(int id, Vec2 location) {
    if (findActive(id)) finishTouch(id, location, true); // a lost end: cancel the old touch
    ++dispatching_;
    ActiveTouch active;
    active.touch.id = id;
    active.touch.location = active.touch.previousLocation = active.touch.startLocation = location;
    for (TouchListener* listener : orderedTouchListeners()) {
        if (!listenerAlive(listener) || !listener->onTouchBegan) continue;
        if (listener->onTouchBegan(active.touch)) {
            active.claimedBy.push_back(listener);
            if (listener->swallowTouches) break;
        }
    }
    if (!active.claimedBy.empty()) active_.push_back(std::move(active));
    --dispatching_;
    purgeDead();
}

void EventDispatcher::touchMoved(int id, Vec2 location) {
    ActiveTouch* active = findActive(id);
    if (!active) return;
    ++dispatching_;
    active->touch.previousLocation = active->touch.location;
    active->touch.location = location;
    Touch touch = active->touch;
    std::vector<TouchListener*> claimed = active->claimedBy;
    for (TouchListener* listener : claimed) {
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
    std::vector<TouchListener*> claimed = active->claimedBy;
    active_.erase(active_.begin() + (active - active_.data()));
    for (TouchListener* listener : claimed) {
        if (!listenerAlive(listener)) continue;
        auto& fn = cancelled && listener->onTouchCancelled ? listener->onTouchCancelled : listener->onTouchEnded;
        if (fn) fn(touch);
    }
    --dispatching_;
    purgeDead();
}

void EventDispatcher::touchEnded(int id, Vec2 location) { finishTouch(id, location, false); }
void EventDispatcher::touchCancelled(int id, Vec2 location) { finishTouch(id, location, true); }

void EventDispatcher::keyPressed(KeyCode key) {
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
    ++dispatching_;
    // Index loop: a handler may add listeners (a new scene's), which only hear the next key.
    const size_t count = keyListeners_.size();
    for (size_t i = 0; i < count && i < keyListeners_.size(); ++i) {
        if (!keyListeners_[i].owner || !ownerEligible(keyListeners_[i].owner)) continue;
        KeyListener* l = keyListeners_[i].listener.get();
        if (l->onKeyReleased) l->onKeyReleased(key);
    }
    --dispatching_;
    purgeDead();
}

void EventDispatcher::clear() {
    for (auto& e : touchListeners_)
        if (e.owner) --e.owner->listenerCount_;
    for (auto& e : keyListeners_)
        if (e.owner) --e.owner->listenerCount_;
    touchListeners_.clear();
    keyListeners_.clear();
    active_.clear();
}

} // namespace engine
