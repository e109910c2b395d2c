// The game's scenes on the headless backend: time to build them, heap they take, and the cost
// and heap allocations of one frame in steady states (idle, during a clear, during the success
// sweep, the title scene with its hop wave and background belt).
#include <benchmark/benchmark.h>

#include <chrono>

#include "AllocationCounter.h"
#include "Simulator.h"
#include "app/GameApp.h"
#include "board/GameScene.h"
#include "engine/backends/headless/HeadlessBackend.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "menus/SceneHandOver.h"
#include "menus/TitleScene.h"

namespace {

GameScene* playScene() { return dynamic_cast<GameScene*>(engine::Director::get().getRunningScene()); }

void quiet() { engine::setLogLevel(engine::LogLevel::Error); }

// A returning player's game on the title scene.
void startOnTitle(sim::Simulator& simulator) {
    quiet();
    simulator.start();
    GameApp::get()->incrementSaveFileLevel();
    simulator.startLevel(20);
    simulator.wait(0.2);
    menus::startTitleScene();
    simulator.wait(2.0);
}

GameScene* startCampaignLevel(sim::Simulator& simulator, int index) {
    startOnTitle(simulator);
    simulator.startLevel(index);
    simulator.wait(0.5);
    if (GameScene* s = playScene()) s->startPlayAtOnce();
    simulator.wait(1.0);
    return playScene();
}

// Times `frames` ticks of 1/60 s and counts the heap allocations they make.
void measureFrames(benchmark::State& state, sim::Simulator& simulator, int frames, long long& allocations,
                   long long& counted, double& seconds) {
    long long before = bench::allocationCount.load();
    auto begin = std::chrono::steady_clock::now();
    for (int i = 0; i < frames; ++i) simulator.backend()->tick(1.0 / 60.0);
    double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    allocations += bench::allocationCount.load() - before;
    counted += frames;
    seconds += took;
    state.SetIterationTime(took / frames);
}

void report(benchmark::State& state, long long allocations, long long frames) {
    state.counters["allocs_per_frame"] = frames ? static_cast<double>(allocations) / static_cast<double>(frames) : 0;
}

} // namespace

static void BM_BuildGameScene(benchmark::State& state) {
    sim::Simulator simulator;
    startOnTitle(simulator);
    GameApp* app = GameApp::get();
    app->selectCampaignLevel(20);
    long long bytes = 0, builds = 0;
    for (auto _ : state) {
        long long before = bench::allocatedBytes.load();
        auto begin = std::chrono::steady_clock::now();
        auto scene = GameScene::create();
        double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        bytes += bench::allocatedBytes.load() - before;
        ++builds;
        state.SetIterationTime(took);
        benchmark::DoNotOptimize(scene.get());
        scene.reset();
        engine::Director::get().finishFrame();
    }
    state.counters["heap_bytes_allocated"] = builds ? static_cast<double>(bytes) / static_cast<double>(builds) : 0;
}
BENCHMARK(BM_BuildGameScene)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

static void BM_BuildTitleScene(benchmark::State& state) {
    sim::Simulator simulator;
    startOnTitle(simulator);
    for (auto _ : state) {
        auto begin = std::chrono::steady_clock::now();
        auto scene = engine::Node::create<TitleScene>();
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count());
        benchmark::DoNotOptimize(scene.get());
        scene.reset();
        engine::Director::get().finishFrame();
    }
}
BENCHMARK(BM_BuildTitleScene)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

static void BM_FramePlayIdle(benchmark::State& state) {
    sim::Simulator simulator;
    startCampaignLevel(simulator, 20);
    long long allocations = 0, frames = 0;
    double seconds = 0;
    for (auto _ : state) measureFrames(state, simulator, 60, allocations, frames, seconds);
    report(state, allocations, frames);
}
BENCHMARK(BM_FramePlayIdle)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(20);

static void BM_FramePlayClear(benchmark::State& state) {
    long long allocations = 0, frames = 0;
    double seconds = 0;
    for (auto _ : state) {
        sim::Simulator simulator;
        GameScene* s = startCampaignLevel(simulator, 20);
        if (!s) break;
        s->presetRow(GameScene::Up, {1, 1, 2, 2, 1, 1});
        s->presetCentreTile(GameScene::PresetTile::Number, 3);
        simulator.swipe(GameScene::Up);
        measureFrames(state, simulator, 90, allocations, frames, seconds);
    }
    report(state, allocations, frames);
}
BENCHMARK(BM_FramePlayClear)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(5);

static void BM_FrameSuccessSweep(benchmark::State& state) {
    long long allocations = 0, frames = 0;
    double seconds = 0;
    for (auto _ : state) {
        sim::Simulator simulator;
        GameScene* s = startCampaignLevel(simulator, 20);
        if (!s) break;
        s->gameover(true);
        simulator.wait(0.6);
        measureFrames(state, simulator, 120, allocations, frames, seconds);
    }
    report(state, allocations, frames);
}
BENCHMARK(BM_FrameSuccessSweep)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(5);

static void BM_FrameTitle(benchmark::State& state) {
    sim::Simulator simulator;
    startOnTitle(simulator);
    simulator.wait(3.0);
    long long allocations = 0, frames = 0;
    double seconds = 0;
    for (auto _ : state) measureFrames(state, simulator, 60, allocations, frames, seconds);
    report(state, allocations, frames);
}
BENCHMARK(BM_FrameTitle)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(20);

BENCHMARK_MAIN();
