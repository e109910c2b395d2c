// The strong player: repeatable from its seed, honest about the clock, and stronger than the
// one-move chooser it rolls out.

#include <gtest/gtest.h>

#include "model/LevelCatalogue.h"
#include "model/LevelSetup.h"
#include "rules/Chooser.h"
#include "rules/BoardState.h"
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
    for (const solver::Strength& strength :
         {kLight, solver::Strength{4, 8, 0.25, 2}, solver::Strength{4, 8, 0.25, 2, false}}) {
        SCOPED_TRACE(testing::Message() << strength.plies << " plies, halving " << strength.halving);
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
    // One ply, and two with the rollouts spread by halving.
    for (const solver::Strength& strength : {kLight, solver::Strength{4, 8, 0.25, 2}}) {
        SCOPED_TRACE(strength.plies);
        int strongWins = 0, greedyWins = 0;
        for (int level : {58, 65, 72, 79}) {
            const rules::GameSetup setup = levelNumber(level);
            for (uint32_t deal = 0; deal < 3; ++deal) {
                strongWins += solver::playGame(setup, 900 + deal, PlayerKind::Strong, strength).won ? 1 : 0;
                greedyWins += solver::playGame(setup, 900 + deal, PlayerKind::Greedy, strength).won ? 1 : 0;
            }
        }
        EXPECT_GT(strongWins, greedyWins);
        EXPECT_GE(strongWins, 3);
    }
}

TEST(StrongPlayer, RolloutsLeaveNoRowUnableToMakeEleven) {
    // Up holds 2 2 2 1 1 (8, two slots free); the other rows are empty. The chooser likes Up
    // for a small tile (nearer 11), but after a -3 its one free slot would need a 6, and the
    // level deals at most 5: the rollouts' player goes elsewhere. After a -2 Up can still clear.
    struct Case {
        int centre;
        bool upHopeless;
    };
    for (const Case& c : {Case{-3, true}, Case{-2, false}}) {
        SCOPED_TRACE(c.centre);
        rules::BoardState board = rules::makeBoard(levelNumber(40));
        ASSERT_EQ(board.chances.maxNumber, 5);
        int slot = 0;
        for (int n : {2, 2, 2, 1, 1})
            board.row(rules::Up)[static_cast<size_t>(slot++)] = rules::Tile::ofNumber(n);
        board.queue = {rules::Tile::ofNumber(c.centre), rules::Tile::ofNumber(1), rules::Tile::ofNumber(1)};
        ASSERT_EQ(rules::chooseDirection(board), rules::Up);
        const int choice = solver::rolloutChoice(board);
        if (c.upHopeless) {
            EXPECT_NE(choice, rules::Up);
            EXPECT_FALSE(board.isLocked(choice));
        } else {
            EXPECT_EQ(choice, rules::Up);
        }
    }
}
