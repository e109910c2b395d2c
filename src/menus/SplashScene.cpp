#include "menus/SplashScene.h"

#include "app/GameApp.h"
#include "engine/core/Director.h"
#include "engine/graphics/LayerColor.h"
#include "engine/graphics/Sprite.h"
#include "host/CrossPlat.h"
#include "handover/SceneHandOver.h"
#include "resume/GameResume.h"

namespace {

constexpr int groundZOrder = -10000;
constexpr int logoZOrder = 5;
constexpr float logoWidthOfWindow = 0.8f;
constexpr float logoWidthOfWindowWide = 0.6f; // iPad-like screens
constexpr float logoDrop = 0.25f;             // of the logo's height, below the centre

} // namespace

bool SplashScene::init() {
    setSceneTag(SceneTags::splash);
    app = GameApp::get();
    winSize = engine::Director::get().getWinSize();

    addChild(engine::LayerColor::create(engine::Color4B(255, 255, 255, 255)), groundZOrder);

    background.createBG11s(this, winSize);
    background.scheduleBgUpdate(this);
    background.createFrameOfSquares(this, scenery::FrameStyle::Splash);

    auto logo = engine::Sprite::createWithSpriteFrameName("splashLogo.png");
    logo->setAnchorPoint(engine::Vec2(0.5f, 0.0f));
    float share = app && app->isiPadAspect() ? logoWidthOfWindowWide : logoWidthOfWindow;
    float contentWidth = logo->getContentSize().width;
    if (contentWidth > 0.0f) logo->setScale(share * winSize.width / contentWidth);
    logo->setPosition(winSize.width / 2.0f,
                      winSize.height / 2.0f - logoDrop * logo->getBoundingBox().size.height);
    splashLogo = addChild(std::move(logo), logoZOrder);

    scheduleOnce([this](float dt) { changeSceneGame(dt); }, handOverDelay, "changeSceneGame");
    return true;
}

void SplashScene::changeSceneGame(float) {
    if (app && app->crossPlat) app->crossPlat->getLevelPathInt();
    // A game that was in progress when the process ended comes back instead (and, should it
    // not play back, the hand-over below happens after all).
    if (resume::splashHandOver(&SplashScene::handOverAsUsual)) return;
    handOverAsUsual();
}

void SplashScene::handOverAsUsual() {
    GameApp* app = GameApp::get();
    int playerLevel = app ? app->getSaveFileLevel() : 0;
    if (playerLevel != 0) {
        handover::startTitleScene();
        return;
    }
    // A fresh install goes straight into the first tutorial level, selected as the level
    // select would select it.
    if (app && !app->selectCampaignLevel(0)) app->currentLevelIndex = 0;
    // Without a play scene the player still gets somewhere: the menus.
    if (!handover::startGameScene()) handover::startTitleScene();
}
