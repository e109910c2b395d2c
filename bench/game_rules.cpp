// The rules on the headless backend: moves per second of a player who swipes as soon as input is
// accepted, and heap allocations per frame during a move and during a seven-tile clear.
#include <benchmark/benchmark.h>

#include <chrono>

#include "AllocationCounter.h"
#include "Simulator.h"
#include "app/GameApp.h"
#include "board/GameScene.h"
#include "engine/backends/headless/HeadlessBackend.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "tile/GameTile.h"

namespace {

GameScene* playScene() {
    return dynamic_cast<GameScene*>(engine::Director::get().getRunningScene());
}

// An endless classic game, started past its instruction panel.
GameScene* startEndless(sim::Simulator& simulator) {
    engine::setLogLevel(engine::LogLevel::Error);
    simulator.start();
    simulator.wait(2.0);
    simulator.startEndless(0);
    simulator.wait(0.5);
    GameScene* s = playScene();
    if (s && !s->inputEnabled) simulator.wait(1.0);
    return playScene();
}

int bestDirection(GameScene& s) {
    int best = 0, bestScore = -1000;
    for (int d = 0; d < 4; ++d) {
        if (s.isDirectionLocked(d) || GameScene::firstFreeSlot(s.rowForDirection(d)) < 0) continue;
        int sum = GameScene::rowSum(s.rowForDirection(d)) + (s.centreTile ? s.centreTile->tileNumber : 0);
        int score = sum == 11 ? 100 : sum < 11 ? 50 - (11 - sum) : -sum;
        if (score > bestScore) {
            bestScore = score;
            best = d;
        }
    }
    return best;
}

} // namespace

static void BM_MovesPerSecond(benchmark::State& state) {
    long long moves = 0;
    double seconds = 0;
    for (auto _ : state) {
        sim::Simulator simulator;
        GameScene* s = startEndless(simulator);
        auto begin = std::chrono::steady_clock::now();
        // Up to 200 moves a game, each as soon as the scene takes input again.
        for (int i = 0; i < 200 && (s = playScene()) && !s->gameEnded; ++i) {
            int guard = 0;
            while (!s->inputEnabled && guard++ < 600)
                simulator.backend()->tick(1.0 / 60.0);
            if (!s->inputEnabled) break;
            simulator.swipe(bestDirection(*s));
            ++moves;
        }
        double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        seconds += took;
        state.SetIterationTime(took);
    }
    state.counters["moves"] = static_cast<double>(moves);
    state.counters["moves_per_second"] = seconds > 0 ? static_cast<double>(moves) / seconds : 0.0;
}
BENCHMARK(BM_MovesPerSecond)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// Frames of one placement (slide, land, evaluate) and of a seven-tile perfect clear.
static void BM_AllocationsPerFrame(benchmark::State& state) {
    const bool sevenTileClear = state.range(0) == 1;
    long long allocations = 0, frames = 0;
    for (auto _ : state) {
        sim::Simulator simulator;
        GameScene* s = startEndless(simulator);
        if (!s) break;
        if (sevenTileClear) {
            s->presetRow(GameScene::Up, {1, 1, 2, 2, 1, 1});
            s->presetCentreTile(GameScene::PresetTile::Number, 3);
        }
        simulator.swipe(GameScene::Up);
        long long before = bench::allocationCount.load();
        for (int i = 0; i < 120; ++i)
            simulator.backend()->tick(1.0 / 60.0);
        allocations += bench::allocationCount.load() - before;
        frames += 120;
    }
    state.counters["allocs_per_frame"] =
        frames ? static_cast<double>(allocations) / static_cast<double>(frames) : 0.0;
}
BENCHMARK(BM_AllocationsPerFrame)
    ->Arg(0)
    ->Arg(1)
    ->ArgNames({"clear7"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

BENCHMARK_MAIN();
