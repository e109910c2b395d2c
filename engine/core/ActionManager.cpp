/*
 * Holds the running actions as entries that pair a target with its action, and steps them by the
 * time passed. An entry with a null target is dead: removal only marks it, and compact() erases
 * it. While update() walks entries_, that list neither grows nor shrinks, since new actions wait
 * in added_ and dead ones keep their slot until the walk ends. Each target's actionCount_ follows
 * its live entries, so a removal for an idle node can return at once.
 */
#include "engine/core/ActionManager.h"

#include <algorithm>

#include "engine/core/Node.h"

namespace engine {
namespace {
// The action being stepped right now, and whether it was removed while it ran.
const Action* steppingAction = nullptr;
bool steppingCancelled = false;
// Room for a busy scene's running actions from the first one on, so the lists do not regrow
// during the first moves of a game.
constexpr size_t kInitialCapacity = 256;
} // namespace

bool ActionManager::currentActionCancelled() { return steppingCancelled; }

// The returned pointer does not own the action and dangles once the entry is compacted. start()
// runs before the entry is in either list, so a removal made from inside it cannot find this
// action.
Action* ActionManager::add(Node* target, ActionPtr action) {
    if (!target || !action) return nullptr;
    if (entries_.capacity() == 0) {
        entries_.reserve(kInitialCapacity);
        added_.reserve(kInitialCapacity);
    }
    Action* raw = action.get();
    ++target->actionCount_;
    raw->start(target);
    Entry entry{target, std::move(action)};
    // Started during a pass: it first steps on the next tick.
    if (updating_) {
        added_.push_back(std::move(entry));
    } else {
        entries_.push_back(std::move(entry));
    }
    return raw;
}

void ActionManager::drop(Entry& entry) {
    // A second drop of the same entry must do nothing, or actionCount_ would be lowered twice.
    if (!entry.target) return;
    --entry.target->actionCount_;
    entry.target = nullptr;
    if (entry.action.get() == steppingAction) steppingCancelled = true;
    if (updating_) {
        needsCompact_ = true; // it may be on the stack right now; free it after the pass
    } else {
        entry.action.reset();
        needsCompact_ = true;
    }
}

void ActionManager::removeAllFromTarget(Node* target) {
    if (!target || target->actionCount_ == 0) return;
    for (auto& e : entries_)
        if (e.target == target) drop(e);
    for (auto& e : added_)
        if (e.target == target) drop(e);
    if (!updating_) compact();
}

void ActionManager::remove(Action* action) {
    if (!action) return;
    for (auto* list : {&entries_, &added_}) {
        for (auto& e : *list) {
            if (e.action.get() == action && e.target) {
                drop(e);
                if (!updating_) compact();
                return;
            }
        }
    }
}

void ActionManager::removeByTag(Node* target, int tag, bool all) {
    if (!target || target->actionCount_ == 0 || tag == Action::kInvalidTag) return;
    for (auto* list : {&entries_, &added_}) {
        for (auto& e : *list) {
            // The target test has to come first: outside a pass, drop() has already freed the
            // action of a dead entry, so e.action may be null there.
            if (e.target == target && e.action->getTag() == tag) {
                drop(e);
                if (!all) {
                    if (!updating_) compact();
                    return;
                }
            }
        }
    }
    if (!updating_) compact();
}

Action* ActionManager::getByTag(const Node* target, int tag) const {
    if (!target || target->actionCount_ == 0) return nullptr;
    for (const auto* list : {&entries_, &added_})
        for (const auto& e : *list)
            if (e.target == target && e.action->getTag() == tag) return e.action.get();
    return nullptr;
}

size_t ActionManager::countForTarget(const Node* target) const {
    size_t n = 0;
    for (const auto* list : {&entries_, &added_})
        for (const auto& e : *list)
            if (e.target == target) ++n;
    return n;
}

void ActionManager::update(double dt) {
    updating_ = true;
    // The slots to visit are fixed here. With 3 entries, if the first removes the third, slot 2 is
    // still visited but skipped for its null target.
    const size_t count = entries_.size();
    for (size_t i = 0; i < count; ++i) {
        Entry& e = entries_[i];
        if (!e.target || e.target->isPaused()) continue;
        Action* action = e.action.get();
        const Action* outer = steppingAction;
        const bool outerCancelled = steppingCancelled;
        steppingAction = action;
        steppingCancelled = false;
        action->step(dt);
        const bool cancelled = steppingCancelled;
        // Restored before the drop below, so an action that simply finishes does not match
        // steppingAction and is not reported as cancelled.
        steppingAction = outer;
        steppingCancelled = outerCancelled;
        // entries_ never grows during the pass, so e is still valid here.
        if (!cancelled && e.target && action->isDone()) drop(e);
    }
    updating_ = false;
    if (!added_.empty()) {
        // Entries removed while waiting in added_ move over as well; their drop() set
        // needsCompact_, so the compact() below erases them.
        for (auto& e : added_) entries_.push_back(std::move(e));
        added_.clear();
    }
    if (needsCompact_) compact();
}

void ActionManager::compact() {
    if (updating_) return;
    // remove_if keeps the survivors in their relative order, which preserves the stepping order.
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(), [](const Entry& e) { return !e.target; }),
                   entries_.end());
    added_.erase(std::remove_if(added_.begin(), added_.end(), [](const Entry& e) { return !e.target; }),
                 added_.end());
    needsCompact_ = false;
}

size_t ActionManager::size() const {
    size_t n = 0;
    for (const auto* list : {&entries_, &added_})
        for (const auto& e : *list)
            if (e.target) ++n;
    return n;
}

} // namespace engine
