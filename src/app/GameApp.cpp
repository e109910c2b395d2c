/*
 * Runs the game's start-up, shutdown and background handling, and fills the screen measures, texts
 * and level selection that scenes share. createGameApp makes the instance, whose constructor
 * registers it as the host client; applicationDidFinishLaunching then works in a fixed order:
 * storage before settings, search folders before the files found through them, and the host bridge
 * before the language. Host answers return through the HostClient overrides and end in
 * dailyProgress. The destructor undoes the registrations and flushes the records.
 */
#include "app/GameApp.h"

#include "app/LocalisedFormat.h"
#include "app/ScreenAdaptation.h"
#include "daily/DailyCalendar.h"
#include "engine/audio/AudioEngine.h"
#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"
#include "engine/graphics/Label.h"
#include "engine/graphics/OutlineFont.h"
#include "engine/graphics/Sprite.h"
#include "engine/graphics/SpriteFrameCache.h"
#include "engine/graphics/TextureCache.h"
#include "engine/services/Analytics.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "engine/storage/SettingsStore.h"
#include "host/CrossPlat.h"
#include "saved/SavedState.h"

// Both are static, so they can be filled before an app object exists. Each use below first tests
// for an empty function.
std::function<std::unique_ptr<engine::Scene>()> GameApp::firstSceneFactory;
GameApp::LifeCycleHooks GameApp::lifeCycleHooks;

namespace {

// Used when the engine hands us no usable view, so the layout still has a shape.
constexpr engine::Size fallbackFrameSize(1080.0f, 1920.0f);
constexpr double frameInterval = 1.0 / 60.0;

std::unique_ptr<GameApp>& appInstance() {
    // A local static is built on first use, so it does not depend on the order in which other
    // files set up their statics.
    static std::unique_ptr<GameApp> instance;
    return instance;
}

} // namespace

// The instance stays owned here: a pointer from an earlier call is dead once this runs again or
// destroyGameApp is called.
GameApp* createGameApp() {
    // The old one goes first: it shuts its audio down and leaves the games-services listener.
    appInstance().reset();
    appInstance() = std::make_unique<GameApp>();
    return appInstance().get();
}

void destroyGameApp() {
    appInstance().reset();
}

namespace {
// The last GameApp made, so get() need not search the class hierarchy on every call.
GameApp* madeApp = nullptr;
} // namespace

GameApp::GameApp() {
    madeApp = this;
    HostClient::setCurrent(this);
    // This points at the vector itself, not its elements, so buildLevels can fill it later without
    // renewing the pointer.
    dailyProgress.catalogue = &levels;
    dailyProgress.hooks.removeWaitingOverlay = [this] { removeHourglass(); };
    // The bridge is made only at launch, so the hook has to allow for there being none yet.
    dailyProgress.hooks.showNoDateMessage = [this] {
        if (crossPlat) crossPlat->showNoInternetToast();
    };
}

// madeApp and the host client are cleared only while they still name this object, so a
// registration made by another app survives. The bridge is released in the body, while the other
// members still exist.
GameApp::~GameApp() {
    // The hook captures this and must not outlive it. An id of -1 means it was never added.
    if (storeNoticeHook_ >= 0) engine::Director::get().removeFrameHook(storeNoticeHook_);
    if (madeApp == this) madeApp = nullptr;
    if (HostClient::current() == this) HostClient::setCurrent(nullptr);
    engine::gamesServices().setListener(nullptr);
    playRecords.flush();
    engine::AudioEngine::end();
    crossPlat.reset();
}

void GameApp::dateCheckStarted(bool hostAsked) {
    if (hostAsked) {
        addHourglass();
    } else {
        // The host was not asked, so no overlay is needed; clearing the flag keeps a date from an
        // earlier check from counting as ready.
        dailyProgress.calendarDateReady = false;
    }
}

// Only keeps the three numbers. processDate() is given no date of its own, so this has to come
// before it.
void GameApp::storeDate(int year, int month, int day) {
    dailyProgress.calendarYear = year;
    dailyProgress.calendarMonth = month;
    dailyProgress.calendarDay = day;
}

