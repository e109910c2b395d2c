#include "app/KeyboardFocus.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "app/InspectableScene.h"
#include "engine/core/Director.h"
#include "engine/core/Node.h"
#include "engine/graphics/LayerColor.h"

namespace {

using Shown = KeyboardFocus::Shown;

constexpr int kMarkZ = 100000; // above every layer a scene draws
constexpr float kMarkMargin = 4.0f;
constexpr const char* kFollowKey = "keyboardFocusFollow";
constexpr const char* kSettleKey = "keyboardFocusSettle";

// Edges closer than this (points) count as level: layouts that line edges up by arithmetic.
constexpr float kEdgeSlack = 0.5f;
// How much more a step along the way weighs than a step across it (squared distances): a
// control straight ahead beats one a little nearer but off to the side.
constexpr float kAlongWeight = 13.0f;
// A panel that came up as the game ended takes keys once its controls stood this still...
constexpr float kSettleSeconds = 0.3f;
// ...or after this long at most, should something on it never stop moving.
constexpr float kLongestHold = 2.5f;
// Controls that moved less than this (points) between frames stood still.
constexpr float kStillSlack = 0.5f;

enum class Way { Up, Down, Left, Right };

bool shownOnScreen(const engine::Node* node) {
    for (const engine::Node* n = node; n; n = n->getParent())
        if (!n->isVisible()) return false;
    return true;
}

engine::Rect screenBox(const engine::Node* node) {
    return node->getParent() ? node->getParent()->nodeToWorldTransform().applyToRect(node->getBoundingBox())
                             : node->getBoundingBox();
}

bool centreOnScreen(const engine::Rect& box) {
    const engine::Size screen = engine::Director::get().getWinSize();
    if (screen.width <= 0.0f || screen.height <= 0.0f) return true; // no screen to be off
    return box.getMidX() >= 0.0f && box.getMidX() <= screen.width && box.getMidY() >= 0.0f &&
           box.getMidY() <= screen.height;
}

// The visible controls in reading order: rows from the top, each from the left. A control still
// off the screen (a panel sliding in) is left out unless offScreenToo.
std::vector<Shown> visibleControls(const InspectableScene& scene, bool offScreenToo = false) {
    std::vector<Shown> shown;
    for (const auto& [name, node] : scene.tappableControls()) {
        if (!node || !shownOnScreen(node)) continue;
        const engine::Rect box = screenBox(node);
        if (box.size.width <= 0.0f || box.size.height <= 0.0f) continue;
        if (!offScreenToo && !centreOnScreen(box)) continue;
        shown.push_back({name, box});
    }
    std::stable_sort(shown.begin(), shown.end(), [](const Shown& a, const Shown& b) {
        const float rowTolerance = 0.5f * std::min(a.box.size.height, b.box.size.height);
        if (std::fabs(a.box.getMidY() - b.box.getMidY()) > rowTolerance)
            return a.box.getMidY() > b.box.getMidY();
        return a.box.getMidX() < b.box.getMidX();
    });
    return shown;
}

std::vector<Shown>::const_iterator findShown(const std::vector<Shown>& shown, const std::string& name) {
    if (name.empty()) return shown.end();
    return std::find_if(shown.begin(), shown.end(), [&](const Shown& s) { return s.name == name; });
}

// Where the focus starts: the panel's main action, else the first control in reading order.
std::vector<Shown>::const_iterator startOf(const std::vector<Shown>& shown, const InspectableScene& scene) {
    auto main = findShown(shown, scene.mainControl());
    return main != shown.end() ? main : shown.begin();
}

// A control beside another the `way` it looks: both of its edges beyond the other's.
bool liesTowards(const engine::Rect& from, const engine::Rect& to, Way way) {
    switch (way) {
    case Way::Right:
        return to.getMinX() > from.getMinX() + kEdgeSlack && to.getMaxX() > from.getMaxX() + kEdgeSlack;
    case Way::Left:
        return to.getMaxX() < from.getMaxX() - kEdgeSlack && to.getMinX() < from.getMinX() - kEdgeSlack;
    case Way::Up: // screen points grow upwards
        return to.getMaxY() > from.getMaxY() + kEdgeSlack && to.getMinY() > from.getMinY() + kEdgeSlack;
    case Way::Down:
        return to.getMinY() < from.getMinY() - kEdgeSlack && to.getMaxY() < from.getMaxY() - kEdgeSlack;
    }
    return false;
}

bool horizontal(Way way) {
    return way == Way::Left || way == Way::Right;
}

// In line with `from` the way it looks: their sides across the way overlap.
bool inLine(const engine::Rect& from, const engine::Rect& to, Way way) {
    if (horizontal(way)) return to.getMaxY() > from.getMinY() && to.getMinY() < from.getMaxY();
    return to.getMaxX() > from.getMinX() && to.getMinX() < from.getMaxX();
}

// The gap from `from` to `to`'s near edge along the way (0 when they overlap), or to its far edge.
float gapAlong(const engine::Rect& from, const engine::Rect& to, Way way, bool farEdge = false) {
    float gap = 0.0f;
    switch (way) {
    case Way::Right:
        gap = (farEdge ? to.getMaxX() : to.getMinX()) - from.getMaxX();
        break;
    case Way::Left:
        gap = from.getMinX() - (farEdge ? to.getMinX() : to.getMaxX());
        break;
    case Way::Up:
        gap = (farEdge ? to.getMaxY() : to.getMinY()) - from.getMaxY();
        break;
    case Way::Down:
        gap = from.getMinY() - (farEdge ? to.getMinY() : to.getMaxY());
        break;
    }
    return std::max(0.0f, gap);
}

// How near `to` is: the gap along the way weighted above the offset of the centres across it.
// Lower is nearer.
float distanceScore(const engine::Rect& from, const engine::Rect& to, Way way) {
    const float along = gapAlong(from, to, way);
    const float across = horizontal(way) ? to.getMidY() - from.getMidY() : to.getMidX() - from.getMidX();
    return kAlongWeight * along * along + across * across;
}

// A control in line wins over one off the line, sideways always (the arrow beside a row, not
// the square above it), up and down unless the other lies wholly nearer (the panel under a
// corner button before the toggles at the bottom edge).
bool inLineWins(const engine::Rect& from, const engine::Rect& a, const engine::Rect& b, Way way) {
    if (!inLine(from, a, way) || inLine(from, b, way)) return false;
    if (horizontal(way)) return true;
    return gapAlong(from, a, way) < gapAlong(from, b, way, true);
}

// The nearest control the way from `from`; `from` itself at the edge of the screen. Ties go to
// the one first in reading order.
std::vector<Shown>::const_iterator nearestTowards(const std::vector<Shown>& shown,
                                                  std::vector<Shown>::const_iterator from, Way way) {
    auto best = shown.end();
    for (auto it = shown.begin(); it != shown.end(); ++it) {
        if (it == from || !liesTowards(from->box, it->box, way)) continue;
        if (best == shown.end()) {
            best = it;
            continue;
        }
        const engine::Rect &candidate = it->box, &held = best->box;
        if (inLineWins(from->box, candidate, held, way)) {
            best = it;
        } else if (!inLineWins(from->box, held, candidate, way) &&
                   distanceScore(from->box, candidate, way) < distanceScore(from->box, held, way)) {
            best = it;
        }
    }
    return best == shown.end() ? from : best;
}

bool sameBoxes(const std::vector<Shown>& a, const std::vector<Shown>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        const engine::Rect &p = a[i].box, &q = b[i].box;
        if (a[i].name != b[i].name || std::fabs(p.getMinX() - q.getMinX()) > kStillSlack ||
            std::fabs(p.getMinY() - q.getMinY()) > kStillSlack ||
            std::fabs(p.getMaxX() - q.getMaxX()) > kStillSlack ||
            std::fabs(p.getMaxY() - q.getMaxY()) > kStillSlack)
            return false;
    }
    return true;
}

} // namespace

