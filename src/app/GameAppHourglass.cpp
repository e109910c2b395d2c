// The waiting overlay shown while the host looks up today's date.

#include <algorithm>
#include <memory>

#include "app/GameApp.h"
#include "engine/core/Director.h"
#include "engine/graphics/LayerColor.h"
#include "engine/skeleton/SkeletonAnimation.h"

namespace {

constexpr int overlayZOrder = 10000;
constexpr uint8_t overlayOpacity = 70;

} // namespace

void GameApp::addHourglass() {
    removeHourglass();
    engine::Director& director = engine::Director::get();
    engine::Scene* scene = director.getRunningScene();
    if (!scene || (scene->getSceneTag() != SceneTags::title && scene->getSceneTag() != SceneTags::game))
        return;

    engine::Size win = director.getWinSize();
    auto layer = engine::LayerColor::create(engine::Color4B(0, 0, 0, overlayOpacity));
    // Only the shade is see-through; the hourglass on it is drawn in full.
    layer->setCascadeOpacityEnabled(false);
    auto hourglass = engine::SkeletonAnimation::createWithBinaryFile("hourglass.skel", "spine.atlas");
    float width = hourglass->getBoundingBox().size.width;
    if (width > 0.0f) hourglass->setScale(0.5f * win.width / width);
    float height = hourglass->getBoundingBox().size.height;
    hourglass->setPosition(0.5f * win.width, 0.5f * win.height - 0.5f * height);
    hourglass->setAnimation(0, "hourglass", true);
    layer->addChild(std::move(hourglass), overlayZOrder);
    hourglassOverlay = scene->addChild(std::move(layer), overlayZOrder);
}

void GameApp::removeHourglass() {
    // The overlay is a child of the scene it was put on. Only touch it while that scene still
    // runs: a replaced scene has been destroyed with it, and the reference would dangle.
    engine::Scene* scene = engine::Director::get().getRunningScene();
    if (scene && hourglassOverlay) {
        const auto& children = scene->getChildren();
        bool onScene =
            std::any_of(children.begin(), children.end(), [this](const std::unique_ptr<engine::Node>& child) {
                return child.get() == hourglassOverlay;
            });
        if (onScene) hourglassOverlay->removeFromParent();
    }
    hourglassOverlay = nullptr;
}
