#include "resume/GameResume.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>

#include "app/GameApp.h"
#include "app/KeyboardFocus.h"
#include "board/GameScene.h"
#include "engine/audio/AudioEngine.h"
#include "engine/core/Action.h"
#include "engine/core/Director.h"
#include "engine/core/FileUtils.h"
#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "engine/storage/SettingsStore.h"
#include "handover/SceneHandOver.h"
#include "host/CrossPlat.h"
#include "model/GoalTypes.h"
#include "resume/ResumeFile.h"
#include "rules/BoardState.h"
#include "tile/GameTile.h"

namespace resume {

namespace {

// Events a game's record holds before it grows: some 160 KB, a minute of a window's frames or
// many minutes of a fixed-step game's; untouched room costs no resident memory.
constexpr size_t kReservedEvents = 4096;

struct Hold {
    bool shownPanel = false; // the hold opened the panel (it closes it again)
    bool inputEnabled = true;
};

struct State {
    int frameHook = 0;
    std::string dataFolder;
    std::string replayFolder;
    bool active = false; // a game's record is being kept
    GameRecord record;
    const engine::Scene* previousScene = nullptr; // running when the record began
    bool endNoticed = false;
    bool replaying = false; // inputs come from a record: nothing is saved meanwhile
    bool held = false;
    Hold hold;
    int ignoredTouch = -1; // the touch that released a hold is no input of the game
    std::optional<ResumeData> pending;
    bool restoreRequested = false;
    void (*usualHandOver)() = nullptr;
    bool writeFailureLogged = false;
};

State& state() {
    static State s;
    return s;
}

std::string resumePath() {
    const State& s = state();
    return s.dataFolder.empty() ? std::string() : s.dataFolder + "/" + kResumeFileName;
}

GameScene* runningPlayScene() {
    return dynamic_cast<GameScene*>(engine::Director::get().getRunningScene());
}

// The record's own scene is on screen (not the one it replaces, in the frame of a restart).
GameScene* recordedScene() {
    GameScene* scene = runningPlayScene();
    if (!scene || scene == state().previousScene) return nullptr;
    return scene;
}

bool isResumable(const GameScene& scene) {
    // The scripted tutorial levels start their script again instead.
    const bool tutorial = !scene.isEndlessMode && !scene.isDailyMode && scene.levelIndex >= 0 && scene.levelIndex <= 2;
    return !scene.gameEnded() && !tutorial;
}

void removeResumeFile() {
    const std::string path = resumePath();
    if (path.empty()) return;
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
}

void setAside(const std::string& why) {
    const std::string path = resumePath();
    const std::string aside = path + kSetAsideSuffix;
    std::error_code ec;
    std::filesystem::rename(path, aside, ec);
    if (ec) std::filesystem::remove(path, ec);
    engine::log("resume: %s set aside as %s (%s); the game starts as usual", kResumeFileName,
                (std::string(kResumeFileName) + kSetAsideSuffix).c_str(), why.c_str());
    // A game the player left is gone: they are told, not left to wonder.
    engine::postStoreNotice(engine::StoreNotice::GameNotRestored);
}

Selection captureSelection(const GameApp& app) {
    Selection s;
    s.levelIndex = app.currentLevelIndex;
    s.goalType = app.currentGoalType;
    s.goalTime = app.currentGoalTime;
    s.goalValue = app.currentGoalValue;
    s.levelPathCode = app.levelPathCode;
    s.endless = app.isEndlessMode;
    s.endlessGoalType = app.endlessGoalType;
    s.daily = app.isDailyMode;
    s.dailySlot = app.dailyProgress.currentDailySlot;
    s.dailyLevels = app.dailyProgress.dailyLevels;
    s.dailyCompleted = app.dailyProgress.dailyCompleted;
    s.calendar = {app.dailyProgress.calendarYear, app.dailyProgress.calendarMonth, app.dailyProgress.calendarDay};
    s.calendarReady = app.dailyProgress.calendarDateReady;
    s.monthProgress = app.dailyProgress.monthProgress;
    s.musicTrack = std::max(app.bgmTrack, 0);
    s.musicPlaying = app.bgmAudioId != engine::AudioEngine::kInvalidId;
    return s;
}

void applySelection(GameApp& app, const Selection& s) {
    app.currentLevelIndex = s.levelIndex;
    app.currentGoalType = s.goalType;
    app.currentGoalTime = s.goalTime;
    app.currentGoalValue = s.goalValue;
    app.levelPathCode = s.levelPathCode;
    app.isEndlessMode = s.endless;
    app.endlessGoalType = s.endlessGoalType;
    app.isDailyMode = s.daily;
    app.dailyProgress.currentDailySlot = s.dailySlot;
    app.dailyProgress.dailyLevels = s.dailyLevels;
    app.dailyProgress.dailyCompleted = s.dailyCompleted;
    app.dailyProgress.calendarYear = s.calendar[0];
    app.dailyProgress.calendarMonth = s.calendar[1];
    app.dailyProgress.calendarDay = s.calendar[2];
    app.dailyProgress.calendarDateReady = s.calendarReady;
    app.dailyProgress.monthProgress = s.monthProgress;
    // The music as it was, so the scene draws its track (or keeps the one playing) as it did.
    if (s.musicTrack < 0) return;
    if (!s.musicPlaying) {
        app.stopBGM();
        app.bgmTrack = s.musicTrack;
    } else if (app.bgmTrack != s.musicTrack || app.bgmAudioId == engine::AudioEngine::kInvalidId) {
        app.playBGM(s.musicTrack);
    }
}

void restoreSettings(const std::string& encoded) {
    std::map<std::string, engine::SettingsValue> values;
    const char* reason = nullptr;
    if (encoded.empty() || !engine::SettingsStore::decode(encoded, values, reason)) return;
    engine::SettingsStore& store = engine::settingsStore();
    for (const auto& [key, value] : values) {
        if (const bool* b = std::get_if<bool>(&value)) store.setBool(key, *b);
        else if (const int32_t* i = std::get_if<int32_t>(&value)) store.setInt(key, *i);
        else store.setString(key, std::get<std::string>(value));
    }
}

void record(const InputEvent& event) {
    State& s = state();
    if (s.active) s.record.add(event);
}

void record(InputEvent::Kind kind) {
    InputEvent e;
    e.kind = kind;
    record(e);
}

void saveGame() {
    State& s = state();
    if (!s.active || resumePath().empty()) return;
    GameScene* scene = recordedScene();
    if (!scene || !isResumable(*scene)) {
        removeResumeFile();
        return;
    }
    ResumeData data;
    data.model = describeModel(*scene);
    data.record = s.record;
    if (!writeFileAtomically(resumePath(), encodeResume(data))) {
        engine::postStoreNotice(engine::StoreNotice::GameNotKept); // once a run, however often it fails
        if (!s.writeFailureLogged)
            engine::log("resume: %s could not be written; the game in progress is not kept",
                        resumePath().c_str());
        s.writeFailureLogged = true;
    }
}

// The record is complete: the game was left (or the app closes on a finished game).
void finishGame() {
    State& s = state();
    if (!s.active) return;
    s.active = false;
    if (!s.replayFolder.empty() && !archiveRecord(s.replayFolder, writeRecord(s.record)))
        engine::log("resume: the game's record could not be kept in %s", s.replayFolder.c_str());
    removeResumeFile();
}

bool hits(const engine::Node* node, engine::Vec2 location) {
    for (const engine::Node* n = node; n; n = n->getParent())
        if (!n->isVisible()) return false;
    if (!node) return false;
    engine::Rect box = node->getBoundingBox();
    if (const engine::Node* parent = node->getParent()) box = parent->nodeToWorldTransform().applyToRect(box);
    return box.containsPoint(location);
}

void releaseGame(InputEvent::Kind how, engine::Vec2 location);
void releaseGame(const InputEvent& e);

// The listeners of a held game sit on a node of their own above everything else.
void addHoldListeners(GameScene& scene) {
    constexpr const char* kName = "resumeHold";
    for (const auto& child : scene.getChildren())
        if (child->getName() == kName) return;
    auto node = engine::Node::create<engine::Node>();
    node->setName(kName);
    engine::Node* holder = scene.addChild(std::move(node), 100000);
    engine::TouchListener touch;
    touch.swallowTouches = true;
    touch.onTouchBegan = [](engine::Touch& t) {
        State& s = state();
        if (!s.held) return false;
        s.ignoredTouch = t.id;
        GameScene* game = runningPlayScene();
        const bool onControl = game && game->panel.pausePanel && game->panel.pausePanel->isVisible() &&
                               (hits(game->panel.panelQuitButton, t.getLocation()) ||
                                hits(game->panel.panelRestartButton, t.getLocation()) ||
                                hits(game->panel.panelMusicToggle, t.getLocation()) ||
                                hits(game->panel.panelSfxToggle, t.getLocation()));
        releaseGame(onControl ? InputEvent::Kind::ReleaseTap : InputEvent::Kind::Release, t.getLocation());
        return true;
    };
    engine::Director::get().getEventDispatcher().addTouchListener(holder, std::move(touch));
    engine::KeyListener keys;
    // The keyboard's player gets the panel as the finger's does: Back closes it, and a key of the
    // focus (Tab, an arrow, Enter, Space) ends the wait with the panel left open and then acts
    // on it, as a tap on one of its buttons does.
    keys.onKeyPressed = [](engine::KeyCode key) {
        if (!state().held || key == engine::KeyCode::Back) return;
        GameScene* game = runningPlayScene();
        if (!game || !game->panel.pausePanel || !game->panel.pausePanel->isVisible()) return;
        InputEvent e;
        e.kind = InputEvent::Kind::ReleaseKey;
        e.key = static_cast<int32_t>(key);
        releaseGame(e);
    };
    keys.onKeyReleased = [](engine::KeyCode key) {
        if (state().held && key == engine::KeyCode::Back) releaseGame(InputEvent::Kind::Release, engine::Vec2());
    };
    engine::Director::get().getEventDispatcher().addKeyListener(holder, std::move(keys));
}

void applyHold(GameScene& scene) {
    State& s = state();
    record(InputEvent::Kind::Hold);
    s.held = true;
    s.hold.inputEnabled = scene.inputEnabled;
    // Taps and Back reach the hold's listeners only.
    scene.inputEnabled = false;
    s.hold.shownPanel = !(scene.panel.pausePanel && scene.panel.pausePanel->isVisible());
    if (s.hold.shownPanel) {
        if (scene.app) scene.app->pauseSfx(scene.timers.panicSfxId);
        scene.panel.showInstructionsOrSettings(true);
    }
    addHoldListeners(scene);
    engine::Director::get().stopAnimation();
    engine::AudioEngine::pauseAll();
}

void releaseGame(InputEvent::Kind how, engine::Vec2 location) {
    InputEvent e;
    e.kind = how;
    e.x = location.x;
    e.y = location.y;
    releaseGame(e);
}

void releaseGame(const InputEvent& e) {
    State& s = state();
    if (!s.held) return;
    s.held = false;
    const InputEvent::Kind how = e.kind;
    const engine::Vec2 location(e.x, e.y);
    record(e);
    GameScene* scene = runningPlayScene();
    if (scene) {
        scene->inputEnabled = s.hold.inputEnabled;
        if (how == InputEvent::Kind::Release && s.hold.shownPanel) scene->panel.showInstructionsOrSettings(false);
    }
    // As coming back from the background; a record being played has its own foreground next.
    if (!s.replaying) {
        if (GameApp* app = GameApp::get()) app->applicationWillEnterForeground();
    }
    if (how == InputEvent::Kind::ReleaseTap && scene) scene->screenTapped(location);
    if (how == InputEvent::Kind::ReleaseKey && scene && scene->keyFocus)
        scene->keyFocus->keyPressed(static_cast<engine::KeyCode>(e.key), scene->boardTakesArrowKeys());
}

void onInput(const engine::ObservedInput& in) {
    State& s = state();
    if (!s.active || s.held) return;
    InputEvent e;
    switch (in.kind) {
    case engine::ObservedInput::Kind::TouchBegan: e.kind = InputEvent::Kind::TouchBegan; break;
    case engine::ObservedInput::Kind::TouchMoved: e.kind = InputEvent::Kind::TouchMoved; break;
    case engine::ObservedInput::Kind::TouchEnded: e.kind = InputEvent::Kind::TouchEnded; break;
    case engine::ObservedInput::Kind::TouchCancelled: e.kind = InputEvent::Kind::TouchCancelled; break;
    case engine::ObservedInput::Kind::KeyPressed: e.kind = InputEvent::Kind::KeyPressed; break;
    case engine::ObservedInput::Kind::KeyReleased: e.kind = InputEvent::Kind::KeyReleased; break;
    }
    const bool isKey = e.kind == InputEvent::Kind::KeyPressed || e.kind == InputEvent::Kind::KeyReleased;
    if (!isKey && in.id == s.ignoredTouch) {
        if (e.kind == InputEvent::Kind::TouchEnded || e.kind == InputEvent::Kind::TouchCancelled) s.ignoredTouch = -1;
        return;
    }
    e.id = in.id;
    e.x = in.location.x;
    e.y = in.location.y;
    e.key = static_cast<int32_t>(in.key);
    s.record.add(e);
}

void restore();

void onFrame(float dt) {
    State& s = state();
    if (s.active && !s.held) s.record.addTick(dt);
    if (s.active && !s.endNoticed) {
        GameScene* scene = recordedScene();
        if (scene && scene->gameEnded()) {
            // An ended game is not resumed; its record goes on until the scene is left.
            s.endNoticed = true;
            removeResumeFile();
        }
    }
    if (s.restoreRequested) {
        s.restoreRequested = false;
        restore();
    }
}

void installHooks() {
    State& s = state();
    engine::Director& director = engine::Director::get();
    if (s.frameHook) director.removeFrameHook(s.frameHook);
    s.frameHook = director.addFrameHook(onFrame);
    director.getEventDispatcher().setObserver(onInput);
}

void apply(const InputEvent& e, GameApp& app);

bool startGame(const GameRecord& r, std::string& why) {
    State& s = state();
    GameApp* app = GameApp::get();
    if (!app) {
        why = "the game has not launched";
        return false;
    }
    // A record is outside input: only a level, goal and endless mode this build has.
    const Selection& sel = r.selection;
    const bool levelKnown = sel.levelIndex >= -1 && sel.levelIndex < static_cast<int32_t>(app->levels.size());
    if (!levelKnown || sel.goalType < -1 || sel.goalType >= GoalTypes::goalTypeCount || sel.endlessGoalType < 0 ||
        sel.endlessGoalType >= GoalTypes::goalTypeCount) {
        why = "the record's level or goal is not one of this build's";
        return false;
    }
    applySelection(*app, r.selection);
    engine::sharedRandom().importState(r.randomState);
    s.replaying = true;
    const bool started = handover::startGameScene();
    s.replaying = false;
    if (!started) {
        why = "the play scene could not be made";
        return false;
    }
    s.record.startedInFrame = r.startedInFrame;
    // Made during a frame, the scene came on screen at that frame's end, before the next one.
    if (r.startedInFrame) engine::Director::get().finishFrame();
    return true;
}

bool playEvents(const GameRecord& r, std::string& why) {
    State& s = state();
    if (!startGame(r, why)) return false;
    GameApp* app = GameApp::get();
    engine::Director& director = engine::Director::get();
    s.replaying = true;
    for (const InputEvent& e : r.events) {
        if (e.kind == InputEvent::Kind::Tick) {
            for (int32_t i = 0; i < e.count; ++i) director.tick(e.dt);
        } else {
            apply(e, *app);
        }
    }
    s.replaying = false;
    return true;
}

void apply(const InputEvent& e, GameApp& app) {
    engine::EventDispatcher& events = engine::Director::get().getEventDispatcher();
    const engine::Vec2 at(e.x, e.y);
    {
        switch (e.kind) {
        case InputEvent::Kind::Tick:
            break;
        case InputEvent::Kind::TouchBegan: events.touchBegan(e.id, at); break;
        case InputEvent::Kind::TouchMoved: events.touchMoved(e.id, at); break;
        case InputEvent::Kind::TouchEnded: events.touchEnded(e.id, at); break;
        case InputEvent::Kind::TouchCancelled: events.touchCancelled(e.id, at); break;
        case InputEvent::Kind::KeyPressed: events.keyPressed(static_cast<engine::KeyCode>(e.key)); break;
        case InputEvent::Kind::KeyReleased: events.keyReleased(static_cast<engine::KeyCode>(e.key)); break;
        case InputEvent::Kind::Background: app.applicationDidEnterBackground(); break;
        case InputEvent::Kind::Foreground: app.applicationWillEnterForeground(); break;
        case InputEvent::Kind::Date:
            Java_com_duzezorizovareru_numbrel_AppActivity_passCalendarDate(nullptr, nullptr, e.values[0], e.values[1],
                                                                           e.values[2]);
            break;
        case InputEvent::Kind::DateFailed:
            Java_com_duzezorizovareru_numbrel_AppActivity_failedPassCalendarDate(nullptr, nullptr);
            break;
        case InputEvent::Kind::Hold:
            if (GameScene* scene = runningPlayScene()) applyHold(*scene);
            break;
        case InputEvent::Kind::Release:
        case InputEvent::Kind::ReleaseTap:
            releaseGame(e.kind, at);
            break;
        case InputEvent::Kind::ReleaseKey: releaseGame(e); break;
        case InputEvent::Kind::MusicEnded:
            record(e);
            app.checkBGM();
            break;
        }
    }
}

// The record a window plays at its own pace: the next event and the ticks of it already run.
struct WindowPlayback {
    GameRecord record;
    size_t next = 0;
    int32_t ticksDone = 0;
    bool playing = false;
};

WindowPlayback& windowPlayback() {
    static WindowPlayback p;
    return p;
}

float windowClock(float dt) {
    WindowPlayback& p = windowPlayback();
    if (!p.playing) return dt;
    GameApp* app = GameApp::get();
    State& s = state();
    s.replaying = true;
    while (p.next < p.record.events.size()) {
        const InputEvent& e = p.record.events[p.next];
        if (e.kind == InputEvent::Kind::Tick) {
            if (++p.ticksDone >= e.count) {
                p.ticksDone = 0;
                ++p.next;
            }
            s.replaying = false;
            return e.dt;
        }
        if (app) apply(e, *app);
        ++p.next;
    }
    // Played through: from here on the game is the player's.
    p.playing = false;
    s.replaying = false;
    engine::Director::get().startAnimation();
    engine::log("replay: the record is played through; the game goes on live");
    return dt;
}

// The first line where two model descriptions part (for the log of a game set aside).
std::pair<std::string, std::string> firstDifferentLine(const std::string& a, const std::string& b) {
    std::istringstream x(a), y(b);
    std::string l, r;
    while (true) {
        const bool more = static_cast<bool>(std::getline(x, l));
        const bool moreToo = static_cast<bool>(std::getline(y, r));
        if (!more && !moreToo) return {};
        if (!more) l.clear();
        if (!moreToo) r.clear();
        if (l != r) return {l, r};
    }
}

void restore() {
    State& s = state();
    if (!s.pending) return;
    ResumeData data = std::move(*s.pending);
    s.pending.reset();
    std::string why;
    // What is played back was heard before: its sounds start silent, and the volumes come back
    // from the switches afterwards (music at its level again).
    GameApp* app = GameApp::get();
    if (app) app->sfxVolume = app->musicVolume = 0.0f;
    bool ok = playEvents(data.record, why);
    if (app) {
        if (app->sfxOn) app->turnSfxOn(false);
        else app->turnSfxOff(false);
        if (app->musicOn) app->turnMusicOn(false);
        else app->turnMusicOff(false);
    }
    GameScene* scene = ok ? runningPlayScene() : nullptr;
    if (ok && !scene) {
        ok = false;
        why = "its play scene never came on screen";
    }
    const std::string playedModel = ok ? describeModel(*scene) : std::string();
    if (ok && playedModel != data.model) {
        ok = false;
        const auto [saved, played] = firstDifferentLine(data.model, playedModel);
        why = "it did not play back to its saved state: saved \"" + saved.substr(0, 60) + "...\", played back \"" +
              played.substr(0, 60) + "...\"";
    }
    if (!ok) {
        s.active = false;
        s.held = false;
        setAside(why);
        engine::Director::get().startAnimation();
        engine::AudioEngine::resumeAll();
        if (s.usualHandOver) {
            s.usualHandOver();
        } else {
            handover::startTitleScene();
        }
        return;
    }
    engine::log("resume: the game in progress is back, paused");
    if (!s.held) {
        applyHold(*scene);
    } else {
        // It was saved while held: it stays held.
        engine::Director::get().stopAnimation();
        engine::AudioEngine::pauseAll();
    }
}

void writeTile(std::ostream& out, const rules::Tile& t) {
    out << ' ' << static_cast<int>(t.number);
    if (t.stuck) out << 's';
    if (t.mimic) out << 'm';
    if (t.star) out << '*';
}

std::string exactDouble(double v) {
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%.17g", v);
    return buffer;
}

// What is left of a tagged timer on a node: -1 none, -2 one without a length (a repeat).
double timeLeftOf(const engine::Node* node, int tag) {
    if (!node) return -1.0;
    const engine::Action* action = node->getActionByTag(tag);
    if (!action) return -1.0;
    const auto* interval = dynamic_cast<const engine::IntervalAction*>(action);
    if (!interval) return -2.0;
    return interval->getDuration() - interval->getElapsed();
}

} // namespace

std::string describeModel(const GameScene& scene) {
    const rules::BoardState& b = scene.board;
    std::ostringstream out;
    out << "setup " << b.setup.goalType << ' ' << b.setup.goalValue << ' ' << b.setup.levelIndex << ' '
        << (b.setup.endless ? 1 : 0) << ' ' << exactDouble(b.setup.goalTime) << " daily "
        << (scene.isDailyMode ? 1 : 0) << "\n";
    out << "chances " << b.chances.minNumber << ' ' << b.chances.maxNumber << ' ' << b.chances.mimic << ' '
        << b.chances.stuck << ' ' << b.chances.star << "\n";
    for (int d = 0; d < rules::kRowCount; ++d) {
        out << "row " << d << (b.locked[static_cast<size_t>(d)] ? " locked" : " open");
        for (const rules::Tile& t : b.rows[static_cast<size_t>(d)]) writeTile(out, t);
        out << "\n";
    }
    out << "queue";
    for (const rules::Tile& t : b.queue) writeTile(out, t);
    out << "\nplaced";
    writeTile(out, b.placed);
    out << "\ndraws " << b.nonPositiveRun << " last " << b.lastDirection << "\n";
    out << "score " << b.score.goalProgress << ' ' << b.score.lastClearScore << ' ' << b.score.lastClearCount << ' '
        << b.score.comboCount << ' ' << b.score.perfectStreak << ' ' << (b.score.lastClearPerfect ? 1 : 0) << "\n";
    out << "time " << exactDouble(b.timeLeft) << " ended " << (b.ended ? 1 : 0) << ' ' << (b.won ? 1 : 0) << "\n";
    out << "scene " << (scene.gameEnded() ? 1 : 0) << ' ' << (scene.gameWon ? 1 : 0) << ' '
        << (scene.inputEnabled ? 1 : 0) << ' ' << (scene.touchConsumed ? 1 : 0) << ' ' << scene.tutorial.tutorialStep << ' '
        << scene.placementsStarted << ' ' << scene.notifications.shown.size() << ' ' << scene.notifications.queue.size()
        << "\n";
    out << "timers " << exactDouble(timeLeftOf(scene.timers.node, TimerDisplay::kMoveTimerTag)) << ' '
        << exactDouble(timeLeftOf(scene.timers.node, TimerDisplay::kPanicTickTag)) << ' '
        << exactDouble(timeLeftOf(scene.timers.node, TimerDisplay::kCountdownSoundTag)) << "\n";
    out << "random " << engine::sharedRandom().exportState() << "\n";
    return out.str();
}

void atLaunch(const std::string& dataFolder) {
    reset();
    installHooks();
    State& s = state();
    s.dataFolder = dataFolder;
    if (dataFolder.empty()) return;
    // What a writer killed mid-write left (another process's, still writing, stays).
    engine::sweepTemporaryFiles(dataFolder, kResumeFileName, false);
    std::string bytes, why;
    const engine::FileReadStatus read = readResumeFile(resumePath(), bytes, why);
    if (read == engine::FileReadStatus::Missing) return; // no game was in progress
    if (read != engine::FileReadStatus::Read) {
        setAside(why);
        return;
    }
    std::optional<ResumeData> data = decodeResume(bytes, why);
    if (!data) {
        setAside(why);
        return;
    }
    restoreSettings(data->record.settings);
    s.pending = std::move(data);
}

bool splashHandOver(void (*usual)()) {
    State& s = state();
    if (!s.pending) return false;
    s.restoreRequested = true;
    s.usualHandOver = usual;
    return true;
}

void gameSceneStarting() {
    State& s = state();
    finishGame();
    GameApp* app = GameApp::get();
    if (!app) return;
    engine::Director& director = engine::Director::get();
    s.record = GameRecord{};
    // Room for a long game's inputs up front, so recording never reallocates mid-game (a
    // fixed-step game merges its ticks; a window's varying frames add one event each).
    s.record.events.reserve(kReservedEvents);
    if (const engine::View* view = director.getView()) {
        s.record.width = view->getFrameSize().width;
        s.record.height = view->getFrameSize().height;
    }
    s.record.startedInFrame = director.isTicking();
    s.record.randomState = engine::sharedRandom().exportState();
    s.record.settings = engine::SettingsStore::encode(engine::settingsStore().contents());
    s.record.selection = captureSelection(*app);
    s.previousScene = director.getRunningScene();
    s.active = true;
    s.endNoticed = false;
    s.held = false;
    s.ignoredTouch = -1;
}

void titleSceneStarting() {
    // The game is over for the resume file; its record goes on until the next game, so a
    // replay ends where the player left off.
    removeResumeFile();
    state().held = false;
}

void enteredBackground() {
    State& s = state();
    if (!s.held) record(InputEvent::Kind::Background);
    if (!s.replaying) saveGame();
}

void willEnterForeground() {
    if (!state().held) record(InputEvent::Kind::Foreground);
}

bool isHolding() {
    return state().held;
}

bool isPlayingRecord() {
    return state().replaying || windowPlayback().playing;
}

bool musicEnded() {
    State& s = state();
    if (s.replaying || windowPlayback().playing) return false;
    if (!s.held) record(InputEvent::Kind::MusicEnded);
    return true;
}

void dateAnswered(int year, int month, int day) {
    if (state().held) return;
    InputEvent e;
    e.kind = InputEvent::Kind::Date;
    e.values = {year, month, day};
    record(e);
}

void dateFailed() {
    if (!state().held) record(InputEvent::Kind::DateFailed);
}

void appClosing() {
    State& s = state();
    if (!s.active) return;
    GameScene* scene = recordedScene();
    if (scene && isResumable(*scene)) {
        // As if going to the background: the next launch plays it back from here.
        if (!s.held) record(InputEvent::Kind::Background);
        saveGame();
        return;
    }
    finishGame();
}

void setReplayFolder(const std::string& folder) {
    state().replayFolder = folder;
    // Records half-written when a writer died ("game-NNNNNN.record.tmp-...").
    if (!folder.empty()) engine::sweepTemporaryFiles(folder, "game-*", false);
}

const GameRecord* currentRecord() {
    const State& s = state();
    return s.record.randomState.empty() ? nullptr : &s.record;
}

bool playRecord(const GameRecord& record, std::string& why) {
    return playEvents(record, why);
}

bool startPlayingInWindow(const GameRecord& record, std::string& why) {
    WindowPlayback& p = windowPlayback();
    p = WindowPlayback{};
    if (!startGame(record, why)) return false;
    p.record = record;
    p.playing = true;
    engine::Director::get().setClock(windowClock);
    return true;
}

void reset() {
    State& s = state();
    const int hook = s.frameHook;
    const std::string replayFolder = s.replayFolder;
    s = State{};
    s.frameHook = hook;
    s.replayFolder = replayFolder;
}

} // namespace resume
