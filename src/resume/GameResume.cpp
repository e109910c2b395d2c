#include "resume/GameResume.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>

#include "app/GameApp.h"
#include "app/KeyboardFocus.h"
#include "board/GameScene.h"
#include "board/PlaySelection.h"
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
#include "resume/SavedGame.h"
#include "rules/BoardState.h"
#include "tile/GameTile.h"

namespace resume {

namespace {

// Events a game's record holds before it grows: some 160 KB, a minute of a window's frames or
// many minutes of a fixed-step game's; untouched room costs no resident memory.
constexpr size_t kReservedEvents = 4096;

// What applyHold() changed on the scene, kept so that releaseGame() can put it back.
struct Hold {
    bool shownPanel = false; // the hold opened the panel (it closes it again)
    bool inputEnabled = true;
};

/// Where a touch began and the unit its moves are measured in.
struct TouchStart {
    engine::Vec2 at;
    float unit = 1.0f;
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
    // The state kept at the last settled moment (or brought back) and what it is compared by.
    std::optional<SavedGame> lastSaved;
    std::optional<rules::BoardState> lastKey;
    // The board and random stream at the end of the last settled frame, and the move begun
    // on them since (its input and frames), for a game that goes to the background mid-move.
    std::optional<rules::BoardState> frameBoard;
    engine::Random frameRandom{5489u};
    bool inFlightNoted = false;
    InFlight inFlight;
    // Touches under way, as recorded and as played back.
    std::map<int, TouchStart> touches;
    std::map<int, TouchStart> playedTouches;
    long statesWritten = 0;
    long recordPieces = 0;
    /// The record being played is of version 1: its touches are at screen points.
    bool playedScreenPoints = false;
};

State& state() {
    static State s;
    return s;
}

// Empty when there is no data folder, which saveGame() and removeResumeFile() take to mean that
// nothing is kept on disk.
std::string resumePath() {
    const State& s = state();
    return s.dataFolder.empty() ? std::string() : s.dataFolder + "/" + kResumeFileName;
}

// Null when no scene is running or the running one is of another type.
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
    const bool tutorial = !scene.probe().isEndlessMode && !scene.probe().isDailyMode &&
                          scene.probe().levelIndex >= 0 && scene.probe().levelIndex <= 2;
    return !scene.gameEnded() && !tutorial;
}

void removeResumeFile() {
    const std::string path = resumePath();
    if (path.empty()) return;
    // The overload with an error code does not throw, and a file that is already gone is no
    // failure here.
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

// The mirror of applySelection(): a field added to one has to be added to the other and to the
// record's text, or playback starts from a different choice.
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
    // -1 in a record means that the music is not known, so a negative track number is stored as 0
    // and applySelection() still restores the silence.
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
    // With nothing playing, the number alone is put back and no track is started.
    if (!s.musicPlaying) {
        app.stopBGM();
        app.bgmTrack = s.musicTrack;
    } else if (app.bgmTrack != s.musicTrack || app.bgmAudioId == engine::AudioEngine::kInvalidId) {
        // Reached when the wanted track is not the one sounding; a track already playing under the
        // same number runs on without a restart.
        app.playBGM(s.musicTrack);
    }
}

void restoreSettings(const std::string& encoded) {
    std::map<std::string, engine::SettingsValue> values;
    const char* reason = nullptr;
    // The whole text is decoded before the store is touched, so bad text changes nothing. Keys the
    // record does not mention keep their present values.
    if (encoded.empty() || !engine::SettingsStore::decode(encoded, values, reason)) return;
    engine::SettingsStore& store = engine::settingsStore();
    for (const auto& [key, value] : values) {
        // The last branch takes whatever is neither bool nor integer as a string; a further value
        // type would need its own branch, since std::get throws on a mismatch.
        if (const bool* b = std::get_if<bool>(&value)) store.setBool(key, *b);
        else if (const int32_t* i = std::get_if<int32_t>(&value)) store.setInt(key, *i);
        else store.setString(key, std::get<std::string>(value));
    }
}

// Does nothing when no record is open, so callers need not check for one.
void record(const InputEvent& event) {
    State& s = state();
    if (s.active) s.record.add(event);
}

void record(InputEvent::Kind kind) {
    InputEvent e;
    e.kind = kind;
    record(e);
}

// What is compared to tell a new settled moment: the board without its running clocks.
rules::BoardState keyOf(const rules::BoardState& board) {
    rules::BoardState key = board;
    key.timers.sinceTick = 0.0;
    key.timers.moveTimerLeft = 0.0;
    key.timeLeft = 0.0f;
    return key;
}

SavedGame captureState(const GameScene& scene) {
    const State& s = state();
    SavedGame g;
    g.selection = s.record.selection;
    if (const GameApp* app = GameApp::get()) {
        g.selection.musicTrack = std::max(app->bgmTrack, 0);
        g.selection.musicPlaying = app->bgmAudioId != engine::AudioEngine::kInvalidId;
        if (g.selection.musicPlaying)
            g.musicPosition = std::max(0.0, engine::AudioEngine::getCurrentTime(app->bgmAudioId));
    }
    g.board = scene.board;
    g.started = !scene.awaitingStart();
    g.randomState = engine::sharedRandom().exportState();
    return g;
}

std::function<void(const std::string&)>& writeListener() {
    static std::function<void(const std::string&)> listener;
    return listener;
}

bool writeState(const SavedGame& game) {
    State& s = state();
    ResumeData data;
    data.saved = game;
    const std::string bytes = encodeResume(data);
    if (writeFileAtomically(resumePath(), bytes)) {
        ++s.statesWritten;
        if (writeListener()) writeListener()(bytes);
        return true;
    }
    engine::postStoreNotice(engine::StoreNotice::GameNotKept); // once a run, however often it fails
    if (!s.writeFailureLogged)
        engine::log("resume: %s could not be written; the game in progress is not kept",
                    resumePath().c_str());
    s.writeFailureLogged = true;
    return false;
}

void keepSettled(const GameScene& scene) {
    State& s = state();
    s.lastSaved = captureState(scene);
    s.lastKey = keyOf(scene.board);
    writeState(*s.lastSaved);
    // A long game's record is kept in pieces: at a settled moment past the cap, the piece so far
    // goes to the replays folder and the next one starts from this state.
    if (s.record.events.size() < kRecordPieceEvents) return;
    if (!s.replayFolder.empty() && !archiveRecord(s.replayFolder, writeRecord(s.record)))
        engine::log("resume: a piece of the game's record could not be kept in %s", s.replayFolder.c_str());
    GameRecord next;
    next.width = s.record.width;
    next.height = s.record.height;
    next.randomState = s.lastSaved->randomState;
    next.settings = engine::SettingsStore::encode(engine::settingsStore().contents());
    next.selection = s.lastSaved->selection;
    next.fromState = writeSavedGame(*s.lastSaved);
    s.record = std::move(next);
    ++s.recordPieces;
}

// Every frame of a game being kept: a settled moment the file does not hold yet is written
// (once: the board, not its running clocks, must have changed). During a move, how it began
// and its frames are noted, kept with the last settled frame should the game go to the
// background before it ends.
void watchSettledMoments(GameScene& scene, float dt) {
    State& s = state();
    const rules::BoardState& board = scene.board;
    if (!board.settled()) {
        if (!s.frameBoard) return;
        if (!s.inFlightNoted) {
            s.inFlightNoted = true;
            s.inFlight = InFlight{};
            // A selector's fuse places the tile with a draw; a swipe draws nothing before the
            // queue moves up, which is a whole slide later.
            if (GoalTypes::isSelectorType(board.setup.goalType) &&
                !(engine::sharedRandom().generator() == s.frameRandom.generator())) {
                s.inFlight.kind = InFlight::Kind::Expire;
            } else if (board.move.direction >= 0) {
                s.inFlight.kind = InFlight::Kind::Swipe;
                s.inFlight.direction = board.move.direction;
            }
        }
        // Frames behind the pause panel move nothing on the board.
        if (scene.phase() == PlayPhase::Playing) s.inFlight.addFrame(dt);
        if (s.inFlight.frames.size() > InFlight::kMostRuns) s.inFlight.kind = InFlight::Kind::None;
        return;
    }
    s.frameBoard = board;
    s.frameRandom = engine::sharedRandom();
    s.inFlightNoted = false;
    if (scene.awaitingStart() || scene.gameEnded() || !scene.inputEnabled) return;
    if (s.lastKey && *s.lastKey == keyOf(board)) return;
    keepSettled(scene);
}

void saveGame() {
    State& s = state();
    if (!s.active || resumePath().empty()) return;
    GameScene* scene = recordedScene();
    if (!scene || !isResumable(*scene)) {
        removeResumeFile();
        return;
    }
    // Settled: the state as it stands, clocks to the frame. Mid-move: the last settled frame
    // with the input that began the move and the frames since.
    SavedGame now = captureState(*scene);
    if (!scene->board.settled()) {
        if (!s.frameBoard || !s.inFlightNoted || s.inFlight.kind == InFlight::Kind::None) {
            // Not one of ours to play again: the last settled moment on disk stays.
            engine::log("resume: the move under way is not kept; the game comes back before it");
            return;
        }
        now.board = *s.frameBoard;
        now.randomState = s.frameRandom.exportState();
        now.inFlight = s.inFlight;
        // The track as it was at that frame: the frames played again move it on.
        double played = 0.0;
        for (const InFlight::Frames& f : s.inFlight.frames)
            played += static_cast<double>(f.dt) * f.count;
        now.musicPosition = std::max(0.0, now.musicPosition - played);
    }
    writeState(now);
}

// The record is complete: the game was left (or the app closes on a finished game).
void finishGame() {
    State& s = state();
    if (!s.active) return;
    // Cleared before the archiving, so the record is closed even if that fails and a second call
    // does nothing.
    s.active = false;
    // An empty replay folder means that finished games are not archived, and is not logged as a
    // failure.
    if (!s.replayFolder.empty() && !archiveRecord(s.replayFolder, writeRecord(s.record)))
        engine::log("resume: the game's record could not be kept in %s", s.replayFolder.c_str());
    removeResumeFile();
}

bool hits(const engine::Node* node, engine::Vec2 location) {
    // A node can be visible itself and still be hidden by an ancestor, so the whole chain is
    // checked. A null node skips the loop and is refused after it.
    for (const engine::Node* n = node; n; n = n->getParent())
        if (!n->isVisible()) return false;
    if (!node) return false;
    engine::Rect box = node->getBoundingBox();
    // The bounding box is in the parent's coordinates while the touch is in world coordinates,
    // hence the parent's transform and not the node's own.
    if (const engine::Node* parent = node->getParent()) box = parent->nodeToWorldTransform().applyToRect(box);
    return box.containsPoint(location);
}

engine::Rect worldBox(const engine::Node* node) {
    engine::Rect box = node->getBoundingBox();
    if (const engine::Node* parent = node->getParent()) box = parent->nodeToWorldTransform().applyToRect(box);
    return box;
}

// A touch's moves are measured in the play scene's swipe threshold (a swipe is the same swipe at
// any size); elsewhere in a tenth of the screen's shorter side.
float touchUnit() {
    if (const GameScene* game = runningPlayScene(); game && game->probe().swipeThreshold > 0.0f)
        return game->probe().swipeThreshold;
    const engine::Size win = engine::Director::get().getWinSize();
    return std::max(1.0f, std::min(win.width, win.height) / 10.0f);
}

engine::Vec2 screenCentre() {
    const engine::Size win = engine::Director::get().getWinSize();
    return engine::Vec2(win.width / 2.0f, win.height / 2.0f);
}

// The control of the running scene a point is on ("-": none) and the point in its box (from
// its centre, in parts of its size), or from the screen's centre in touch units.
std::string controlAt(engine::Vec2 at, engine::Vec2& offset) {
    if (const auto* scene =
            dynamic_cast<const InspectableScene*>(engine::Director::get().getRunningScene())) {
        for (const auto& [name, node] : scene->tappableControls()) {
            if (!hits(node, at)) continue;
            const engine::Rect box = worldBox(node);
            offset = engine::Vec2((at.x - box.getMidX()) / std::max(box.size.width, 1.0f),
                                  (at.y - box.getMidY()) / std::max(box.size.height, 1.0f));
            return name;
        }
    }
    const engine::Vec2 centre = screenCentre();
    const float unit = touchUnit();
    offset = engine::Vec2((at.x - centre.x) / unit, (at.y - centre.y) / unit);
    return "-";
}

// The reverse, on the scene running now; a control it does not show is looked for in vain at
// the screen's centre (the record was of another game).
engine::Vec2 pointOf(const std::string& control, engine::Vec2 offset) {
    if (control != "-" && !control.empty()) {
        if (const auto* scene =
                dynamic_cast<const InspectableScene*>(engine::Director::get().getRunningScene())) {
            for (const auto& [name, node] : scene->tappableControls()) {
                if (name != control) continue;
                const engine::Rect box = worldBox(node);
                return engine::Vec2(box.getMidX() + offset.x * box.size.width,
                                    box.getMidY() + offset.y * box.size.height);
            }
        }
        engine::log("replay: no control \"%s\" on screen; the touch lands in the middle", control.c_str());
        return screenCentre();
    }
    const engine::Vec2 centre = screenCentre();
    const float unit = touchUnit();
    return engine::Vec2(centre.x + offset.x * unit, centre.y + offset.y * unit);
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
        const bool onControl = game && game->probe().panel.pausePanel && game->probe().panel.pausePanel->isVisible() &&
                               (hits(game->probe().panel.panelQuitButton, t.getLocation()) ||
                                hits(game->probe().panel.panelRestartButton, t.getLocation()) ||
                                hits(game->probe().panel.panelMusicToggle, t.getLocation()) ||
                                hits(game->probe().panel.panelSfxToggle, t.getLocation()));
        InputEvent e;
        e.kind = onControl ? InputEvent::Kind::ReleaseTap : InputEvent::Kind::Release;
        e.x = t.getLocation().x;
        e.y = t.getLocation().y;
        releaseGame(e);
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
        if (!game || !game->probe().panel.pausePanel || !game->probe().panel.pausePanel->isVisible()) return;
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
    s.hold.shownPanel = !(scene.probe().panel.pausePanel && scene.probe().panel.pausePanel->isVisible());
    if (s.hold.shownPanel) {
        if (scene.app) scene.app->pauseSfx(scene.probe().timers.panicSfxId);
        scene.showPanel(true);
    }
    addHoldListeners(scene);
    engine::Director::get().stopAnimation();
    engine::AudioEngine::pauseAll();
}

// Builds the event for the releases that carry a place; the key release comes with an event of its
// own.
void releaseGame(InputEvent::Kind how, engine::Vec2 location) {
    InputEvent e;
    e.kind = how;
    e.x = location.x;
    e.y = location.y;
    releaseGame(e);
}

// e's point: as given by the hold's own tap (at the screen point), or from a record.
void releaseGame(const InputEvent& e) {
    State& s = state();
    if (!s.held) return;
    s.held = false;
    const InputEvent::Kind how = e.kind;
    engine::Vec2 location(e.x, e.y);
    InputEvent kept = e;
    if (how == InputEvent::Kind::ReleaseTap) {
        if (!e.control.empty()) {
            location = pointOf(e.control, engine::Vec2(e.x, e.y));
        } else {
            engine::Vec2 offset;
            kept.control = controlAt(location, offset);
            if (kept.control == "-") kept.control.clear();
            kept.x = offset.x;
            kept.y = offset.y;
        }
    } else {
        kept.x = kept.y = 0.0f;
    }
    record(kept);
    GameScene* scene = runningPlayScene();
    if (scene) {
        scene->inputEnabled = s.hold.inputEnabled;
        if (how == InputEvent::Kind::Release && s.hold.shownPanel) scene->showPanel(false);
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
    e.key = static_cast<int32_t>(in.key);
    if (!isKey) {
        // Kept by what was touched, so the record plays at any screen size.
        const engine::Vec2 at = in.location;
        if (e.kind == InputEvent::Kind::TouchBegan) {
            engine::Vec2 offset;
            e.control = controlAt(at, offset);
            if (e.control == "-") e.control.clear();
            e.x = offset.x;
            e.y = offset.y;
            s.touches[e.id] = TouchStart{at, touchUnit()};
        } else {
            const TouchStart start = s.touches.count(e.id) ? s.touches[e.id] : TouchStart{at, touchUnit()};
            e.x = (at.x - start.at.x) / start.unit;
            e.y = (at.y - start.at.y) / start.unit;
            if (e.kind != InputEvent::Kind::TouchMoved) s.touches.erase(e.id);
        }
    }
    s.record.add(e);
}

void restore();
bool windowPlaybackRunning();

void onFrame(float dt) {
    State& s = state();
    if (s.active && !s.held) s.record.addTick(dt);
    if (s.active && !s.held && !s.replaying && !windowPlaybackRunning() && !resumePath().empty()) {
        GameScene* scene = recordedScene();
        if (scene && isResumable(*scene)) watchSettledMoments(*scene, dt);
    }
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
    // Launching again in the same process replaces the old hook; with two, each frame would be
    // recorded twice.
    if (s.frameHook) director.removeFrameHook(s.frameHook);
    s.frameHook = director.addFrameHook(onFrame);
    director.getEventDispatcher().setObserver(onInput);
}

void apply(const InputEvent& e, GameApp& app);

// A record or a saved game is outside input: only a level, goal and endless mode this build has.
bool knownSelection(const GameApp& app, const Selection& sel) {
    const bool levelKnown = sel.levelIndex >= -1 && sel.levelIndex < static_cast<int32_t>(app.levels.size());
    return levelKnown && sel.goalType >= -1 && sel.goalType < GoalTypes::goalTypeCount &&
           sel.endlessGoalType >= 0 && sel.endlessGoalType < GoalTypes::goalTypeCount;
}

// The play scene rebuilt from a saved state, on screen at once, its timers going on from the
// board's clocks and the random stream where it stood; a new record starts there. Not held:
// the caller holds it (a launch) or the record does (a replay).
bool rebuildFromState(const SavedGame& g, std::string& why) {
    State& s = state();
    GameApp* app = GameApp::get();
    if (!app) {
        why = "the game has not launched";
        return false;
    }
    const rules::BoardState& board = g.board;
    const bool boardKnown = board.setup.goalType >= 0 && board.setup.goalType < GoalTypes::goalTypeCount &&
                            board.setup.levelIndex >= -1 &&
                            board.setup.levelIndex < static_cast<int32_t>(app->levels.size()) &&
                            (board.setup.endless == (board.setup.levelIndex < 0));
    if (!knownSelection(*app, g.selection) || !boardKnown) {
        why = "the saved game's level or goal is not one of this build's";
        return false;
    }
    if (board.ended || !board.settled()) {
        why = board.ended ? "the saved game had ended" : "the saved board was mid-move";
        return false;
    }
    applySelection(*app, g.selection);
    // As the scene's own reading of the selection leaves the menus' choice.
    if (g.selection.endless) {
        app->currentLevelIndex = -1;
        app->currentGoalType = app->endlessGoalType;
    } else if (app->currentGoalType < 0) {
        app->currentGoalType = board.setup.goalType;
    }
    PlaySelection play;
    play.goalType = board.setup.goalType;
    play.goalValue = board.setup.goalValue;
    play.goalTime = g.selection.goalTime;
    play.levelIndex = board.setup.levelIndex;
    play.endless = board.setup.endless;
    play.endlessGoalType = board.setup.goalType;
    play.daily = g.selection.daily;

    engine::Director& director = engine::Director::get();
    finishGame();
    s.active = false;
    s.record = GameRecord{};
    if (const engine::View* view = director.getView()) {
        s.record.width = view->getFrameSize().width;
        s.record.height = view->getFrameSize().height;
    }
    s.record.randomState = g.randomState;
    s.record.settings = engine::SettingsStore::encode(engine::settingsStore().contents());
    s.record.selection = g.selection;
    SavedGame start = g;
    start.inFlight = InFlight{};
    s.record.fromState = writeSavedGame(g);
    s.previousScene = director.getRunningScene();

    s.replaying = true;
    std::unique_ptr<GameScene> made = GameScene::create(play, board);
    s.replaying = false;
    if (!made) {
        why = "the play scene could not be made";
        return false;
    }
    GameScene* scene = made.get();
    director.replaceScene(std::move(made));
    director.finishFrame();
    s.endNoticed = false;
    s.held = false;
    s.ignoredTouch = -1;
    if (g.started) {
        scene->startPlayAtOnce();
        const bool timersDue = (scene->isPanicType() && !board.timers.panicRunning) ||
                               (scene->isTimedMoveType() && !board.timers.moveTimerRunning);
        if (timersDue) {
            // Saved as play began, before its timers started: they start now.
            scene->pressedStartPhase2();
        } else {
            scene->resumeTimersFromBoard();
            if (scene->isPanicType()) app->playBGM(5);
            if (scene->isDetonatorType()) app->playBGM(6);
        }
    }
    // The scene's making may have drawn (its music): the game draws on from the saved stream.
    engine::sharedRandom().importState(g.randomState);
    // Its track plays on from where it was, so it ends (and the next is drawn) when it would have.
    if (g.musicPosition > 0.0 && g.selection.musicPlaying && app->bgmTrack == g.selection.musicTrack &&
        app->bgmAudioId != engine::AudioEngine::kInvalidId)
        engine::AudioEngine::setCurrentTime(app->bgmAudioId, g.musicPosition);
    s.lastSaved = start;
    s.lastKey = keyOf(scene->board);
    s.frameBoard = scene->board;
    s.frameRandom = engine::sharedRandom();
    s.inFlightNoted = false;
    // The move it had under way, played again to where it was left (a few seconds at most).
    if (g.inFlight.kind != InFlight::Kind::None) {
        s.replaying = true;
        if (g.inFlight.kind == InFlight::Kind::Swipe) {
            const float reach = 2.0f * scene->probe().swipeThreshold + 1.0f;
            const engine::Vec2 offsets[4] = {engine::Vec2(0.0f, reach), engine::Vec2(reach, 0.0f),
                                             engine::Vec2(0.0f, -reach), engine::Vec2(-reach, 0.0f)};
            scene->replaySwipe(offsets[g.inFlight.direction & 3]);
        } else if (scene->isSelectorType()) {
            scene->selectorFinished();
        }
        for (const InFlight::Frames& f : g.inFlight.frames)
            for (int32_t i = 0; i < f.count; ++i)
                director.tick(f.dt);
        s.replaying = false;
        // Still the same move: should the game go to the background again before it ends, its
        // frames go on from these.
        if (!scene->board.settled()) {
            s.inFlight = g.inFlight;
            s.inFlightNoted = true;
        }
    }
    s.active = true;
    return true;
}

bool startGame(const GameRecord& r, std::string& why) {
    State& s = state();
    GameApp* app = GameApp::get();
    if (!app) {
        why = "the game has not launched";
        return false;
    }
    if (!r.fromState.empty()) {
        ParseError error;
        const std::optional<SavedGame> saved = parseSavedGame(r.fromState, error);
        if (!saved) {
            why = "the record's saved state does not read: " + error.message;
            return false;
        }
        return rebuildFromState(*saved, why);
    }
    if (!knownSelection(*app, r.selection)) {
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
    s.playedScreenPoints = r.screenCoordinates;
    s.playedTouches.clear();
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
        case InputEvent::Kind::TouchBegan:
        case InputEvent::Kind::TouchMoved:
        case InputEvent::Kind::TouchEnded:
        case InputEvent::Kind::TouchCancelled: {
            State& s = state();
            engine::Vec2 point = at;
            if (!s.playedScreenPoints) {
                if (e.kind == InputEvent::Kind::TouchBegan) {
                    point = pointOf(e.control, at);
                    s.playedTouches[e.id] = TouchStart{point, touchUnit()};
                } else {
                    auto start = s.playedTouches.find(e.id);
                    const TouchStart from = start != s.playedTouches.end()
                                                ? start->second
                                                : TouchStart{screenCentre(), touchUnit()};
                    point = engine::Vec2(from.at.x + at.x * from.unit, from.at.y + at.y * from.unit);
                    if (e.kind != InputEvent::Kind::TouchMoved && start != s.playedTouches.end())
                        s.playedTouches.erase(start);
                }
            }
            if (e.kind == InputEvent::Kind::TouchBegan)
                events.touchBegan(e.id, point);
            else if (e.kind == InputEvent::Kind::TouchMoved)
                events.touchMoved(e.id, point);
            else if (e.kind == InputEvent::Kind::TouchEnded)
                events.touchEnded(e.id, point);
            else
                events.touchCancelled(e.id, point);
            break;
        }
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
            releaseGame(e.kind, at);
            break;
        case InputEvent::Kind::ReleaseTap: {
            // A version 1 tap is at a screen point: played as the hold's own tap would be.
            if (state().playedScreenPoints) {
                releaseGame(e.kind, at);
            } else {
                InputEvent named = e;
                if (named.control.empty()) named.control = "-";
                releaseGame(named);
            }
            break;
        }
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

bool windowPlaybackRunning() {
    return windowPlayback().playing;
}

// Gives the length of the next frame: applies the events that are due, then returns the recorded
// tick in place of the real time. For a tick with count 2, a touch and a tick with count 1, the
// first two calls return the first length, and the third applies the touch and returns the second.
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
            // The frame itself runs after this returns, with the flag off; that is why
            // musicEnded() also asks whether a window playback is on.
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
        // Both lines are read before either result is tested, so the texts stay in step. A text
        // that has ended counts as empty lines: "x" against "x", "y" gives an empty string and
        // "y". Equal texts give two empty strings.
        const bool more = static_cast<bool>(std::getline(x, l));
        const bool moreToo = static_cast<bool>(std::getline(y, r));
        if (!more && !moreToo) return {};
        if (!more) l.clear();
        if (!moreToo) r.clear();
        if (l != r) return {l, r};
    }
}

// The volumes come back from the switches (music at its level again).
void restoreVolumes(GameApp& app) {
    if (app.sfxOn)
        app.turnSfxOn(false);
    else
        app.turnSfxOff(false);
    if (app.musicOn)
        app.turnMusicOn(false);
    else
        app.turnMusicOff(false);
}

void giveUpRestoring(const std::string& why) {
    State& s = state();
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
}

void restore() {
    State& s = state();
    if (!s.pending) return;
    ResumeData data = std::move(*s.pending);
    s.pending.reset();
    std::string why;
    if (data.saved) {
        // Made from the state (and the few frames of a move under way), nothing else played back;
        // what plays again was heard before.
        GameApp* app = GameApp::get();
        if (app) app->sfxVolume = app->musicVolume = 0.0f;
        const bool rebuilt = rebuildFromState(*data.saved, why);
        if (app) restoreVolumes(*app);
        if (!rebuilt) {
            giveUpRestoring(why);
            return;
        }
        engine::log("resume: the game in progress is back, paused");
        if (GameScene* scene = runningPlayScene()) applyHold(*scene);
        return;
    }
    // What is played back was heard before: its sounds start silent, and the volumes come back
    // from the switches afterwards (music at its level again).
    GameApp* app = GameApp::get();
    if (app) app->sfxVolume = app->musicVolume = 0.0f;
    bool ok = playEvents(data.record, why);
    if (app) restoreVolumes(*app);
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
        giveUpRestoring(why);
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

// The number comes first and its marks follow in a fixed order, so a stuck tile 5 with a star is
// written " 5s*".
void writeTile(std::ostream& out, const rules::Tile& t) {
    out << ' ' << static_cast<int>(t.number);
    if (t.stuck) out << 's';
    if (t.mimic) out << 'm';
    if (t.star) out << '*';
}

std::string exactDouble(double v) {
    char buffer[40];
    // 17 significant digits tell any two different doubles apart, so equal text means equal
    // values; 0.1 becomes 0.10000000000000001. The longest result has 24 characters and fits the
    // buffer.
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
    // A timer of 2.5 seconds that has run for 1 gives 1.5.
    return interval->getDuration() - interval->getElapsed();
}

} // namespace

std::string describeModel(const GameScene& scene) {
    const rules::BoardState& b = scene.board;
    std::ostringstream out;
    out << "setup " << b.setup.goalType << ' ' << b.setup.goalValue << ' ' << b.setup.levelIndex << ' '
        << (b.setup.endless ? 1 : 0) << ' ' << exactDouble(b.setup.goalTime) << " daily "
        << (scene.probe().isDailyMode ? 1 : 0) << "\n";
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
    out << "score " << b.score.goalProgress << ' ' << b.score.lastClearScore << ' ' << b.score.lastClearCount
        << ' ' << b.score.comboCount << ' ' << b.score.perfectStreak << ' '
        << (b.score.lastClearPerfect ? 1 : 0) << "\n";
    out << "time " << exactDouble(b.timeLeft) << " ended " << (b.ended ? 1 : 0) << ' ' << (b.won ? 1 : 0)
        << "\n";
    out << "scene " << (scene.gameEnded() ? 1 : 0) << ' ' << (scene.probe().gameWon ? 1 : 0) << ' '
        << (scene.inputEnabled ? 1 : 0) << ' ' << (scene.probe().touchConsumed ? 1 : 0) << ' '
        << scene.probe().tutorial.tutorialStep << ' ' << scene.probe().placementsStarted << ' '
        << scene.probe().notifications.shown.size() << ' ' << scene.probe().notifications.queue.size()
        << "\n";
    out << "timers " << exactDouble(timeLeftOf(scene.probe().timers.node, TimerDisplay::kMoveTimerTag)) << ' '
        << exactDouble(timeLeftOf(scene.probe().timers.node, TimerDisplay::kPanicTickTag)) << ' '
        << exactDouble(timeLeftOf(scene.probe().timers.node, TimerDisplay::kCountdownSoundTag)) << "\n";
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
    // A version 1 file plays its record back, with the settings that record began with.
    if (!data->saved) restoreSettings(data->record.settings);
    s.pending = std::move(data);
}

// True means that the restore takes over and the caller must not go on to its usual scene. The
// work waits for the frame hook, and `usual` is called if it fails.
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
    // Room for a long game's inputs up front, so recording never reallocates mid-game (frames
    // of one length fold into one event; a window's clock moves in whole steps, so they do).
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
    s.lastSaved.reset();
    s.lastKey.reset();
    s.frameBoard.reset();
    s.inFlightNoted = false;
}

void titleSceneStarting() {
    // The game is over for the resume file; its record goes on until the next game, so a
    // replay ends where the player left off.
    removeResumeFile();
    // The hold ends with its scene; left set, it would keep ticks and inputs out of the record
    // that goes on.
    state().held = false;
}

void enteredBackground() {
    State& s = state();
    // Recorded before saving, so the saved events include the step into the background whose
    // effects the saved model already shows.
    if (!s.held) record(InputEvent::Kind::Background);
    if (!s.replaying) saveGame();
}

void willEnterForeground() {
    // A held game gets its foreground call from releaseGame(), which records it at that point.
    if (!state().held) record(InputEvent::Kind::Foreground);
}

bool isHolding() {
    return state().held;
}

long statesWritten() {
    return state().statesWritten;
}

long recordPieces() {
    return state().recordPieces;
}

void setStateWriteListener(std::function<void(const std::string& bytes)> listener) {
    writeListener() = std::move(listener);
}

bool isPlayingRecord() {
    return state().replaying || windowPlayback().playing;
}

bool musicEnded() {
    State& s = state();
    // False tells the caller not to draw the next track: in a playback the recorded MusicEnded
    // event does that, at its own place among the frames.
    if (s.replaying || windowPlayback().playing) return false;
    if (!s.held) record(InputEvent::Kind::MusicEnded);
    return true;
}

void dateAnswered(int year, int month, int day) {
    if (state().held) return;
    InputEvent e;
    e.kind = InputEvent::Kind::Date;
    // The answer is kept because a later playback cannot count on the host giving the same day.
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
        // The record stays open and is not archived, since the same game goes on at the next
        // launch.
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
    // A started record has a random state, so an empty one means that no game was begun. A
    // finished record can still be read here until the next game or reset() replaces it.
    return s.record.randomState.empty() ? nullptr : &s.record;
}

// Plays the whole record before it returns, whereas startPlayingInWindow() spreads it over the
// window's frames.
bool playRecord(const GameRecord& record, std::string& why) {
    return playEvents(record, why);
}

bool startPlayingInWindow(const GameRecord& record, std::string& why) {
    WindowPlayback& p = windowPlayback();
    p = WindowPlayback{};
    state().playedScreenPoints = record.screenCoordinates;
    state().playedTouches.clear();
    if (!startGame(record, why)) return false;
    p.record = record;
    p.playing = true;
    engine::Director::get().setClock(windowClock);
    return true;
}

// The hook's number survives because the director still holds that hook, and the replay folder
// because it is set apart from any launch or game.
void reset() {
    State& s = state();
    const int hook = s.frameHook;
    const std::string replayFolder = s.replayFolder;
    s = State{};
    s.frameHook = hook;
    s.replayFolder = replayFolder;
}

} // namespace resume
