// The menu scene: set-up, the title page, press feedback, the tap router, page changes, the
// Back key and starting games.

#include "menus/TitleScene.h"

#include <algorithm>

#include "app/GameApp.h"
#include "engine/core/Action.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/graphics/Label.h"
#include "engine/graphics/LayerColor.h"
#include "engine/graphics/Sprite.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "handover/SceneHandOver.h"
#include "menus/MenuLayout.h"
#include "model/GoalTypes.h"

using menus::contentCentre;
using menus::heightOf;
using menus::ratio;
using menus::widthOf;

namespace {

constexpr int groundZOrder = -10000;
constexpr int lastLevelPageFrom = 98; // the player level at which the last page opens

// Title page.
constexpr engine::Color3B levelsColour{253, 221, 3};
constexpr engine::Color3B endlessColour{8, 254, 222};
constexpr engine::Color3B optionsColour{255, 162, 0};
constexpr engine::Color3B creditsColour{73, 250, 64};
constexpr int levelsTag = 40;
constexpr int endlessTag = 41;
constexpr int optionsTag = 42;
constexpr int creditsTag = 43;
constexpr int dailyTag = 45;
constexpr float titleButtonScale = 1.14f; // × tabScale
constexpr float buttonRowStep = 1.35f;    // button heights between title buttons
// Two row steps of 1.35 plus one button height: 2.7 + 1 = 3.7. It has to follow buttonRowStep, or
// the daily button no longer lines up with the three rows beside it.
constexpr float dailyHeightInButtons = 3.7f;
constexpr float logoWidthOfWindow = 0.525f;
constexpr float logoWidthOfWindowWide = 0.395f; // iPad-like screens
constexpr float logoRaise = 0.6f;               // of its height, above the centre
constexpr float captionHeightOfButton = 0.725f;
constexpr float foreignCaptionFactor = 0.9f;
constexpr float captionFit = 0.95f;
constexpr float dailyLineDrop = 0.35f;    // of the daily button's height
constexpr float dailyLabelRaise = 0.045f; // of the daily button's width
constexpr float dailyShadowRaise = 0.065f;
constexpr float shadowDrop = 0.142f;

// Press feedback.
constexpr double pressHalfTime = 0.05;
constexpr float pressDepth = 0.2f; // of the node's height

} // namespace

TitleScene::TitleScene() = default;
TitleScene::~TitleScene() = default;

// The values are matched by position, so their order here has to follow the order TitleSceneProbe
// expects.
TitleSceneProbe TitleScene::probe() const {
    return TitleSceneProbe{pages_,   titleView_, levels_,   options_,   endless_,
                           credits_, records_,   training_, background, touchEnabled};
}

// Order matters here. The app comes first, because the title page's builder uses it unchecked; the
// daily opening needs the training page built; the listeners go in at the end, once there are
// pages to tap. Without an app it returns false before a node is added.
bool TitleScene::init() {
    // Tag 1: the date answer looks for it before opening the training page.
    setSceneTag(SceneTags::title);
    app = GameApp::get();
    if (!app) {
        engine::log("title scene: no application object, scene not built");
        return false;
    }
    winSize = engine::Director::get().getWinSize();
    // That overlay belonged to the scene before this one.
    app->hourglassOverlay = nullptr;

    addChild(engine::LayerColor::create(engine::Color4B(255, 255, 255, 255)), groundZOrder);

    touchEnabled = true;
    training_.calendarNode = nullptr;
    // Integer division turns the player level into a page index: level 20 gives 20 / 9 = 2, the
    // third page. The cap gives 98 / 9 = 10, the last of the 11 pages, so a higher level cannot
    // point past the end.
    levels_.currentPage = std::min(app->getSaveFileLevel(), lastLevelPageFrom) / levelsPerPage;
    levels_.pageCount = 11;

    // Skipped when track 0 is already current and has an audio id, so the music does not start
    // over each time the player returns to the menus.
    if (app->bgmTrack != 0 || app->bgmAudioId == -1) app->playBGM(0);

    background.createFrameOfSquares(this, scenery::FrameStyle::Menu, winSize);

    buildTitleElements();
    buildLevelSelectElements();
    buildOptionsElements();
    buildEndlessElements();
    buildCreditsElements();
    buildTrainingElements();
    // The achievements, leaderboards and records pages are built when first opened.

    if (app->isDailyMode) {
        // After a daily game the menus reopen through the training transition. The flag is cleared
        // afterwards because pressedEndlessButton leaves it alone: an endless game started next
        // would otherwise still be marked as daily.
        finishTrainingTransition();
        app->isDailyMode = false;
    }

    background.createBG11s(this, winSize);
    background.scheduleBgUpdate(this);
    // The lines come after the pages, so a training page opened above gets its tiles now.
    if (isPageVisible(Page::Training))
        background.setTileImage("bgBrainTraining.png", 1.25f * background.bgTileBaseScale);

    installListeners();
    return true;
}

