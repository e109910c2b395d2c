#pragma once
// Touch and key input. Touches are dispatched one by one: on began, listeners are asked from
// the topmost owner node down; a listener that claims the touch (onTouchBegan returns true)
// gets its moves and its end; a claiming listener that swallows hides the touch from the rest.

#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Types.h"

namespace engine {

class Node;

struct Touch {
    int id = 0;
    Vec2 location;         // screen points, origin bottom left
    Vec2 previousLocation; // location of the previous event of this touch
    Vec2 startLocation;    // location at began

    Vec2 getLocation() const { return location; }
    Vec2 getPreviousLocation() const { return previousLocation; }
    Vec2 getStartLocation() const { return startLocation; }
    Vec2 getDelta() const { return location - previousLocation; }
};

struct TouchListener {
    std::function<bool(Touch&)> onTouchBegan;
    std::function<void(Touch&)> onTouchMoved;
    std::function<void(Touch&)> onTouchEnded;
    std::function<void(Touch&)> onTouchCancelled;
    bool swallowTouches = false;
};

// New codes go at the end: records keep the codes as numbers.
// BackTab is Tab with Shift held.
/// Help is the hint key ("?" and "/"). New codes go at the end: records keep them as numbers.
enum class KeyCode { Unknown, Back, Enter, Space, Up, Down, Left, Right, Escape, Backspace, Tab, BackTab, Help };

struct KeyListener {
    std::function<void(KeyCode)> onKeyPressed;
    std::function<void(KeyCode)> onKeyReleased;
};

/// One input as a backend handed it in (what a game's record of its input keeps).
struct ObservedInput {
    enum class Kind { TouchBegan, TouchMoved, TouchEnded, TouchCancelled, KeyPressed, KeyReleased };
    Kind kind = Kind::TouchBegan;
    int id = 0;
    Vec2 location;
    KeyCode key = KeyCode::Unknown;
};

class EventDispatcher {
public:
    /// Sees every input at an entry point below before any listener does. One observer; an
    /// empty function removes it. Survives clear().
    void setObserver(std::function<void(const ObservedInput&)> observer) { observer_ = std::move(observer); }

    /// The listener lives as long as owner (removed with it). Returns a handle for removal.
    TouchListener* addTouchListener(Node* owner, TouchListener listener);
    KeyListener* addKeyListener(Node* owner, KeyListener listener);
    void removeListenersFor(Node* owner);
    void removeTouchListener(TouchListener* listener);

    /// Entry points used by backends. Only listeners whose owner is in the running scene and
    /// not paused take part.
    void touchBegan(int id, Vec2 location);
    void touchMoved(int id, Vec2 location);
    void touchEnded(int id, Vec2 location);
    void touchCancelled(int id, Vec2 location);
    void keyPressed(KeyCode key);
    void keyReleased(KeyCode key);
    /// Drops every listener and touch in flight (engine reset).
    void clear();

private:
    void observe(ObservedInput::Kind kind, int id, Vec2 location, KeyCode key) {
        if (observer_) observer_(ObservedInput{kind, id, location, key});
    }
    void purgeDead();
    std::function<void(const ObservedInput&)> observer_;
    int dispatching_ = 0;
    struct TouchEntry {
        Node* owner;
        std::unique_ptr<TouchListener> listener;
    };
    struct KeyEntry {
        Node* owner;
        std::unique_ptr<KeyListener> listener;
    };
    /// Listeners in order, the first few without a heap block: a touch is dispatched, and
    /// its claims copied, on every move of a drag.
    class ListenerList {
    public:
        void push_back(TouchListener* listener) {
            if (size_ < kInline)
                inline_[size_] = listener;
            else
                spill_.push_back(listener);
            ++size_;
        }
        size_t size() const { return size_; }
        bool empty() const { return size_ == 0; }
        TouchListener* operator[](size_t i) const { return i < kInline ? inline_[i] : spill_[i - kInline]; }
        /// Drops the listeners pred is true for, keeping the order of the rest.
        template <class Pred> void eraseIf(Pred pred) {
            size_t kept = 0;
            for (size_t i = 0; i < size_; ++i) {
                TouchListener* l = (*this)[i];
                if (pred(l)) continue;
                if (kept < kInline)
                    inline_[kept] = l;
                else
                    spill_[kept - kInline] = l;
                ++kept;
            }
            size_ = kept;
            spill_.resize(size_ > kInline ? size_ - kInline : 0);
        }

    private:
        static constexpr size_t kInline = 8;
        TouchListener* inline_[kInline] = {};
        std::vector<TouchListener*> spill_;
        size_t size_ = 0;
    };
    struct ActiveTouch {
        Touch touch;
        ListenerList claimedBy;
    };
    /// Eligible touch listeners, topmost owner first; among one owner's, the earlier added first.
    ListenerList orderedTouchListeners();
    void collectTopmostFirst(Node* node, ListenerList& out);
    bool listenerAlive(const TouchListener* listener) const;
    void finishTouch(int id, Vec2 location, bool cancelled);
    ActiveTouch* findActive(int id);

    std::vector<TouchEntry> touchListeners_;
    std::vector<KeyEntry> keyListeners_;
    std::vector<ActiveTouch> active_;
};

} // namespace engine