// The remembered pointer is used only when it is the engine's running application. Otherwise the
// cast decides, giving null when nothing is running or the application is of another class.
GameApp* GameApp::get() {
    engine::Application* running = engine::Application::getInstance();
    if (madeApp && running == static_cast<engine::Application*>(madeApp)) return madeApp;
    return dynamic_cast<GameApp*>(running);
}

engine::SurfaceAttributes GameApp::surfaceAttributes() {
    engine::SurfaceAttributes attributes;
    attributes.red = 8;
    attributes.green = 8;
    attributes.blue = 8;
    attributes.alpha = 8;
    attributes.depth = 24;
    attributes.stencil = 8;
    attributes.multisamplingCount = 0;
    return attributes;
}

bool GameApp::applicationDidFinishLaunching() {
    engine::Director& director = engine::Director::get();

    // The store lives in the data folder; a front-end may already have opened it elsewhere.
    engine::SettingsStore& store = engine::settingsStore();
    const std::string& dataFolder = engine::FileUtils::get().getWritablePath();
    if (store.path().empty() && !dataFolder.empty()) store.openInFolder(dataFolder);
    // A game in progress is kept beside the store; its settings go back before they are read.
    const size_t slash = store.path().find_last_of('/');
    // A store at "data/x" gives "data", a bare "x" gives ".", and a store without a path falls
    // back to the data folder.
    const std::string storeFolder = store.path().empty()         ? dataFolder
                                    : slash == std::string::npos ? std::string(".")
                                                                 : store.path().substr(0, slash);
    playRecords.openInFolder(storeFolder);
    if (lifeCycleHooks.launched) lifeCycleHooks.launched(storeFolder);

    playLogin();
    engine::Analytics::init();

    // A view set beforehand is kept. Creation may still leave none, which the size test below
    // turns into the fallback size.
    if (!director.getView()) director.setView(director.createView("Numbrel", surfaceAttributes()));
    director.setDisplayStats(false);
    director.setAnimationInterval(frameInterval);

    engine::Size frame = director.getView() ? director.getView()->getFrameSize() : engine::Size();
    if (frame.width <= 0.0f || frame.height <= 0.0f) {
        engine::log("no usable view (%.0f x %.0f); laying out for %.0f x %.0f", frame.width, frame.height,
                    fallbackFrameSize.width, fallbackFrameSize.height);
        frame = fallbackFrameSize;
    }
    float w = frame.width;
    float h = frame.height;
    // Height over width, so the fallback size gives 1920 / 1080, about 1.78. The size test above
    // also rules out a division by zero.
    aspectRatio = h / w;

    AssetChoice choice = chooseAssets(w, h);
    isIPadAssets = choice.isIPadAssets;
    isSixPlusAssets = choice.isSixPlusAssets;
    assetSet = choice.assetSet;
    assetScale = choice.assetScale;

    engine::log("screenwidth: %.2f, screenheight: %.2f", static_cast<double>(w), static_cast<double>(h));
    engine::log("Asset set is %i", assetSet);
    engine::log("max texture size: %i", director.getMaxTextureSize());

    crossPlat = std::make_unique<CrossPlat>();
    // getLS stores an empty string for a key asked while there was no bridge; clearing makes such
    // keys be asked again.
    localised_.clear();
    daily::installDailyHandlers(dailyProgress);
    // The file names below carry no folder, so these paths decide which asset set they come from
    // and must be set first.
    engine::FileUtils::get().setSearchPaths(choice.searchFolders);

    engine::SpriteFrameCache::get().addSpriteFramesWithFile("sprites.plist");
    engine::TextureCache::get().addImage("spine.pvr.ccz");

    languageCode = crossPlat->getLang();
    engine::log("Language code: %s", languageCode.c_str());
    languageIndex = languageIndexForCode(languageCode);
    // Traditional Chinese asks for the same font name as simplified and gets its own forms.
    engine::OutlineFont::setLanguage(languageCode);
    if (languageIndex == languageOther) {
        engine::TextureCache::get().addImage("11FontShadow.png");
        engine::TextureCache::get().addImage("11FontNoShadow.png");
    }

    // No level is selected yet.
    currentGoalType = 0;
    // Relies on aspectRatio, the search folders and the sprite frames, all set up above.
    calculateTabScale();
    buildLevels();
    endlessGoalType = 0;
    isEndlessMode = false;
    isDailyMode = false;

    loadSettings();
    // The stores were opened before us; a notice they posted shows on the first scene.
    if (storeNoticeHook_ < 0)
        storeNoticeHook_ = director.addFrameHook([this](float dt) { storeNotices.update(*this, dt); });

    // A factory that returns null gets the same placeholder as an empty one, so there is a scene
    // to run either way.
    std::unique_ptr<engine::Scene> first = firstSceneFactory ? firstSceneFactory() : nullptr;
    if (!first) {
        first = engine::Node::create<engine::Scene>();
        first->setName("splash");
        first->setSceneTag(SceneTags::splash);
    }
    director.runWithScene(std::move(first));
    return true;
}

