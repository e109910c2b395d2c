#pragma once
// A GoogleTest fixture that starts the whole game on the headless backend: a fresh engine, the
// generated assets, a scratch data folder, an in-process host, a fresh games-services record and
// audio record, and a launched GameApp. Tests then drive it with virtual time and touches.
//
//   class MyTest : public GameFixture {};
//   TEST_F(MyTest, Something) { advance(1.5); tap({540, 960}); ... }
//
// To change what the app starts with, override frameSize() or beforeLaunch() (write settings,
// set the host language or texts), or override launchInSetUp() to return false and call
// launch() yourself.

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/GameApp.h"
#include "engine/audio/AudioEngine.h"
#include "engine/audio/HeadlessAudio.h"
#include "engine/backends/headless/HeadlessBackend.h"
#include "engine/core/Director.h"
#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/host/HostChannel.h"
#include "engine/services/GamesServices.h"
#include "engine/services/LocalGamesServices.h"
#include "engine/storage/SettingsStore.h"
#include "menus/MenuScenes.h"
#include "rules/Direction.h"
#include "support/ScratchFolder.h"

namespace gametest {

using ScratchFolder = testsupport::ScratchFolder;

/// The host as tests see it: answers the language and the texts it is given, records every call.
/// Methods named in `missingMethods` before launch answer "no such method".
struct TestHost {
    std::string language = "en";
    /// Key -> text. A key not here answers the key itself, so labels are never empty by accident.
    std::map<std::string, std::string> texts;
    bool textsAnswerKeys = true;
    /// When set, the text of every key (texts and textsAnswerKeys are then not consulted).
    std::function<std::string(const std::string& key)> textForEveryKey;
    std::vector<std::string> missingMethods;
    /// The channel installed for the running test (owned by the engine).
    engine::InProcessHostChannel* channel = nullptr;

    /// Calls that reached the host, by method name, in order.
    std::vector<std::string> callNames() const {
        std::vector<std::string> names;
        if (channel)
            for (const engine::HostCall& call : channel->calls())
                names.emplace_back(call.method);
        return names;
    }
    int count(const std::string& method) const {
        int n = 0;
        for (const std::string& name : callNames())
            n += name == method ? 1 : 0;
        return n;
    }
};

} // namespace gametest

class GameFixture : public ::testing::Test {
public:
    static constexpr uint32_t fixedSeed = 20240305u;

protected:
    /// The view's size in pixels (points = pixels headless).
    virtual engine::Size frameSize() const { return engine::Size(1080.0f, 1920.0f); }
    /// Runs after the engine is fresh and before the app launches.
    virtual void beforeLaunch() {}
    virtual bool launchInSetUp() const { return true; }

    void SetUp() override {
        engine::Director::reset();
        engine::resetMissingAssets();
        engine::sharedRandom().seed(fixedSeed);
        previousSink_ = engine::setLogSink(
            [this](engine::LogLevel, const std::string& line) { logLines.push_back(line); });

        engine::FileUtils& files = engine::FileUtils::get();
        files.setResourceRoot(NUMBREL_TEST_BINARY_DIR "/assets");
        files.setSearchPaths({});
        files.setWritablePath(dataFolder.path());
        engine::clearStoreNotices(); // a new run: nothing said yet
        engine::settingsStore().openInFolder(dataFolder.path());

        auto services = std::make_unique<engine::LocalGamesServices>();
        services->openInFolder(dataFolder.path());
        gamesServices = services.get();
        engine::replaceGamesServices(std::move(services));

        engine::AudioEngine::setBackend(nullptr);
        backend = std::make_unique<engine::HeadlessBackend>(frameSize());
        beforeLaunch();
        if (launchInSetUp()) launch();
    }

    void TearDown() override {
        // Scenes go before the app, as at the end of a run: their nodes may still ask it things.
        engine::Director::reset();
        destroyGameApp();
        app = nullptr;
        backend.reset();
        engine::setHostChannel(nullptr);
        host.channel = nullptr;
        engine::replaceGamesServices(nullptr);
        gamesServices = nullptr;
        engine::AudioEngine::setBackend(nullptr);
        // Leave the shared store in memory so nothing writes into the removed folder.
        engine::settingsStore().open("");
        engine::FileUtils::get().setWritablePath("");
        engine::setLogSink(previousSink_);
    }

    /// Installs the test host, makes the app and reports launch finished.
    void launch() {
        installHost();
        // The play and title scenes hand over to each other as in the game.
        menus::installSceneMakers();
        app = createGameApp();
        launched = backend->launch(*app);
    }

    /// Ends this run and starts the app again on the same data folder, as a player closing and
    /// reopening it would: a fresh engine, a fresh (signed-out) games-services plug-in reading
    /// the same records, the same settings file read back from disk.
    void restartApp() {
        engine::Director::reset();
        destroyGameApp();
        app = nullptr;
        backend.reset();
        engine::settingsStore().openInFolder(dataFolder.path());
        auto services = std::make_unique<engine::LocalGamesServices>();
        services->openInFolder(dataFolder.path());
        gamesServices = services.get();
        engine::replaceGamesServices(std::move(services));
        engine::AudioEngine::setBackend(nullptr);
        backend = std::make_unique<engine::HeadlessBackend>(frameSize());
        launch();
    }

