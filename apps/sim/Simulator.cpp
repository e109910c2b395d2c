/*
 * Drives the game without a window: it prepares the surroundings, launches the app on a headless
 * backend, feeds it input, host answers and time, and prints its state as JSON. Work comes in as
 * parsed commands through run and execute, or as a saved record through replay, and both go
 * through start. Set-up commands only store values in members; start applies them once, before the
 * app is created, which is why they are refused afterwards. The Director, settings store, random
 * source, games services and host channel are reached through global functions, so start has to
 * put them in order first.
 */
#include "Simulator.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <optional>

#include "Json.h"
#include "SceneProbe.h"
#include "app/GameApp.h"
#include "board/PlayScene.h"
#include "daily/DailyChallenges.h"
#include "engine/audio/AudioEngine.h"
#include "engine/audio/HeadlessAudio.h"
#include "engine/backends/gl/Frame.h"
#include "engine/backends/headless/HeadlessBackend.h"
#include "engine/core/Director.h"
#include "engine/core/FileUtils.h"
#include "engine/core/Random.h"
#include "engine/services/LocalGamesServices.h"
#include "engine/storage/SettingsStore.h"
#include "host/CrossPlat.h"
#include "hosts/desktop/DesktopHost.h"
#include "menus/GameShortcuts.h"
#include "menus/MenuScenes.h"
#include "menus/TitleScene.h"
#include "resume/GameRecord.h"
#include "resume/GameResume.h"
#include "resume/ResumeFile.h"

