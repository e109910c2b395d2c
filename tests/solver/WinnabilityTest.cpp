// Every campaign level can be won from the deals a player gets: the strong player, at a modest
// strength, wins each level on at least one of a few fixed deals. A change to the catalogue or
// the rules that makes a level unwinnable fails here.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/LevelCatalogue.h"
#include "model/LevelSetup.h"
#include "solver/StrongPlayer.h"

namespace {

// Enough to win the ordinary level on its first deal or two, cheap enough for every build: one
// ply, as at two plies the same cost buys only four rollouts a pair, which wins less.
constexpr solver::Strength kStrength{16, 10, 0.25, 1};
constexpr int kDeals = 6;

// Levels that need more deals or a stronger player than the rest, and why.
struct Exception {
    int level;
    int deals;
    solver::Strength strength;
};
const Exception kExceptions[] = {
    // Score attack 60000, the longest score goal before the last levels: the modest player
    // loses its first six deals; it wins on a later one.
    {91, 12, kStrength},
    // Perfection 10 (seven-tile clears only): the modest player's first six deals end short.
    {49, 12, kStrength},
};

uint32_t dealOf(int level, int deal) {
    return static_cast<uint32_t>(level * 1009 + deal);
}

} // namespace

TEST(Winnability, EveryLevelIsWonOnOneOfAFewDeals) {
    std::vector<LevelStruct> levels;
    LevelCatalogue::buildLevels(levels);
    std::string unwon;
    // Levels 1 to 3 are the tutorial's: its script ends them, not their goals.
    for (int level = 4; level <= LevelCatalogue::levelCount; ++level) {
        int deals = kDeals;
        solver::Strength strength = kStrength;
        for (const Exception& e : kExceptions)
            if (e.level == level) {
                deals = e.deals;
                strength = e.strength;
            }
        const rules::GameSetup setup =
            LevelSetup::forLevel(levels[static_cast<size_t>(level - 1)], level - 1);
        bool won = false;
        for (int deal = 0; deal < deals && !won; ++deal)
            won = solver::playGame(setup, dealOf(level, deal), solver::PlayerKind::Strong, strength).won;
        if (!won) unwon += " " + std::to_string(level);
    }
    EXPECT_EQ(unwon, "") << "levels won on none of their deals";
}
