#include "app/StoreNoticeBanner.h"

#include <algorithm>

#include "app/GameApp.h"
#include "engine/core/Director.h"
#include "engine/graphics/Label.h"
#include "engine/graphics/LayerColor.h"

namespace {

// Above every overlay a scene has (the hourglass shade is 10000).
constexpr int bannerZOrder = 20000;
constexpr uint8_t backdropOpacity = 200;
constexpr float lineHeightOfWindow = 0.028f; // of the window height
constexpr float widthOfWindow = 0.88f;
constexpr float centreOfWindow = 0.86f; // up the window, clear of the board and the menus' buttons

} // namespace

std::string StoreNoticeBanner::textFor(GameApp& app, engine::StoreNotice notice) {
    const char* key = cannotSaveKey;
    const char* fallback = "PROGRESS CANNOT BE SAVED RIGHT NOW";
    switch (notice) {
    case engine::StoreNotice::RestoredFromPrevious:
        key = restoredKey;
        fallback = "PROGRESS RESTORED FROM THE LAST GOOD COPY";
        break;
    case engine::StoreNotice::CannotWrite:
        break;
    case engine::StoreNotice::StartedAfresh:
        key = startedAfreshKey;
        fallback = "SAVED PROGRESS COULD NOT BE READ: STARTING AFRESH";
        break;
    case engine::StoreNotice::GameNotRestored:
        key = gameNotRestoredKey;
        fallback = "THE GAME IN PROGRESS COULD NOT BE RESTORED";
        break;
    case engine::StoreNotice::GameNotKept:
        key = gameNotKeptKey;
        fallback = "THE GAME IN PROGRESS CANNOT BE KEPT RIGHT NOW";
        break;
    }
    const std::string& hosted = app.getLS(key);
    // Unlike a caption, this one must not be blank: the player would never learn of it.
    return hosted.empty() ? std::string(fallback) : hosted;
}

void StoreNoticeBanner::update(GameApp& app, float dt) {
    engine::StoreNotice notice{};
    while (engine::takeStoreNotice(notice))
        waiting_.push_back(textFor(app, notice));
    if (text_.empty() && waiting_.empty()) return; // every frame of a healthy disk: nothing to do

    engine::Scene* scene = engine::Director::get().getRunningScene();
    engine::Node* shown = scene ? scene->getChildByTag(kTag) : nullptr;
    if (!text_.empty()) {
        left_ -= dt;
        if (left_ > 0.0f) {
            // A new scene came in: the banner goes on on it for the rest of its time.
            if (scene && !shown) attach(app);
            return;
        }
        if (shown) shown->removeFromParent();
        text_.clear();
    }
    if (waiting_.empty() || !scene) return;
    text_ = std::move(waiting_.front());
    waiting_.pop_front();
    left_ = kShowSeconds;
    attach(app);
}

void StoreNoticeBanner::attach(GameApp& app) {
    engine::Scene* scene = engine::Director::get().getRunningScene();
    if (!scene) return;
    const engine::Size win = engine::Director::get().getWinSize();
    auto label = app.createLabel("11FontNoShadow.fnt", "A");
    const float letterHeight = label->getBoundingBox().size.height;
    const float scale = letterHeight > 0.0f ? lineHeightOfWindow * win.height / letterHeight : 1.0f;
    label->setAlignment(engine::TextHAlignment::Center);
    label->setMaxLineWidth(widthOfWindow * win.width / scale);
    label->setString(text_);
    label->setScale(scale);
    label->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    const float height = std::max(label->getBoundingBox().size.height, 1.0f) + lineHeightOfWindow * win.height;

    auto backdrop = engine::LayerColor::create(engine::Color4B(0, 0, 0, backdropOpacity), win.width, height);
    backdrop->setCascadeOpacityEnabled(false);
    backdrop->setPosition(0.0f, centreOfWindow * win.height - 0.5f * height);
    backdrop->setName("storeNotice");
    label->setPosition(0.5f * win.width, 0.5f * height);
    backdrop->addChild(std::move(label));
    scene->addChild(std::move(backdrop), bannerZOrder, kTag);
}
