/*
 * Builds one JSON object from three sources: the simulator's probes of the running scene, the
 * engine's settings and asset counters, and the window facts the caller passes in. The writers
 * share a single sim::Json and append to it in call order, so each key must be followed at once by
 * its value, and each begin needs its matching end before the next key.
 */
#include "StateDump.h"

#include <variant>

#include "Json.h"
#include "SceneProbe.h"
#include "board/PlayScene.h"
#include "engine/core/Director.h"
#include "engine/core/FileUtils.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "engine/storage/SettingsStore.h"
#include "tile/GameTile.h"

namespace desktop {
namespace {

void writePoint(sim::Json& json, engine::Vec2 p) {
    json.beginArray().value(static_cast<double>(p.x)).value(static_cast<double>(p.y)).endArray();
}

// A node's position is in its parent's space, so it is the parent that converts it; a node without
// a parent is taken to be in world space already.
engine::Vec2 worldPosition(const engine::Node* node) {
    const engine::Node* parent = node->getParent();
    return parent ? parent->convertToWorldSpace(node->getPosition()) : node->getPosition();
}

// Where the play scene's board lies on screen, so a test can aim a real pointer at it and
// look for it in a screenshot.
void writeGeometry(sim::Json& json) {
    const engine::Size win = engine::Director::get().getWinSize();
    json.beginObject();
    json.key("gameSize")
        .beginArray()
        .value(static_cast<double>(win.width))
        .value(static_cast<double>(win.height))
        .endArray();
    // On any other scene the cast gives null and the object holds gameSize alone, so a reader must
    // check that the board keys exist.
    if (auto* scene = dynamic_cast<PlayScene*>(engine::Director::get().getRunningScene())) {
        json.key("boardCentre");
        writePoint(json, scene->probe().view.boardCentre);
        json.key("tileSize")
            .beginArray()
            .value(static_cast<double>(scene->probe().view.tileSize.width))
            .value(static_cast<double>(scene->probe().view.tileSize.height))
            .endArray();
        json.key("centreTile");
        writePoint(json, scene->probe().view.centrePos);
        // The order must match the direction numbers rowForDirection takes: 0 up, 1 right, 2 down,
        // 3 left.
        static const char* const kDirections[4] = {"up", "right", "down", "left"};
        json.key("slots").beginObject();
        for (int d = 0; d < 4; ++d) {
            // Empty slots and tiles without a blankSkeleton are left out rather than written as
            // null, so an array may be shorter than its row and an index in it does not identify a
            // slot.
            json.key(kDirections[d]).beginArray();
            // A tile node sits at the origin; its pictures carry the slot's position.
            for (const GameTile* tile : scene->probe().view.rowForDirection(d))
                if (tile && tile->blankSkeleton) writePoint(json, worldPosition(tile->blankSkeleton));
            json.endArray();
        }
        json.endObject();
    }
    json.endObject();
}

} // namespace

std::string stateDump(const WindowFacts& facts) {
    sim::Json json;
    json.beginObject();
    json.key("t").value(facts.gameSeconds);
    json.key("scene").value(sim::runningSceneName());
    json.key("page").value(sim::visiblePage());
    json.key("focus").value(sim::focusedControl());
    json.key("game");
    sim::writeGameState(json);
    json.key("buttons");
    sim::writeButtons(json);
    json.key("texts");
    sim::writeTexts(json);
    json.key("settings").beginObject();
    // Values keep their stored type in the JSON. The last branch takes whatever is neither bool
    // nor int32_t for a string; std::get would throw on another alternative, so a new setting type
    // needs its own branch here.
    for (const auto& [key, value] : engine::settingsStore().contents()) {
        json.key(key);
        if (const bool* b = std::get_if<bool>(&value))
            json.value(*b);
        else if (const int32_t* i = std::get_if<int32_t>(&value))
            json.value(static_cast<int64_t>(*i));
        else
            json.value(std::get<std::string>(value));
    }
    json.endObject();
    json.key("missingAssets").value(engine::missingAssetCount());
    json.key("geometry");
    writeGeometry(json);
    json.key("window").beginObject();
    json.key("frames").value(static_cast<int64_t>(facts.framesDrawn));
    json.key("drawCalls").value(facts.drawCalls);
    json.key("quads").value(facts.quads);
    json.key("renderer").value(facts.renderer);
    json.key("dialogs").beginArray();
    for (const std::string& d : facts.dialogs)
        json.value(d);
    json.endArray();
    json.endObject();
    json.endObject();
    return json.str();
}

} // namespace desktop