void TitleScene::installListeners() {
    engine::EventDispatcher& events = engine::Director::get().getEventDispatcher();
    engine::KeyListener keys;
    keys.onKeyReleased = [this](engine::KeyCode key) { onKeyReleased(key); };
    // A control chosen with the keyboard is handed to screenTapped as a point, so it takes the
    // same route as a touch, with the same sound, animation and page checks.
    keyFocus = std::make_unique<KeyboardFocus>(*this, *this, [this](engine::Vec2 p) { screenTapped(p); });
    keys.onKeyPressed = [this](engine::KeyCode key) {
        // Keys are ignored while a press animation runs and while the date request's overlay is
        // up, as in onKeyReleased.
        if (touchEnabled && !app->hourglassOverlay) keyFocus->keyPressed(key, false);
    };
    events.addKeyListener(this, std::move(keys));

    engine::TouchListener touches;
    touches.swallowTouches = true;
    // A tap acts as the touch begins, not when it ends. touchEnabled is false while a button press
    // plays, which keeps a second tap from starting another page change in the meantime.
    touches.onTouchBegan = [this](engine::Touch& touch) {
        if (!touchEnabled) return false;
        screenTapped(touch.getLocation());
        return true;
    };
    events.addTouchListener(this, std::move(touches));
}

// --- The title page -----------------------------------------------------------------------------

std::string TitleScene::logoSkinForLanguage(std::string_view languageCode) {
    // These three are searched for anywhere in the code, and case counts: "es-MX" gives Spanish,
    // while the upper-case region in "de-IT" does not match "it" and goes on to German below.
    if (languageCode.find("es") != std::string_view::npos) return "spanish";
    if (languageCode.find("ru") != std::string_view::npos) return "russian";
    if (languageCode.find("it") != std::string_view::npos) return "italian";
    // The other shipped languages by their first subtag; Chinese by script, as the tables are.
    const std::string_view language = languageCode.substr(0, languageCode.find_first_of("-_"));
    // From here on the whole first subtag must match: "pt-BR" is compared as "pt". A code without
    // a separator is compared in full, since substr up to npos keeps everything. An empty or
    // unlisted code falls through to English.
    if (language == "de") return "german";
    if (language == "fr") return "french";
    if (language == "pt") return "portuguese";
    if (language == "ja") return "japanese";
    if (language == "ko") return "korean";
    if (language == "zh") {
        // The script or region may stand anywhere after "zh": "zh-Hant-HK" and "zh_TW" give the
        // traditional skin, while "zh-CN" and a bare "zh" give the other one.
        for (std::string_view traditional : {"TW", "HK", "MO", "Hant"})
            if (languageCode.find(traditional) != std::string_view::npos) return "chinese-traditional";
        return "chinese";
    }
    return "english";
}

