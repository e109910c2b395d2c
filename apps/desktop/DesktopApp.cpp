#include "DesktopApp.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <random>

#include "DataPaths.h"
#include "FirstSheets.h"
#include "FrontEndServices.h"
#include "KeyboardSwipe.h"
#include "SceneProbe.h"
#include "SdlDialogs.h"
#include "StateDump.h"
#include "WindowPlace.h"
#include "app/GameApp.h"
#include "engine/audio/AudioEngine.h"
#include "engine/backends/sdl/SdlAudioBackend.h"
#include "engine/core/Director.h"
#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/graphics/PngImage.h"
#include "engine/host/HostChannel.h"
#include "engine/services/LocalGamesServices.h"
#include "engine/storage/SettingsStore.h"
#include "hosts/desktop/DesktopHost.h"
#include "menus/GameShortcuts.h"
#include "menus/MenuScenes.h"
#include "resume/GameResume.h"

namespace desktop {
namespace {

constexpr double kLongestScriptStep = 0.1;  // seconds; the script's clock, like the game's, never leaps
constexpr double kFinishGraceSeconds = 3.0; // how long the end waits for an asked-for screenshot
constexpr double kShowCheckSeconds = 1.0;   // how often we look for a second start's ask

} // namespace

DesktopApp::DesktopApp(DesktopOptions options) : options_(std::move(options)) {}

DesktopApp::~DesktopApp() = default;

// Without a script this succeeds and leaves script_ null, which the rest of the class reads as not
// scripted. Each failure is told on stderr and makes run() leave before a folder or window is
// touched.
bool DesktopApp::loadScript() {
    if (options_.scriptPath.empty()) return true;
    std::string text, readError;
    if (!sim::readLimitedFile(options_.scriptPath, sim::kMaxScriptBytes, text, readError)) {
        std::cerr << "numbrel: the script: " << readError << "\n";
        return false;
    }
    sim::ScriptError error;
    auto commands = sim::parseScript(text, error);
    if (!commands) {
        std::cerr << "numbrel: " << options_.scriptPath << ": line " << error.line << ": " << error.message
                  << "\n";
        return false;
    }
    std::vector<sim::Command> run;
    std::string why;
    // Splits the script: the set-up lands in scriptSetup_, which is needed before the window
    // exists, and the commands to play over time land in run.
    if (!planScript(*commands, scriptSetup_, run, why)) {
        std::cerr << "numbrel: " << options_.scriptPath << ": " << why << "\n";
        return false;
    }
    // The command line has the last word over the script's set-up.
    if (scriptSetup_.seed && !options_.seed) options_.seed = scriptSetup_.seed;
    // The flag is needed because a size of 540x960 asked for on the command line looks the same as
    // the default.
    if (scriptSetup_.size && !options_.windowSizeGiven) options_.windowSize = *scriptSetup_.size;
    if (!scriptSetup_.language.empty() && options_.language.empty())
        options_.language = scriptSetup_.language;
    if (!scriptSetup_.dataDir.empty() && options_.dataDir.empty()) options_.dataDir = scriptSetup_.dataDir;
    script_ = std::make_unique<ScriptPlayer>(std::move(run));
    return true;
}

bool DesktopApp::claimDataFolder() {
    dataFolder_ = options_.dataDir.empty() ? defaultDataFolder() : options_.dataDir;
    if (dataFolder_.empty()) return true; // nothing kept, so nothing shared
    std::error_code ec;
    std::filesystem::create_directories(dataFolder_, ec);
    if (ec)
        engine::logAt(engine::LogLevel::Warning, "data: cannot make %s (%s); progress may not be kept",
                      dataFolder_.c_str(), ec.message().c_str());
    switch (instanceLock_.acquire(dataFolder_)) {
    case InstanceLock::Outcome::Held:
        // The folder is ours: a window place half-written by a killed run is only litter.
        engine::sweepTemporaryFiles(dataFolder_, kWindowPlaceFile, true);
        return true;
    case InstanceLock::Outcome::Unavailable:
        engine::logAt(engine::LogLevel::Warning, "data: cannot tell whether another numbrel uses it (%s)",
                      instanceLock_.problem().c_str());
        return true;
    case InstanceLock::Outcome::HeldElsewhere:
        break;
    }
    InstanceLock::askHolderToShow(dataFolder_);
    std::cerr << "numbrel: another numbrel";
    if (instanceLock_.holder() > 0) std::cerr << " (process " << instanceLock_.holder() << ")";
    std::cerr << " is already running with the data folder " << dataFolder_
              << "; its window was asked to come forward (or give this one its own --data-dir)\n";
    return false;
}

// Runs after loadScript, so a data folder or seed from a script is already in the options. Without
// a replay file it succeeds and leaves replay_ null.
bool DesktopApp::loadReplay() {
    if (options_.replayPath.empty()) return true;
    // Records are small; the same limit as scripts keeps a wrong file from filling memory.
    std::string text, readError;
    if (!sim::readLimitedFile(options_.replayPath, sim::kMaxScriptBytes, text, readError)) {
        std::cerr << "numbrel: " << readError << "\n";
        return false;
    }
    resume::ParseError error;
    std::optional<resume::GameRecord> record = resume::parseRecord(text, error);
    if (!record) {
        std::cerr << "numbrel: " << options_.replayPath << ": line " << error.line << ": " << error.message << "\n";
        return false;
    }
    // The game lays itself out for its window: the record's screen, unless asked otherwise.
    if (!options_.windowSizeGiven) options_.windowSize = engine::Size(record->width, record->height);
    // A replay plays with the record's settings and may win levels: never on the player's own.
    if (options_.dataDir.empty()) {
        std::string pattern = (std::filesystem::temp_directory_path() / "numbrel-replay-XXXXXX").string();
        // mkdtemp writes the final name over the X characters, so it needs a writable buffer with
        // its own terminating null.
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        if (!mkdtemp(buffer.data())) {
            std::cerr << "numbrel: no scratch folder for the replay\n";
            return false;
        }
        // The option makes claimDataFolder use the scratch folder, while scratchDataDir_ marks it
        // for removal at the end of run(). With a folder given by the user scratchDataDir_ stays
        // empty, so that folder is never deleted.
        scratchDataDir_ = options_.dataDir = buffer.data();
    }
    replay_ = std::make_unique<resume::GameRecord>(std::move(*record));
    return true;
}

void DesktopApp::prepareFolders() {
    bool found = false;
    const std::string root =
        chooseAssetRoot(std::getenv("NUMBREL_ASSETS"), installedShareFolder(executableFolder(), "assets"),
                        NUMBREL_DEFAULT_ASSET_DIR, found);
    engine::FileUtils::get().setResourceRoot(root);
    if (found) {
        engine::log("assets: %s", root.c_str());
    } else {
        engine::logAt(engine::LogLevel::Error,
                      "assets: no folder at %s; set NUMBREL_ASSETS to the generated assets", root.c_str());
    }

    const std::string& folder = dataFolder_;
    if (folder.empty())
        engine::logAt(engine::LogLevel::Warning, "data: no home folder; progress is kept for this run only");
    else
        engine::log("data: %s", folder.c_str());
    engine::FileUtils::get().setWritablePath(folder);
    engine::SettingsStore& store = engine::settingsStore();
    if (folder.empty())
        store.open("");
    else
        store.openInFolder(folder);
    for (const auto& s : scriptSetup_.settings) {
        if (s[1] == "bool")
            store.setBool(s[0], s[2] == "true" || s[2] == "1");
        else if (s[1] == "int")
            store.setInt(s[0], static_cast<int32_t>(std::strtol(s[2].c_str(), nullptr, 10)));
        else
            store.setString(s[0], s[2]);
    }
    if (!scriptSetup_.settings.empty()) store.flush();
    if (replay_) {
        std::map<std::string, engine::SettingsValue> values;
        const char* reason = nullptr;
        if (!replay_->settings.empty() && engine::SettingsStore::decode(replay_->settings, values, reason)) {
            for (const auto& [key, value] : values) {
                if (const bool* b = std::get_if<bool>(&value)) store.setBool(key, *b);
                else if (const int32_t* i = std::get_if<int32_t>(&value)) store.setInt(key, *i);
                else store.setString(key, std::get<std::string>(value));
            }
            store.flush();
        }
    }
    // The last games' records, for --replay; a replay's own record is not kept.
    resume::setReplayFolder(folder.empty() || replay_ ? std::string() : folder + "/replays");

    installLocalGamesServices(folder);
}

void DesktopApp::startHost() {
    DesktopHost::Options hostOptions;
    hostOptions.language = options_.language;
    if (hostOptions.language.empty()) {
        // The locale comes from outside and names a strings file: only a plain tag may do that.
        const char* locale = nullptr;
        for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"})
            if (!locale || !*locale) locale = std::getenv(name);
        hostOptions.language = DesktopHost::languageFromLocale(locale ? locale : "");
        if (!isLanguageCode(hostOptions.language)) {
            engine::log("language: the locale names no language we can use; using en");
            hostOptions.language = "en";
        }
    }
    // Like the assets: an installed binary reads its own copy of the texts.
    const std::string installedStrings = installedShareFolder(executableFolder(), "strings");
    if (isFolder(installedStrings)) hostOptions.stringsDir = installedStrings;
    hostOptions.dateSource =
        scriptSetup_.answersDates ? DesktopHost::DateSource::Manual : DesktopHost::DateSource::LocalClock;
    hostLanguage_ = hostOptions.language;
    host_ = std::make_unique<DesktopHost>(hostOptions);
    host_->setDialogs(dialogs_);
    engine::InProcessHostChannel* channel = host_->install();
    for (const std::string& method : scriptSetup_.missingMethods)
        channel->hideMethod(method);
}

// Called once the window backend is up. Muted runs do not open a sound device at all, and a device
// that fails to open leaves the game silent instead of stopping it.
void DesktopApp::installAudio() {
    if (options_.mute) {
        engine::AudioEngine::setBackend(nullptr);
        engine::log("audio: muted");
        return;
    }
    if (auto device = engine::SdlAudioBackend::open())
        engine::AudioEngine::setBackend(std::move(device));
    else
        engine::AudioEngine::setBackend(nullptr); // silent; open() said why
}

int DesktopApp::run() {
    if (!loadScript() || !loadReplay()) return kScriptFailed;
    if (!claimDataFolder()) return kFolderInUse;
    automated_ = script_ || options_.exitAfter || options_.screenshotAfter;

    uint32_t seed = options_.seed ? *options_.seed : std::random_device{}();
    engine::sharedRandom().seed(seed);
    engine::log("seed: %u", seed);

    dialogs_ = std::make_shared<SdlDialogs>(automated_ ? SdlDialogs::Mode::Automated
                                                       : SdlDialogs::Mode::Interactive);
    prepareFolders();
    startHost();

    engine::SdlBackend::Options backendOptions;
    backendOptions.windowSize = options_.windowSize;
    backendOptions.fullscreen = options_.fullscreen;
    // Every scene is drawn on white under its drifting tiles: bars in that colour read as more
    // of the same background.
    backendOptions.barColour = engine::Color3B::white();
    backendOptions.vsync = options_.vsync;
    backendOptions.capFrameRate = options_.capFrameRate;
    backendOptions.focusLossIsBackground = !automated_;
    backendOptions.beforeFrame = [this](const engine::SdlBackend::FrameInfo& info) { beforeFrame(info); };
    backendOptions.afterDrawList = [this](engine::DrawList& list, double dt) {
        replaySign_.append(list, dt);
        dialogs_->toast().append(list, dt);
    };
    backendOptions.onKey = [this](const std::string& name) { onKey(name); };
    // A phone app may be killed once it is in the background; so may a minimised window.
    backendOptions.onBackground = [] { flushStores(); };
    placeWindow(backendOptions);
    // A fullscreen window's size is the screen's, unknown until the display is open.
    if (!options_.fullscreen)
        backendOptions.prefetch = [this, size = backendOptions.windowSize] {
            prefetchFirstSheets(size, hostLanguage_);
        };
    backend_ = std::make_unique<engine::SdlBackend>(backendOptions);
    swipeKeys_ = std::make_unique<BoardSwipeKeys>([this] { return backend_->isTouchDown(); },
                                                  [this] { return backend_->gameSize(); });

    int status = kCannotStart;
    if (backend_->init()) {
        installAudio();
        menus::installMenuScenes();
        app_ = createGameApp();
        status = backend_->run(*app_);
        // The window closed: a game in progress is kept for the next launch.
        resume::appClosing();
    }

    flushStores();
    rememberWindowPlace();
    // Scenes go before the app, as their nodes may still ask it things; the host's methods go
    // before the host they call into.
    engine::Director::reset();
    destroyGameApp();
    app_ = nullptr;
    // Both stores, whatever is left unsaved: a best recorded while the disk was full included.
    if (!flushStores())
        engine::logAt(engine::LogLevel::Warning, "data: some progress could not be saved before leaving");
    engine::AudioEngine::setBackend(nullptr);
    engine::setHostChannel(nullptr);
    host_.reset();
    engine::replaceGamesServices(nullptr);
    backend_.reset();
    if (!scratchDataDir_.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(scratchDataDir_, ignored);
    }
    return exitStatus_ != 0 ? exitStatus_ : status;
}

namespace {

// The icon drawn at build time: the build tree's copy, else the one installed beside the binary.
std::vector<uint8_t> loadIcon(int& width, int& height) {
    const std::string installed = executableFolder() + "/../share/icons/hicolor/256x256/apps/numbrel.png";
    for (const std::string& path : {std::string(NUMBREL_ICON_FILE), installed}) {
        // An icon is a few hundred KiB.
        std::optional<std::string> bytes = engine::readFile(path, size_t{16} << 20);
        engine::DecodedImage image;
        if (bytes && engine::decodePng(*bytes, path, image) && !image.rgba.empty()) {
            width = image.width;
            height = image.height;
            return image.rgba;
        }
    }
    engine::log("window: no icon file; the window shows the system's");
    return {};
}

} // namespace

// Fills in the window part of the options, so run() calls it before the backend is made. The
// smallest side and the icon hold for each kind of run and are set before the early return.
void DesktopApp::placeWindow(engine::SdlBackend::Options& backendOptions) {
    backendOptions.minimumWindowSide = kMinimumWindowSide;
    backendOptions.iconRgba = loadIcon(backendOptions.iconWidth, backendOptions.iconHeight);
    // Scripted runs and an asked-for size open as asked; a player's window opens where it was.
    if (automated_ || options_.windowSizeGiven || options_.fullscreen) return;
    // With no place remembered, the size already in the options stays and no position is asked
    // for.
    if (std::optional<WindowPlace> place = loadWindowPlace(dataFolder_)) {
        backendOptions.windowSize = engine::Size(static_cast<float>(place->width), static_cast<float>(place->height));
        backendOptions.windowPosition = std::make_pair(place->x, place->y);
    }
}

// Called while the window still exists. It skips the same automated and fullscreen runs as
// placeWindow, but a size given with --size is remembered.
void DesktopApp::rememberWindowPlace() {
    SDL_Window* window = backend_ ? backend_->window() : nullptr;
    if (automated_ || options_.fullscreen || !window) return;
    // A maximised or minimised window is not the size to come back to.
    if (SDL_GetWindowFlags(window) & (SDL_WINDOW_MAXIMIZED | SDL_WINDOW_MINIMIZED | SDL_WINDOW_FULLSCREEN)) return;
    WindowPlace place;
    SDL_GetWindowPosition(window, &place.x, &place.y);
    SDL_GetWindowSize(window, &place.width, &place.height);
    // The place goes through its own text form first, so only one that can be read back at the
    // next start is saved.
    if (parseWindowPlace(formatWindowPlace(place))) saveWindowPlace(dataFolder_, place);
}

// Ends the run, or lets the callback of a picture still due end it. The first call starts the
// grace time that beforeFrame measures; later calls do nothing, which matters because beforeFrame
// repeats the call on each frame after --exit-after has passed.
void DesktopApp::finish() {
    if (finishing_) return;
    finishing_ = true;
    finishStartedWall_ = lastWall_;
    // Pictures asked for by dump lines come with the next frame; the run ends when they are written.
    if (dumpShotsWaiting_ > 0) return;
    // With --screenshot-after 10 and --exit-after 5, the end comes first: the picture is asked for
    // now and its callback ends the run. If it was requested earlier but is not written yet, the
    // callback set in beforeFrame sees finishing_ and ends the run instead.
    if (options_.screenshotAfter && !screenshotDone_) {
        // The asked-for frame has not come yet: take the last one before leaving.
        if (!screenshotRequested_) {
            // Set before the request, so beforeFrame does not ask for a second picture when the
            // time comes.
            screenshotRequested_ = true;
            backend_->requestScreenshot(options_.screenshotPath, [this](bool written) {
                screenshotWritten(written);
                engine::Director::get().end();
            });
        }
        return;
    }
    engine::Director::get().end();
}

void DesktopApp::screenshotWritten(bool written) {
    // Done covers failure too, so that finish() does not wait for a picture that will not come.
    screenshotDone_ = true;
    if (written) return;
    std::cerr << "numbrel: the screenshot could not be written to " << options_.screenshotPath << "\n";
    // An earlier failure keeps its status: a failed script stays 2 even when the picture fails as
    // well.
    if (exitStatus_ == 0) exitStatus_ = kScreenshotFailed;
}

void DesktopApp::showReplayState() {
    if (!replay_ || !replayStarted_ || replayLive_ || !backend_) return;
    auto text = [this](const char* key, const char* english) {
        std::string shown = app_ ? app_->getLS(key) : std::string();
        return shown.empty() ? std::string(english) : shown;
    };
    if (resume::isPlayingRecord()) {
        if (!replaySign_.isShowing())
            replaySign_.showSteady(text("REPLAY_SIGN", "REPLAY OF A GAME PLAYED BEFORE"),
                                   backend_->gameSize());
        return;
    }
    // The record ran out: the game goes on, and it is the player's now.
    replayLive_ = true;
    replaySign_.hide();
    dialogs_->toast().show(text("REPLAY_LIVE", "THE REPLAY HAS ENDED: YOU PLAY ON FROM HERE"),
                           backend_->gameSize());
}

void DesktopApp::beforeFrame(const engine::SdlBackend::FrameInfo& info) {
    scriptClock_ += std::clamp(info.wallSeconds - lastWall_, 0.0, kLongestScriptStep);
    lastWall_ = info.wallSeconds;
    gameSeconds_ = info.gameSeconds;

    if (replay_ && !replayStarted_) {
        // Between frames, before the first one: the record's game starts here.
        replayStarted_ = true;
        std::string why;
        if (!resume::startPlayingInWindow(*replay_, why)) {
            std::cerr << "numbrel: " << options_.replayPath << ": " << why << "\n";
            exitStatus_ = 2;
            finish();
        }
    }
    showReplayState();
    dialogs_->showPending(backend_->window(), backend_->gameSize());
    // A swipe key typed during a move is played once the move is over.
    if (swipeKeys_) swipeKeys_->frame(gameSeconds_);
    // A second start on our data folder asked for this window.
    if (info.wallSeconds >= nextShowCheckWall_) {
        nextShowCheckWall_ = info.wallSeconds + kShowCheckSeconds;
        if (instanceLock_.showAsked() && backend_->window()) {
            engine::log("desktop: another start on this data folder; bringing the window forward");
            if (SDL_GetWindowFlags(backend_->window()) & SDL_WINDOW_MINIMIZED) SDL_RestoreWindow(backend_->window());
            SDL_RaiseWindow(backend_->window());
        }
    }
    // Only a script reads the call records.
    if (!script_) clearCallRecords();

    if (options_.screenshotAfter && !screenshotRequested_ && info.gameSeconds >= *options_.screenshotAfter) {
        screenshotRequested_ = true;
        backend_->requestScreenshot(options_.screenshotPath, [this](bool written) {
            screenshotWritten(written);
            if (finishing_) engine::Director::get().end();
        });
    }

    if (script_ && script_->status() == ScriptPlayer::Status::Running && !finishing_) {
        ScriptPlayer::Status status = script_->advance(scriptClock_, *this);
        if (status == ScriptPlayer::Status::Failed) {
            std::cerr << "numbrel: " << options_.scriptPath << ": " << script_->error() << "\n";
            exitStatus_ = kScriptFailed;
            finish();
        } else if (status == ScriptPlayer::Status::Finished) {
            finish();
        }
    }
    if (options_.exitAfter && info.wallSeconds >= *options_.exitAfter) finish();
    if (finishing_ && info.wallSeconds - finishStartedWall_ > kFinishGraceSeconds) {
        engine::logAt(engine::LogLevel::Warning,
                      "screenshot: no frame was drawn in time; leaving without it");
        if (options_.screenshotAfter && !screenshotDone_) screenshotWritten(false);
        engine::Director::get().end();
    }
    if (frameObserver) frameObserver(*this, info);
}

void DesktopApp::onKey(const std::string& keyName) {
    // The engine has had the key already (the focus of menus and panels); the board's swipes
    // follow the one rule every front end shares.
    if (swipeKeys_) swipeKeys_->keyPressed(keyName, gameSeconds_);
}

// --- The script's road into the window ---------------------------------------------------------

namespace {

// Queues a mouse event as if the user had made it, so scripted input takes the window's normal
// path and is handled when the queue is next read, not during this call.
void pushPointer(engine::SdlBackend& backend, Uint32 type, engine::Vec2 p) {
    const engine::Vec2 w = backend.toWindow(p);
    // Rounding picks the nearest window position: 99.6 becomes 100, where a plain cast would give
    // 99.
    const auto x = static_cast<Sint32>(std::lround(w.x));
    const auto y = static_cast<Sint32>(std::lround(w.y));
    SDL_Event e{};
    e.type = type;
    const Uint32 windowId = backend.window() ? SDL_GetWindowID(backend.window()) : 0;
    // SDL_Event is a union, so only the member that belongs to the type may be filled.
    if (type == SDL_MOUSEMOTION) {
        e.motion.windowID = windowId;
        e.motion.which = 0;
        // The left button is reported as held, which makes the movement a drag.
        e.motion.state = SDL_BUTTON_LMASK;
        e.motion.x = x;
        e.motion.y = y;
    } else {
        e.button.windowID = windowId;
        e.button.which = 0;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.button.clicks = 1;
        e.button.x = x;
        e.button.y = y;
    }
    // Only a negative result is an error; zero means that an event filter dropped the event.
    if (SDL_PushEvent(&e) < 0)
        engine::logAt(engine::LogLevel::Warning, "script: event lost: %s", SDL_GetError());
}

} // namespace

void DesktopApp::pointerDown(engine::Vec2 p) {
    pushPointer(*backend_, SDL_MOUSEBUTTONDOWN, p);
}
void DesktopApp::pointerMove(engine::Vec2 p) {
    pushPointer(*backend_, SDL_MOUSEMOTION, p);
}
void DesktopApp::pointerUp(engine::Vec2 p) {
    pushPointer(*backend_, SDL_MOUSEBUTTONUP, p);
}

namespace {

// A key pressed and let go, as the keyboard sends it: through the window's own key handling.
void pushKey(engine::SdlBackend& backend, SDL_Scancode scancode, SDL_Keycode sym,
             Uint16 modifiers = KMOD_NONE) {
    for (Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
        SDL_Event e{};
        e.type = type;
        e.key.windowID = backend.window() ? SDL_GetWindowID(backend.window()) : 0;
        e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.scancode = scancode;
        e.key.keysym.sym = sym;
        e.key.keysym.mod = modifiers;
        if (SDL_PushEvent(&e) < 0)
            engine::logAt(engine::LogLevel::Warning, "script: event lost: %s", SDL_GetError());
    }
}

} // namespace

void DesktopApp::backKey() {
    pushKey(*backend_, SDL_SCANCODE_ESCAPE, SDLK_ESCAPE);
}

void DesktopApp::key(const std::string& name) {
    static const struct {
        const char* name;
        SDL_Scancode scancode;
        SDL_Keycode sym;
        Uint16 modifiers;
    } keys[] = {
        {"enter", SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_NONE},
        {"space", SDL_SCANCODE_SPACE, SDLK_SPACE, KMOD_NONE},
        {"tab", SDL_SCANCODE_TAB, SDLK_TAB, KMOD_NONE},
        {"shift-tab", SDL_SCANCODE_TAB, SDLK_TAB, KMOD_LSHIFT},
        {"up", SDL_SCANCODE_UP, SDLK_UP, KMOD_NONE},
        {"down", SDL_SCANCODE_DOWN, SDLK_DOWN, KMOD_NONE},
        {"left", SDL_SCANCODE_LEFT, SDLK_LEFT, KMOD_NONE},
        {"right", SDL_SCANCODE_RIGHT, SDLK_RIGHT, KMOD_NONE},
        {"hint", SDL_SCANCODE_SLASH, SDLK_SLASH, KMOD_LSHIFT},
    };
    for (const auto& k : keys)
        if (name == k.name) {
            pushKey(*backend_, k.scancode, k.sym, k.modifiers);
            return;
        }
    engine::logAt(engine::LogLevel::Warning, "script: no key named %s", name.c_str());
}

// Gives a script the path for a swipe, built by swipeGesture with the length factor of the swipe
// keys. The start value handed to boardCentre is the middle of the game's picture, 270 and 480 for
// 540x960.
std::pair<engine::Vec2, engine::Vec2> DesktopApp::swipePath(int direction) {
    const engine::Size size = backend_->gameSize();
    float x = size.width * 0.5f, y = size.height * 0.5f;
    sim::boardCentre(x, y);
    SwipeGesture g = swipeGesture(engine::Vec2(x, y), sim::swipeDistance() * kKeySwipeLength, direction);
    return {g.start, g.end};
}

bool DesktopApp::startLevel(int index) {
    return app_ && menus::startLevel(*app_, index);
}

bool DesktopApp::startEndless(int goalType) {
    return app_ && menus::startEndless(*app_, goalType);
}

bool DesktopApp::startDaily(int slot) {
    return app_ && menus::startDaily(*app_, slot);
}

void DesktopApp::answerDate(int year, int month, int day) {
    host_->answerDate(year, month, day);
}
void DesktopApp::failDate() {
    host_->failDate();
}
// Goes straight to the backend, so a script can send the game to the background although automated
// runs ignore loss of focus.
void DesktopApp::enterBackground() {
    backend_->enterBackground(*app_);
}
void DesktopApp::enterForeground() {
    backend_->enterForeground(*app_);
}

void DesktopApp::dump() {
    WindowFacts facts;
    facts.gameSeconds = gameSeconds_;
    facts.framesDrawn = backend_->framesDrawn();
    facts.drawCalls = backend_->lastDrawCalls();
    facts.quads = backend_->lastQuadCount();
    facts.renderer = backend_->rendererName();
    facts.dialogs = dialogs_->shown();
    std::cout << stateDump(facts) << "\n";
    std::cout.flush();
    if (options_.dumpShotPrefix.empty()) return;
    char number[32]; // room for any int, so -O3 sees no truncation
    std::snprintf(number, sizeof number, "-%03d.png", ++dumpShots_);
    ++dumpShotsWaiting_;
    backend_->requestScreenshot(options_.dumpShotPrefix + number, [this](bool) {
        if (--dumpShotsWaiting_ == 0 && finishing_) {
            finishing_ = false;
            finish();
        }
    });
}

} // namespace desktop
