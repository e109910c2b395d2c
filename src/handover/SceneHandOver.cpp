/*
 * Keeps the functions that build the play and title scenes and swaps the running scene for what
 * they return. With no maker to call, or one that returns null, a start logs a line, leaves the
 * running scene alone and returns false. An override, while set, wins over the installed play
 * maker.
 */
#include "handover/SceneHandOver.h"

#include <utility>

#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"

namespace handover {

namespace {

struct Makers {
    SceneFactory play;
    SceneFactory title;
    SceneFactory playOverride;
};

Makers& makers() {
    static Makers m;
    return m;
}

bool replaceWith(std::unique_ptr<engine::Scene> scene, const char* what) {
    if (!scene) {
        engine::log("no %s scene could be made; staying on the current scene", what);
        return false;
    }
    engine::Director::get().replaceScene(std::move(scene));
    return true;
}

} // namespace

void installSceneMakers(SceneFactory play, SceneFactory title) {
    makers().play = std::move(play);
    makers().title = std::move(title);
}

void setGameSceneFactory(SceneFactory factory) {
    makers().playOverride = std::move(factory);
}

bool hasGameSceneFactory() {
    return static_cast<bool>(makers().playOverride);
}

bool startGameScene() {
    // The override may be empty and so may the installed maker, hence the second test below.
    const SceneFactory& make = makers().playOverride ? makers().playOverride : makers().play;
    return replaceWith(make ? make() : nullptr, "play");
}

bool startTitleScene() {
    return replaceWith(makers().title ? makers().title() : nullptr, "title");
}

} // namespace handover