// The LEVELS button is the yardstick: its measured size places the other buttons, and its caption
// sets the scale of the others. Each piece reads the position of one placed before it, so the
// steps cannot be reordered freely.
void TitleScene::buildTitleElements() {
    const float w = winSize.width;
    const float h = winSize.height;
    pages_.titlePage = addChild(engine::Node::create<engine::Node>(), pageZOrder);

    auto logo = engine::SkeletonAnimation::createWithBinaryFile("titleLogo.skel", "spine.atlas", 1.0f);
    logo->setSkin("english");
    // In Spine, setting a skin does not by itself put all slots back to their set-up attachments,
    // so each setSkin is followed by this reset.
    logo->setSlotsToSetupPose();
    std::string skin = logoSkinForLanguage(app->languageCode);
    if (skin != "english") {
        logo->setSkin(skin);
        logo->setSlotsToSetupPose();
    }
    logo->setAnimation(0, "idle", true);
    // Poses the skeleton at the start of the animation before its bounding box is measured for the
    // scale below.
    logo->update(0.0f);
    float share = app->isiPadAspect() ? logoWidthOfWindowWide : logoWidthOfWindow;
    // The logo still has scale 1 here, so target width over measured width is the scale: in a
    // window 1000 wide, 525 / 700 = 0.75. A logo that measures zero keeps scale 1. The position
    // comes after this because heightOf includes the scale.
    logo->setScale(ratio(share * w, widthOf(logo.get())));
    logo->setPosition(w / 2.0f, h / 2.0f + logoRaise * heightOf(logo.get()));
    titleView_.titleLogo = pages_.titlePage->addChild(std::move(logo), 0);

    auto makeButton = [&](engine::Color3B colour) {
        auto button = engine::Sprite::createWithSpriteFrameName("tabRectangle.png");
        button->setScale(app->tabScale * titleButtonScale);
        button->setColor(colour);
        return button;
    };
    auto levels = makeButton(levelsColour);
    // Measured after makeButton has scaled the button and before addChild moves it out of this
    // local; from then on it is reached through titleView_.
    const float bw = widthOf(levels.get());
    const float bh = heightOf(levels.get());
    // The daily button sits at w - x, the mirror image. The two centres are 1.2 button widths
    // apart and both buttons are one width wide, which leaves a gap of 0.2: with w = 1000 and bw =
    // 300 the centres are 320 and 680, the gap 60.
    const float x = w / 2.0f - 0.6f * bw;
    levels->setPosition(x, h / 2.0f - 0.5f * bh);
    titleView_.levelsButton = pages_.titlePage->addChild(std::move(levels), 0, levelsTag);

    auto endless = makeButton(endlessColour);
    endless->setPosition(x, titleView_.levelsButton->getPositionY() - buttonRowStep * bh);
    titleView_.endlessButton = pages_.titlePage->addChild(std::move(endless), 0, endlessTag);

    auto options = makeButton(optionsColour);
    options->setPosition(x, titleView_.endlessButton->getPositionY() - buttonRowStep * bh);
    titleView_.optionsButton = pages_.titlePage->addChild(std::move(options), 0, optionsTag);

    auto credits = makeButton(creditsColour);
    credits->setPosition(x, titleView_.optionsButton->getPositionY() - buttonRowStep * bh);
    titleView_.creditsButton = pages_.titlePage->addChild(std::move(credits), 0, creditsTag);

    // The daily button fills the right-hand column from the top of LEVELS to the bottom of
    // OPTIONS, as wide as a title button.
    auto daily = engine::Sprite::createWithSpriteFrameName("dailyButton.png");
    engine::Size dailyContent = daily->getContentSize();
    // Width and height are scaled separately to fill the column, so a child of this button is
    // stretched along with it.
    daily->setScale(ratio(bw, dailyContent.width), ratio(dailyHeightInButtons * bh, dailyContent.height));
    // ENDLESS is the middle one of the three rows. Half the daily height, 1.85 buttons, is one row
    // step plus half a button (1.35 + 0.5), so the edges meet those of LEVELS and OPTIONS.
    daily->setPosition(w - x, titleView_.endlessButton->getPositionY());
    daily->setColor(engine::Color3B::white());
    titleView_.dailyButton = pages_.titlePage->addChild(std::move(daily), 0, dailyTag);

    auto line = engine::Sprite::createWithSpriteFrameName("dailyButtonLine.png");
    // The point is worked out in the page's space, then converted because the line becomes a child
    // of the button. The conversion uses the button's transform, so its scale and position must be
    // final by now.
    line->setPosition(menus::parentToNodeSpace(
        titleView_.dailyButton, engine::Vec2(titleView_.dailyButton->getPositionX(),
                                             titleView_.dailyButton->getPositionY() -
                                                 dailyLineDrop * heightOf(titleView_.dailyButton))));
    line->setColor(engine::Color3B::white());
    line->setOpacity(255);
    titleView_.dailyLine = titleView_.dailyButton->addChild(std::move(line));

    // Shadows copy the position and scale a button has at this moment, so they come after all the
    // buttons are placed.
    for (engine::Sprite* button : {titleView_.levelsButton, titleView_.endlessButton,
                                   titleView_.optionsButton, titleView_.creditsButton})
        addShadowToButton(button, pages_.titlePage, "tabRectangleShadow.png");
    engine::Sprite* dailyShadow =
        addShadowToButton(titleView_.dailyButton, pages_.titlePage, "dailyButtonShadow.png");
    // The usual drop is a share of the button's height, which for the tall daily button comes to
    // 0.142 × 3.7, about 0.53 of a normal button. This takes part of it back.
    dailyShadow->setPositionY(dailyShadow->getPositionY() + dailyShadowRaise * heightOf(dailyShadow));

    // Captions: LEVELS sets the scale, the other three share it; each is then fitted.
    auto addCaption = [&](engine::Sprite* button, const char* key) {
        auto caption = app->createLabel("11FontShadow.fnt", app->getLS(key));
        caption->setAlignment(engine::TextHAlignment::Center);
        caption->setPosition(contentCentre(button));
        return button->addChild(std::move(caption), 1);
    };
    titleView_.levelsLabel = addCaption(titleView_.levelsButton, "LEVELS");
    // Captions are children of their buttons and inherit the scale, so it is divided out. With bh
    // = 100, a label 50 high and a button scale of 2, the result is 72.5 / 50 / 2 = 0.725, which
    // shows as 72.5 high.
    float captionScale = ratio(captionHeightOfButton * bh, titleView_.levelsLabel->getContentSize().height) /
                         titleView_.levelsButton->getScale();
    if (app->isForeignLanguage()) captionScale *= foreignCaptionFactor;
    titleView_.levelsLabel->setScale(captionScale);
    titleView_.endlessLabel = addCaption(titleView_.endlessButton, "ENDLESS");
    titleView_.optionsLabel = addCaption(titleView_.optionsButton, "OPTIONS");
    titleView_.creditsLabel = addCaption(titleView_.creditsButton, "CREDITS");
    for (engine::Label* caption : {titleView_.endlessLabel, titleView_.optionsLabel, titleView_.creditsLabel})
        caption->setScale(captionScale);
    for (engine::Label* caption : {titleView_.levelsLabel, titleView_.endlessLabel, titleView_.optionsLabel,
                                   titleView_.creditsLabel}) {
        auto* button = static_cast<engine::Sprite*>(caption->getParent());
        // A caption's width is measured in its button's own units, so the button's width is
        // brought back to them. A button 300 wide at scale 1.5 is 200 in its own units and the
        // limit 190; a caption with content width 250 at scale 0.8 measures 200 and is reduced to
        // 190 / 250 = 0.76.
        float limit = captionFit * widthOf(button) / button->getScale();
        if (widthOf(caption) > limit) caption->setScale(ratio(limit, caption->getContentSize().width));
    }

    auto label = app->createLabel("11FontShadow.fnt", app->getLS("DAILY_BRAIN_TRAINING"));
    label->setAlignment(engine::TextHAlignment::Center);
    // This caption is a child of the page, so the daily button's uneven scale does not stretch it.
    // In return it must take in the button scale the other captions inherit, and tapTitlePage has
    // to move it separately.
    label->setScale(captionScale * titleView_.levelsButton->getScale());
    label->setPosition(titleView_.dailyButton->getPositionX(),
                       titleView_.dailyButton->getPositionY() +
                           dailyLabelRaise * widthOf(titleView_.dailyButton));
    label->setColor(engine::Color3B::white());
    label->setOpacity(255);
    titleView_.dailyLabel = pages_.titlePage->addChild(std::move(label), 1);
    // Label and button share the page as parent, so both widths are in the same units and no
    // button scale is divided out here.
    if (widthOf(titleView_.dailyLabel) > captionFit * widthOf(titleView_.dailyButton))
        titleView_.dailyLabel->setScale(ratio(captionFit * widthOf(titleView_.dailyButton),
                                              titleView_.dailyLabel->getContentSize().width));
}

