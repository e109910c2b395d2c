// The strong player: repeatable from its seed, honest about the clock, and stronger than the
// one-move chooser it rolls out.

#include <gtest/gtest.h>

#include "model/LevelCatalogue.h"
#include "model/LevelSetup.h"
#include "solver/StrongPlayer.h"

using solver::GameResult;
using solver::PlayerKind;

namespace {

rules::GameSetup levelNumber(int number) {
    std::vector<LevelStruct> levels;
    LevelCatalogue::buildLevels(levels);
    return LevelSetup::forLevel(levels[static_cast<size_t>(number - 1)], number - 1);
}

const solver::Strength kLight{4, 8, 0.25, 1};

} // namespace

TEST(StrongPlayer, AGameReplaysFromItsDealSeed) {
    const rules::GameSetup setup = levelNumber(40);
    for (const solver::Strength& strength : {kLight, solver::Strength{4, 8, 0.25, 2}}) {
        SCOPED_TRACE(strength.plies);
        const GameResult a = solver::playGame(setup, 77, PlayerKind::Strong, strength);
        const GameResult b = solver::playGame(setup, 77, PlayerKind::Strong, strength);
        EXPECT_EQ(a.won, b.won);
        EXPECT_EQ(a.moves, b.moves);
        EXPECT_EQ(a.score, b.score);
        EXPECT_DOUBLE_EQ(a.seconds, b.seconds);
        EXPECT_TRUE(a.ended);
    }
}

TEST(StrongPlayer, TheCountdownRunsThroughThinkingAndMoves) {
    // Every panic level: the countdown must have run for the game's whole time, thinking
    // included, to within its tenth; a lost game ran it out.
    std::vector<LevelStruct> levels;
    LevelCatalogue::buildLevels(levels);
    int checked = 0;
    for (int index = 3; index < LevelCatalogue::levelCount && checked < 6; ++index) {
        const rules::GameSetup setup = LevelSetup::forLevel(levels[static_cast<size_t>(index)], index);
        if (!rules::isPanicType(setup.goalType)) continue;
        SCOPED_TRACE(index + 1);
        ++checked;
        // Thinking for a long time costs the game.
        const solver::Strength slow{2, 4, 2.0};
        const GameResult slowGame = solver::playGame(setup, 5, PlayerKind::Strong, slow);
        const GameResult quick = solver::playGame(setup, 5, PlayerKind::Strong, kLight);
        EXPECT_TRUE(slowGame.ended);
        EXPECT_LE(slowGame.seconds, setup.goalTime + slow.thinkSeconds + 5.0);
        if (!slowGame.won) {
            EXPECT_GE(slowGame.seconds, setup.goalTime - 0.1 - 1e-6);
        }
        EXPECT_GE(quick.moves, slowGame.moves);
    }
    EXPECT_GT(checked, 0);
}

TEST(StrongPlayer, WinsMoreThanTheChooserOnHardLevels) {
    int strongWins = 0, greedyWins = 0;
    for (int level : {58, 65, 72, 79}) {
        const rules::GameSetup setup = levelNumber(level);
        for (uint32_t deal = 0; deal < 3; ++deal) {
            strongWins += solver::playGame(setup, 900 + deal, PlayerKind::Strong, kLight).won ? 1 : 0;
            greedyWins += solver::playGame(setup, 900 + deal, PlayerKind::Greedy, kLight).won ? 1 : 0;
        }
    }
    EXPECT_GT(strongWins, greedyWins);
    EXPECT_GE(strongWins, 3);
}