bool KeyboardFocus::keyPressed(engine::KeyCode key, bool arrowsAreSwipes) {
    using engine::KeyCode;
    const bool arrow =
        key == KeyCode::Up || key == KeyCode::Down || key == KeyCode::Left || key == KeyCode::Right;
    const bool tab = key == KeyCode::Tab || key == KeyCode::BackTab;
    const bool press = key == KeyCode::Enter || key == KeyCode::Space;
    if (!arrow && !tab && !press) return false;
    if (arrow && arrowsAreSwipes) return false;
    // Should the settling never be seen through (its schedule dropped), the hold still ends.
    if (holding_ && engine::Director::get().getTotalTime() - heldSince_ > kLongestHold) holding_ = false;
    if (holding_) return true; // the board's, though the board has gone

    const std::vector<Shown> shown = visibleControls(scene_);
    const auto at = findShown(shown, focused_);
    if (press) {
        const auto target = at != shown.end() ? at : findShown(shown, scene_.mainControl());
        if (target == shown.end()) return false;
        const engine::Vec2 centre(target->box.getMidX(), target->box.getMidY());
        // The focus stays: on the same control while it is still shown (a page arrow, a toggle);
        // when the press takes it away, the next frame drops the focus, as on any fresh page.
        tap_(centre); // may replace the scene: nothing of this object is used after it
        return true;
    }
    if (shown.empty()) {
        focused_.clear();
        refreshMark();
        return true;
    }
    // The first key shows where the focus starts; the next ones move it.
    auto next = startOf(shown, scene_);
    if (at != shown.end()) {
        const auto count = static_cast<std::ptrdiff_t>(shown.size());
        const std::ptrdiff_t i = at - shown.begin();
        switch (key) {
        case KeyCode::Tab:
            next = shown.begin() + (i + 1) % count;
            break;
        case KeyCode::BackTab:
            next = shown.begin() + (i + count - 1) % count;
            break;
        case KeyCode::Up:
            next = nearestTowards(shown, at, Way::Up);
            break;
        case KeyCode::Down:
            next = nearestTowards(shown, at, Way::Down);
            break;
        case KeyCode::Left:
            next = nearestTowards(shown, at, Way::Left);
            break;
        default:
            next = nearestTowards(shown, at, Way::Right);
            break;
        }
    }
    focused_ = next->name;
    refreshMark();
    return true;
}

