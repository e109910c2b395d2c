// Every goal type can be played from the selection to a win and to a loss by swipes alone.
#include <string>

#include "BoardFixture.h"
#include "model/GoalTypes.h"
#include "rules/BoardState.h"

namespace {

class EveryGoalType : public BoardFixture, public ::testing::WithParamInterface<int> {
protected:
    // A campaign level past the tutorial with a goal of one, so one clear decides it.
    void startWithGoalOfOne() {
        Selection s;
        s.goalType = GetParam();
        s.levelIndex = 20;
        s.goalValue = 1;
        s.goalTime = 60;
        startGame(s);
    }
};

TEST_P(EveryGoalType, OnePerfectClearWins) {
    startWithGoalOfOne();
    // Seven tiles adding up to 11 make a perfect clear, which counts for every family:
    // points, tiles, rows and perfect rows.
    scene->presetRow(PlayScene::Up, {1, 1, 2, 2, 1, 1});
    scene->presetCentreTile(PlayScene::PresetTile::Number, 3);
    swipe(PlayScene::Up);
    advance(4.0);
    EXPECT_TRUE(scene->gameEnded());
    EXPECT_TRUE(scene->probe().gameWon);
    EXPECT_GE(scene->board.score.goalProgress, 1);
    EXPECT_EQ(missingAssets(), 0);
}

TEST_P(EveryGoalType, FourLockedRowsLose) {
    startWithGoalOfOne();
    presetOneSwipeFromTheLastLockOut();
    swipe(PlayScene::Up);
    advance(2.0);
    EXPECT_TRUE(scene->allRowsLocked());
    EXPECT_TRUE(scene->gameEnded());
    EXPECT_FALSE(scene->probe().gameWon);
    EXPECT_EQ(missingAssets(), 0);
}

INSTANTIATE_TEST_SUITE_P(GoalTypes, EveryGoalType, ::testing::Range(0, GoalTypes::goalTypeCount),
                         [](const ::testing::TestParamInfo<int>& info) { return "type" + std::to_string(info.param); });

} // namespace
