// One tick of a scene of 1,000 nodes with 500 running actions: time and heap allocations per
// tick once everything is running.
#include <benchmark/benchmark.h>

#include "AllocationCounter.h"
#include "engine/backends/headless/HeadlessBackend.h"
#include "engine/core/Action.h"
#include "engine/core/Director.h"

using namespace engine;

static void BM_TickThousandNodes(benchmark::State& state) {
    Director::reset();
    HeadlessBackend backend;
    auto scene = std::make_unique<Scene>();
    Scene* root = scene.get();
    Director::get().runWithScene(std::move(scene));
    for (int i = 0; i < 1000; ++i) {
        Node* n = root->addChild(std::make_unique<Node>(), i % 7);
        n->setContentSize(Size(10, 10));
        if (i % 2 == 0) {
            // Long-running and looping actions: nothing new starts while we measure.
            if (i % 4 == 0)
                n->runAction(repeatForever(sequence(moveBy(0.5, Vec2(3, 0)), moveBy(0.5, Vec2(-3, 0)))));
            else
                n->runAction(repeatForever(
                    sequence(scaleTo(0.4, 1.5f), fadeTo(0.3, 100), tintTo(0.2, Color3B(9, 9, 9)))));
        }
    }
    for (int i = 0; i < 120; ++i)
        backend.tick(1.0 / 60.0); // reach steady state
    long long before = bench::allocationCount.load();
    long long ticks = 0;
    for (auto _ : state) {
        Director::get().tick(1.0f / 60.0f);
        ++ticks;
    }
    long long allocations = bench::allocationCount.load() - before;
    state.counters["allocs_per_tick"] = static_cast<double>(allocations) / static_cast<double>(ticks);
    state.counters["actions"] = static_cast<double>(Director::get().getActionManager().size());
    Director::reset();
}
BENCHMARK(BM_TickThousandNodes)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
