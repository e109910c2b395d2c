/*
 * Measures how hard the levels are by letting the strong and the greedy player play the same
 * deals. The rows are all built first, then worker threads take them one by one and fill them in,
 * and the table is written after the threads have joined. A row is filled by a single thread and
 * read after the joins, so the rows need no lock. The table goes to out, the strong player's time
 * per move to log.
 */
#include "Rate.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "model/GoalTypes.h"
#include "model/LevelCatalogue.h"
#include "model/LevelSetup.h"

namespace sim {
namespace {

struct Row {
    std::string name;
    rules::GameSetup setup;
    bool endless = false;
    int strongWins = 0, greedyWins = 0;
    // This list and the next hold the strong player's won deals alone, one entry per win, so their
    // medians say nothing of lost games.
    std::vector<int> movesToWin;
    std::vector<double> secondsToWin;
    double strongMean = 0, greedyMean = 0;
    int strongBest = 0, greedyBest = 0;
    long long strongMoves = 0;
    double strongSeconds = 0; // wall-clock time the strong player's games took
};

// Takes a copy, so sorting leaves the row's list in its order. An even count averages the middle
// two: 3, 4, 7, 9 gives 5.5. A level that was never won shows 0.0.
template <class T> double median(std::vector<T> values) {
    if (values.empty()) return 0.0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
}

// The deals of a level: the same for both players, different for every level.
uint32_t dealSeed(const Row& row, int deal) {
    // For levelIndex 0, goal type 3 and deal 2 this is 200006 + 23757 + 2 = 223765. The goal
    // type's share separates rows with the same level index.
    return static_cast<uint32_t>((row.setup.levelIndex + 2) * 100003 + row.setup.goalType * 7919 + deal);
}

void play(Row& row, const RateOptions& options) {
    // Both players get the same cap on moves, so their scores in the endless modes compare like
    // with like.
    const int cap = row.endless ? options.endlessMoves : 2000;
    long long strongScore = 0, greedyScore = 0;
    for (int deal = 0; deal < options.deals; ++deal) {
        const uint32_t seed = dealSeed(row, deal);
        // The clock covers the strong player's game only; the greedy one runs after it has been
        // read.
        const auto start = std::chrono::steady_clock::now();
        const solver::GameResult strong =
            solver::playGame(row.setup, seed, solver::PlayerKind::Strong, options.strength, cap);
        row.strongSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        row.strongMoves += strong.moves;
        const solver::GameResult greedy =
            solver::playGame(row.setup, seed, solver::PlayerKind::Greedy, options.strength, cap);
        if (strong.won) {
            ++row.strongWins;
            row.movesToWin.push_back(strong.moves);
            row.secondsToWin.push_back(strong.seconds);
        }
        row.greedyWins += greedy.won ? 1 : 0;
        strongScore += strong.score;
        greedyScore += greedy.score;
        row.strongBest = std::max(row.strongBest, strong.score);
        row.greedyBest = std::max(row.greedyBest, greedy.score);
    }
    // The max keeps a run without deals from dividing by zero; its means are then 0.
    row.strongMean = static_cast<double>(strongScore) / std::max(1, options.deals);
    row.greedyMean = static_cast<double>(greedyScore) / std::max(1, options.deals);
}

std::string percent(int wins, int deals) {
    char text[16];
    // Six characters wide up to 100%, which keeps the columns straight: 7 wins in 20 deals gives "
    // 35%".
    std::snprintf(text, sizeof text, "%5.0f%%", deals ? 100.0 * wins / deals : 0.0);
    return text;
}

} // namespace

int runRate(const RateOptions& options, std::ostream& out, std::ostream& log) {
    std::vector<LevelStruct> levels;
    LevelCatalogue::buildLevels(levels);
    std::vector<Row> rows;
    // Levels count from 1, their places in the vector from 0. A range that ends up reversed, such
    // as 5 to 3, adds no level rows.
    const int first = std::max(1, options.first), last = std::min(LevelCatalogue::levelCount, options.last);
    for (int level = first; level <= last; ++level) {
        Row row;
        row.name = std::to_string(level);
        row.setup = LevelSetup::forLevel(levels[static_cast<size_t>(level - 1)], level - 1);
        rows.push_back(row);
    }
    if (options.endless)
        for (int goalType : {0, 3, 5}) {
            Row row;
            row.name = "endless " + std::to_string(goalType);
            row.setup = LevelSetup::forEndless(goalType);
            row.endless = true;
            rows.push_back(row);
        }

    // Each thread takes the next row; the rows are independent games on the rules alone.
    std::atomic<size_t> next{0};
    // The atomic next++ hands each index out once, and a thread stops when its index is past the
    // end. The threads hold references into rows, so the vector must not grow or shrink until they
    // have joined.
    auto worker = [&] {
        for (size_t i = next++; i < rows.size(); i = next++)
            play(rows[i], options);
    };
    std::vector<std::thread> threads;
    const int jobs = std::clamp(options.jobs, 1, 64);
    // Starts at 1 because the calling thread works too: 4 jobs are three new threads and this one.
    for (int j = 1; j < jobs; ++j)
        threads.emplace_back(worker);
    worker();
    for (auto& t : threads)
        t.join();

    const solver::Strength& s = options.strength;
    out << "# level table: " << options.deals << " deals a level; strong player " << s.rollouts
        << " rollouts x " << s.depth << " moves at " << s.plies << (s.plies == 1 ? " ply, " : " plies, ")
        << s.thinkSeconds << " s of thinking a move; endless games stop at " << options.endlessMoves
        << " moves\n";
    out << "# level  goal type                value  strong  greedy  moves-to-win  seconds-to-win\n";
    long long moves = 0;
    // Adds up the time of the single games, so with several jobs it can exceed the time the run
    // took.
    double seconds = 0;
    char line[256];
    for (const Row& row : rows) {
        moves += row.strongMoves;
        seconds += row.strongSeconds;
        const std::string type(GoalTypes::getMenuStringForGoalType(row.setup.goalType));
        // Endless rows show mean and best scores in place of a goal value, win rates and medians.
        if (row.endless) {
            std::snprintf(line, sizeof line,
                          "%-7s  %-2d %-20s  -      mean %.0f best %d (strong)  mean %.0f best %d (greedy)\n",
                          row.name.c_str(), row.setup.goalType, type.c_str(), row.strongMean, row.strongBest,
                          row.greedyMean, row.greedyBest);
        } else {
            std::snprintf(line, sizeof line, "%-7s  %-2d %-20s %6d  %s  %s  %12.1f  %14.1f\n",
                          row.name.c_str(), row.setup.goalType, type.c_str(), row.setup.goalValue,
                          percent(row.strongWins, options.deals).c_str(),
                          percent(row.greedyWins, options.deals).c_str(), median(row.movesToWin),
                          median(row.secondsToWin));
        }
        out << line;
    }
    // Levels easier for the strong player than the level ten before them.
    std::string inversions;
    // Level rows are consecutive and come first, so ten rows back is ten levels back: with 18 wins
    // at level 25 and 15 at level 15, 25 is listed. Equal wins are not, and the first ten rows
    // have nothing to be compared with.
    for (size_t i = 10; i < rows.size(); ++i)
        if (!rows[i].endless && !rows[i - 10].endless && rows[i].strongWins > rows[i - 10].strongWins)
            inversions += " " + rows[i].name;
    out << "# easier than the level ten before:" << (inversions.empty() ? " none" : inversions) << "\n";
    // Without a single move there is no average to give, and the division is skipped.
    if (moves > 0)
        log << "numbrel-sim: strong player " << 1000.0 * seconds / static_cast<double>(moves)
            << " ms a move (wall clock, " << moves << " moves)\n";
    return 0;
}

} // namespace sim
