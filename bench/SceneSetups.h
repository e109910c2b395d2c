#pragma once
// The game's scenes brought to the states the benchmarks measure, on the headless backend, and
// the frames each state lasts. Shared by bench_game_scenes (wall time, heap) and
// bench_scene_frames (instruction counts under callgrind, peak memory, draw calls).

#include <cstdint>
#include <string>

#include "Simulator.h"
#include "app/GameApp.h"
#include "board/PlayScene.h"
#include "engine/audio/AudioEngine.h"
#include "engine/audio/HeadlessAudio.h"
#include "engine/backends/headless/HeadlessBackend.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/host/HostChannel.h"
#include "hosts/desktop/DesktopHost.h"
#include "menus/MenuScenes.h"
#include "menus/TitleScene.h"

namespace bench {

constexpr double kFrame = 1.0 / 60.0;

enum class SceneState {
    Splash,    // the splash scene, logo up, background belt running
    Title,     // the title page with its hop wave
    Training,  // the training page of the menus, opened by the daily button and a date answer
    PlayIdle,  // level 21 on a live board, nothing moving but the background
    PlayMoves, // endless CLASSIC, a player who swipes as soon as input is taken (presetMove),
               // measured after a first cycle of the deal
    PlayClear, // level 21, a seven-tile row clearing (the level's second clear)
    PlaySweep, // level 21 won: the results panel in and the closing sweep
};

struct SceneStateInfo {
    SceneState state;
    const char* name;
    int frames; // frames one measurement covers (PlayMoves: moves)
};

inline constexpr SceneStateInfo kSceneStates[] = {
    {SceneState::Splash, "splash", 60},         {SceneState::Title, "title", 120},
    {SceneState::Training, "training", 120},    {SceneState::PlayIdle, "play-idle", 120},
    {SceneState::PlayMoves, "play-moves", 56},  {SceneState::PlayClear, "play-clear", 90},
    {SceneState::PlaySweep, "play-sweep", 120},
};

inline PlayScene* playScene() {
    return dynamic_cast<PlayScene*>(engine::Director::get().getRunningScene());
}
inline TitleScene* titleScene() {
    return dynamic_cast<TitleScene*>(engine::Director::get().getRunningScene());
}

inline void quiet() {
    engine::setLogLevel(engine::LogLevel::Error);
}

inline void frames(sim::Simulator& simulator, int count) {
    for (int i = 0; i < count; ++i)
        simulator.backend()->tick(kFrame);
}

/// A returning player's game on the title scene.
inline void startOnTitle(sim::Simulator& simulator) {
    quiet();
    simulator.start();
    GameApp::get()->incrementSaveFileLevel();
    simulator.startLevel(20);
    simulator.wait(0.2);
    handover::startTitleScene();
    simulator.wait(2.0);
}

/// A campaign level on a live board: its pre-game panel closed at once.
inline PlayScene* startCampaignLevel(sim::Simulator& simulator, int index) {
    startOnTitle(simulator);
    simulator.startLevel(index);
    simulator.wait(0.5);
    if (PlayScene* s = playScene()) s->startPlayAtOnce();
    simulator.wait(1.0);
    return playScene();
}

/// An endless CLASSIC game on a live board.
inline PlayScene* startEndless(sim::Simulator& simulator) {
    quiet();
    simulator.start();
    simulator.wait(2.0);
    simulator.startEndless(0);
    simulator.wait(0.5);
    if (PlayScene* s = playScene()) s->startPlayAtOnce();
    simulator.wait(1.0);
    return playScene();
}

/// The steady player of the move benchmarks: deals each row, in turn, 1 1 2 2 1 1 3 (the
/// seventh tile fills the row to exactly 11 and clears it), so a game never ends and every
/// 28 moves hold four placements of each kind and four full-row clears.
inline void presetMove(PlayScene& s, int move) {
    static constexpr int kDeal[7] = {1, 1, 2, 2, 1, 1, 3};
    s.presetCentreTile(PlayScene::PresetTile::Number, kDeal[(move / 4) % 7]);
}

/// Moves the steady player makes before a measured run of moves: two cycles of the deal (every
/// row dealt 1 1 2 2 1 1 3 twice, eight clears; the second cycle's clears run into the longest
/// combo the steady player makes).
constexpr int kWarmUpMoves = 56;

/// One move of the steady player: waits until input is taken, deals and swipes (the drag ticks
/// too). False when there is no live game or it never takes input again.
inline bool playOneMove(sim::Simulator& simulator, int move) {
    PlayScene* s = playScene();
    if (!s || s->gameEnded()) return false;
    for (int guard = 0; !s->inputEnabled && guard < 600; ++guard) {
        simulator.backend()->tick(kFrame);
        if ((s = playScene()) == nullptr) return false;
    }
    if (!s->inputEnabled || s->gameEnded()) return false;
    presetMove(*s, move);
    simulator.swipe(move % 4);
    return true;
}

/// The harness's records (every sound call, every host call) grow with the game, so a measured
/// stretch runs with them off: it measures the game, not the test doubles' bookkeeping.
inline void stopRecords() {
    if (auto* audio = engine::AudioEngine::getHeadless()) audio->setRecording(false);
    if (auto* channel = dynamic_cast<engine::InProcessHostChannel*>(engine::hostChannel()))
        channel->setRecording(false);
}

bool reachState(sim::Simulator& simulator, SceneState state);

/// Brings a fresh simulator to the state, records off; false when the game did not get there.
inline bool setUpState(sim::Simulator& simulator, SceneState state) {
    const bool reached = reachState(simulator, state);
    stopRecords();
    return reached;
}

inline bool reachState(sim::Simulator& simulator, SceneState state) {
    switch (state) {
    case SceneState::Splash:
        quiet();
        simulator.start();
        simulator.wait(0.2);
        return engine::Director::get().getRunningScene() && !playScene() && !titleScene();
    case SceneState::Title:
        startOnTitle(simulator);
        simulator.wait(3.0);
        return titleScene() != nullptr;
    case SceneState::Training: {
        startOnTitle(simulator);
        TitleScene* menu = titleScene();
        if (!menu) return false;
        menu->changeToTraining();
        simulator.wait(0.1);
        simulator.host()->answerDate(2026, 12, 22);
        simulator.wait(1.5);
        return titleScene() && titleScene()->visiblePageName() == "training";
    }
    case SceneState::PlayIdle:
        return startCampaignLevel(simulator, 20) != nullptr;
    case SceneState::PlayMoves: {
        if (!startEndless(simulator)) return false;
        // Two whole cycles of the deal first: the game has then shown every text and played
        // every animation the measured moves use, so they measure a game under way.
        int moves = 0;
        for (; moves < kWarmUpMoves && playOneMove(simulator, moves); ++moves) {
        }
        return moves == kWarmUpMoves;
    }
    case SceneState::PlayClear: {
        PlayScene* s = startCampaignLevel(simulator, 20);
        if (!s) return false;
        // The level's first clear is not measured (its texts are asked of the host then), and a
        // tile placed in another row after it ends the combo, so the measured clear shows the
        // same texts again.
        const auto waitForInput = [&simulator, &s] {
            for (int guard = 0; !s->inputEnabled && guard < 600; ++guard) {
                simulator.backend()->tick(kFrame);
                if ((s = playScene()) == nullptr) return false;
            }
            return s->inputEnabled && !s->gameEnded();
        };
        for (int clear = 0; clear < 2; ++clear) {
            if (!waitForInput()) return false;
            s->presetRow(PlayScene::Up, {1, 1, 2, 2, 1, 1});
            s->presetCentreTile(PlayScene::PresetTile::Number, 3);
            simulator.swipe(PlayScene::Up);
            if (clear == 1) break;
            if (!waitForInput()) return false;
            s->presetCentreTile(PlayScene::PresetTile::Number, 1);
            simulator.swipe(PlayScene::Down);
        }
        return true;
    }
    case SceneState::PlaySweep: {
        PlayScene* s = startCampaignLevel(simulator, 20);
        if (!s) return false;
        s->gameover(true);
        simulator.wait(0.6);
        return true;
    }
    }
    return false;
}

/// Runs the state's measured stretch: `count` frames, or `count` moves for PlayMoves (movesMade
/// carries the steady player's deal from one stretch to the next). Returns the frames run.
inline long long runState(sim::Simulator& simulator, SceneState state, int count, int& movesMade) {
    if (state != SceneState::PlayMoves) {
        frames(simulator, count);
        return count;
    }
    const uint64_t before = engine::Director::get().getFrameCount();
    for (int i = 0; i < count && playOneMove(simulator, movesMade); ++i)
        ++movesMade;
    return static_cast<long long>(engine::Director::get().getFrameCount() - before);
}

} // namespace bench
