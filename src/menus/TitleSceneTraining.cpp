// The daily-training page and the date check that opens it. For now the page holds its back
// button and header; the daily levels, ticks, streak and calendar come with the training issue.

#include "app/GameApp.h"
#include "daily/DailyCalendar.h"
#include "engine/graphics/Label.h"
#include "engine/graphics/Sprite.h"
#include "host/CrossPlat.h"
#include "menus/MenuLayout.h"
#include "menus/TitleScene.h"

using menus::heightOf;
using menus::widthOf;

namespace {

constexpr float headerLabelRaise = 0.045f; // of the header's width, as on the title page
constexpr float trainingTileScale = 1.25f; // × the background's base scale
constexpr const char* trainingTileImage = "bgBrainTraining.png";

} // namespace

void TitleScene::buildTrainingElements() {
    trainingPage = addChild(engine::Node::create<engine::Node>(), pageZOrder);
    trainingBody = trainingPage->addChild(engine::Node::create<engine::Node>());
    trainingBackButton = buildBackButton(trainingPage);

    auto header = engine::Sprite::createWithSpriteFrameName("dailyButton.png");
    header->setScale(dailyButton->getScaleX(), dailyButton->getScaleY());
    const float backTop = trainingBackButton->getPositionY() + heightOf(trainingBackButton) / 2.0f;
    header->setPosition(winSize.width / 2.0f, backTop - heightOf(header.get()) / 2.0f);
    trainingHeader = trainingPage->addChild(std::move(header), 1);

    auto label = app->createLabel("11FontShadow.fnt", app->getLS("DAILY_BRAIN_TRAINING"));
    label->setAlignment(engine::TextHAlignment::Center);
    label->setScale(dailyLabel->getScaleX());
    label->setPosition(trainingHeader->getPositionX(),
                       trainingHeader->getPositionY() + headerLabelRaise * widthOf(trainingHeader));
    trainingHeaderLabel = trainingPage->addChild(std::move(label), 1);

    // The date answers run the transition on whichever title scene is running.
    daily::onTrainingTransition = [](engine::Scene& scene) {
        if (auto* title = dynamic_cast<TitleScene*>(&scene)) title->finishTrainingTransition();
    };
    trainingPage->setVisible(false);
}

void TitleScene::changeToTraining() {
    // The page opens when the host's answer has been processed (finishTrainingTransition).
    if (app->crossPlat) app->crossPlat->checkCalendarDate();
}

void TitleScene::finishTrainingTransition() {
    app->removeHourglass();
    if (!app->calendarDateReady) {
        if (app->crossPlat) app->crossPlat->showNoInternetToast();
        return;
    }
    showOnly(trainingPage);
    if (trainingBody) trainingBody->setVisible(true);
    background.setTileImage(trainingTileImage, trainingTileScale * background.bgTileBaseScale);
}

void TitleScene::hideCalendar() {
    if (calendarNode) calendarNode->removeFromParent();
    calendarNode = nullptr;
    if (trainingBody) trainingBody->setVisible(true);
}

void TitleScene::tapTrainingPage(engine::Vec2 p) {
    if (isHit(trainingBackButton, p)) {
        if (calendarNode)
            buttonPress(trainingBackButton, [this] { hideCalendar(); });
        else
            buttonPress(trainingBackButton, [this] { changeToTitle(); });
        return;
    }
    // Anywhere else closes an open calendar at once, without a press.
    if (calendarNode) hideCalendar();
}
