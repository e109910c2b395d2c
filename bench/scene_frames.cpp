// bench_scene_frames: one scene state of the game on the headless backend, in a process of its
// own, for the figures that want a quiet, single run rather than Google Benchmark's repetitions:
//
//   bench_scene_frames STATE [COUNT]   STATE: splash title training play-idle play-moves
//                                      play-clear play-sweep (COUNT frames, moves for play-moves)
//   bench_scene_frames startup         process start to the first frame drawn
//
// It prints one line of key=value pairs: frames measured, heap allocations and microseconds per
// frame, the quads and draw calls of the last frame's draw list (as the window's renderer would
// split it), its overdraw (the screen's area covered by the quads drawn, and by those blended,
// over the screen's area), peak resident memory. Under callgrind the measured stretch is the function
// measuredStretch (or startToFirstFrame), so instruction counts per frame come from
//   valgrind --tool=callgrind --collect-atstart=no --toggle-collect=measuredStretch ...
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "AllocationCounter.h"
#include "SceneSetups.h"
#include "engine/backends/gl/RenderPlan.h"
#include "engine/core/DrawList.h"

namespace {

// Out of line and with external names, so callgrind can switch collection on at their entry.
[[gnu::noinline]] long long measuredStretch(sim::Simulator& simulator, bench::SceneState state, int count) {
    int movesMade = 0;
    return bench::runState(simulator, state, count, movesMade);
}

[[gnu::noinline]] bool startToFirstFrame(sim::Simulator& simulator, engine::DrawList& list) {
    if (!simulator.start()) return false;
    simulator.backend()->tick(bench::kFrame);
    engine::Director::get().buildDrawList(list);
    return true;
}

long peakResidentKb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// The draw list as the window's renderer would split it, and what planning it costs (a plan
// kept from frame to frame, as the renderer keeps its own).
void printDrawList(const engine::DrawList& list) {
    // The window's renderer cuts batches at its index buffer's reach, far above any scene.
    constexpr size_t kMaxQuadsPerBatch = 16384;
    constexpr int kPlans = 2000;
    engine::BatchPlan plan;
    const engine::Size screen = engine::Director::get().getWinSize();
    plan.build(list, kMaxQuadsPerBatch, engine::BatchPlan::Regrouping::AcrossTextures, screen);
    const auto begin = std::chrono::steady_clock::now();
    for (int i = 0; i < kPlans; ++i)
        plan.build(list, kMaxQuadsPerBatch, engine::BatchPlan::Regrouping::AcrossTextures, screen);
    const double us =
        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - begin).count();
    const engine::Overdraw overdraw = engine::measureOverdraw(list, plan, screen);
    const engine::Overdraw listed = engine::measureOverdraw(
        list, engine::planBatches(list, kMaxQuadsPerBatch, engine::BatchPlan::Regrouping::InOrder, screen), screen);
    std::printf(" quads=%zu texture_runs=%d draw_calls=%zu plan_us=%.2f overdraw_listed=%.3f overdraw=%.3f "
                "blended=%.3f",
                list.quads().size(), list.batchCount(), plan.batches().size(), us / kPlans, listed.drawn,
                overdraw.drawn, overdraw.blended);
}

int usage() {
    std::fprintf(stderr, "usage: bench_scene_frames startup | STATE [COUNT]\nstates:");
    for (const auto& info : bench::kSceneStates)
        std::fprintf(stderr, " %s", info.name);
    std::fprintf(stderr, "\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    const auto processStart = std::chrono::steady_clock::now();
    if (argc < 2) return usage();
    bench::quiet();
    if (std::strcmp(argv[1], "startup") == 0) {
        sim::Simulator simulator;
        engine::DrawList list;
        if (!startToFirstFrame(simulator, list)) {
            std::fprintf(stderr, "bench_scene_frames: the game did not launch\n");
            return 1;
        }
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - processStart)
                .count();
        std::printf("state=startup first_frame_ms=%.2f", ms);
        printDrawList(list);
        std::printf(" peak_rss_kb=%ld\n", peakResidentKb());
        return 0;
    }

    const bench::SceneStateInfo* info = nullptr;
    for (const auto& candidate : bench::kSceneStates)
        if (std::strcmp(argv[1], candidate.name) == 0) info = &candidate;
    if (!info) return usage();
    const int count = argc > 2 ? std::atoi(argv[2]) : info->frames;
    if (count <= 0) return usage();

    sim::Simulator simulator;
    if (!bench::setUpState(simulator, info->state)) {
        std::fprintf(stderr, "bench_scene_frames: %s: the scene did not reach the state\n", info->name);
        return 1;
    }
    const long long allocationsBefore = bench::allocationCount.load();
    const auto begin = std::chrono::steady_clock::now();
    const long long frames = measuredStretch(simulator, info->state, count);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    const long long allocations = bench::allocationCount.load() - allocationsBefore;
    if (frames <= 0) {
        std::fprintf(stderr, "bench_scene_frames: %s: no frames ran\n", info->name);
        return 1;
    }
    // The steady player never loses; a game that ended measured something else.
    if (info->state == bench::SceneState::PlayMoves &&
        (!bench::playScene() || bench::playScene()->gameEnded())) {
        std::fprintf(stderr, "bench_scene_frames: %s: the game ended during the moves\n", info->name);
        return 1;
    }
    engine::DrawList list;
    engine::Director::get().buildDrawList(list);
    std::printf("state=%s frames=%lld allocs_per_frame=%.4f us_per_frame=%.2f", info->name, frames,
                static_cast<double>(allocations) / static_cast<double>(frames),
                seconds * 1e6 / static_cast<double>(frames));
    printDrawList(list);
    std::printf(" peak_rss_kb=%ld\n", peakResidentKb());
    return 0;
}
