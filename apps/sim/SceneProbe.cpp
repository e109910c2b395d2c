/*
 * Reads the running scene from outside, writes it as JSON for the dump and answers the driver's
 * few questions about the board. Apart from the board copy, which takes the scene it is given, the
 * public functions ask the Director for the running scene afresh and cast it, so nothing is held
 * between calls. The text report works in two passes: the tree is flattened into a list in drawing
 * order, then each label is matched against that list. Position in the list stands for depth on
 * screen, so the list must not be reordered or grow once matching starts.
 */
#include "SceneProbe.h"

#include <algorithm>
#include <functional>
#include <vector>

#include "Json.h"
#include "app/GameApp.h"
#include "app/InspectableScene.h"
#include "board/HintMarker.h"
#include "board/NotificationQueue.h"
#include "board/PlayScene.h"
#include "board/ResultsPanel.h"
#include "board/TutorialScript.h"
#include "engine/core/Director.h"
#include "engine/graphics/Label.h"
#include "engine/graphics/Sprite.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "menus/TitleScene.h"
#include "rules/BoardState.h"
#include "scenery/AnimatedBackground.h"
#include "tile/ColourCue.h"
#include "tile/GameTile.h"

namespace sim {
namespace {

// Null both when no scene runs and when the running one is of another type, since dynamic_cast
// passes a null pointer through; callers test that one pointer.
PlayScene* playScene() {
    return dynamic_cast<PlayScene*>(engine::Director::get().getRunningScene());
}

// An empty slot comes out as {} rather than being left out, so in the queue array the centre, next
// and third tiles keep their positions.
void writeTile(Json& json, const GameTile* tile) {
    json.beginObject();
    if (tile) {
        json.key("n").value(tile->tileNumber);
        json.key("stuck").value(tile->isStuck);
        json.key("mimic").value(tile->isMimic);
        json.key("star").value(tile->isStar);
        // Only while the colour-blind cue is on, so other dumps stay as they were.
        if (tile->colourCue) json.key("cue").value(tile->cueShown());
    }
    json.endObject();
}

// Indexed by direction number. Simulator::swipe and its caller use the same numbers (0 up, 1
// right, 2 down, 3 left), so a change of order here has to be made there too.
const char* const kDirections[4] = {"up", "right", "down", "left"};

bool visibleInScene(const engine::Node* node) {
    for (const engine::Node* n = node; n; n = n->getParent())
        if (!n->isVisible()) return false;
    return true;
}

} // namespace

// The play scene is told by its type, before the tag is looked at; a scene that is none of the
// three reports its own name.
std::string runningSceneName() {
    engine::Scene* scene = engine::Director::get().getRunningScene();
    if (!scene) return "";
    if (dynamic_cast<PlayScene*>(scene)) return "game";
    switch (scene->getSceneTag()) {
    case SceneTags::title:
        return "title";
    case SceneTags::splash:
        return "splash";
    default:
        return scene->getName();
    }
}

std::string focusedControl() {
    engine::Scene* scene = engine::Director::get().getRunningScene();
    if (auto* game = dynamic_cast<PlayScene*>(scene))
        return game->keyFocus ? game->keyFocus->focusedName() : "";
    if (auto* title = dynamic_cast<TitleScene*>(scene))
        return title->keyFocus ? title->keyFocus->focusedName() : "";
    return "";
}

std::string visiblePage() {
    auto* inspectable = dynamic_cast<InspectableScene*>(engine::Director::get().getRunningScene());
    return inspectable ? inspectable->visiblePageName() : std::string();
}

void writeGameState(Json& json) {
    PlayScene* s = playScene();
    if (!s) {
        // The caller has already written the key, so a value must follow; null keeps the document
        // well formed and tells "no game" from a game with empty rows.
        json.null();
        return;
    }
    json.beginObject();
    json.key("goalType").value(s->probe().goalType);
    json.key("goalValue").value(s->board.setup.goalValue);
    json.key("goalProgress").value(s->board.score.goalProgress);
    json.key("levelIndex").value(s->probe().levelIndex);
    json.key("endless").value(s->probe().isEndlessMode);
    json.key("daily").value(s->probe().isDailyMode);
    json.key("ended").value(s->gameEnded());
    json.key("won").value(s->probe().gameWon);
    json.key("inputEnabled").value(s->inputEnabled);
    json.key("tutorialStep").value(s->probe().tutorial.tutorialStep);
    json.key("rows").beginObject();
    for (int d = 0; d < 4; ++d) {
        json.key(kDirections[d]).beginArray();
        for (const GameTile* tile : s->probe().view.rowForDirection(d))
            writeTile(json, tile);
        json.endArray();
    }
    json.endObject();
    json.key("locked").beginObject();
    for (int d = 0; d < 4; ++d)
        json.key(kDirections[d]).value(s->isDirectionLocked(d));
    json.endObject();
    json.key("labels").beginObject();
    for (int d = 0; d < 4; ++d) {
        engine::Label* label = s->probe().view.labelForDirection(d);
        json.key(kDirections[d]).value(label ? label->getString() : std::string());
    }
    json.endObject();
    if (GameApp* app = GameApp::get(); app && app->colourCueOn) {
        json.key("labelCues").beginObject();
        for (int d = 0; d < 4; ++d)
            json.key(kDirections[d]).value(colourcue::rowLabelShape(s->probe().view.labelForDirection(d)));
        json.endObject();
    }
    json.key("queue").beginArray();
    writeTile(json, s->probe().view.centreTile);
    writeTile(json, s->probe().view.nextTile);
    writeTile(json, s->probe().view.thirdTile);
    json.endArray();
    json.key("timeLeft").value(static_cast<double>(s->board.timeLeft));
    // The row a hint shows now; no key while none is on the board, so dumps of games without
    // hints are as they were.
    if (const int hint = HintMarker::shownDirection(*s); hint >= 0)
        json.key("hint").value(std::string(kDirections[hint]));
    json.key("notifications").beginArray();
    for (const std::string& text : s->probe().notifications.shown)
        json.value(text);
    json.endArray();
    json.key("results").value(s->probe().results.resultsTitle);
    json.endObject();
}

void writeButtons(Json& json) {
    json.beginObject();
    engine::Scene* scene = engine::Director::get().getRunningScene();
    if (auto* inspectable = dynamic_cast<InspectableScene*>(scene)) {
        for (const auto& [name, node] : inspectable->tappableControls()) {
            if (!node || !visibleInScene(node)) continue;
            // The bounding box is in the parent's coordinates, so the parent's transform takes it
            // to world points; a node without a parent has nothing to convert.
            engine::Rect box =
                node->getParent()
                    ? node->getParent()->nodeToWorldTransform().applyToRect(node->getBoundingBox())
                    : node->getBoundingBox();
            json.key(name)
                .beginArray()
                .value(static_cast<double>(box.origin.x))
                .value(static_cast<double>(box.origin.y))
                .value(static_cast<double>(box.size.width))
                .value(static_cast<double>(box.size.height))
                .endArray();
        }
    }
    json.endObject();
}

namespace {

// What the walk sees, in drawing order: the labels a player can see, the shapes they may sit on
// (sprites that draw a frame) and the board's tiles.
struct Drawn {
    // writeTexts relies on kind for its cast: an entry marked label holds an engine::Label. The
    // node pointers are borrowed from the scene tree, so entries are good only while the tree
    // stands unchanged.
    enum class Kind { label, shape, tile } kind;
    const engine::Node* node;
    engine::Rect box;
};

engine::Rect worldBox(const engine::Node& node, const engine::Size& size) {
    return node.nodeToWorldTransform().applyToRect(engine::Rect(0, 0, size.width, size.height));
}

bool hasArea(const engine::Rect& box) {
    return box.size.width > 0.0f && box.size.height > 0.0f;
}

float area(const engine::Rect& box) {
    return box.size.width * box.size.height;
}

bool contains(const engine::Rect& box, float x, float y) {
    return x >= box.origin.x && y >= box.origin.y && x <= box.origin.x + box.size.width &&
           y <= box.origin.y + box.size.height;
}

// The overlap is measured on each axis, and both must be above zero. Boxes that only touch do not
// cross: spans 0 to 10 and 10 to 20 give 10 > 10, which is false.
bool crosses(const engine::Rect& a, const engine::Rect& b) {
    return std::min(a.origin.x + a.size.width, b.origin.x + b.size.width) >
               std::max(a.origin.x, b.origin.x) &&
           std::min(a.origin.y + a.size.height, b.origin.y + b.size.height) >
               std::max(a.origin.y, b.origin.y);
}

// The moving squares behind every scene are scenery: no text is drawn on them.
bool isBackdrop(const engine::Node& node) {
    return node.getLocalZOrder() == scenery::AnimatedBackground::tileZOrder;
}

bool shows(const engine::Node* part) {
    return part && part->isVisible() && part->getOpacity() > 0;
}

// Walks the tree the way drawing does (children below zero first, then the node, then the rest,
// each group by z and arrival): hidden nodes hide their children, opacity passes down where the
// node cascades it.
void collectDrawn(std::vector<Drawn>& out, const engine::Node& node, uint8_t parentOpacity) {
    if (!node.isVisible()) return;
    // Opacities multiply as fractions of 255: 128 under a parent at 128 gives 16384 / 255 = 64.
    // The division truncates, so a very faint node under a faint parent reaches 0 and counts as
    // not drawn.
    const auto opacity =
        static_cast<uint8_t>((static_cast<unsigned>(node.getOpacity()) * parentOpacity) / 255u);
    std::vector<const engine::Node*> children;
    for (const auto& child : node.getChildren())
        if (child) children.push_back(child.get());
    std::stable_sort(children.begin(), children.end(), [](const engine::Node* l, const engine::Node* r) {
        return l->getLocalZOrder() < r->getLocalZOrder();
    });
    // Without cascading the children start again from 255, so a label under a fully transparent
    // parent can still be listed. That is why the walk does not stop at opacity 0, only at hidden
    // nodes.
    const uint8_t childOpacity = node.isCascadeOpacityEnabled() ? opacity : 255;
    // One index runs through both loops: the first stops at the first child with z 0 or more, the
    // node adds itself, and the second goes on from there. With children at z -1, 0 and 2 the
    // order is child -1, node, child 0, child 2.
    size_t i = 0;
    for (; i < children.size() && children[i]->getLocalZOrder() < 0; ++i)
        collectDrawn(out, *children[i], childOpacity);
    if (const auto* label = dynamic_cast<const engine::Label*>(&node);
        label && opacity > 0 && !label->getString().empty()) {
        const engine::Rect box = worldBox(*label, label->getContentSize());
        if (hasArea(box)) out.push_back({Drawn::Kind::label, label, box});
    } else if (const auto* sprite = dynamic_cast<const engine::Sprite*>(&node);
               sprite && opacity > 0 && sprite->getSpriteFrame() && !isBackdrop(*sprite)) {
        const engine::Rect box = worldBox(*sprite, sprite->getContentSize());
        if (hasArea(box)) out.push_back({Drawn::Kind::shape, sprite, box});
    } else if (const auto* tile = dynamic_cast<const GameTile*>(&node);
               tile && opacity > 0 && (shows(tile->blankSkeleton) || shows(tile->numberSkeleton))) {
        // A tile's extent is its blank's set-up bounds, whatever its number's art adds.
        const engine::Rect box =
            tile->nodeToWorldTransform().applyToRect(tile->blankSkeleton->getBoundingBox());
        if (hasArea(box)) out.push_back({Drawn::Kind::tile, tile, box});
    }
    for (; i < children.size(); ++i)
        collectDrawn(out, *children[i], childOpacity);
}

bool isAncestor(const engine::Node* ancestor, const engine::Node* node) {
    for (const engine::Node* n = node ? node->getParent() : nullptr; n; n = n->getParent())
        if (n == ancestor) return true;
    return false;
}

// The shape a label is drawn on: the nearest ancestor that draws a frame or is a tile, else the
// last shape drawn before it under its centre (a caption centred on its sibling tab); a sprite
// smaller than the text is an icon beside it, not what it is drawn on.
const Drawn* shapeOf(const std::vector<Drawn>& drawn, size_t at) {
    // The result points into drawn and lasts only as long as the vector is left alone. Both
    // searches look only at entries before the label, as something drawn later cannot lie under
    // it.
    const Drawn& label = drawn[at];
    // Parents are tried from the nearest outwards, so a label in a tile on a panel gets the tile.
    // The test j-- > 0 compares before it counts down, so j runs from at - 1 to 0 without the
    // unsigned index wrapping.
    for (const engine::Node* n = label.node->getParent(); n; n = n->getParent())
        for (size_t j = at; j-- > 0;)
            if (drawn[j].node == n && drawn[j].kind != Drawn::Kind::label) return &drawn[j];
    const float cx = label.box.origin.x + 0.5f * label.box.size.width;
    const float cy = label.box.origin.y + 0.5f * label.box.size.height;
    // No ancestor fits, so the latest earlier sprite under the centre is taken. The area test
    // passes over icons: a 20 by 20 sprite (400) is too small for a text of 60 by 20 (1200), and
    // the search goes on to what lies below.
    for (size_t j = at; j-- > 0;)
        if (drawn[j].kind == Drawn::Kind::shape && contains(drawn[j].box, cx, cy) &&
            area(drawn[j].box) >= area(label.box))
            return &drawn[j];
    return nullptr;
}

void writeBox(Json& json, const engine::Rect& box) {
    json.beginArray().value(static_cast<double>(box.origin.x)).value(static_cast<double>(box.origin.y));
    json.value(static_cast<double>(box.size.width)).value(static_cast<double>(box.size.height)).endArray();
}

} // namespace

void writeTexts(Json& json) {
    std::vector<Drawn> drawn;
    if (const engine::Scene* scene = engine::Director::get().getRunningScene())
        collectDrawn(drawn, *scene, 255);
    json.beginArray();
    for (size_t i = 0; i < drawn.size(); ++i) {
        if (drawn[i].kind != Drawn::Kind::label) continue;
        const Drawn& label = drawn[i];
        json.beginObject().key("text").value(static_cast<const engine::Label*>(label.node)->getString());
        json.key("box");
        writeBox(json, label.box);
        const Drawn* shape = shapeOf(drawn, i);
        if (shape) {
            json.key("shape");
            writeBox(json, shape->box);
        }
        // The tiles it runs into (not the one it is drawn on), and whether it is drawn above them.
        bool anyTile = false;
        for (size_t j = 0; j < drawn.size(); ++j) {
            const Drawn& tile = drawn[j];
            // A plate drawn over the tile covers it: the text is on the plate, not the tile.
            const bool underPlate = shape && shape > &tile;
            // Entries sit in one vector, so comparing addresses compares drawing order. With tile
            // 0, plate 1 and label 2 the plate comes later than the tile and the tile is skipped;
            // a tile at 3 that crosses the label is still listed, with "above" false.
            if (tile.kind != Drawn::Kind::tile || &tile == shape || underPlate ||
                isAncestor(tile.node, label.node) || !crosses(tile.box, label.box))
                continue;
            // The array is opened at the first hit, so a label that crosses no tile has no "tiles"
            // key at all.
            if (!anyTile) json.key("tiles").beginArray();
            anyTile = true;
            json.beginObject().key("box");
            writeBox(json, tile.box);
            json.key("above").value(j < i).endObject();
        }
        if (anyTile) json.endArray();
        json.endObject();
    }
    json.endArray();
}

// x and y are written only on success; Simulator::swipe fills them with the frame's centre first
// and relies on their being left alone here.
bool boardCentre(float& x, float& y) {
    PlayScene* s = playScene();
    if (!s) return false;
    x = s->probe().view.boardCentre.x;
    y = s->probe().view.boardCentre.y;
    return true;
}

bool playSceneTakesSwipes() {
    PlayScene* s = playScene();
    return s && s->inputEnabled && !s->gameEnded();
}

bool playSceneTakesArrowKeys() {
    PlayScene* s = playScene();
    return s && s->boardTakesArrowKeys();
}

rules::BoardState boardStateOf(PlayScene& s) {
    return s.board;
}

// 80 points stand in when no play scene runs or its threshold is not above zero, so a swipe still
// covers some distance.
float swipeDistance() {
    PlayScene* s = playScene();
    return s && s->probe().swipeThreshold > 0 ? s->probe().swipeThreshold : 80.0f;
}

} // namespace sim
