// A play scene made without the application: the rules' board alone, ready to play by the rules.

#include <gtest/gtest.h>

#include "app/GameApp.h"
#include "board/PlayScene.h"
#include "engine/core/Random.h"
#include "model/GoalTypes.h"
#include "rules/BoardState.h"
#include "rules/Placement.h"

// Goes through `PlayScene::create` for each selection, compares the setup it produced, then plays
// one tile straight through `rules::placeTile`, so no swipe or frame is needed.
TEST(ModelOnlyScene, BuildsTheBoardOfItsSelectionWithoutTheApplication) {
    // The cases only mean something while no application exists, so the test stops here if one
    // does.
    ASSERT_EQ(GameApp::get(), nullptr);
    engine::sharedRandom().seed(5);
    struct {
        const char* name;
        // In the endless case the selection's goal type 0, level 0 and goal 0 give way to type 6,
        // level -1 and the endless goal value.
        PlaySelection selection;
        int goalType;
        int levelIndex;
        int goalValue;
    } cases[] = {
        {"campaign level with its goal", {1, 40, 0, 30, false, 0, false}, 1, 30, 40},
        {"a goal value left unset takes the default", {2, 0, 0, 30, false, 0, false}, 2, 30,
         GoalTypes::getDefaultGoalValue(2)},
        {"endless play takes its own goal type", {0, 0, 0, 30, true, 6, false}, 6, -1, GoalTypes::endlessGoalValue},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto scene = PlayScene::create(c.selection);
        ASSERT_NE(scene, nullptr);
        EXPECT_EQ(scene->board.setup.goalType, c.goalType);
        EXPECT_EQ(scene->board.setup.levelIndex, c.levelIndex);
        EXPECT_EQ(scene->board.setup.goalValue, c.goalValue);
        EXPECT_TRUE(scene->getChildren().empty()) << "nothing is drawn without the application";
        for (const rules::Tile& tile : scene->board.queue)
            EXPECT_TRUE(tile.occupied());

        // The board plays by the rules alone.
        scene->board.placed = scene->board.queue[0];
        // The tile to place must already be in `placed`. The row is still empty, so the tile lands
        // in slot 0.
        const rules::Placement p = rules::placeTile(scene->board, PlayScene::Up, 0);
        EXPECT_EQ(p.slot, 0);
        EXPECT_TRUE(scene->board.row(PlayScene::Up)[0].occupied());
    }
}