// --- Shared pieces ------------------------------------------------------------------------------

engine::Sprite* TitleScene::addShadowToButton(engine::Sprite* button, engine::Node* parent,
                                              const std::string& frame) {
    auto shadow = engine::Sprite::createWithSpriteFrameName(frame);
    // The x scale serves for both axes. For the unevenly scaled daily button the shadow's height
    // therefore comes from its own picture, not from the button's y scale.
    shadow->setScale(button->getScaleX());
    shadow->setPosition(button->getPositionX(), button->getPositionY() - shadowDrop * heightOf(button));
    // One step lower in z order puts the shadow behind its button, provided that parent is also
    // the button's parent.
    return parent->addChild(std::move(shadow), button->getLocalZOrder() - 1);
}

// Shrinks a label that is too wide and leaves a fitting one as it is. The limit is in node's own
// units, so the label should be a child of node. For a node 200 wide and fraction 0.9, a label of
// content width 240 at scale 1 gets 180 / 240 = 0.75.
void TitleScene::boundLabelToNode(engine::Label* label, engine::Node* node, float fraction) {
    if (!label || !node) return;
    float limit = fraction * node->getContentSize().width;
    if (widthOf(label) > limit) label->setScale(ratio(limit, label->getContentSize().width));
}

std::string TitleScene::getStringForGoalType(int32_t goalType) {
    return std::string(GoalTypes::getMenuStringForGoalType(goalType));
}

