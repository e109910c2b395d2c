// Levels 78 (CLEARANCE) and 90 (SURVIVAL) once asked for goals no player could reach, which also
// shut every later level away. Both are played here from the built-in catalogue to their win.
#include <ostream>
#include <string>

#include "BoardFixture.h"
#include "model/GoalTypes.h"
#include "rules/BoardState.h"

namespace {

struct MendedLevel {
    int levelIndex;
    int goalType;
    int goalValue;
};
void PrintTo(const MendedLevel& level, std::ostream* out) {
    *out << "level " << level.levelIndex + 1 << ", type " << level.goalType << ", goal " << level.goalValue;
}

class MendedLevels : public BoardFixture, public ::testing::WithParamInterface<MendedLevel> {};

TEST_P(MendedLevels, PlaysToItsWinFromTheCatalogue) {
    const MendedLevel& expected = GetParam();
    const LevelStruct& level = app->levels.at(static_cast<size_t>(expected.levelIndex));
    ASSERT_EQ(level.goalType, expected.goalType);
    ASSERT_EQ(level.goalValue, expected.goalValue);

    Selection s;
    s.goalType = level.goalType;
    s.levelIndex = expected.levelIndex;
    s.goalValue = level.goalValue;
    s.goalTime = level.goalTime;
    startGame(s);

    // One perfect seven-tile clear a move: a cleared row and seven tiles each time.
    int moves = 0;
    while (!scene->gameEnded() && moves < expected.goalValue + 5) {
        scene->presetRow(PlayScene::Up, {1, 1, 2, 2, 1, 1});
        scene->presetCentreTile(PlayScene::PresetTile::Number, 3);
        swipe(PlayScene::Up);
        settle();
        ++moves;
        if (!scene->gameEnded()) {
            EXPECT_LT(scene->board.score.goalProgress, expected.goalValue);
        }
    }
    advance(4.0);
    EXPECT_TRUE(scene->gameEnded());
    EXPECT_TRUE(scene->probe().gameWon);
    EXPECT_GE(scene->board.score.goalProgress, expected.goalValue);
    EXPECT_EQ(missingAssets(), 0);
}

INSTANTIATE_TEST_SUITE_P(Catalogue, MendedLevels,
                         ::testing::Values(MendedLevel{77, GoalTypes::Clearance, 20},
                                           MendedLevel{89, GoalTypes::Survival, 90}),
                         [](const ::testing::TestParamInfo<MendedLevel>& info) {
                             return "level" + std::to_string(info.param.levelIndex + 1);
                         });

} // namespace
