/*
 * Works out a suggested direction for the current board and shows it as a pulsing glow and a
 * nudging arrow. A request is turned down unless the board is at rest and open to input; otherwise
 * a solver picks the direction and a single marker node, added to the scene on first use, is
 * filled afresh. The marker keeps a copy of the rows and the queue it was made for. Its per-frame
 * update compares them with the live board and hides the marker when they differ or its time is
 * up.
 */
#include "board/HintMarker.h"

#include <algorithm>
#include <memory>

#include "board/BoardView.h"
#include "board/GameScene.h"
#include "board/GameSceneProbe.h"
#include "board/InstructionPanel.h"
#include "engine/core/Action.h"
#include "engine/core/Log.h"
#include "engine/graphics/Label.h"
#include "engine/graphics/Sprite.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "rules/BoardState.h"
#include "rules/Placement.h"
#include "solver/StrongPlayer.h"
#include "tile/GameTile.h"

namespace {

// The hint's own seed: the same board gets the same hint, in a game and in its replay.
constexpr uint32_t kHintSeed = 0x48494E54u;
constexpr float kFadeSeconds = 0.25f;
constexpr float kPulseSeconds = 0.3f;
constexpr uint8_t kGlowOpacity = 150;

// Indexed by direction, in the same order as kStep in show; the two have to change together.
const char* const kDirectionNames[] = {"up", "right", "down", "left"};

// A bounding box is in the parent's space, so the parent's transform takes it to world space; a
// node without a parent is used as it is.
engine::Vec2 worldCentre(const engine::Node* node) {
    engine::Rect box = node->getBoundingBox();
    if (const engine::Node* parent = node->getParent()) box = parent->nodeToWorldTransform().applyToRect(box);
    return engine::Vec2(box.getMidX(), box.getMidY());
}

float ratio(float a, float b) {
    return b > 0.0f ? a / b : 1.0f;
}

} // namespace

int HintMarker::request(GameScene& scene) {
    const rules::BoardState& board = scene.board;
    const bool live = scene.phase() == PlayPhase::Playing && scene.inputEnabled && !scene.probe().panel.shown &&
                      board.settled() && !board.ended;
    if (!live) {
        engine::logAt(engine::LogLevel::Info, "hint: the board takes no hint now");
        return -1;
    }
    // Made anew for each request, so the draws of an earlier hint cannot change this one.
    solver::StrongPlayer player(solver::kDefaultStrength, kHintSeed);
    const int direction = player.choose(board);
    engine::logAt(engine::LogLevel::Info, "hint: %s", kDirectionNames[direction & 3]);
    auto* marker = dynamic_cast<HintMarker*>(scene.getChildByTag(kTag));
    if (!marker) {
        auto made = std::make_unique<HintMarker>();
        // Above the tiles and their labels, below the panels and the results.
        marker = static_cast<HintMarker*>(scene.addChild(std::move(made), GameScene::kCentreTileZ + 1, kTag));
    }
    marker->show(scene, direction);
    return direction;
}

// The marker stays in the scene after it hides, so finding it is not enough: hide sets direction_
// to -1, and that is what comes back then.
int HintMarker::shownDirection(const PlayScene& scene) {
    const auto* marker = dynamic_cast<const HintMarker*>(scene.getChildByTag(kTag));
    return marker ? marker->direction_ : -1;
}