engine::Color3B TitleScene::getColourForGoalType(int32_t goalType) {
    return GoalTypes::getColourForGoalType(goalType);
}

engine::Color3B TitleScene::getAssetColour(int32_t index) {
    return GoalTypes::getAssetColour(index);
}

void TitleScene::multiColourNode(engine::Node* node) {
    scenery::AnimatedBackground::multiColourNode(node);
}

// --- Press feedback and the tap router ---------------------------------------------------------

float TitleScene::buttonPress(engine::Node* node, std::function<void()> action, float delay, bool withSound,
                              float depth) {
    if (withSound) app->playButtonPressSfx();
    // Touch stays off until the last step of the sequence turns it on again. The node has to stay
    // in the running scene until then, or enableTouch is not reached.
    touchEnabled = false;
    const float dy = -pressDepth * heightOf(node) * depth;
    // The resting place is noted before the move, and the way back goes to that exact point, so
    // repeated presses leave no drift.
    const engine::Vec2 start = node->getPosition();
    // The action runs after 0.05 s down, 0.05 s up and the extra delay, and before touch is
    // enabled, so a page change is complete when the next tap is accepted. An empty action is
    // allowed.
    node->runAction(engine::sequence(engine::moveBy(pressHalfTime, engine::Vec2(0.0f, dy)),
                                     engine::moveTo(pressHalfTime, start), engine::delayTime(delay),
                                     engine::callFunc([action = std::move(action)] {
                                         if (action) action();
                                     }),
                                     engine::callFunc([this] { enableTouch(); })));
    // The offset is returned so that a caller can move something else along with the node, as
    // tapTitlePage does with the daily caption.
    return dy;
}

void TitleScene::enableTouch() {
    touchEnabled = true;
}

