#pragma once
// The scene-graph node. A parent owns its children; every other pointer to a node is a plain
// non-owning pointer, valid while the node's scene lives.
//
// Removing a node detaches it at once, stops its actions and schedules, and destroys it at
// the end of the frame, so a callback may remove its own node.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Types.h"

namespace engine {

class Action;
class DrawList;
class Scene;

class Node {
public:
    Node();
    virtual ~Node();
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    /// Makes a node of type T and runs its init(); null when init() fails.
    template <class T, class... Args> static std::unique_ptr<T> create(Args&&... args) {
        auto node = std::make_unique<T>(std::forward<Args>(args)...);
        if (!node->init()) return nullptr;
        return node;
    }
    /// Set-up step run by create(); subclasses build their content here.
    virtual bool init() { return true; }

    // --- Children -------------------------------------------------------------------------
    /// Takes ownership of child and returns it. Children draw in z-order, then order of arrival.
    Node* addChild(std::unique_ptr<Node> child, int zOrder = 0, int tag = -1);
    template <class T> T* addChild(std::unique_ptr<T> child, int zOrder = 0, int tag = -1) {
        T* raw = child.get();
        addChild(std::unique_ptr<Node>(std::move(child)), zOrder, tag);
        return raw;
    }
    /// Detaches this node from its parent; it is destroyed at the end of the frame. With
    /// cleanup, its subtree's actions and schedules stop now.
    void removeFromParent(bool cleanup = true);
    void removeChild(Node* child, bool cleanup = true);
    void removeChildByTag(int tag, bool cleanup = true);
    void removeAllChildren(bool cleanup = true);
    /// Detaches a child and hands it back to the caller (no deferred destruction).
    std::unique_ptr<Node> releaseChild(Node* child);
    Node* getChildByTag(int tag) const;
    const std::vector<std::unique_ptr<Node>>& getChildren() const { return children_; }
    size_t getChildrenCount() const { return children_.size(); }
    Node* getParent() const { return parent_; }
    /// The scene this node is part of, or null.
    Scene* getScene() const;
    void setLocalZOrder(int z);
    int getLocalZOrder() const { return zOrder_; }
    void setTag(int tag) { tag_ = tag; }
    int getTag() const { return tag_; }
    void setName(std::string name) { name_ = std::move(name); }
    const std::string& getName() const { return name_; }

    // --- Geometry -------------------------------------------------------------------------
    void setPosition(Vec2 p);
    void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
    const Vec2& getPosition() const { return position_; }
    float getPositionX() const { return position_.x; }
    float getPositionY() const { return position_.y; }
    void setPositionX(float x) { setPosition(x, position_.y); }
    void setPositionY(float y) { setPosition(position_.x, y); }
    void setScale(float s) { setScaleX(s); setScaleY(s); }
    void setScale(float sx, float sy) { setScaleX(sx); setScaleY(sy); }
    virtual void setScaleX(float s);
    virtual void setScaleY(float s);
    /// The uniform scale (the x scale; meaningful when both agree).
    float getScale() const { return scaleX_; }
    float getScaleX() const { return scaleX_; }
    float getScaleY() const { return scaleY_; }
    /// Skew in degrees.
    void setSkewX(float degrees);
    void setSkewY(float degrees);
    float getSkewX() const { return skewX_; }
    float getSkewY() const { return skewY_; }
    /// Rotation in degrees, clockwise.
    void setRotation(float degrees);
    float getRotation() const { return rotation_; }
    /// Anchor as a fraction of the content size (0,0 bottom left; default (0.5, 0.5) for
    /// sprites and labels, (0, 0) for plain nodes).
    void setAnchorPoint(Vec2 anchor);
    const Vec2& getAnchorPoint() const { return anchor_; }
    virtual void setContentSize(Size size);
    const Size& getContentSize() const { return contentSize_; }
    /// The content rectangle transformed into the parent's space.
    virtual Rect getBoundingBox() const;

    /// Transform from this node's space to its parent's.
    AffineTransform nodeToParentTransform() const;
    /// Transform from this node's space to world (screen) space.
    AffineTransform nodeToWorldTransform() const;
    Vec2 convertToWorldSpace(Vec2 nodePoint) const;
    Vec2 convertToNodeSpace(Vec2 worldPoint) const;