namespace sim {
namespace {

// The engine's key for a script's key name (the reader lets only known names through).
engine::KeyCode keyCodeFor(const std::string& name) {
    using engine::KeyCode;
    if (name == "enter") return KeyCode::Enter;
    if (name == "space") return KeyCode::Space;
    if (name == "tab") return KeyCode::Tab;
    if (name == "shift-tab") return KeyCode::BackTab;
    if (name == "up") return KeyCode::Up;
    if (name == "down") return KeyCode::Down;
    if (name == "left") return KeyCode::Left;
    if (name == "right") return KeyCode::Right;
    if (name == "hint") return KeyCode::Help;
    // Not reached from a parsed script, since isScriptKeyName admits just the names above.
    return KeyCode::Unknown;
}

} // namespace

Simulator::Simulator() = default;

// The app goes first, while the Director and the backend it ran on still exist, and the host
// channel is unhooked before host_ is destroyed with the other members. The folder is removed last
// and only if start made it; one named by data-dir is left alone.
Simulator::~Simulator() {
    destroyGameApp();
    engine::Director::reset();
    backend_.reset();
    engine::setHostChannel(nullptr);
    if (ownDataDir_ && !dataDir_.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(dataDir_, ignored);
    }
}

// Runs once: started_ is set just before launch, so even a failed launch cannot be tried again on
// this object. The other false results mean that it had already started or that no temporary
// folder could be made.
bool Simulator::start() {
    if (started_) return false;
    engine::Director::reset();
    engine::resetMissingAssets();
    // Seeded before the app exists, so that draws from the shared generator while it is being
    // created are the same in each run with the same seed.
    engine::sharedRandom().seed(seed_);
    if (dataDir_.empty()) {
        std::string pattern = (std::filesystem::temp_directory_path() / "numbrel-sim-XXXXXX").string();
        // mkdtemp writes the chosen characters over the six X's in place, so it needs a writable,
        // NUL-terminated buffer and not the string's c_str().
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        if (!mkdtemp(buffer.data())) return false;
        dataDir_ = buffer.data();
        ownDataDir_ = true;
    }
    std::error_code ec;
    std::filesystem::create_directories(dataDir_, ec);
    engine::FileUtils::get().setWritablePath(dataDir_);
    engine::settingsStore().openInFolder(dataDir_);
    // Settings are written before createGameApp, so they are already in the store when the app is
    // made. Each entry is key, type and value as text; the parser or replay has seen to the form,
    // so a type that is neither bool nor int is text.
    for (const auto& s : settings_) {
        if (s[1] == "bool")
            engine::settingsStore().setBool(s[0], s[2] == "true" || s[2] == "1");
        else if (s[1] == "int")
            engine::settingsStore().setInt(s[0], std::atoi(s[2].c_str()));
        else
            engine::settingsStore().setString(s[0], s[2]);
    }
    if (!settings_.empty()) engine::settingsStore().flush();
    auto services = std::make_unique<engine::LocalGamesServices>();
    services->openInFolder(dataDir_);
    // As the window's: the game shows its own pages, dated by the script's days.
    services->setOwnScreens(false);
    // The clock reads today_ when it is asked, so a date command given after start still counts.
    services->setClock([this] { return today_; });
    engine::replaceGamesServices(std::move(services));
    engine::AudioEngine::setBackend(nullptr);

    DesktopHost::Options options;
    options.language = language_;
    options.dateSource = DesktopHost::DateSource::Manual;
    host_ = std::make_unique<DesktopHost>(options);
    engine::InProcessHostChannel* channel = host_->install();
    // Done between install and launch, so that the channel knows the missing methods before the
    // launched game makes its first call.
    for (const auto& m : missingMethods_)
        channel->hideMethod(m);

    // A landscape or squat screen plays in the portrait frame the window and the phone library
    // give it; dumps, texts and taps are in that frame's points.
    backend_ = std::make_unique<engine::HeadlessBackend>(engine::portraitFrame(size_));
    menus::installMenuScenes();
    app_ = createGameApp();
    started_ = true;
    return backend_->launch(*app_);
}

void Simulator::wait(double seconds) {
    if (backend_) backend_->advance(seconds);
}

void Simulator::swipe(int direction) {
    if (!backend_) return;
    float x = backend_->frameSize().width / 2, y = backend_->frameSize().height / 2;
    boardCentre(x, y);
    float d = swipeDistance() * 1.5f;
    engine::Vec2 from(x, y), to = from;
    switch (direction) {
    case 0:
        to.y += d;
        break;
    case 1:
        to.x += d;
        break;
    case 2:
        to.y -= d;
        break;
    default:
        to.x -= d;
        break;
    }
    backend_->drag(from, to, 0.1);
}

// Returns 0 after one dump, or 2 with a message on std::cerr. The record's screen size and
// settings must be in the members before start, as start reads them just once.
int Simulator::replay(const std::string& text, const std::string& name, std::ostream& out) {
    resume::ParseError error;
    std::optional<resume::GameRecord> record = resume::parseRecord(text, error);
    if (!record) {
        std::cerr << "numbrel-sim: " << name << ": line " << error.line << ": " << error.message << "\n";
        return 2;
    }
    size_ = engine::Size(record->width, record->height);
    std::map<std::string, engine::SettingsValue> values;
    const char* reason = nullptr;
    if (!record->settings.empty() && engine::SettingsStore::decode(record->settings, values, reason)) {
        for (const auto& [key, value] : values) {
            // Values are turned back into the key, type and text triples that a script's setting
            // line gives, so start has a single path for both. The integer 7 becomes "int" and
            // "7", which start reads back with atoi.
            if (const bool* b = std::get_if<bool>(&value))
                settings_.push_back({key, "bool", *b ? "true" : "false"});
            else if (const int32_t* i = std::get_if<int32_t>(&value))
                settings_.push_back({key, "int", std::to_string(*i)});
            else
                settings_.push_back({key, "text", std::get<std::string>(value)});
        }
    }
    if (!start()) {
        std::cerr << "numbrel-sim: " << name << ": the game did not launch\n";
        return 2;
    }
    std::string why;
    if (!resume::playRecord(*record, why)) {
        std::cerr << "numbrel-sim: " << name << ": " << why << "\n";
        return 2;
    }
    out << dump() << "\n";
    out.flush();
    return 0;
}

int Simulator::run(const std::vector<Command>& commands, std::ostream& out) {
    for (const Command& c : commands) {
        if (!execute(c, out)) return 2;
    }
    return 0;
}

bool Simulator::execute(const Command& c, std::ostream& out) {
    auto refuse = [&](const char* why) {
        std::cerr << "numbrel-sim: line " << c.line << ": " << why << "\n";
        return false;
    };
    // These two tests let the cases below use backend_ and host_ without null checks, since start
    // fills both before it sets started_. A start line passes both tests and is checked in its own
    // case.
    if (isSetupCommand(c.kind) && started_) return refuse("set-up line after start");
    if (!isSetupCommand(c.kind) && c.kind != CommandKind::Start && !started_)
        return refuse("the game has not started");
    switch (c.kind) {
    case CommandKind::Seed:
        seed_ = static_cast<uint32_t>(c.numbers[0]);
        break;
    case CommandKind::Size:
        size_ = engine::Size(static_cast<float>(c.numbers[0]), static_cast<float>(c.numbers[1]));
        break;
    case CommandKind::Lang:
        language_ = c.words[0];
        break;
    case CommandKind::DataDir:
        dataDir_ = c.words[0];
        // A folder named by the script is the user's, so the destructor must not delete it.
        ownDataDir_ = false;
        break;
    case CommandKind::HostMissing:
        missingMethods_.insert(missingMethods_.end(), c.words.begin(), c.words.end());
        break;
    case CommandKind::Setting:
        settings_.push_back(c.words);
        break;
    case CommandKind::Start:
        if (started_) return refuse("start given twice");
        if (!start()) return refuse("the game did not launch");
        break;
    case CommandKind::Level:
        if (!startLevel(static_cast<int>(c.numbers[0]))) return refuse("no level can be started here");
        break;
    case CommandKind::Endless:
        if (!startEndless(static_cast<int>(c.numbers[0])))
            return refuse("no endless game can be started here");
        break;
    case CommandKind::Daily:
        if (!startDaily(static_cast<int>(c.numbers[0]))) return refuse("no daily level can be started here");
        break;
    case CommandKind::Tap:
        backend_->tap(engine::Vec2(static_cast<float>(c.numbers[0]), static_cast<float>(c.numbers[1])));
        break;
    case CommandKind::Drag: {
        // The parser puts a given duration fifth; without one the drag takes 0.1 seconds, as a
        // swipe does.
        double seconds = c.numbers.size() > 4 ? c.numbers[4] : 0.1;
        backend_->drag(engine::Vec2(static_cast<float>(c.numbers[0]), static_cast<float>(c.numbers[1])),
                       engine::Vec2(static_cast<float>(c.numbers[2]), static_cast<float>(c.numbers[3])),
                       seconds);
        break;
    }
    case CommandKind::Swipe: {
        const std::string& w = c.words[0];
        swipe(w == "up" ? 0 : w == "right" ? 1 : w == "down" ? 2 : 3);
        break;
    }
    case CommandKind::Back:
        backend_->key(engine::KeyCode::Back);
        break;
    case CommandKind::Key:
        backend_->key(keyCodeFor(c.words[0]));
        break;
    case CommandKind::Wait:
        wait(c.numbers[0]);
        break;
    case CommandKind::Date: {
        // The simulator's "today" is the last date its script answered, so dated records repeat.
        const double y = c.numbers[0], m = c.numbers[1], d = c.numbers[2];
        // Only a plausible date moves today_: 2024 3 7 becomes "20240307". The host below gets the
        // numbers as given in either case, so a script can also hand the game an impossible date,
        // such as month 13.
        if (y >= 1 && y <= 9999 && m >= 1 && m <= 12 && d >= 1 && d <= 31) {
            char day[48];
            std::snprintf(day, sizeof day, "%04d%02d%02d", static_cast<int>(y), static_cast<int>(m),
                          static_cast<int>(d));
            today_ = day;
        }
        host_->answerDate(static_cast<int>(c.numbers[0]), static_cast<int>(c.numbers[1]),
                          static_cast<int>(c.numbers[2]));
        break;
    }
    case CommandKind::DateFail:
        host_->failDate();
        break;
    case CommandKind::Background:
        backend_->enterBackground();
        break;
    case CommandKind::Foreground:
        backend_->enterForeground();
        break;
    case CommandKind::Dump:
        out << dump() << "\n";
        out.flush();
        break;
    case CommandKind::Kill:
        // As the system ends a process: no destructors, no flush of the game's own; only what
        // this driver printed so far goes out.
        out.flush();
        std::cout.flush();
        std::cerr.flush();
        // _Exit does not return, so the case needs no break. ~Simulator does not run either, so
        // the data folder stays, even a temporary one.
        std::_Exit(0);
    case CommandKind::SaveRecord: {
        const resume::GameRecord* record = resume::currentRecord();
        if (!record) return refuse("no game has started, so there is no record");
        if (!resume::writeFileAtomically(c.words[0], resume::writeRecord(*record)))
            return refuse("the record could not be written");
        break;
    }
    }
    return true;
}

namespace {

// Values that are neither a 32-bit integer nor a string are written as null, which keeps the
// argument's place in the array.
void writeHostValue(Json& json, const engine::HostValue& v) {
    if (const auto* i = std::get_if<int32_t>(&v))
        json.value(static_cast<int64_t>(*i));
    else if (const auto* s = std::get_if<std::string>(&v))
        json.value(*s);
    else
        json.null();
}

} // namespace

// The section keys do not depend on what exists: without an app, an in-process host channel or
// headless audio, that section is written empty, so readers find the same outline in each dump.
std::string Simulator::dump() const {
    Json json;
    json.beginObject();
    json.key("t").value(backend_ ? backend_->now() : 0.0);
    json.key("scene").value(runningSceneName());
    json.key("page").value(visiblePage());
    json.key("focus").value(focusedControl());
    json.key("game");
    writeGameState(json);
    json.key("app").beginObject();
    if (app_) {
        json.key("playerLevel").value(app_->getSaveFileLevel());
        json.key("dailyLevels").beginArray();
        for (int v : app_->dailyProgress.dailyLevels)
            json.value(v);
        json.endArray();
        json.key("dailyCompleted").beginArray();
        for (bool v : app_->dailyProgress.dailyCompleted)
            json.value(v);
        json.endArray();
        json.key("calendar")
            .beginArray()
            .value(app_->dailyProgress.calendarYear)
            .value(app_->dailyProgress.calendarMonth)
            .value(app_->dailyProgress.calendarDay)
            .endArray();
        // Until calendarDateReady is set there is no date to count back from, so 0 is written
        // without asking for the streak.
        json.key("streak").value(
            app_->dailyProgress.calendarDateReady ? app_->dailyProgress.getCurrentStreak(false) : 0);
        json.key("languageCode").value(app_->languageCode);
        json.key("musicOn").value(app_->musicOn);
        json.key("sfxOn").value(app_->sfxOn);
        json.key("hapticsOn").value(app_->hapticsOn);
    }
    json.endObject();
    json.key("host").beginArray();
    if (auto* channel = dynamic_cast<engine::InProcessHostChannel*>(engine::hostChannel())) {
        for (const engine::HostCall& call : channel->calls()) {
            json.beginObject().key("method").value(std::string(call.method)).key("args").beginArray();
            for (const auto& a : call.args)
                writeHostValue(json, a);
            json.endArray().endObject();
        }
    }
    json.endArray();
    json.key("sounds").beginArray();
    if (auto* audio = engine::AudioEngine::getHeadless()) {
        for (const auto& r : audio->getStartedSounds())
            json.beginObject()
                .key("file")
                .value(r.file)
                .key("t")
                .value(r.time)
                .key("volume")
                .value(static_cast<double>(r.volume))
                .endObject();
    }
    json.endArray();
    json.key("buttons");
    writeButtons(json);
    json.key("texts");
    writeTexts(json);
    json.key("settings").beginObject();
    for (const auto& [key, value] : engine::settingsStore().contents()) {
        json.key(key);
        // The last branch takes what is neither bool nor int32_t to be a string; std::get would
        // throw for another type, so a new one needs its own branch.
        if (const bool* b = std::get_if<bool>(&value))
            json.value(*b);
        else if (const int32_t* i = std::get_if<int32_t>(&value))
            json.value(static_cast<int64_t>(*i));
        else
            json.value(std::get<std::string>(value));
    }
    json.endObject();
    json.key("games").beginArray();
    if (auto* local = dynamic_cast<engine::LocalGamesServices*>(&engine::gamesServices())) {
        for (const auto& call : local->calls()) {
            // Other kinds of call are left out, so the list holds just unlocked achievements and
            // submitted scores.
            if (call.kind != engine::GamesServicesCall::Kind::UnlockAchievement &&
                call.kind != engine::GamesServicesCall::Kind::SubmitScore)
                continue;
            json.beginObject()
                .key("call")
                .value(engine::gamesServicesCallName(call.kind))
                .key("name")
                .value(call.name);
            if (call.kind == engine::GamesServicesCall::Kind::SubmitScore)
                json.key("score").value(call.score);
            json.endObject();
        }
    }
    json.endArray();
    json.key("missingAssets").value(engine::missingAssetCount());
    json.endObject();
    return json.str();
}

} // namespace sim

namespace sim {

// Games start the way the menus start them: the level square's handler while the menu scene
// runs; otherwise the selection goes into GameApp and the menus' hand-over makes the scene.
bool Simulator::startLevel(int index) {
    // On the title scene, true means that the press was handed to the handler, not that a level
    // has started. Elsewhere the answer comes from menus::startLevel.
    if (!app_) return false;
    if (auto* title = dynamic_cast<TitleScene*>(engine::Director::get().getRunningScene())) {
        title->levelButtonPressed(index);
        return true;
    }
    return menus::startLevel(*app_, index);
}

// The && keeps app_ from being dereferenced before start has made it. A script can pass only goal
// types 0, 3 and 5, as parseScript refuses the rest.
bool Simulator::startEndless(int goalType) {
    return app_ && menus::startEndless(*app_, goalType);
}

bool Simulator::startDaily(int slot) {
    return app_ && menus::startDaily(*app_, slot);
}

} // namespace sim
