#include "WebApp.h"

#include <emscripten.h>
#include <emscripten/heap.h>

#include <cstdio>
#include <memory>

#include "FrontEndServices.h"
#include "Json.h"
#include "KeyboardSwipe.h"
#include "SceneProbe.h"
#include "StateDump.h"
#include "app/GameApp.h"
#include "board/GameScene.h"
#include "engine/audio/AudioEngine.h"
#include "engine/backends/web/WebAudioBackend.h"
#include "engine/backends/web/WebBackend.h"
#include "engine/backends/web/WebStorage.h"
#include "engine/core/Director.h"
#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/services/LocalGamesServices.h"
#include "engine/storage/SettingsStore.h"
#include "hosts/web/BrowserPage.h"
#include "hosts/web/WebHost.h"
#include "menus/MenuScenes.h"
#include "menus/SplashScene.h"
#include "menus/TitleScene.h"
#include "resume/GameResume.h"

namespace web {
namespace {

constexpr unsigned kStorageCheckEvery = 15; // frames between looks at the data folder
constexpr int kLeaveDelayMs = 300;          // lets the last write to storage finish
constexpr float kSplashLookEvery = 0.1f;    // seconds between looks at the page's downloads

// The page's side of quitting: no more back trap, the closing note shown, and back to the page
// the player came from, if there is one.
// clang-format off
EM_JS(void, numbrel_page_closed, (int delay), {
    Module.numbrelLeaving = true;
    var note = document.getElementById("closed");
    if (note) note.hidden = false;
    setTimeout(function() { history.go(-2); }, delay);
});
// clang-format on

// True once the page has every file the menus and the first level draw or play.
// clang-format off
EM_JS(int, numbrel_page_splash_ready, (), {
    return !Module.numbrelSplashReady || Module.numbrelSplashReady() ? 1 : 0;
});
// clang-format on

// The page's notices over the game (a new version, no storage, no secure address, a lost
// context) take their texts from the host's tables, in the player's language.
// clang-format off
EM_JS(void, numbrel_page_launched, (const char* textsJson, int persistent), {
    if (Module.numbrelLaunched) Module.numbrelLaunched(JSON.parse(UTF8ToString(textsJson)), persistent !== 0);
});
// clang-format on

constexpr const char* kPageTexts[][2] = {
    {"WEB_UPDATE_READY", "A NEW VERSION IS READY"},
    {"WEB_UPDATE_NOW", "UPDATE"},
    {"WEB_UPDATE_LATER", "LATER"},
    {"WEB_NOT_KEPT", "THIS BROWSER KEEPS NOTHING FOR THE GAME: PROGRESS WILL BE LOST WHEN THIS PAGE CLOSES"},
    {"WEB_NEEDS_HTTPS", "OFFLINE PLAY AND INSTALLING THE GAME NEED AN HTTPS ADDRESS"},
    {"WEB_CONTEXT_LOST", "THE BROWSER STOPPED DRAWING THE GAME. RELOAD IT: YOUR GAME IS KEPT."},
    {"WEB_RELOAD", "RELOAD"},
    {"DIALOG_OK", "OK"},
};

// The splash hands over no sooner than it would anyway, and no sooner than the pictures after
// it are there: a first visit on a slow line sees the splash (with the page's bar) a little
// longer rather than menus without their texts.
void holdSplashForDownloads(engine::Scene* scene) {
    auto* splash = dynamic_cast<SplashScene*>(scene);
    if (!splash) return;
    splash->unschedule("changeSceneGame");
    auto waited = std::make_shared<float>(0.0f);
    splash->schedule(
        [splash, waited](float dt) {
            *waited += dt;
            if (*waited + kSplashLookEvery * 0.5f < SplashScene::handOverDelay || !numbrel_page_splash_ready()) return;
            splash->unschedule("webSplashHold");
            splash->changeSceneGame(0.0f);
        },
        kSplashLookEvery, "webSplashHold");
}

const char* stateName(engine::AudioState state) {
    switch (state) {
    case engine::AudioState::Playing:
        return "playing";
    case engine::AudioState::Paused:
        return "paused";
    default:
        return "stopped";
    }
}

} // namespace

WebApp::WebApp() = default;
WebApp::~WebApp() = default;

void WebApp::begin() {
    // Info lines to the console's log, warnings and errors to its warnings.
    engine::setLogSink([](engine::LogLevel level, const std::string& line) {
        std::FILE* out = level >= engine::LogLevel::Warning ? stderr : stdout;
        std::fprintf(out, "%s\n", line.c_str());
    });
    const auto seed = static_cast<uint32_t>(emscripten_random() * 4294967295.0);
    engine::sharedRandom().seed(seed);
    engine::log("seed: %u", seed);
    engine::FileUtils::get().setResourceRoot(kAssetRoot);
    engine::WebStorage::mount(kDataFolder, [this](bool persistent) { launch(persistent); });
}

void WebApp::launch(bool persistent) {
    engine::FileUtils::get().setWritablePath(kDataFolder);
    // A flush ends by renaming the new file over the store: from there it goes on to the
    // browser's storage at once. (The frame loop's look at the folder catches the other files.)
    engine::FileSystemCalls calls = engine::FileSystemCalls::system();
    calls.rename = [](const char* from, const char* to) {
        const int result = std::rename(from, to);
        if (result == 0) engine::WebStorage::syncNow();
        return result;
    };
    engine::settingsStore().setFileSystemCalls(calls);
    engine::settingsStore().openInFolder(kDataFolder);
    engine::log("data: %s%s", kDataFolder, persistent ? " (kept in the browser)" : " (this page only)");

    page_ = std::make_shared<BrowserPage>();
    std::weak_ptr<BrowserPage> page = page_;
    desktop::installLocalGamesServices(kDataFolder);

    WebHost::Options hostOptions;
    hostOptions.stringsDir = kStringsDir;
    hostOptions.language = BrowserPage::queryValue("lang");
    host_ = std::make_unique<WebHost>(page_, hostOptions);
    host_->install();

    if (auto audio = engine::WebAudioBackend::open())
        engine::AudioEngine::setBackend(std::move(audio));
    else
        engine::AudioEngine::setBackend(nullptr); // silent; open() said why

    engine::WebBackend::Options options;
    options.afterTick = [this](double) { afterTick(); };
    options.onKey = [this](const std::string& name) { onKey(name); };
    // A phone's browser may drop a hidden page without a word: save before that.
    options.onHidden = [this] { saveNow(); };
    options.onEnd = [this] { end(); };
    backend_ = std::make_unique<engine::WebBackend>(options);
    backend_->init();
    swipeKeys_ = std::make_unique<desktop::BoardSwipeKeys>([this] { return backend_->isTouchDown(); },
                                                           [this] { return backend_->gameSize(); });

    menus::installMenuScenes();
    auto makeSplash = GameApp::firstSceneFactory;
    GameApp::firstSceneFactory = [makeSplash]() -> std::unique_ptr<engine::Scene> {
        auto scene = makeSplash ? makeSplash() : nullptr;
        holdSplashForDownloads(scene.get());
        return scene;
    };
    app_ = createGameApp();
    launched_ = backend_->start(*app_);

    sim::Json texts;
    texts.beginObject();
    for (const auto& [key, fallback] : kPageTexts)
        texts.key(key).value(host_->textOr(key, fallback));
    texts.endObject();
    numbrel_page_launched(texts.str().c_str(), persistent ? 1 : 0);
}

void WebApp::afterTick() {
    // Only the test hook reads the call records, and it needs no more than the latest calls.
    desktop::clearCallRecords();
    // A swipe key typed during a move is played once the move is over.
    swipeKeys_->frame(engine::Director::get().getTotalTime());
    if (++ticks_ % kStorageCheckEvery == 0) engine::WebStorage::syncIfChanged();
    // When the splash has handed over (the title takes input from its first frame), and when
    // the scene after it first takes input (level 1's board does once its opening has played).
    if (usableMs_ == 0.0) {
        engine::Scene* scene = engine::Director::get().getRunningScene();
        if (scene && !dynamic_cast<SplashScene*>(scene)) {
            // Once the new scene has been drawn: its pictures are decoded at their first draw.
            if (handOverFrame_ == 0) handOverFrame_ = backend_->framesDrawn() + 1;
            if (handedOverMs_ == 0.0 && backend_->framesDrawn() >= handOverFrame_) {
                handedOverMs_ = emscripten_get_now();
                engine::log("web: the splash handed over %.0f ms after the page began loading",
                            handedOverMs_);
            }
            if (handedOverMs_ != 0.0 && isSettled()) {
                usableMs_ = emscripten_get_now();
                engine::log("web: the game takes input %.0f ms after the page began loading", usableMs_);
            }
        }
    }
}

void WebApp::onKey(const std::string& keyName) {
    // The engine has had the key already (the focus of menus and panels); the board's swipes
    // follow the desktop's rule.
    swipeKeys_->keyPressed(keyName, engine::Director::get().getTotalTime());
}

void WebApp::saveNow() {
    // The records of the games services too: a best kept only in memory is lost with the tab.
    desktop::flushStores();
    engine::WebStorage::syncNow();
}

void WebApp::releaseWriter() {
    if (launched_) desktop::flushStores();
    engine::WebStorage::syncThenRelease();
}

bool WebApp::isSettled() const {
    // A move runs through timed actions: the board takes no swipe until it is over. A game
    // brought back and held, or ended, is settled too.
    auto* game = dynamic_cast<GameScene*>(engine::Director::get().getRunningScene());
    return !game || game->inputEnabled || game->gameEnded() || resume::isHolding();
}

bool WebApp::isAtTitle() const {
    return dynamic_cast<TitleScene*>(engine::Director::get().getRunningScene()) != nullptr;
}

void WebApp::saveThenReload() {
    // As the page's end keeps it: the game in progress and every store, written to the
    // browser's storage before the page (told through numbrelReleased) reloads.
    if (launched_) {
        resume::appClosing();
        desktop::flushStores();
    }
    engine::WebStorage::syncThenRelease();
}

void WebApp::end() {
    engine::log("web: the game has ended");
    engine::AudioEngine::end();
    // A game in progress is kept for the next visit, as the window keeps it when it closes.
    resume::appClosing();
    saveNow();
    numbrel_page_closed(kLeaveDelayMs);
}

std::string WebApp::dump() const {
    desktop::WindowFacts facts;
    if (backend_) {
        facts.gameSeconds = engine::Director::get().getTotalTime();
        facts.framesDrawn = backend_->framesDrawn();
        facts.drawCalls = backend_->lastDrawCalls();
        facts.quads = backend_->lastQuadCount();
        facts.renderer = backend_->rendererName();
    }
    if (page_) facts.dialogs = page_->shown();
    std::string text = desktop::stateDump(facts);

    // What only the page has, added to the window's dump.
    sim::Json json;
    json.beginObject();
    json.key("app").beginObject();
    if (app_) {
        json.key("playerLevel").value(app_->getSaveFileLevel());
        json.key("languageCode").value(app_->languageCode);
        json.key("musicOn").value(app_->musicOn);
        json.key("sfxOn").value(app_->sfxOn);
        json.key("hapticsOn").value(app_->hapticsOn);
        json.key("calendar")
            .beginArray()
            .value(app_->dailyProgress.calendarYear)
            .value(app_->dailyProgress.calendarMonth)
            .value(app_->dailyProgress.calendarDay)
            .endArray();
    }
    json.endObject();
    json.key("host").beginArray();
    if (host_)
        for (const std::string& method : host_->recentCalls())
            json.value(method);
    json.endArray();
    auto* audio = dynamic_cast<engine::WebAudioBackend*>(&engine::AudioEngine::getBackend());
    json.key("audio").beginObject();
    json.key("context").value(audio ? engine::WebAudioBackend::contextState() : std::string("none"));
    json.key("sounding").beginArray();
    if (audio)
        for (const auto& s : audio->sounding())
            json.beginObject()
                .key("id")
                .value(s.id)
                .key("file")
                .value(s.file)
                .key("volume")
                .value(static_cast<double>(s.volume))
                .key("state")
                .value(stateName(s.state))
                .key("waiting")
                .value(s.waiting)
                .endObject();
    json.endArray();
    json.key("started").beginArray();
    if (audio)
        for (const std::string& file : audio->started())
            json.value(file);
    json.endArray();
    json.endObject();
    json.key("web").beginObject();
    if (backend_) {
        const engine::Size game = backend_->gameSize();
        json.key("gameSize")
            .beginArray()
            .value(static_cast<double>(game.width))
            .value(static_cast<double>(game.height))
            .endArray();
        json.key("cssSize")
            .beginArray()
            .value(static_cast<double>(backend_->cssWidth()))
            .value(static_cast<double>(backend_->cssHeight()))
            .endArray();
        json.key("pixelRatio").value(backend_->pixelRatio());
        json.key("firstFrameMs").value(backend_->firstFrameMs());
        json.key("handedOverMs").value(handedOverMs_);
        json.key("usableMs").value(usableMs_);
        json.key("heapBytes").value(static_cast<int64_t>(emscripten_get_heap_size()));
        const auto stats = backend_->frameStats();
        json.key("frames")
            .beginObject()
            .key("count")
            .value(stats.frames)
            .key("meanWorkMs")
            .value(stats.meanWorkMs)
            .key("worstWorkMs")
            .value(stats.worstWorkMs)
            .key("meanIntervalMs")
            .value(stats.meanIntervalMs)
            .endObject();
        json.key("touchDown").value(backend_->isTouchDown());
        json.key("passive").value(backend_->isPassive());
        json.key("splashReady").value(numbrel_page_splash_ready() != 0);
        json.key("background").value(backend_->isBackgrounded());
        json.key("gl")
            .beginObject()
            .key("contextLost")
            .value(backend_->isContextLost())
            .key("losses")
            .value(backend_->contextLosses())
            .key("restores")
            .value(backend_->contextRestores())
            .key("textureUploads")
            .value(static_cast<int64_t>(backend_->textureUploads()))
            .key("textureNames")
            .value(static_cast<int64_t>(backend_->textureNamesHeld()))
            .endObject();
    }
    json.key("storage")
        .beginObject()
        .key("persistent")
        .value(engine::WebStorage::isPersistent())
        .key("syncs")
        .value(engine::WebStorage::completedSyncs())
        .key("dirty")
        .value(engine::settingsStore().isDirty())
        .endObject();
    json.key("ended").value(engine::Director::get().isEndRequested());
    // The keyboard's side: the focused control and a swipe key waiting for its move.
    engine::Scene* running = engine::Director::get().getRunningScene();
    const std::string focus = sim::focusedControl();
    json.key("keys")
        .beginObject()
        .key("focus")
        .value(focus)
        .key("waitingSwipe")
        .value(swipeKeys_ ? swipeKeys_->waiting() : -1)
        .endObject();
    // A game brought back from its file waits behind its panel; model is what that file keeps.
    json.key("resume").beginObject().key("holding").value(resume::isHolding());
    if (auto* game = dynamic_cast<GameScene*>(running)) json.key("model").value(resume::describeModel(*game));
    json.endObject();
    json.endObject();
    json.endObject();

    // Both are one JSON object: splice the page's fields in before the closing brace.
    const std::string extra = json.str();
    if (text.size() >= 2 && text.back() == '}' && extra.size() > 2) {
        text.pop_back();
        text += "," + extra.substr(1);
    }
    return text;
}

} // namespace web