    // --- Look -----------------------------------------------------------------------------
    virtual void setVisible(bool visible) { visible_ = visible; }
    bool isVisible() const { return visible_; }
    virtual void setColor(Color3B color) { color_ = color; }
    const Color3B& getColor() const { return color_; }
    virtual void setOpacity(uint8_t opacity) { opacity_ = opacity; }
    uint8_t getOpacity() const { return opacity_; }
    /// When set, children multiply their opacity by this node's (default on).
    void setCascadeOpacityEnabled(bool on) { cascadeOpacity_ = on; }
    bool isCascadeOpacityEnabled() const { return cascadeOpacity_; }
    void setCascadeColorEnabled(bool on) { cascadeColor_ = on; }
    bool isCascadeColorEnabled() const { return cascadeColor_; }

    /// One free word for the owner's use.
    void setUserData(intptr_t value) { userData_ = value; }
    intptr_t getUserData() const { return userData_; }

    // --- Actions --------------------------------------------------------------------------
    /// Starts action on this node and returns it (owned by the engine until it ends).
    Action* runAction(std::unique_ptr<Action> action);
    void stopAllActions();
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    void stopAllActionsByTag(int tag);
    Action* getActionByTag(int tag) const;
    size_t getNumberOfRunningActions() const;
    /// Freezes this node's actions and schedules until resume().
    void pause();
    void resume();
    bool isPaused() const { return paused_; }

    // --- Schedules ------------------------------------------------------------------------
    /// Calls update(dt) every frame.
    void scheduleUpdate();
    void unscheduleUpdate();
    virtual void update(float /*dt*/) {}
    /// While true, the scheduled update() is not called: a node with nothing to do says so
    /// and costs a frame nothing. Clear it when there is something to do again.
    void setUpdateDormant(bool dormant) { updateDormant_ = dormant; }
    bool isUpdateDormant() const { return updateDormant_; }
    /// Calls callback every interval seconds (0 = every frame), repeat+1 times when repeat is
    /// not forever, after an initial delay. A key names the schedule for unschedule().
    void schedule(std::function<void(float)> callback, float interval, const std::string& key);
    void schedule(std::function<void(float)> callback, float interval, unsigned repeat, float delay,
                  const std::string& key);
    void scheduleOnce(std::function<void(float)> callback, float delay, const std::string& key);
    void unschedule(const std::string& key);
    void unscheduleAllCallbacks();
    bool isScheduled(const std::string& key) const;

    // --- Drawing --------------------------------------------------------------------------
    /// Appends this subtree to the draw list. Invisible nodes are skipped with their children.
    void visit(DrawList& list, const AffineTransform& parentToWorld, uint8_t parentOpacity,
               Color3B parentColor);
    /// Appends this node's own quads. `displayed` is colour and opacity after cascading.
    virtual void draw(DrawList& /*list*/, const AffineTransform& /*nodeToWorld*/, Color4B /*displayed*/) {}

    /// Called when the node becomes part of the running scene, and when it leaves it.
    virtual void onEnter();
    virtual void onExit();
    bool isRunning() const { return running_; }

    /// Sorts children by z-order then arrival if the order changed since the last sort.
    void sortChildrenIfNeeded();

protected:
    /// Anchor default for subclasses that centre on their position (sprites, labels).
    void setDefaultAnchor(Vec2 anchor) { anchor_ = anchor; }

public:
    /// Stops the actions, schedules and listeners of this node and its whole subtree.
    void cleanupSubtree();

private:
    void updateScheduledFlagReset();

    Node* parent_ = nullptr;
    std::vector<std::unique_ptr<Node>> children_;
    bool childrenNeedSort_ = false;
    uint32_t arrival_ = 0;
    int zOrder_ = 0;
    int tag_ = -1;
    std::string name_;

    Vec2 position_;
    float scaleX_ = 1.0f, scaleY_ = 1.0f;
    float skewX_ = 0.0f, skewY_ = 0.0f;
    float rotation_ = 0.0f;
    Vec2 anchor_;
    Size contentSize_;

    bool visible_ = true;
    Color3B color_;
    uint8_t opacity_ = 255;
    bool cascadeOpacity_ = true;
    bool cascadeColor_ = false;
    intptr_t userData_ = 0;

    bool paused_ = false;
    bool running_ = false;
    bool updateScheduled_ = false;
    bool updateDormant_ = false;

public:
    /// Engine bookkeeping: how many actions, schedules and listeners name this node, so that
    /// tearing a node down skips the scans when it has none.
    int actionCount_ = 0;
    int scheduleCount_ = 0;
    int listenerCount_ = 0;
};

/// A scene: the root of what is drawn and what receives input while it runs.
class Scene : public Node {
public:
    Scene();
    /// Scene tag (an integer the game gives its scene types).
    void setSceneTag(int tag) { sceneTag_ = tag; }
    int getSceneTag() const { return sceneTag_; }

private:
    int sceneTag_ = -1;
};

} // namespace engine