// A bounding box lies in the parent's space, so the point is converted there first. A node that is
// null or has no parent counts as missed. Visibility is not checked: screenTapped's choice of page
// is what keeps controls on hidden pages from answering.
bool TitleScene::isHit(const engine::Node* node, engine::Vec2 p) {
    if (!node || !node->getParent()) return false;
    return node->getBoundingBox().containsPoint(node->getParent()->convertToNodeSpace(p));
}

// Passes a point in world space to one page at most. showOnly keeps a single page visible, so the
// order of the checks does not decide anything; with no page visible the tap is dropped.
void TitleScene::screenTapped(engine::Vec2 location) {
    if (isPageVisible(Page::Title))
        tapTitlePage(location);
    else if (isPageVisible(Page::Options))
        tapOptionsPage(location);
    else if (isPageVisible(Page::Endless))
        tapEndlessPage(location);
    else if (isPageVisible(Page::Credits))
        tapCreditsPage(location);
    else if (isPageVisible(Page::Training))
        tapTrainingPage(location);
    else if (isPageVisible(Page::LevelSelect))
        tapLevelSelectPage(location);
    else if (isPageVisible(Page::Achievements))
        tapAchievementsPage(location);
    else if (isPageVisible(Page::Leaderboards))
        tapLeaderboardsPage(location);
    else if (isPageVisible(Page::Records))
        tapRecordsPage(location);
}

void TitleScene::tapTitlePage(engine::Vec2 p) {
    if (isHit(titleView_.levelsButton, p)) {
        // The page must show the current player level the moment it appears.
        syncPageLabel();
        buttonPress(titleView_.levelsButton, [this] { changeToLevelSelect(); });
    } else if (isHit(titleView_.optionsButton, p)) {
        buttonPress(titleView_.optionsButton, [this] { changeToOptions(); });
    } else if (isHit(titleView_.endlessButton, p)) {
        buttonPress(titleView_.endlessButton, [this] { changeToEndless(); });
    } else if (isHit(titleView_.creditsButton, p)) {
        buttonPress(titleView_.creditsButton, [this] { changeToCredits(); });
    } else if (isHit(titleView_.dailyButton, p)) {
        // Sinks as far as the other buttons do, and its caption goes with it.
        float depth = ratio(heightOf(titleView_.optionsButton), heightOf(titleView_.dailyButton));
        // The daily button is 3.7 times as tall as OPTIONS, so depth is about 0.27. The 0.2 share
        // in buttonPress then gives 0.2 × 3.7 × 0.27, again about 0.2 of a normal button's height.
        float dy = buttonPress(
            titleView_.dailyButton, [this] { changeToTraining(); }, 0.0f, true, depth);
        // getPosition is read while the sequence is being made, before the caption moves, so it
        // gives the resting place to return to.
        titleView_.dailyLabel->runAction(
            engine::sequence(engine::moveBy(pressHalfTime, engine::Vec2(0.0f, dy)),
                             engine::moveTo(pressHalfTime, titleView_.dailyLabel->getPosition())));
    }
}

// --- Page changes -------------------------------------------------------------------------------

bool TitleScene::isPageVisible(Page page) const {
    const engine::Node* node = nullptr;
    switch (page) {
    case Page::Title:
        node = pages_.titlePage;
        break;
    case Page::Options:
        node = pages_.optionsPage;
        break;
    case Page::Endless:
        node = pages_.endlessPage;
        break;
    case Page::Credits:
        node = pages_.creditsPage;
        break;
    case Page::Training:
        node = pages_.trainingPage;
        break;
    case Page::LevelSelect:
        node = pages_.levelSelectPage;
        break;
    case Page::Achievements:
        node = pages_.achievementsPage;
        break;
    case Page::Leaderboards:
        node = pages_.leaderboardsPage;
        break;
    case Page::Records:
        node = pages_.recordsPage;
        break;
    }
    // A page that has not been built yet has a null container and counts as hidden, so callers can
    // ask about the achievements, leaderboards and records pages before their first opening.
    return node && node->isVisible();
}

