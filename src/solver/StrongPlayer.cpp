#include "solver/StrongPlayer.h"

#include <algorithm>

#include "rules/Chooser.h"
#include "rules/Placement.h"
#include "rules/RulesPlayer.h"

namespace solver {

namespace {

// Mixes two numbers into a seed (a 32-bit finaliser): neighbouring decisions and rollouts get
// unrelated sources.
uint32_t mix(uint32_t a, uint32_t b) {
    uint32_t h = a * 0x9E3779B1u ^ (b + 0x7F4A7C15u + (a << 6) + (a >> 2));
    h ^= h >> 16;
    h *= 0x85EBCA6Bu;
    h ^= h >> 13;
    h *= 0xC2B2AE35u;
    h ^= h >> 16;
    return h;
}

// A row the centre tile can go to without a bounce, a refusal or a lock-out of a full row.
bool playable(const rules::BoardState& state, int direction) {
    return !state.isLocked(direction) && !rules::isBounce(state, direction) &&
           rules::firstFreeSlot(state.row(direction)) >= 0;
}

// A rules-only game that goes on from a given board, dealing from random.
rules::RulesPlayer continueFrom(const rules::BoardState& state, engine::Random& random) {
    // The constructor deals a fresh board; the board we go on from replaces it.
    rules::RulesPlayer player(state.setup, random);
    player.state() = state;
    return player;
}

} // namespace

double StrongPlayer::valueOf(const rules::BoardState& state, int movesUsed) const {
    if (state.ended && state.won) return 1000.0 - movesUsed;
    if (state.ended) return -1000.0 + movesUsed;
    // Endless play has no goal to measure against: its points count.
    const double goal = state.setup.endless ? 20000.0 : std::max(1, state.setup.goalValue);
    double value = 500.0 * std::min(1.0, state.score.goalProgress / goal);
    // A locked row is worth more than progress: locks are what end games (measured: a lock at
    // 60 or 150 wins alike on the hard levels, below that it plays for points and dies).
    value -= 150.0 * (rules::kRowCount - state.unlockedRowCount());
    // Crowded rows lock out soon.
    for (int d = rules::Up; d <= rules::Left; ++d)
        if (!state.isLocked(d)) value -= 2.0 * rules::occupiedCount(state.row(d));
    return value;
}

double StrongPlayer::rollout(const rules::BoardState& state, uint32_t seed, int first, int second) const {
    engine::Random random(seed);
    rules::RulesPlayer game = continueFrom(state, random);
    game.swipe(first);
    int moves = 1;
    while (!game.over() && moves <= strength_.depth) {
        game.wait(strength_.thinkSeconds);
        if (game.over()) break;
        const bool fixed = moves == 1 && second >= 0 && playable(game.state(), second);
        game.swipe(fixed ? second : rules::chooseDirection(game.state()));
        ++moves;
    }
    return valueOf(game.state(), moves);
}

int StrongPlayer::choose(const rules::BoardState& state) {
    const uint32_t decision = mix(seed_, decisions_++);
    int candidates[rules::kRowCount];
    int count = 0;
    for (int d = rules::Up; d <= rules::Left; ++d)
        if (playable(state, d)) candidates[count++] = d;
    // One row or none: nothing to weigh.
    if (count <= 1) return count == 1 ? candidates[0] : rules::chooseDirection(state);

    // At one ply the follow-up is the chooser's (-1); at two, every row in turn.
    const int firstSecond = strength_.plies >= 2 ? rules::Up : -1;
    const int lastSecond = strength_.plies >= 2 ? rules::Left : -1;
    double bestValue = -1e18;
    int best = candidates[0];
    for (int c = 0; c < count; ++c) {
        double value = -1e18;
        for (int second = firstSecond; second <= lastSecond; ++second) {
            double total = 0.0;
            for (int r = 0; r < strength_.rollouts; ++r)
                total += rollout(state, mix(decision, static_cast<uint32_t>(r)), candidates[c], second);
            value = std::max(value, total);
        }
        if (value > bestValue) {
            bestValue = value;
            best = candidates[c];
        }
    }
    return best;
}

GameResult playGame(const rules::GameSetup& setup, uint32_t dealSeed, PlayerKind kind,
                    const Strength& strength, int moveCap) {
    engine::Random random(dealSeed);
    rules::RulesPlayer game(setup, random);
    StrongPlayer strong(strength, mix(dealSeed, 0x5EEDu));
    GameResult result;
    while (!game.over() && result.moves < moveCap) {
        // The player thinks; the countdown and a fuse burn meanwhile.
        game.wait(strength.thinkSeconds);
        result.seconds += strength.thinkSeconds;
        if (game.over()) break;
        const int direction =
            kind == PlayerKind::Strong ? strong.choose(game.state()) : rules::chooseDirection(game.state());
        const rules::BoardState before = game.state();
        const rules::MoveReport report = game.swipe(direction);
        result.seconds += report.seconds;
        ++result.moves;
        // A swipe that changed nothing would come again: the game cannot go on.
        if (report.kind == rules::MoveReport::Kind::Ignored || game.state() == before) break;
    }
    result.won = game.won();
    result.ended = game.over();
    result.score = game.state().score.goalProgress;
    return result;
}

} // namespace solver