// Also called while an older hint is still up, so it first clears the old sprites, actions and
// clock; a fade-out left running would take the new hint away early.
void HintMarker::show(GameScene& scene, int direction) {
    scene_ = &scene;
    direction_ = direction;
    shownFor_ = 0.0f;
    rows_ = scene.board.rows;
    queue_ = scene.board.queue;
    removeAllChildren();
    arrow_ = glow_ = nullptr;
    stopAllActions();
    setOpacity(0);
    setVisible(true);

    const BoardView& view = scene.probe().view;
    engine::Label* label = view.labelForDirection(direction);
    const engine::Color3B colour = label ? label->getColor() : engine::Color3B{255, 255, 255};
    const float tileWidth = std::max(1.0f, view.tileSize.width);

    static constexpr float kStep[4][2] = {{0, 1}, {1, 0}, {0, -1}, {-1, 0}};
    const engine::Vec2 outwards(kStep[direction & 3][0], kStep[direction & 3][1]);

    // The glow on the slot the centre tile would land in; the arrow just inside it, pointing at
    // it. A full row (a lock-out the player cannot avoid) has no slot: the arrow leaves the
    // centre tile towards the row.
    engine::Vec2 arrowAt =
        view.centrePos + outwards * (0.5f * view.centreScale * tileWidth + 0.6f * tileWidth);
    const int slot = rules::firstFreeSlot(scene.board.row(direction));
    const BoardView::Row& row = view.rowForDirection(direction);
    // Without a free slot, or a tile in the view to match it, glow_ stays null and the arrow keeps
    // its place beside the centre tile.
    if (slot >= 0 && static_cast<size_t>(slot) < row.size() && row[static_cast<size_t>(slot)] &&
        row[static_cast<size_t>(slot)]->blankSkeleton) {
        const engine::Vec2 at = worldCentre(row[static_cast<size_t>(slot)]->blankSkeleton);
        auto glow = engine::Sprite::createWithSpriteFrameName("tabSquare.png");
        glow->setColor(colour);
        glow->setScale(ratio(1.3f * tileWidth, glow->getContentSize().width));
        glow->setPosition(at);
        glow->setOpacity(kGlowOpacity);
        // scaleTo takes absolute scales, so the pulse runs between the fitted scale and 1.12 times
        // it, not around 1.
        const float scale = glow->getScaleX();
        glow->runAction(engine::repeatForever(engine::sequence(engine::scaleTo(kPulseSeconds, 1.12f * scale),
                                                               engine::scaleTo(kPulseSeconds, scale))));
        glow_ = static_cast<engine::Sprite*>(addChild(std::move(glow)));
        // Steps back from the slot towards the centre: for Up with tiles 100 wide and the slot at
        // (200, 500), the arrow sits at (200, 405).
        arrowAt = at + outwards * (-0.95f * tileWidth);
    }

    // Right and left are the page arrows as drawn; up and down each turn one a quarter.
    const bool leftwards = direction == GameScene::Left || direction == GameScene::Down;
    auto arrow =
        engine::Sprite::createWithSpriteFrameName(leftwards ? "pageLeftArrow.png" : "pageRightArrow.png");
    arrow->setColor(colour);
    arrow->setScale(ratio(0.8f * tileWidth, arrow->getContentSize().height));
    if (direction == GameScene::Up || direction == GameScene::Down) arrow->setRotation(-90.0f);
    arrow->setPosition(arrowAt);
    // The same distance out and back, so the repeated nudge does not drift.
    const engine::Vec2 nudge = outwards * (0.15f * tileWidth);
    arrow->runAction(engine::repeatForever(engine::sequence(engine::moveBy(kPulseSeconds, nudge),
                                                            engine::moveBy(kPulseSeconds, nudge * -1.0f))));
    arrow_ = static_cast<engine::Sprite*>(addChild(std::move(arrow)));

    // The parts add up to kShowSeconds: 0.25 in, 1.3 held and 0.25 out make 1.8.
    runAction(engine::sequence(engine::fadeIn(kFadeSeconds),
                               engine::delayTime(kShowSeconds - 2 * kFadeSeconds),
                               engine::fadeOut(kFadeSeconds)));
    scheduleUpdate();
}

void HintMarker::hide() {
    direction_ = -1;
    stopAllActions();
    removeAllChildren();
    arrow_ = glow_ = nullptr;
    setVisible(false);
    unscheduleUpdate();
}

// Keeps its own clock beside the fade, because hide also has to reset the direction and free the
// sprites. After hide the negative direction makes any further call return at once.
void HintMarker::update(float dt) {
    if (direction_ < 0 || !scene_) return;
    shownFor_ += dt;
    const rules::BoardState& board = scene_->board;
    // The hint is for one board: it goes with its time, or as soon as that board changes.
    const bool stale = !board.settled() || board.ended || board.rows != rows_ || board.queue != queue_;
    if (shownFor_ >= kShowSeconds || stale) hide();
}