std::string TitleScene::visiblePageName() const {
    if (isPageVisible(Page::Title)) return "title";
    if (isPageVisible(Page::Options)) return "options";
    if (isPageVisible(Page::Endless)) return "endless";
    if (isPageVisible(Page::Credits)) return "credits";
    if (isPageVisible(Page::Training)) return "training";
    if (isPageVisible(Page::LevelSelect)) return "levels";
    if (isPageVisible(Page::Achievements)) return "achievements";
    if (isPageVisible(Page::Leaderboards)) return "leaderboards";
    if (isPageVisible(Page::Records)) return "records";
    return {};
}

// Lists what the visible page offers, by name. The pointers are borrowed from the scene's nodes
// and hold only as long as those do. Controls not built yet are left out by the null check.
std::vector<std::pair<std::string, const engine::Node*>> TitleScene::tappableControls() const {
    std::vector<std::pair<std::string, const engine::Node*>> controls;
    auto add = [&](const char* name, const engine::Node* node) {
        if (node) controls.emplace_back(name, node);
    };
    if (isPageVisible(Page::Title)) {
        add("levelsButton", titleView_.levelsButton);
        add("optionsButton", titleView_.optionsButton);
        add("endlessButton", titleView_.endlessButton);
        add("creditsButton", titleView_.creditsButton);
        add("dailyButton", titleView_.dailyButton);
    } else if (isPageVisible(Page::Options)) {
        add("optionsBackButton", options_.optionsBackButton);
        add("musicRow", options_.musicRow);
        add("sfxRow", options_.sfxRow);
        add("vibrationRow", options_.vibrationRow);
        add("achievementsRow", options_.achievementsRow);
        add("colourCueRow", options_.colourCueRow);
    } else if (isPageVisible(Page::Endless)) {
        add("endlessBackButton", endless_.endlessBackButton);
        add("classicRow", endless_.classicRow);
        add("reboundRow", endless_.reboundRow);
        add("detonatorRow", endless_.detonatorRow);
        add("leaderboardsRow", endless_.leaderboardsRow);
    } else if (isPageVisible(Page::Credits)) {
        add("creditsBackButton", credits_.creditsBackButton);
    } else if (isPageVisible(Page::Training)) {
        addTrainingControls(controls);
    } else if (isPageVisible(Page::LevelSelect)) {
        add("levelSelectBackButton", levels_.levelSelectBackButton);
        add("pageRightButton", levels_.pageRightButton);
        add("pageLeftButton", levels_.pageLeftButton);
        static constexpr const char* squareNames[levelsPerPage] = {
            "levelSquare0", "levelSquare1", "levelSquare2", "levelSquare3", "levelSquare4",
            "levelSquare5", "levelSquare6", "levelSquare7", "levelSquare8"};
        // Squares are listed whether or not their level is open to the player.
        for (int i = 0; i < levelsPerPage; ++i)
            add(squareNames[i], levels_.levelSquares[static_cast<size_t>(i)]);
    } else if (isPageVisible(Page::Achievements)) {
        add("achievementsBackButton", records_.achievementsBackButton);
        add("achievementsRightButton", records_.achievementsRightButton);
        add("achievementsLeftButton", records_.achievementsLeftButton);
    } else if (isPageVisible(Page::Leaderboards)) {
        add("leaderboardsBackButton", records_.leaderboardsBackButton);
        add("leaderboardsRightButton", records_.leaderboardsRightButton);
        add("leaderboardsLeftButton", records_.leaderboardsLeftButton);
        add("recordsRow", records_.recordsRow);
    } else if (isPageVisible(Page::Records)) {
        add("recordsBackButton", records_.recordsBackButton);
    }
    return controls;
}

std::string TitleScene::mainControl() const {
    if (isPageVisible(Page::Title)) return "levelsButton";
    if (!isPageVisible(Page::LevelSelect) || !app) return {};
    // The player level is also the catalogue index of the next level to play. Level 20 on page 2
    // gives 20 - 18 = 2, so "levelSquare2"; on page 1 it gives 11, which is off the page, and the
    // answer is empty.
    const int next = app->getSaveFileLevel() - levelsPerPage * levels_.currentPage;
    if (next < 0 || next >= levelsPerPage) return {};
    return "levelSquare" + std::to_string(next);
}

