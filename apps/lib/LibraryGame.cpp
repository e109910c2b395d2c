/*
 * Supplies the hooks that start, save and end a game inside a host's process, and the channel
 * through which the game asks the host for its language. A launch seeds the random numbers, points
 * the shared file, settings and records services at the given folders, connects the sound to the
 * process's mixer, and creates the game last, when all of that is in place. Shutting down destroys
 * the game between two saves and then releases the services. These are shared by the whole
 * process, so one start's state would reach the next if it weren't reset.
 */
#include "LibraryGame.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <random>

#include "app/GameApp.h"
#include "engine/audio/AudioEngine.h"
#include "engine/backends/mixer/Mixer.h"
#include "engine/core/Director.h"
#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/services/LocalGamesServices.h"
#include "engine/storage/SettingsStore.h"
#include "menus/MenuScenes.h"

namespace library {
namespace {

constexpr const char* kGetLang = "getLang";
// The JNI form of a method that takes nothing and returns a String. A getLang with another
// signature gets no fallback.
constexpr const char* kGetLangSignature = "()Ljava/lang/String;";
constexpr size_t kLongestLanguageTag = 35;

// With the error_code form a failed lookup counts as "not a folder" instead of throwing.
bool isFolder(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_directory(path, ec);
}

void openDataFolder(const std::string& folder) {
    engine::SettingsStore& store = engine::settingsStore();
    if (folder.empty()) {
        engine::logAt(engine::LogLevel::Warning, "start: no data folder; progress is kept for this run only");
        // Each shared service is reset here too, so a start without a folder doesn't go on using
        // the folder of an earlier one.
        engine::FileUtils::get().setWritablePath("");
        store.open("");
        engine::replaceGamesServices(std::make_unique<engine::LocalGamesServices>());
        return;
    }
    std::error_code ec;
    // A folder that already exists is no error. After a real failure the start still goes on with
    // this path, and the warning is the trace it leaves.
    std::filesystem::create_directories(folder, ec);
    if (ec)
        engine::logAt(engine::LogLevel::Warning, "start: cannot make the data folder: %s",
                      ec.message().c_str());
    engine::FileUtils::get().setWritablePath(folder);
    store.openInFolder(folder);
    auto services = std::make_unique<engine::LocalGamesServices>();
    services->openInFolder(folder);
    engine::replaceGamesServices(std::move(services));
}

// A fresh seed each start; NUMBREL_SEED (a decimal number) fixes it, so a test replays a run.
uint32_t chooseSeed() {
    if (const char* fixed = std::getenv("NUMBREL_SEED")) {
        char* end = nullptr;
        errno = 0;
        const unsigned long value = std::strtoul(fixed, &end, 10);
        // Refuses an empty value, trailing characters and numbers too large: where long has 64
        // bits, 4294967296 parses without an error and is stopped by the last test.
        if (*fixed && end && *end == '\0' && errno == 0 && value <= 0xFFFFFFFFul)
            return static_cast<uint32_t>(value);
        engine::logAt(engine::LogLevel::Warning, "NUMBREL_SEED is not a 32-bit number; a fresh seed is used");
    }
    return static_cast<uint32_t>(std::random_device{}());
}

engine::Application* launch(HostWithLanguage* host, const engine::SurfaceStart& start) {
    // Seeded before the game is created, and logged so that the run can be repeated through
    // NUMBREL_SEED.
    const uint32_t seed = chooseSeed();
    engine::sharedRandom().seed(seed);
    engine::log("seed: %u", seed);

    if (!isFolder(start.assetFolder))
        engine::logAt(engine::LogLevel::Warning,
                      "start: the asset folder %s is not there; the game shows what it finds",
                      start.assetFolder.c_str());
    engine::FileUtils::get().setResourceRoot(start.assetFolder);
    openDataFolder(start.dataFolder);

    // The game's sound goes to the process's mixer, which the host's audio thread pulls.
    // A new game is not paused, whatever pause the host left the last one's sound in.
    engine::Mixer::process().setHeld(false);
    engine::AudioEngine::setBackend(std::make_unique<engine::MixerAudioBackend>(engine::Mixer::process()));

    if (host) {
        if (start.language.empty() || isLanguageTag(start.language)) {
            // An empty language is passed on as well: the channel outlives a single game, and this
            // clears what the previous start had set.
            host->setDeviceLanguage(start.language);
        } else {
            engine::logAt(engine::LogLevel::Warning,
                          "start: the device language is not a language tag; ignored");
            host->setDeviceLanguage("");
        }
    }
    menus::installMenuScenes();
    return createGameApp();
}

void saveAll() {
    engine::settingsStore().flush();
}

void afterFrame() {
    // The records stores' call log is for tests; in a long game it would only grow.
    if (auto* local = dynamic_cast<engine::LocalGamesServices*>(&engine::gamesServices()))
        local->clearCalls();
}

// The second save catches settings changed while the game is being destroyed, so it must come
// before the store is pointed away from the folder.
void shutDown() {
    saveAll();
    destroyGameApp();
    saveAll();
    engine::AudioEngine::setBackend(nullptr);
    engine::replaceGamesServices(nullptr);
    // Nothing of this game's folders stays open for the next start.
    engine::settingsStore().open("");
    engine::FileUtils::get().setWritablePath("");
}

} // namespace

HostWithLanguage::HostWithLanguage(std::unique_ptr<engine::HostChannel> host) : host_(std::move(host)) {}

// The host is asked first and a usable answer wins. The device language steps in when getLang
// gives no answer, an empty one or something other than text: with "pt-BR" set, an answer of ""
// becomes "pt-BR", while "fr" stays "fr". Other calls pass through unchanged.
std::optional<engine::HostValue> HostWithLanguage::callStatic(const std::string& method,
                                                              const std::string& signature,
                                                              const std::vector<engine::HostValue>& args) {
    std::optional<engine::HostValue> answer =
        host_ ? host_->callStatic(method, signature, args) : std::nullopt;
    if (method == kGetLang && signature == kGetLangSignature && !deviceLanguage_.empty()) {
        const std::string* text = answer ? std::get_if<std::string>(&*answer) : nullptr;
        if (!text || text->empty()) return engine::HostValue{deviceLanguage_};
    }
    return answer;
}

// Checks characters and length, not the order of the parts: "zh_Hans-CN" passes, "en US" fails on
// its space. The explicit ranges keep the result independent of the C locale.
bool isLanguageTag(const std::string& text) {
    if (text.empty() || text.size() > kLongestLanguageTag) return false;
    for (char c : text) {
        const bool letterOrDigit = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (!letterOrDigit && c != '-' && c != '_') return false;
    }
    return true;
}

engine::SurfaceDriver::Game makeGame(HostWithLanguage* host) {
    engine::SurfaceDriver::Game game;
    // The hook keeps the bare pointer, so a host that isn't null must live as long as the hooks
    // can run.
    game.launch = [host](const engine::SurfaceStart& start) { return launch(host, start); };
    game.background = saveAll;
    game.afterFrame = afterFrame;
    game.shutDown = shutDown;
    return game;
}

} // namespace library