    // --- Time and input -------------------------------------------------------------------------
    void advance(double seconds, double step = 1.0 / 60.0) { backend->advance(seconds, step); }
    void tick(double dt = 1.0 / 60.0) { backend->tick(dt); }
    void tap(engine::Vec2 p, double holdSeconds = 0.0) { backend->tap(p, holdSeconds); }
    void drag(engine::Vec2 a, engine::Vec2 b, double seconds = 0.1) { backend->drag(a, b, seconds); }
    void touchBegan(engine::Vec2 p) { backend->touchBegan(p); }
    void touchMoved(engine::Vec2 p) { backend->touchMoved(p); }
    void touchEnded(engine::Vec2 p) { backend->touchEnded(p); }
    void pressBack() { backend->key(engine::KeyCode::Back); }
    void enterBackground() { backend->enterBackground(); }
    void enterForeground() { backend->enterForeground(); }
    /// Advances in steps of 0.05 s until `done` holds, at most `limit` seconds.
    void advanceUntil(const std::function<bool()>& done, double limit) {
        for (double waited = 0.0; !done() && waited < limit; waited += 0.05)
            advance(0.05);
    }
    /// A swipe's travel: `length` points in a direction (up, right, down, left: the rules' order).
    static engine::Vec2 offsetFor(int direction, float length) {
        switch (direction) {
        case rules::Up:
            return {0.0f, length};
        case rules::Right:
            return {length, 0.0f};
        case rules::Down:
            return {0.0f, -length};
        default:
            return {-length, 0.0f};
        }
    }

    // --- What happened --------------------------------------------------------------------------
    engine::Scene* runningScene() const { return engine::Director::get().getRunningScene(); }
    engine::HeadlessAudioBackend* audio() const { return engine::AudioEngine::getHeadless(); }
    /// Files of the sounds started so far, in order.
    std::vector<std::string> startedSounds() const {
        std::vector<std::string> files;
        if (auto* headless = audio())
            for (const auto& record : headless->getStartedSounds())
                files.push_back(record.file);
        return files;
    }
    int missingAssets() const { return engine::missingAssetCount(); }
    bool logContains(const std::string& text) const {
        for (const std::string& line : logLines)
            if (line.find(text) != std::string::npos) return true;
        return false;
    }
    engine::SettingsStore& store() const { return engine::settingsStore(); }

    gametest::ScratchFolder dataFolder;
    gametest::TestHost host;
    std::unique_ptr<engine::HeadlessBackend> backend;
    engine::LocalGamesServices* gamesServices = nullptr;
    GameApp* app = nullptr;
    bool launched = false;
    std::vector<std::string> logLines;

private:
    void installHost() {
        auto channel = std::make_unique<engine::InProcessHostChannel>();
        gametest::TestHost* testHost = &host;
        channel->registerMethod("getLang", "()Ljava/lang/String;",
                                [testHost](const std::vector<engine::HostValue>&) -> engine::HostValue {
                                    return testHost->language;
                                });
        channel->registerMethod("getLocalisedString", "(Ljava/lang/String;)Ljava/lang/String;",
                                [testHost](const std::vector<engine::HostValue>& args) -> engine::HostValue {
                                    std::string key;
                                    if (!args.empty())
                                        if (const std::string* text = std::get_if<std::string>(&args[0]))
                                            key = *text;
                                    if (testHost->textForEveryKey) return testHost->textForEveryKey(key);
                                    auto found = testHost->texts.find(key);
                                    if (found != testHost->texts.end()) return found->second;
                                    return testHost->textsAnswerKeys ? key : std::string();
                                });
        for (const char* method : {"playLightHaptic", "playMediumHaptic", "calendarCheck",
                                   "showNoInternetToast", "showRatingAlert", "showQuitAlert"})
            channel->registerMethod(
                method, "()V",
                [](const std::vector<engine::HostValue>&) -> engine::HostValue { return std::monostate{}; });
        channel->registerMethod("getLevelPathValue", "()I",
                                [](const std::vector<engine::HostValue>&) -> engine::HostValue { return 1; });
        channel->registerMethod(
            "levelStart", "(Ljava/lang/String;)V",
            [](const std::vector<engine::HostValue>&) -> engine::HostValue { return std::monostate{}; });
        for (const char* method : {"levelFail", "levelComplete"})
            channel->registerMethod(
                method, "(Ljava/lang/String;I)V",
                [](const std::vector<engine::HostValue>&) -> engine::HostValue { return std::monostate{}; });
        for (const std::string& method : host.missingMethods)
            channel->hideMethod(method);
        host.channel = channel.get();
        engine::setHostChannel(std::move(channel));
    }

    engine::LogSink previousSink_;
};
