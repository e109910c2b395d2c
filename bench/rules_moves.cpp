// The rules alone on one core: moves per second, a move being one placement with its
// evaluation and any clear (and unlock). Games are played to their end and started again, so
// every kind of move is in the mix; the chooser's own look-ahead is measured separately. Only
// placements count: a swipe that bounces or meets a full row is not a move, and a game whose
// open rows are all full (a reopened row of seven stuck tiles) is started again.
#include <benchmark/benchmark.h>

#include <memory>

#include "rules/Chooser.h"
#include "rules/RulesPlayer.h"

namespace {

rules::GameSetup setupFor(int game) {
    rules::GameSetup setup;
    setup.goalType = game % 21;
    setup.goalValue = 1000000000; // play on until the board locks up
    setup.levelIndex = 40;
    setup.goalTime = 1000000.0f;
    return setup;
}

// Plays games to their end and starts them again, each move's direction from chooseNext.
template <class ChooseNext> void playMoves(benchmark::State& state, ChooseNext chooseNext) {
    engine::Random random(1);
    int game = 0;
    auto player = std::make_unique<rules::RulesPlayer>(setupFor(game), random);
    long long moves = 0;
    int misses = 0;
    for (auto _ : state) {
        if (player->over() || misses > 4) {
            player = std::make_unique<rules::RulesPlayer>(setupFor(++game), random);
            misses = 0;
        }
        const rules::MoveReport report = player->swipe(chooseNext(*player));
        benchmark::DoNotOptimize(report);
        const bool placed = report.kind == rules::MoveReport::Kind::Placed;
        moves += placed ? 1 : 0;
        misses = placed ? 0 : misses + 1;
    }
    state.counters["moves_per_second"] =
        benchmark::Counter(static_cast<double>(moves), benchmark::Counter::kIsRate);
    state.counters["games"] = game + 1;
}

} // namespace

// Moves in a fixed, cheap order (round the rows), so the figure is the rules' own cost.
static void BM_RulesMoves(benchmark::State& state) {
    int direction = 0;
    playMoves(state, [&direction](const rules::RulesPlayer&) {
        const int next = direction;
        direction = (direction + 1) & 3;
        return next;
    });
}
BENCHMARK(BM_RulesMoves);

// The shared chooser picks each move (it tries the centre tile in all four rows first).
static void BM_RulesMovesChosen(benchmark::State& state) {
    playMoves(state, [](const rules::RulesPlayer& player) { return rules::chooseDirection(player.state()); });
}
BENCHMARK(BM_RulesMovesChosen);

BENCHMARK_MAIN();