void GameApp::applicationDidEnterBackground() {
    engine::Director::get().stopAnimation();
    engine::AudioEngine::pauseAll();
    // The system may end a background process without running the destructor, so the records are
    // written now.
    playRecords.flush();
    if (lifeCycleHooks.enteredBackground) lifeCycleHooks.enteredBackground();
}

void GameApp::applicationWillEnterForeground() {
    if (lifeCycleHooks.willEnterForeground) lifeCycleHooks.willEnterForeground();
    // A game brought back from its file waits behind the pause panel for the player.
    if (lifeCycleHooks.holding && lifeCycleHooks.holding()) return;
    engine::Director::get().startAnimation();
    engine::AudioEngine::resumeAll();
}

// --- Screen adaptation and language ------------------------------------------------------------

bool GameApp::isXAspect() const {
    return isXAspectRatio(aspectRatio);
}
bool GameApp::isiPadAspect() const {
    return isiPadAspectRatio(aspectRatio);
}
bool GameApp::isForeignLanguage() const {
    return isForeignLanguageCode(languageCode);
}

// The host is asked once per key, and an empty answer is kept too. The reference points into a
// std::map, so later insertions leave it valid; it lasts until localised_ is cleared.
const std::string& GameApp::getLS(const std::string& key) {
    auto cached = localised_.find(key);
    if (cached != localised_.end()) return cached->second;
    std::string text = crossPlat ? crossPlat->getLocalisedString(key) : std::string();
    if (text.size() > hostTextMaxBytes) {
        // insert reports true only for a new key. The set is not cleared at launch, so a key asked
        // again is not logged again.
        if (cutTextKeys_.insert(key).second)
            engine::log("host text for %s is %zu bytes; cut to %zu", key.c_str(), text.size(),
                        hostTextMaxBytes);
        // Cutting at a character boundary leaves no broken UTF-8 at the end, so the result can be
        // a little shorter than the limit.
        text = cutToUtf8Boundary(text, hostTextMaxBytes);
    }
    return localised_.emplace(key, std::move(text)).first->second;
}

std::string GameApp::getLSFormatted(const std::string& key, int value) {
    return formatLocalised(getLS(key), value);
}

std::string GameApp::getLSCounted(const std::string& key, int count) {
    // The forms are looked up through getLS, so each one tried is cached and held to the length
    // limit like any other text.
    return formatLocalisedCount(key, count, languageCode, [this](const std::string& k) { return getLS(k); });
}

// The font argument counts only for languages drawn with bitmap fonts; where the language has an
// outline font, that one replaces it.
std::unique_ptr<engine::Label> GameApp::createLabel(const std::string& font, const std::string& text) {
    const char* outlineFont = outlineFontForLanguage(languageIndex);
    if (!outlineFont) return engine::Label::createWithBMFont(font, text, engine::TextHAlignment::Left);

    float contentScale = engine::Director::get().getContentScaleFactor();
    if (contentScale <= 0.0f) contentScale = 1.0f;
    // Dividing by the content scale turns pixels into layout units: an asset scale of 1 with a
    // factor of 2 gives 48. A factor of zero or less was replaced by 1 above.
    float fontSize = assetScale * 96.0f / contentScale;
    auto label = engine::Label::createWithTTF(outlineFont, text, fontSize, engine::Size(),
                                              engine::TextHAlignment::Left, engine::TextVAlignment::Top);
    label->setLineBreakWithoutSpace(breaksWithoutSpaces(languageIndex));
    return label;
}

