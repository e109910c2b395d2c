/*
 * Shows game notes one at a time on a single label that slides in from the left, holds in the
 * middle and leaves to the right. Notes become localised text, wait in a queue and are taken from
 * its front by check(), which starts a move only when play is not held and the label is idle. The
 * move ends in finishMove(), which calls check() again, so the queue drains itself. build() has to
 * run first, because check() does nothing without a label.
 */
#include "board/NotificationQueue.h"
#include "board/SceneLayout.h"

#include <cmath>

#include "app/GameApp.h"
#include "board/BoardView.h"
#include "engine/core/Action.h"
#include "engine/graphics/Label.h"
#include "rules/Notification.h"

namespace {

using scenelayout::scaleForHeight;
using scenelayout::shrinkToWidth;

constexpr const char* kFont = "11FontNoShadow.fnt";
constexpr engine::Color3B kStartColour{255, 0, 0};
// Over the tiles it crosses (a locked row's tiles hid "LOCKOUT!"), under the buttons and panels.
constexpr int kLabelZ = 6;

constexpr double kSlide = 0.2;
constexpr double kQuickHold = 0.7;
constexpr double kNormalHold = 1.25;
// Equal to kSlide, so the label leans for exactly as long as it slides in; change the two
// together.
constexpr double kSkewHold = 0.2;
constexpr double kSkewOvershoot = 0.15;
constexpr double kSkewSettle = 0.1;
constexpr float kSkew = 10.0f;
constexpr float kMaxTileWidths = 6.0f;
constexpr float kSelectorDrop = 0.35f; // of the label's height: room for the selector fuse
constexpr float kMultiColourPeriod = 0.1f;

} // namespace

void NotificationQueue::build() {
    const BoardView& s = view_;
    const float tileH = s.tileSize.height;
    // The text only serves to measure the font's height; check() replaces it before each move.
    auto made = host_.notificationApp()->createLabel(kFont, "GREAT!");
    const float naturalHeight = made->getContentSize().height;
    scale = scaleForHeight(tileH, naturalHeight);
    made->setScale(scale);
    made->setAnchorPoint(engine::Vec2(0.0f, 0.0f));
    made->setColor(kStartColour);
    const float shownHeight = naturalHeight * scale;
    // Tile height rescaled from the blank's scale to the centre tile's; a zero blankScale falls
    // back to a ratio of 1 rather than dividing by it.
    const float centreHeight = tileH * (s.blankScale > 0.0f ? s.centreScale / s.blankScale : 1.0f);
    const float centreBottom = s.centrePos.y - 0.5f * centreHeight;
    const float bottomLabelTop =
        s.labelDown ? s.labelDown->getBoundingBox().getMaxY() : s.boardCentre.y - 4.0f * 1.2f * tileH;
    // Centred halfway between the centre tile and the bottom row's label.
    float y = 0.5f * (centreBottom + bottomLabelTop) - 0.5f * shownHeight;
    if (host_.selectorGame()) y -= kSelectorDrop * shownHeight;
    made->setPosition(-0.5f * s.winSize.width, y);
    label = host_.notificationLayer().addChild(std::move(made), kLabelZ);
    queue.reserve(8);
    shown.reserve(256); // a long game's worth, so showing one takes no new room
}

std::string NotificationQueue::textOf(const rules::Notification& n) const {
    GameApp* app = host_.notificationApp();
    using rules::Note;
    switch (n.note) {
    case Note::Nice:
        return app->getLS("NICE");
    case Note::Great:
        return app->getLS("GREAT");
    case Note::Awesome:
        return app->getLS("AWESOME");
    case Note::Amazing:
        return app->getLS("AMAZING");
    case Note::Perfect:
        return app->getLS("PERFECT");
    case Note::Double:
        return app->getLS("DOUBLE11");
    case Note::Triple:
        return app->getLS("TRIPLE11");
    case Note::Quad:
        return app->getLS("QUAD11");
    case Note::Points:
        return "+" + std::to_string(n.value);
    case Note::PlusTiles:
        // A host text with a number in it is checked and filled by our own formatter.
        return app->getLSCounted("PLUSTILES", n.value);
    case Note::ClearPlusOne:
        return app->getLS("CLEARPLUSONE");
    // An empty text still takes a full move, so it works as a pause: 0.2 + 0.7 + 0.2 = 1.1 seconds
    // when quick, 1.65 otherwise.
    case Note::Blank:
        return std::string();
    case Note::PerfectPlusOne:
        return app->getLS("PERFECTPLUSONE");
    case Note::NotPerfect:
        return app->getLS("NOTPERFECT11");
    case Note::MinusOneTile:
        return app->getLS("MINUSONETILE");
    case Note::Lockout:
        return app->getLS("LOCKOUT");
    case Note::Unlocked:
        return app->getLS("UNLOCKED");
    }
    return std::string();
}

// On an idle label the first note starts at once and the others wait in order.
void NotificationQueue::addAll(const rules::Notifications& notes) {
    for (const rules::Notification& note : notes)
        add(textOf(note), note.quick);
}

void NotificationQueue::add(const std::string& text, bool quick) {
    queue.emplace_back(text, quick);
    check();
}

bool NotificationQueue::isMoving() const {
    // The label's own actions are the lock: while they run (or are paused) it is taken.
    return label && label->getNumberOfRunningActions() > 0;
}

void NotificationQueue::check() {
    const BoardView& s = view_;
    // Held texts stay queued, and a check() after the hold ends is needed to start them.
    if (host_.notificationsHeld()) return;
    if (queue.empty() || !label || isMoving()) return;

    // A copy, so both values stay valid after the entry is erased below.
    const auto [text, quick] = queue.front();
    const float screenWidth = s.winSize.width;
    // Undoes the shrinking a long previous text may have left.
    label->setScale(scale);
    label->setString(text);
    label->setPositionX(-0.5f * screenWidth);
    shown.push_back(text);

    const std::string& lockout = host_.notificationApp()->getLS("LOCKOUT");
    // The queue keeps only text, so a lockout is recognised by its translated wording.
    if (!lockout.empty() && text == lockout) {
        label->setColor(lockoutColour);
    } else {
        host_.tintThroughRows(label, kMultiColourPeriod);
    }
    shrinkToWidth(label, kMaxTileWidths * s.tileSize.width);

    label->setSkewX(-kSkew);
    label->runAction(engine::sequence(engine::delayTime(kSkewHold),
                                      engine::skewTo(kSkewOvershoot, kSkew, 0.0f),
                                      engine::skewTo(kSkewSettle, 0.0f, 0.0f)));
    const float y = label->getPositionY();
    // Measured after shrinking; the anchor is the left edge, so centring subtracts half of this
    // width.
    const float width = label->getContentSize().width * std::fabs(label->getScaleX());
    // Runs beside the skew sequence, which ends after 0.45 seconds, well before the exit lean at
    // 0.9 at the earliest. The callback captures this, so the queue object must outlive the move.
    label->runAction(engine::sequence(
        engine::moveTo(kSlide, engine::Vec2(screenWidth / 2.0f - width / 2.0f, y)),
        engine::delayTime(quick ? kQuickHold : kNormalHold), engine::skewTo(0.0, -kSkew, 0.0f),
        engine::moveTo(kSlide, engine::Vec2(1.5f * screenWidth, y)),
        engine::callFunc([this] { finishMove(); })));
    queue.erase(queue.begin());
}

void NotificationQueue::finishMove() {
    // Also ends the multi-colour tint, which would otherwise keep the label taken.
    if (label) label->stopAllActions();
    // Must follow the stop, since isMoving() counts any running action and would block the next
    // text.
    check();
}
