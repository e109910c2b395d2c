/*
 * Asks the Director for the running scene on each call and reports it as strings, numbers or JSON,
 * keeping no scene pointer in between. A dynamic_cast decides what can be read: GameScene gives
 * the play state, TitleScene and GameScene the focus, InspectableScene the page and the tappable
 * controls. When no fitting scene runs, the answer is an empty string, false, a default distance,
 * null or an empty container. The public writers add exactly one JSON value, so they can directly
 * follow Json::key().
 */
#include "SceneProbe.h"

#include <functional>

#include "Json.h"
#include "app/GameApp.h"
#include "app/InspectableScene.h"
#include "board/GameScene.h"
#include "engine/core/Director.h"
#include "engine/graphics/Label.h"
#include "menus/TitleScene.h"
#include "tile/GameTile.h"

namespace sim {
namespace {

// Null when no scene runs or the running one is of another type; callers must test it before use.
GameScene* playScene() { return dynamic_cast<GameScene*>(engine::Director::get().getRunningScene()); }

// A null tile is written as {}, so an empty place still takes up its position in the array.
void writeTile(Json& json, const GameTile* tile) {
    json.beginObject();
    if (tile) {
        json.key("n").value(tile->tileNumber);
        json.key("stuck").value(tile->isStuck);
        json.key("mimic").value(tile->isMimic);
        json.key("star").value(tile->isStar);
    }
    json.endObject();
}

// Indexed by direction number, clockwise from up; Simulator::swipe uses the same numbering.
const char* const kDirections[4] = {"up", "right", "down", "left"};

// One hidden ancestor is enough to hide the node. A null node would count as visible, so test for
// null before calling.
bool visibleInScene(const engine::Node* node) {
    for (const engine::Node* n = node; n; n = n->getParent())
        if (!n->isVisible()) return false;
    return true;
}

} // namespace

std::string runningSceneName() {
    engine::Scene* scene = engine::Director::get().getRunningScene();
    if (!scene) return "";
    // The type is tested before the tag, so a play scene is "game" whatever tag it carries.
    if (dynamic_cast<GameScene*>(scene)) return "game";
    switch (scene->getSceneTag()) {
    case SceneTags::title: return "title";
    case SceneTags::splash: return "splash";
    default: return scene->getName();
    }
}

// Both scene types may have no keyFocus object, which reads the same as nothing being focused.
std::string focusedControl() {
    engine::Scene* scene = engine::Director::get().getRunningScene();
    if (auto* game = dynamic_cast<GameScene*>(scene)) return game->keyFocus ? game->keyFocus->focusedName() : "";
    if (auto* title = dynamic_cast<TitleScene*>(scene)) return title->keyFocus ? title->keyFocus->focusedName() : "";
    return "";
}

std::string visiblePage() {
    auto* inspectable = dynamic_cast<InspectableScene*>(engine::Director::get().getRunningScene());
    return inspectable ? inspectable->visiblePageName() : std::string();
}

void writeGameState(Json& json) {
    GameScene* s = playScene();
    if (!s) {
        // The caller has already written the key, so a value must follow even without a play
        // scene.
        json.null();
        return;
    }
    json.beginObject();
    json.key("goalType").value(s->goalType);
    json.key("goalValue").value(s->board.setup.goalValue);
    json.key("goalProgress").value(s->board.score.goalProgress);
    json.key("levelIndex").value(s->levelIndex);
    json.key("endless").value(s->isEndlessMode);
    json.key("daily").value(s->isDailyMode);
    json.key("ended").value(s->gameEnded());
    json.key("won").value(s->gameWon);
    json.key("inputEnabled").value(s->inputEnabled);
    json.key("tutorialStep").value(s->tutorial.tutorialStep);
    json.key("rows").beginObject();
    for (int d = 0; d < 4; ++d) {
        json.key(kDirections[d]).beginArray();
        for (const GameTile* tile : s->rowForDirection(d)) writeTile(json, tile);
        json.endArray();
    }
    json.endObject();
    json.key("locked").beginObject();
    for (int d = 0; d < 4; ++d) json.key(kDirections[d]).value(s->isDirectionLocked(d));
    json.endObject();
    json.key("labels").beginObject();
    for (int d = 0; d < 4; ++d) {
        engine::Label* label = s->labelForDirection(d);
        json.key(kDirections[d]).value(label ? label->getString() : std::string());
    }
    json.endObject();
    json.key("queue").beginArray();
    // Three entries in fixed order, centre tile first; a missing tile stays in place as {}.
    writeTile(json, s->centreTile);
    writeTile(json, s->nextTile);
    writeTile(json, s->thirdTile);
    json.endArray();
    json.key("timeLeft").value(static_cast<double>(s->board.timeLeft));
    json.key("notifications").beginArray();
    for (const std::string& text : s->notifications.shown) json.value(text);
    json.endArray();
    json.key("results").value(s->results.resultsTitle);
    json.endObject();
}

void writeButtons(Json& json) {
    json.beginObject();
    engine::Scene* scene = engine::Director::get().getRunningScene();
    if (auto* inspectable = dynamic_cast<InspectableScene*>(scene)) {
        for (const auto& [name, node] : inspectable->tappableControls()) {
            if (!node || !visibleInScene(node)) continue;
            // The bounding box is in the parent's coordinates, so the parent's transform brings it
            // to the screen; the node's own transform would count its position twice. A node
            // without a parent needs no conversion.
            engine::Rect box = node->getParent()
                                   ? node->getParent()->nodeToWorldTransform().applyToRect(node->getBoundingBox())
                                   : node->getBoundingBox();
            json.key(name).beginArray().value(static_cast<double>(box.origin.x)).value(static_cast<double>(box.origin.y))
                .value(static_cast<double>(box.size.width)).value(static_cast<double>(box.size.height)).endArray();
        }
    }
    json.endObject();
}

namespace {

// Walks the tree the way drawing does: hidden nodes hide their children, opacity passes down
// where the node cascades it.
void writeVisibleLabels(Json& json, const engine::Node& node, uint8_t parentOpacity) {
    if (!node.isVisible()) return;
    // The product is rescaled to 0..255 and rounded down: 128 under a parent at 128 gives 16384 /
    // 255 = 64. Faint products can reach 0, and such a label is left out.
    const auto opacity = static_cast<uint8_t>((static_cast<unsigned>(node.getOpacity()) * parentOpacity) / 255u);
    if (const auto* label = dynamic_cast<const engine::Label*>(&node);
        label && opacity > 0 && !label->getString().empty()) {
        const engine::Size size = label->getContentSize();
        // Here the rectangle is the label's own content area starting at 0,0, so the label's own
        // transform applies, unlike the parent's in writeButtons.
        const engine::Rect box =
            label->nodeToWorldTransform().applyToRect(engine::Rect(0, 0, size.width, size.height));
        if (box.size.width > 0.0f && box.size.height > 0.0f) {
            json.beginObject().key("text").value(label->getString()).key("box").beginArray();
            json.value(static_cast<double>(box.origin.x)).value(static_cast<double>(box.origin.y));
            json.value(static_cast<double>(box.size.width)).value(static_cast<double>(box.size.height));
            json.endArray().endObject();
        }
    }
    // Without cascading the children start again from 255, so a fully transparent node can still
    // have readable labels below it. This is why opacity 0 skips the label but not the descent.
    const uint8_t childOpacity = node.isCascadeOpacityEnabled() ? opacity : 255;
    for (const auto& child : node.getChildren())
        if (child) writeVisibleLabels(json, *child, childOpacity);
}

} // namespace

void writeTexts(Json& json) {
    json.beginArray();
    if (const engine::Scene* scene = engine::Director::get().getRunningScene())
        writeVisibleLabels(json, *scene, 255);
    json.endArray();
}

// On false x and y are left untouched, so the caller can preset a fallback; Simulator::swipe
// presets the window centre.
bool boardCentre(float& x, float& y) {
    GameScene* s = playScene();
    if (!s) return false;
    x = s->boardCentre.x;
    y = s->boardCentre.y;
    return true;
}

bool playSceneTakesSwipes() {
    GameScene* s = playScene();
    return s && s->inputEnabled && !s->gameEnded();
}

bool playSceneTakesArrowKeys() {
    GameScene* s = playScene();
    return s && s->boardTakesArrowKeys();
}

// Returned by value: the caller gets a state object of its own, not a reference into the scene.
rules::BoardState boardStateOf(GameScene& s) {
    return s.board;
}

// Falls back to 80 points when no play scene runs or its threshold is not positive, so the result
// is always above zero.
float swipeDistance() {
    GameScene* s = playScene();
    return s && s->swipeThreshold > 0 ? s->swipeThreshold : 80.0f;
}

} // namespace sim
