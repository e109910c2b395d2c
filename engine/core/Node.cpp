/*
 * Keeps a tree of owned nodes and turns it into positions, draw calls and life-cycle callbacks.
 * Adding or removing a child updates ownership and the parent link first and then passes entering
 * or leaving the running scene down the subtree. Drawing walks the tree from parent to child,
 * carrying the accumulated transform, opacity and colour, and sorts a node's children only when
 * their order has been marked stale. Actions, schedules and listeners are held by the Director's
 * services under the node's address, so each teardown path has to withdraw them before that
 * address dies.
 */
#include "engine/core/Node.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/core/Director.h"
#include "engine/core/DrawList.h"

namespace engine {
namespace {
// Shared by all nodes and raised on each addChild, so a node that is removed and added again sorts
// after siblings of equal z-order.
uint32_t nextArrival = 1;

float degreesToRadians(float degrees) { return degrees * static_cast<float>(std::numbers::pi) / 180.0f; }
} // namespace

Node::Node() = default;

Node::~Node() {
    // Children go first (unique_ptr order would do it too, but their teardown may look at us).
    for (auto& child : children_) child->parent_ = nullptr;
    children_.clear();
    Director& director = Director::get();
    if (actionCount_ > 0) director.getActionManager().removeAllFromTarget(this);
    if (scheduleCount_ > 0) director.getScheduler().unscheduleAll(this);
    if (listenerCount_ > 0) director.getEventDispatcher().removeListenersFor(this);
}

// --- Children -----------------------------------------------------------------------------

Node* Node::addChild(std::unique_ptr<Node> child, int zOrder, int tag) {
    if (!child) return nullptr;
    Node* raw = child.get();
    // release() drops the second owner without deleting; child already owns the node and must stay
    // its only owner.
    if (raw->parent_) raw->parent_->releaseChild(raw).release(); // never happens with unique_ptr owners
    raw->parent_ = this;
    raw->zOrder_ = zOrder;
    // -1 means no tag was passed, so a tag set earlier with setTag survives.
    if (tag != -1) raw->tag_ = tag;
    raw->arrival_ = nextArrival++;
    children_.push_back(std::move(child));
    childrenNeedSort_ = true;
    // Runs last, so an onEnter override already finds its parent and z-order set. Under a parent
    // that is not running, the child waits for the parent's own onEnter.
    if (running_) raw->onEnter();
    return raw;
}

// Searches direct children by address and returns null when there is no match. onExit runs after
// the unlinking, so getParent() is already null there. Actions and schedules are left registered,
// which lets the caller add the node elsewhere with them intact.
std::unique_ptr<Node> Node::releaseChild(Node* child) {
    auto it = std::find_if(children_.begin(), children_.end(), [&](const auto& c) { return c.get() == child; });
    if (it == children_.end()) return nullptr;
    std::unique_ptr<Node> owned = std::move(*it);
    children_.erase(it);
    owned->parent_ = nullptr;
    if (owned->running_) owned->onExit();
    return owned;
}

void Node::removeChild(Node* child, bool cleanup) {
    std::unique_ptr<Node> owned = releaseChild(child);
    if (!owned) return;
    if (cleanup) owned->cleanupSubtree();
    // We may be inside one of this node's own callbacks: destroy it when the frame ends.
    Director::get().deferDestruction(std::move(owned));
}

void Node::removeFromParent(bool cleanup) {
    if (parent_) parent_->removeChild(this, cleanup);
}

void Node::removeChildByTag(int tag, bool cleanup) {
    if (Node* child = getChildByTag(tag)) removeChild(child, cleanup);
}

void Node::removeAllChildren(bool cleanup) {
    std::vector<std::unique_ptr<Node>> detached;
    // The swap empties children_ before any callback runs, so an onExit that adds to or removes
    // from this node cannot disturb the loop.
    detached.swap(children_);
    for (auto& child : detached) {
        child->parent_ = nullptr;
        if (child->running_) child->onExit();
        if (cleanup) child->cleanupSubtree();
        Director::get().deferDestruction(std::move(child));
    }
}

// Looks at direct children only. With duplicate tags the first in the current order wins, and that
// order can change at the next sort.
Node* Node::getChildByTag(int tag) const {
    for (const auto& child : children_)
        if (child->tag_ == tag) return child.get();
    return nullptr;
}

// Climbs to the root; the cast yields null when the root is not a Scene, as in a detached subtree.
Scene* Node::getScene() const {
    const Node* node = this;
    while (node->parent_) node = node->parent_;
    return dynamic_cast<Scene*>(const_cast<Node*>(node));
}

void Node::setLocalZOrder(int z) {
    if (z == zOrder_) return;
    zOrder_ = z;
    // Only marks the parent; the sort itself waits until the parent is next visited or asked to
    // sort.
    if (parent_) parent_->childrenNeedSort_ = true;
}

void Node::sortChildrenIfNeeded() {
    if (!childrenNeedSort_) return;
    // Arrival numbers are unique, so the order is total and a plain sort gives what a stable
    // one would, without the scratch buffer stable_sort takes from the heap on every call.
    std::sort(children_.begin(), children_.end(), [](const auto& l, const auto& r) {
        if (l->zOrder_ != r->zOrder_) return l->zOrder_ < r->zOrder_;
        return l->arrival_ < r->arrival_;
    });
    childrenNeedSort_ = false;
}

void Node::cleanupSubtree() {
    Director& director = Director::get();
    if (actionCount_ > 0) director.getActionManager().removeAllFromTarget(this);
    if (scheduleCount_ > 0) director.getScheduler().unscheduleAll(this);
    if (listenerCount_ > 0) director.getEventDispatcher().removeListenersFor(this);
    // unscheduleAll has dropped the per-frame update too; with the flag left set, a later
    // scheduleUpdate() would return early and update() would never run.
    updateScheduledFlagReset();
    for (auto& child : children_) child->cleanupSubtree();
}

// --- Geometry -----------------------------------------------------------------------------

void Node::setPosition(Vec2 p) { position_ = p; }
void Node::setScaleX(float s) { scaleX_ = s; }
void Node::setScaleY(float s) { scaleY_ = s; }
void Node::setSkewX(float degrees) { skewX_ = degrees; }
void Node::setSkewY(float degrees) { skewY_ = degrees; }
void Node::setRotation(float degrees) { rotation_ = degrees; }
void Node::setAnchorPoint(Vec2 anchor) { anchor_ = anchor; }
void Node::setContentSize(Size size) { contentSize_ = size; }

AffineTransform Node::nodeToParentTransform() const {
    // position + R * K * S * (p - anchorInPoints); R rotates clockwise, K skews.
    float sx = scaleX_, sy = scaleY_;
    float a = sx, b = 0.0f, c = 0.0f, d = sy;
    if (skewX_ != 0.0f || skewY_ != 0.0f) {
        float kx = std::tan(degreesToRadians(skewX_)), ky = std::tan(degreesToRadians(skewY_));
        // K * S = [[sx, kx*sy], [ky*sx, sy]]
        a = sx;
        c = kx * sy;
        b = ky * sx;
        d = sy;
    }
    if (rotation_ != 0.0f) {
        // Negated because a positive angle in this matrix turns counter-clockwise. For rotation 90
        // and no scale, cs is 0 and sn is -1, so the x axis (1, 0) becomes (0, -1), pointing down.
        float theta = -degreesToRadians(rotation_);
        float cs = std::cos(theta), sn = std::sin(theta);
        float na = cs * a - sn * b, nb = sn * a + cs * b;
        float nc = cs * c - sn * d, nd = sn * c + cs * d;
        a = na;
        b = nb;
        c = nc;
        d = nd;
    }
    AffineTransform t;
    t.a = a;
    t.b = b;
    t.c = c;
    t.d = d;
    float ax = anchor_.x * contentSize_.width, ay = anchor_.y * contentSize_.height;
    // Shifts the origin so that the anchor lands on position_. With size 100 x 50, anchor (0.5,
    // 0.5), scale 2 and position (200, 100), the origin goes to (200 - 100, 100 - 50) = (100, 50).
    t.tx = position_.x - (a * ax + c * ay);
    t.ty = position_.y - (b * ax + d * ay);
    return t;
}

AffineTransform Node::nodeToWorldTransform() const {
    AffineTransform t = nodeToParentTransform();
    // Each ancestor goes on the left, so the node's own transform applies first. Nothing is
    // cached: the cost grows with depth on every call.
    for (const Node* p = parent_; p; p = p->parent_) t = p->nodeToParentTransform().concat(t);
    return t;
}

Vec2 Node::convertToWorldSpace(Vec2 nodePoint) const { return nodeToWorldTransform().apply(nodePoint); }

Vec2 Node::convertToNodeSpace(Vec2 worldPoint) const {
    return nodeToWorldTransform().inverse().apply(worldPoint);
}

Rect Node::getBoundingBox() const {
    // Covers this node's own content size; children reaching outside it are not counted.
    return nodeToParentTransform().applyToRect(Rect(0, 0, contentSize_.width, contentSize_.height));
}

// --- Actions ------------------------------------------------------------------------------

Action* Node::runAction(std::unique_ptr<Action> action) {
    if (!action) return nullptr;
    return Director::get().getActionManager().add(this, std::move(action));
}
void Node::stopAllActions() {
    if (actionCount_ > 0) Director::get().getActionManager().removeAllFromTarget(this);
}
void Node::stopAction(Action* action) { Director::get().getActionManager().remove(action); }
void Node::stopActionByTag(int tag) { Director::get().getActionManager().removeByTag(this, tag, false); }
void Node::stopAllActionsByTag(int tag) { Director::get().getActionManager().removeByTag(this, tag, true); }
Action* Node::getActionByTag(int tag) const { return Director::get().getActionManager().getByTag(this, tag); }
size_t Node::getNumberOfRunningActions() const {
    return actionCount_ > 0 ? Director::get().getActionManager().countForTarget(this) : 0;
}
void Node::pause() { paused_ = true; }
void Node::resume() { paused_ = false; }

// --- Schedules ----------------------------------------------------------------------------

namespace {
// Shares one key space with the callers' schedules on the same node, so game code must not use
// this key.
const std::string kUpdateKey = "__update";
}

void Node::scheduleUpdate() {
    if (updateScheduled_) return;
    updateScheduled_ = true;
    // The callback captures this and the scheduler keeps the address of updateDormant_, so the
    // entry must be gone before the node is; the destructor sees to that.
    Director::get().getScheduler().schedule(this, kUpdateKey, [this](float dt) { update(dt); }, 0.0f,
                                            Scheduler::kRepeatForever, 0.0f, &updateDormant_);
}
void Node::unscheduleUpdate() {
    if (!updateScheduled_) return;
    updateScheduled_ = false;
    Director::get().getScheduler().unschedule(this, kUpdateKey);
}
void Node::updateScheduledFlagReset() { updateScheduled_ = false; }

void Node::schedule(std::function<void(float)> callback, float interval, const std::string& key) {
    Director::get().getScheduler().schedule(this, key, std::move(callback), interval);
}
void Node::schedule(std::function<void(float)> callback, float interval, unsigned repeat, float delay,
                    const std::string& key) {
    Director::get().getScheduler().schedule(this, key, std::move(callback), interval, repeat, delay);
}
void Node::scheduleOnce(std::function<void(float)> callback, float delay, const std::string& key) {
    // Repeat 0 means no extra calls after the first, so the callback runs once when the delay is
    // over.
    Director::get().getScheduler().schedule(this, key, std::move(callback), 0.0f, 0, delay);
}
void Node::unschedule(const std::string& key) { Director::get().getScheduler().unschedule(this, key); }
void Node::unscheduleAllCallbacks() {
    if (scheduleCount_ > 0) Director::get().getScheduler().unscheduleAll(this);
    updateScheduled_ = false;
}
bool Node::isScheduled(const std::string& key) const { return Director::get().getScheduler().isScheduled(this, key); }

// --- Drawing and life cycle ---------------------------------------------------------------

void Node::visit(DrawList& list, const AffineTransform& parentToWorld, uint8_t parentOpacity, Color3B parentColor) {
    // Returns before the sort, so a hidden node keeps its stale mark until it is shown again.
    if (!visible_) return;
    sortChildrenIfNeeded();
    AffineTransform toWorld = parentToWorld.concat(nodeToParentTransform());
    // Scales by parentOpacity / 255, rounding down: 128 under 128 gives 16384 / 255 = 64, while
    // 255 under 255 stays 255.
    uint8_t displayedOpacity = static_cast<uint8_t>((static_cast<unsigned>(opacity_) * parentOpacity) / 255u);
    Color3B displayedColor = color_;
    // A white parent would leave each channel unchanged, so the multiplication is skipped.
    if (parentColor != Color3B::white()) {
        displayedColor = Color3B(static_cast<uint8_t>(color_.r * parentColor.r / 255),
                                 static_cast<uint8_t>(color_.g * parentColor.g / 255),
                                 static_cast<uint8_t>(color_.b * parentColor.b / 255));
    }
    // With cascading off, children restart from 255 and so ignore the ancestors' opacity as well
    // as this node's.
    uint8_t childOpacity = cascadeOpacity_ ? displayedOpacity : 255;
    Color3B childColor = cascadeColor_ ? displayedColor : Color3B::white();
    // Both loops share this index, which works only because the sort has put the negative z-orders
    // first.
    size_t i = 0;
    // Children below zero draw under this node, the rest above it.
    for (; i < children_.size() && children_[i]->zOrder_ < 0; ++i)
        children_[i]->visit(list, toWorld, childOpacity, childColor);
    draw(list, toWorld, Color4B(displayedColor, displayedOpacity));
    for (; i < children_.size(); ++i) children_[i]->visit(list, toWorld, childOpacity, childColor);
}

void Node::onEnter() {
    // Set before the children are told, so they find their parent already running. An override
    // must call this version, or its children never learn that they entered.
    running_ = true;
    for (auto& child : children_) child->onEnter();
}

void Node::onExit() {
    running_ = false;
    for (auto& child : children_) child->onExit();
}

Scene::Scene() {
    Size win = Director::get().getWinSize();
    // The size is taken once, at construction. A subclass override of setContentSize is not
    // reached from here, since the subclass part does not exist yet.
    setContentSize(win);
}

} // namespace engine
