#include "app/KeyboardFocus.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "app/InspectableScene.h"
#include "engine/core/Node.h"
#include "engine/graphics/LayerColor.h"

namespace {

constexpr int kMarkZ = 100000; // above every layer a scene draws
constexpr float kMarkMargin = 4.0f;
constexpr const char* kFollowKey = "keyboardFocusFollow";

struct Shown {
    std::string name;
    engine::Rect box; // screen points
};

bool shownOnScreen(const engine::Node* node) {
    for (const engine::Node* n = node; n; n = n->getParent())
        if (!n->isVisible()) return false;
    return true;
}

engine::Rect screenBox(const engine::Node* node) {
    return node->getParent() ? node->getParent()->nodeToWorldTransform().applyToRect(node->getBoundingBox())
                             : node->getBoundingBox();
}

// The visible controls in reading order: rows from the top, each from the left.
std::vector<Shown> visibleControls(const InspectableScene& scene) {
    std::vector<Shown> shown;
    for (const auto& [name, node] : scene.tappableControls()) {
        if (!node || !shownOnScreen(node)) continue;
        const engine::Rect box = screenBox(node);
        if (box.size.width <= 0.0f || box.size.height <= 0.0f) continue;
        shown.push_back({name, box});
    }
    std::stable_sort(shown.begin(), shown.end(), [](const Shown& a, const Shown& b) {
        const float rowTolerance = 0.5f * std::min(a.box.size.height, b.box.size.height);
        if (std::fabs(a.box.getMidY() - b.box.getMidY()) > rowTolerance) return a.box.getMidY() > b.box.getMidY();
        return a.box.getMidX() < b.box.getMidX();
    });
    return shown;
}

} // namespace

bool KeyboardFocus::keyPressed(engine::KeyCode key, bool arrowsAreSwipes) {
    using engine::KeyCode;
    const bool arrow = key == KeyCode::Up || key == KeyCode::Down || key == KeyCode::Left || key == KeyCode::Right;
    if (arrow && arrowsAreSwipes) return false;
    if (key == KeyCode::Tab || key == KeyCode::Right || key == KeyCode::Down) {
        move(1);
        return true;
    }
    if (key == KeyCode::Left || key == KeyCode::Up) {
        move(-1);
        return true;
    }
    if (key != KeyCode::Enter && key != KeyCode::Space) return false;
    const std::vector<Shown> shown = visibleControls(scene_);
    auto find = [&](const std::string& name) {
        return std::find_if(shown.begin(), shown.end(), [&](const Shown& s) { return s.name == name; });
    };
    auto target = find(focused_);
    if (target == shown.end()) target = find("startButton");
    if (target == shown.end()) return false;
    const engine::Vec2 centre(target->box.getMidX(), target->box.getMidY());
    // The focus stays: on the same control while it is still shown (a page arrow, a toggle);
    // when the press takes it away, the next frame drops the focus, as on any fresh page.
    tap_(centre); // may replace the scene: nothing of this object is used after it
    return true;
}

std::string KeyboardFocus::focusedName() const {
    const std::vector<Shown> shown = visibleControls(scene_);
    for (const Shown& s : shown)
        if (s.name == focused_) return focused_;
    return {};
}

void KeyboardFocus::move(int step) {
    const std::vector<Shown> shown = visibleControls(scene_);
    if (shown.empty()) {
        focused_.clear();
        refreshMark();
        return;
    }
    const int count = static_cast<int>(shown.size());
    int at = -1;
    for (int i = 0; i < count; ++i)
        if (shown[static_cast<size_t>(i)].name == focused_) at = i;
    at = at < 0 ? (step > 0 ? 0 : count - 1) : (at + step + count) % count;
    focused_ = shown[static_cast<size_t>(at)].name;
    refreshMark();
}

void KeyboardFocus::refreshMark() {
    const std::vector<Shown> shown = visibleControls(scene_);
    auto found = std::find_if(shown.begin(), shown.end(), [&](const Shown& s) { return s.name == focused_; });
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
