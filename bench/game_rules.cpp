// The rules on the headless backend: moves per second of wall time for a player who swipes as
// soon as input is taken (bench::presetMove's steady deal: placements and full-row clears,
// never a lost game), and heap allocations per frame during one placement (slide, land,
// evaluate) and during a seven-tile clear.
#include <benchmark/benchmark.h>

#include <chrono>

#include "AllocationCounter.h"
#include "SceneSetups.h"

static void BM_MovesPerSecond(benchmark::State& state) {
    constexpr int kMoves = 200;
    long long moves = 0, frames = 0;
    double seconds = 0;
    for (auto _ : state) {
        sim::Simulator simulator;
        if (!bench::startEndless(simulator)) {
            state.SkipWithError("no endless game");
            break;
        }
        int movesMade = 0;
        const auto begin = std::chrono::steady_clock::now();
        frames += bench::runState(simulator, bench::SceneState::PlayMoves, kMoves, movesMade);
        const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        moves += movesMade;
        seconds += took;
        state.SetIterationTime(took);
        if (movesMade < kMoves) {
            state.SkipWithError("the game stopped taking moves");
            break;
        }
    }
    state.counters["moves"] = static_cast<double>(moves);
    state.counters["frames_per_move"] =
        moves ? static_cast<double>(frames) / static_cast<double>(moves) : 0.0;
    state.counters["moves_per_second"] = seconds > 0 ? static_cast<double>(moves) / seconds : 0.0;
}
BENCHMARK(BM_MovesPerSecond)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// The frames of a new game's first placement into an empty row, or of its first seven-tile
// perfect clear, with the pools of the engine warm (a first game has been played in the
// process). The game's first texts are asked of the host here, so some allocations remain:
// bench_game_scenes measures moves and clears of a game under way.
static void BM_AllocationsPerFrame(benchmark::State& state) {
    const bool sevenTileClear = state.range(0) == 1;
    // One game: the move, and the allocations and frames it took.
    auto play = [&](long long& allocations, long long& frames) {
        sim::Simulator simulator;
        PlayScene* s = bench::startEndless(simulator);
        if (!s) return false;
        if (sevenTileClear) {
            s->presetRow(PlayScene::Up, {1, 1, 2, 2, 1, 1});
            s->presetCentreTile(PlayScene::PresetTile::Number, 3);
        }
        const long long before = bench::allocationCount.load();
        const uint64_t framesBefore = engine::Director::get().getFrameCount();
        simulator.swipe(PlayScene::Up);
        bench::frames(simulator, 120);
        allocations += bench::allocationCount.load() - before;
        frames += static_cast<long long>(engine::Director::get().getFrameCount() - framesBefore);
        return true;
    };
    long long allocations = 0, frames = 0, warmAllocations = 0, warmFrames = 0;
    if (!play(warmAllocations, warmFrames)) state.SkipWithError("no endless game"); // warms the pools
    for (auto _ : state) {
        if (!play(allocations, frames)) {
            state.SkipWithError("no endless game");
            break;
        }
    }
    state.counters["allocs_per_frame"] =
        frames ? static_cast<double>(allocations) / static_cast<double>(frames) : 0.0;
}
BENCHMARK(BM_AllocationsPerFrame)
    ->Arg(0)
    ->Arg(1)
    ->ArgNames({"clear7"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(4);

BENCHMARK_MAIN();