// Keeps the rule the tap router depends on: one visible page at a time. Pages not built yet are
// skipped, and a null argument hides them all.
void TitleScene::showOnly(engine::Node* page) {
    for (engine::Node* each : {pages_.titlePage, pages_.levelSelectPage, pages_.optionsPage,
                               pages_.endlessPage, pages_.creditsPage, pages_.trainingPage,
                               pages_.achievementsPage, pages_.leaderboardsPage, pages_.recordsPage})
        if (each) each->setVisible(each == page);
}

// Does not refresh the squares or the page label; tapTitlePage calls syncPageLabel before the
// press, and another caller would have to do the same.
void TitleScene::changeToLevelSelect() {
    showOnly(pages_.levelSelectPage);
}

void TitleScene::changeToOptions() {
    app->recheckAchievements();
    // Called on every visit, so it must cope with a row that is already there.
    buildColourCueRow();
    showOnly(pages_.optionsPage);
}

void TitleScene::changeToEndless() {
    showOnly(pages_.endlessPage);
}

void TitleScene::changeToCredits() {
    // The logo pointer doubles as the mark that the credits texts exist, so they are built on the
    // first visit and kept for later ones.
    if (!credits_.creditsEngineLogo) buildCreditsTexts();
    showOnly(pages_.creditsPage);
}

void TitleScene::changeToTitle() {
    // The training page dressed the background in its own image.
    if (isPageVisible(Page::Training))
        background.setTileImage(scenery::AnimatedBackground::baseImage, background.bgTileBaseScale);
    // Hides the training page, so the check above has to come first: afterwards
    // isPageVisible(Page::Training) is false and the training image would stay in the background.
    showOnly(pages_.titlePage);
}

// --- Back key -----------------------------------------------------------------------------------

void TitleScene::onKeyReleased(engine::KeyCode key) {
    if (key != engine::KeyCode::Back && key != engine::KeyCode::Escape) return;
    // While the date request's overlay shows, the request must not be abandoned half-way.
    if (!touchEnabled || app->hourglassOverlay) return;
    if (isPageVisible(Page::Title)) {
        app->showQuitPopup();
        return;
    }
    const std::pair<Page, engine::Sprite*> backButtons[] = {
        {Page::LevelSelect, levels_.levelSelectBackButton},
        {Page::Endless, endless_.endlessBackButton},
        {Page::Options, options_.optionsBackButton},
        {Page::Credits, credits_.creditsBackButton},
        {Page::Training, training_.trainingBackButton},
        {Page::Achievements, records_.achievementsBackButton},
        {Page::Leaderboards, records_.leaderboardsBackButton},
        {Page::Records, records_.recordsBackButton},
    };
    // Back is played as a tap on the visible page's own back button, so it gets the same sound,
    // animation and action as a touch.
    for (const auto& [page, button] : backButtons) {
        if (!isPageVisible(page) || !button) continue;
        // The button's position is in its parent's space and screenTapped takes world space; isHit
        // later converts the point back the other way.
        screenTapped(button->getParent()->convertToWorldSpace(button->getPosition()));
        return;
    }
}

// --- Starting games -----------------------------------------------------------------------------

void TitleScene::levelButtonPressed(int levelIndex) {
    // A refused selection leaves the player in the menus. It comes before the hand-over because
    // the play scene is made from the app's current selection.
    if (!app->selectCampaignLevel(levelIndex)) return;
    handover::startGameScene();
}

void TitleScene::pressedEndlessButton(engine::Node* row) {
    if (!row) return;
    app->isEndlessMode = true;
    // The row's tag carries the goal type, so the rows of the endless page must be tagged with the
    // value the game is to use.
    app->endlessGoalType = row->getTag();
    handover::startGameScene();
}