namespace {

struct BlankMeasure {
    float height = 0.0f;
    float scale = 1.0f;
};

// The blank of an ordinary tile, as GameTile lays it out: its blue skin fitted to one board
// unit (a tenth of the screen's width, a thirteenth on iPad-like screens).
BlankMeasure measureBlankTile(bool iPadAspect) {
    auto blank = engine::SkeletonAnimation::createWithBinaryFile("blank.skel", "spine.atlas", 1.0f);
    blank->setSkin("blue");
    // In Spine runtimes a new skin's attachments appear once the slots return to the setup pose,
    // so this comes before the box is measured.
    blank->setSlotsToSetupPose();
    float width = blank->getBoundingBox().size.width;
    float unit = engine::Director::get().getWinSize().width / (iPadAspect ? 13.0f : 10.0f);
    // On a window 1080 wide the unit is 108, so a blank 216 wide gets scale 0.5. A blank without
    // width keeps scale 1.
    blank->setScale(width > 0.0f ? unit / width : 1.0f);
    blank->update(0.0f);
    // The box is read again after scaling, so this height is that of the fitted tile, unlike the
    // width above.
    return {blank->getBoundingBox().size.height, blank->getScale()};
}

} // namespace

// Sizes follow from one another: the fitted blank sets the scale of the "0/11" label, that sets
// the score label's, that the SCORE caption's, and the caption's height sets the tab. The objects
// are only measured and go away on return.
void GameApp::calculateTabScale() {
    BlankMeasure blank = measureBlankTile(isiPadAspect());

    auto fraction = engine::Label::createWithBMFont("11FontNoShadow.fnt", "0/11");
    float fractionHeight = fraction->getBoundingBox().size.height;
    // The label is to fill 95% of the blank's height: a blank 100 high and a label 50 high give
    // 1.9, from which s2 is 3.325 and s3 about 1.5.
    float s1 = fractionHeight > 0.0f ? 0.95f * blank.height / fractionHeight : 1.0f;
    float s2 = s1 * 1.75f; // the "000000" score label
    if (isiPadAspect()) s2 *= 0.95f;
    float s3 = s2 * 0.45f;

    auto score = engine::Label::createWithBMFont("11FontShadow.fnt", "SCORE");
    score->setScale(s3);
    auto tab = engine::Sprite::createWithSpriteFrameName("tabRectangle.png");
    float tabHeight = tab->getContentSize().height;
    float scoreHeight = score->getBoundingBox().size.height;
    if (tabHeight > 0.0f && scoreHeight > 0.0f) {
        // The tab stands 15% taller than the caption: a caption 40 high and a frame 92 high give
        // 0.5.
        tabScale = 1.15f * scoreHeight / tabHeight;
    } else {
        engine::log("standard button scale: no measure of \"tabRectangle.png\" or the SCORE label; using 1");
        tabScale = 1.0f;
    }
    // Set on both paths, since it depends on the blank alone.
    tileScale = blank.scale;
}

// --- Level catalogue ---------------------------------------------------------------------------

void GameApp::buildLevels() {
    LevelCatalogue::buildLevels(levels);
}

// Also reached through levelPathAnswered when the host's answer comes in. The code kept is the one
// the catalogue returns, which need not be the value passed.
int GameApp::chooseABLevelPath(int value) {
    levelPathCode = LevelCatalogue::chooseABLevelPath(value);
    return levelPathCode;
}

std::string GameApp::getLevelPathSuffixCode() const {
    return LevelCatalogue::getLevelPathSuffixCode();
}

bool GameApp::selectCampaignLevel(int index) {
    // The test for a negative index comes first, because the cast would turn it into a huge
    // number. It runs before any field is written, so a refused index leaves the selection whole;
    // an empty catalogue refuses 0 as well.
    if (index < 0 || static_cast<size_t>(index) >= levels.size()) {
        engine::log("no campaign level at index %d; selection unchanged", index);
        return false;
    }
    const LevelStruct& level = levels[static_cast<size_t>(index)];
    currentGoalType = level.goalType;
    currentGoalValue = level.goalValue;
    currentGoalTime = level.goalTime;
    currentLevelIndex = index;
    // isDailyMode is left as it was, so the caller has to settle it.
    isEndlessMode = false;
    return true;
}
