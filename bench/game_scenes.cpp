// The game's scenes on the headless backend: time to build them and the heap they take, and
// the cost and heap allocations of one frame in each state bench::SceneState names (the splash,
// the title page's hop wave, the training page, the board idle, a run of moves, a seven-tile
// clear, the success sweep).
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

#include "AllocationCounter.h"
#include "SceneSetups.h"
#include "menus/SplashScene.h"

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point begin) {
    return std::chrono::duration<double>(Clock::now() - begin).count();
}

// Builds a scene `make` returns, destroying it (and what it left for the frame's end) after.
template <class Make> void measureBuilds(benchmark::State& state, Make make) {
    long long bytes = 0, allocations = 0, builds = 0;
    for (auto _ : state) {
        const long long bytesBefore = bench::allocatedBytes.load();
        const long long allocationsBefore = bench::allocationCount.load();
        const auto begin = Clock::now();
        auto scene = make();
        state.SetIterationTime(secondsSince(begin));
        bytes += bench::allocatedBytes.load() - bytesBefore;
        allocations += bench::allocationCount.load() - allocationsBefore;
        ++builds;
        benchmark::DoNotOptimize(scene.get());
        scene.reset();
        engine::Director::get().finishFrame();
    }
    state.counters["heap_bytes"] = builds ? static_cast<double>(bytes) / static_cast<double>(builds) : 0;
    state.counters["heap_allocations"] =
        builds ? static_cast<double>(allocations) / static_cast<double>(builds) : 0;
}

} // namespace

static void BM_BuildSplashScene(benchmark::State& state) {
    sim::Simulator simulator;
    bench::startOnTitle(simulator);
    measureBuilds(state, [] { return engine::Node::create<SplashScene>(); });
}
BENCHMARK(BM_BuildSplashScene)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

static void BM_BuildTitleScene(benchmark::State& state) {
    sim::Simulator simulator;
    bench::startOnTitle(simulator);
    measureBuilds(state, [] { return engine::Node::create<TitleScene>(); });
}
BENCHMARK(BM_BuildTitleScene)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

static void BM_BuildGameScene(benchmark::State& state) {
    sim::Simulator simulator;
    bench::startOnTitle(simulator);
    GameApp::get()->selectCampaignLevel(20);
    measureBuilds(state, [] { return PlayScene::create(); });
}
BENCHMARK(BM_BuildGameScene)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

// One frame of a state: a steady state is set up once and measured again and again; a state
// that runs its course (the splash, a clear, the sweep, a run of moves) is set up afresh for
// every measured stretch, after one stretch that is not measured.
static void BM_Frame(benchmark::State& state, bench::SceneState sceneState) {
    const bench::SceneStateInfo* info = nullptr;
    for (const auto& candidate : bench::kSceneStates)
        if (candidate.state == sceneState) info = &candidate;
    const bool steady = sceneState == bench::SceneState::Title || sceneState == bench::SceneState::Training ||
                        sceneState == bench::SceneState::PlayIdle;
    std::unique_ptr<sim::Simulator> simulator;
    long long allocations = 0, frames = 0;
    int movesMade = 0;
    // A first stretch, not measured, warms the engine's free lists (actions, track entries),
    // as any earlier stretch of play in the process would have.
    if (!steady) {
        sim::Simulator warmUp;
        if (bench::setUpState(warmUp, sceneState))
            bench::runState(warmUp, sceneState, info->frames, movesMade);
        movesMade = 0;
    }
    for (auto _ : state) {
        if (!simulator || !steady) {
            simulator.reset();
            simulator = std::make_unique<sim::Simulator>();
            movesMade = 0;
            if (!bench::setUpState(*simulator, sceneState)) {
                state.SkipWithError("the scene did not reach the state");
                break;
            }
        }
        const long long before = bench::allocationCount.load();
        const auto begin = Clock::now();
        const long long ran = bench::runState(*simulator, sceneState, info->frames, movesMade);
        const double took = secondsSince(begin);
        allocations += bench::allocationCount.load() - before;
        frames += ran;
        state.SetIterationTime(ran > 0 ? took / static_cast<double>(ran) : took);
    }
    state.counters["allocs_per_frame"] =
        frames ? static_cast<double>(allocations) / static_cast<double>(frames) : 0.0;
    state.counters["frames"] = static_cast<double>(frames);
}
BENCHMARK_CAPTURE(BM_Frame, splash, bench::SceneState::Splash)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(5);
BENCHMARK_CAPTURE(BM_Frame, title, bench::SceneState::Title)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(20);
BENCHMARK_CAPTURE(BM_Frame, training, bench::SceneState::Training)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(20);
BENCHMARK_CAPTURE(BM_Frame, play_idle, bench::SceneState::PlayIdle)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(20);
BENCHMARK_CAPTURE(BM_Frame, play_moves, bench::SceneState::PlayMoves)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(3);
BENCHMARK_CAPTURE(BM_Frame, play_clear, bench::SceneState::PlayClear)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(5);
BENCHMARK_CAPTURE(BM_Frame, play_sweep, bench::SceneState::PlaySweep)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(5);

BENCHMARK_MAIN();