std::string KeyboardFocus::focusedName() const {
    const std::vector<Shown> shown = visibleControls(scene_);
    return findShown(shown, focused_) != shown.end() ? focused_ : std::string();
}

void KeyboardFocus::holdKeysUntilSettled() {
    holding_ = true;
    heldSince_ = engine::Director::get().getTotalTime();
    heldFor_ = 0.0f;
    stillFor_ = 0.0f;
    lastSeen_.clear();
    focused_.clear();
    refreshMark();
    if (!owner_.isScheduled(kSettleKey)) owner_.schedule([this](float dt) { settle(dt); }, 0.0f, kSettleKey);
}

void KeyboardFocus::settle(float dt) {
    heldFor_ += dt;
    std::vector<Shown> seen = visibleControls(scene_, true);
    const bool allOnScreen =
        std::all_of(seen.begin(), seen.end(), [](const Shown& s) { return centreOnScreen(s.box); });
    stillFor_ = allOnScreen && sameBoxes(seen, lastSeen_) ? stillFor_ + dt : 0.0f;
    lastSeen_ = std::move(seen);
    if (stillFor_ < kSettleSeconds && heldFor_ < kLongestHold) return;
    holding_ = false;
    lastSeen_.clear();
    owner_.unschedule(kSettleKey);
}

void KeyboardFocus::refreshMark() {
    const std::vector<Shown> shown = visibleControls(scene_);
    const auto found = findShown(shown, focused_);
    if (found == shown.end()) {
        // The control went (another page, a closed panel): what comes next starts unfocused,
        // even if the control shows again later.
        focused_.clear();
        if (mark_) {
            mark_->setVisible(false);
            mark_->unschedule(kFollowKey);
        }
        return;
    }
    if (!mark_) {
        auto mark = engine::LayerColor::create(engine::Color4B{20, 40, 120, 110}, 1.0f, 1.0f);
        mark_ = owner_.addChild(std::move(mark), kMarkZ);
    }
    // The mark follows its control every frame (a pressed button sinks, a panel slides) and
    // notices when it goes.
    if (!mark_->isScheduled(kFollowKey)) mark_->schedule([this](float) { refreshMark(); }, 0.0f, kFollowKey);
    const engine::Rect& box = found->box;
    mark_->setContentSize(engine::Size(box.size.width + 2 * kMarkMargin, box.size.height + 2 * kMarkMargin));
    mark_->setPosition(box.getMinX() - kMarkMargin, box.getMinY() - kMarkMargin);
    mark_->setVisible(true);
}
