// The board as the scene builds it, and the tile supply: draws, special chances, starting
// queues, the forced positive and random placement.

#include <set>

#include "BoardFixture.h"
#include "board/GameScene.h"
#include "board/Hud.h"
#include "engine/core/Random.h"
#include "rules/BoardState.h"
#include "rules/TileSupply.h"

namespace {

// Starts a scene for a chosen selection and checks how the board is laid out, how tiles are drawn
// into the queue of centre, next and third, and where a tile goes when nobody swipes. Drawing is
// checked in two ways: single draws against a second generator with the same seed, and a long
// series against the rule on runs below one. Chances and presets are written after startGame,
// because starting a scene sets the chances and queue for its level. Tile pointers kept across a
// queue advance still hold, since the three tiles trade roles.
class BoardTest : public BoardFixture {};

enum class Kind { Number, Star, Mimic, Stuck };

// The flags are tested first, so Number is what remains. An empty tile therefore also reads as
// Number, with tileNumber 0, and callers that need a real number must check for 0 themselves.
Kind kindOf(const GameTile* tile) {
    if (tile->isStar) return Kind::Star;
    if (tile->isMimic) return Kind::Mimic;
    if (tile->isStuck) return Kind::Stuck;
    return Kind::Number;
}

TEST_F(BoardTest, BuildsFourRowsWithDistinctThemesAroundTheCentre) {
    startGame({});
    std::set<int> themes(scene->board.rowThemes.begin(), scene->board.rowThemes.end());
    EXPECT_EQ(themes.size(), 4u);
    EXPECT_EQ(scene->probe().view.allRowTiles.size(), 28u);
    for (int direction = PlayScene::Up; direction <= PlayScene::Left; ++direction) {
        const PlayScene::Row& row = scene->probe().view.rowForDirection(direction);
        ASSERT_EQ(row.size(), 7u);
        EXPECT_EQ(scene->probe().view.labelForDirection(direction)->getString(), "0/11");
        EXPECT_FALSE(scene->isDirectionLocked(direction));
        for (const GameTile* tile : row) {
            EXPECT_EQ(tile->tileNumber, 0);
            EXPECT_EQ(tile->skinPrefix, row.front()->skinPrefix);
        }
    }
    // A direction outside Up to Left is answered with false, so a caller holding no direction,
    // such as lastDirection at -1, gets a plain "not locked".
    EXPECT_FALSE(scene->isDirectionLocked(7));
    EXPECT_FALSE(scene->isDirectionLocked(-1));
    // The flat list has its own order: it opens with the first tile of the bottom row and closes
    // with the last tile of the right one, not in the order of the direction values.
    EXPECT_EQ(scene->probe().view.allRowTiles.front(), scene->probe().view.rowDown.front());
    EXPECT_EQ(scene->probe().view.allRowTiles.back(), scene->probe().view.rowRight.back());

    // Clockwise from the top-left corner: each row starts where the previous one ended.
    const float stepX = 1.25f * scene->probe().view.tileSize.width;
    const engine::Vec2 topEnd = scene->probe().view.rowUp.back()->blankSkeleton->getPosition();
    const engine::Vec2 rightStart = scene->probe().view.rowRight.front()->blankSkeleton->getPosition();
    // The right row's first tile sits only 0.4 of a step beyond the top row's last one, and lower,
    // so the corner is turned without a full step sideways.
    EXPECT_NEAR(rightStart.x - topEnd.x, 0.4f * stepX, 0.01f);
    EXPECT_LT(rightStart.y, topEnd.y);
    // The threshold is 0.575 of the centre tile's blank, which is 0.275 W wide.
    EXPECT_NEAR(scene->probe().swipeThreshold, 0.575f * 0.275f * 1080.0f, 0.01f);
    // With a width of 1080 the blank measures 297 and the threshold comes to 170.775, so the 400
    // that the fixture's swipe moves is well past it.
    EXPECT_NEAR(scene->probe().view.centreTile->blankSkeleton->getBoundingBox().size.width, 0.275f * 1080.0f,
                0.5f);
    EXPECT_LT(scene->probe().view.nextPos.x, scene->probe().view.centrePos.x);
    EXPECT_GT(scene->probe().view.nextPos.y, scene->probe().view.centrePos.y);
    EXPECT_LT(scene->probe().view.thirdPos.x, scene->probe().view.nextPos.x);
    EXPECT_EQ(missingAssets(), 0);
}

TEST_F(BoardTest, NormalDrawRollsNumberThenMimicStuckStarInThatOrder) {
    startGame({});
    GameTile* tile = scene->probe().view.thirdTile;
    const uint32_t seed = 777u;
    // The replica makes the same calls in the same order as the draw under test, so it knows each
    // roll beforehand. Adding, dropping or reordering a roll in drawTile breaks this match.
    engine::Random replica(seed);
    int n = replica.uniformInt(-3, 5);
    // Zero stands for an empty slot, so it is rolled again. The number of values used up thus
    // depends on the seed.
    while (n == 0)
        n = replica.uniformInt(-3, 5);
    const int d = replica.uniformInt(1, 100);
    // The rolls come as mimic, stuck, star, although the star is the first to be tested. The
    // letters d, e and f follow the order of rolling.
    const int e = replica.uniformInt(1, 100);
    const int f = replica.uniformInt(1, 100);
    // The value after the last roll serves as a marker: if the draw stopped early on a star, or
    // rolled once more, the shared generator would not give this value next.
    const uint32_t following = replica.next();

    struct Case {
        int star, mimic, stuck;
        Kind expected;
    };
    // Each chance set just at or just below its roll; the star test comes first.
    const Case cases[] = {
        {f, d, e, Kind::Star},
        {f - 1, d, e, Kind::Mimic},
        {f - 1, d - 1, e, Kind::Stuck},
        {f - 1, d - 1, e - 1, Kind::Number},
    };
    // A special appears when its roll is no higher than its chance. With a star roll of 40, a
    // chance of 40 gives a star and 39 passes on to the mimic test, then to the stuck one.
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.expected));
        // The same tile is reused for each case, so flags from the case before are cleared first.
        tile->setStar(false);
        tile->setMimic(false);
        tile->setStuck(false);
        scene->board.chances.star = c.star;
        scene->board.chances.mimic = c.mimic;
        scene->board.chances.stuck = c.stuck;
        engine::sharedRandom().seed(seed);
        GameScene::showQueueTile(tile, rules::drawTile(scene->board.chances, engine::sharedRandom()));
        EXPECT_EQ(kindOf(tile), c.expected);
        // The number is rolled even when a special wins, but the special then shows 0 instead of
        // it.
        EXPECT_EQ(tile->tileNumber, c.expected == Kind::Number ? n : 0);
        EXPECT_EQ(engine::sharedRandom().next(), following);
    }
}

// Specials carry the number 0, so they lengthen a run just as negatives do. After three such draws
// the fourth has to be a plain number of at least 1.
TEST_F(BoardTest, ThreeDrawsBelowOneForceAPositiveNumber) {
    startGame({});
    // Many negatives and specials, so runs of three come often.
    scene->board.chances.minNumber = -3;
    scene->board.chances.maxNumber = 1;
    scene->board.chances.mimic = 10;
    scene->board.chances.star = 5;
    scene->board.chances.stuck = 10;
    int run = 0;
    int forced = 0;
    for (int i = 0; i < 2000; ++i) {
        scene->changeCenterTileValues();
        // The advance draws into the tile that has just become third, so the pointer is fetched
        // again on each pass.
        const GameTile* drawn = scene->probe().view.thirdTile;
        if (run == 3) {
            ++forced;
            EXPECT_GE(drawn->tileNumber, 1);
            EXPECT_EQ(kindOf(drawn), Kind::Number);
        }
        EXPECT_GE(drawn->tileNumber, -3);
        if (kindOf(drawn) == Kind::Number) {
            EXPECT_NE(drawn->tileNumber, 0);
        }
        // Draws of -2, a star and -1 bring run to 3 and the board's counter to -3. The forced
        // positive then sets both back to 0.
        run = drawn->tileNumber < 1 ? run + 1 : 0;
        ASSERT_LE(run, 3);
        EXPECT_EQ(scene->board.nonPositiveRun, -run);
    }
    // Guards the checks inside the run == 3 branch, which would prove nothing if that branch were
    // hardly entered.
    EXPECT_GT(forced, 50);
}

TEST_F(BoardTest, QueueAdvanceCopiesThePlacedTileAndRotatesRoles) {
    startGame({});
    scene->presetCentreTile(PlayScene::PresetTile::Stuck);
    // The pointers are taken before the advance, so that the roles afterwards can be compared by
    // identity.
    GameTile* centre = scene->probe().view.centreTile;
    GameTile* next = scene->probe().view.nextTile;
    GameTile* third = scene->probe().view.thirdTile;
    scene->changeCenterTileValues();
    // The old centre tile becomes the third and takes a new draw, so what was placed has to be
    // read from board.placed, not from the tile.
    EXPECT_TRUE(scene->board.placed.stuck);
    EXPECT_FALSE(scene->board.placed.star || scene->board.placed.mimic);
    EXPECT_EQ(scene->board.placed.number, 0);
    EXPECT_EQ(scene->probe().view.centreTile, next);
    EXPECT_EQ(scene->probe().view.nextTile, third);
    EXPECT_EQ(scene->probe().view.thirdTile, centre);
    EXPECT_GT(scene->probe().view.centreTile->getLocalZOrder(),
              scene->probe().view.nextTile->getLocalZOrder());
}

TEST_F(BoardTest, SpecialChancesAndStartingQueueByLevel) {
    struct Case {
        const char* name;
        Selection selection;
        int mimic, star, stuck;
        std::vector<int> queue; // centre, next, third; empty: drawn
        Kind thirdKind;
    };
    // Level indexes count from 0, so "level 5" has index 4. Rolls start at 1, so a chance of 0 and
    // one of -1 both never hit; the table still tells them apart because the scene stores them
    // differently. The endless case uses the mimic level's index and yet gets the full chances, as
    // the index does not count there.
    const Case cases[] = {
        {"first level", {0, 0}, 0, 0, 0, {4, 1, -2}, Kind::Number},
        {"third level", {0, 2}, 0, 0, 0, {5, -3, 1}, Kind::Number},
        {"level 5", {0, 4}, 0, 0, 0, {}, Kind::Number},
        {"mimic level", {0, 5}, 3, -1, -1, {2, 3, 0}, Kind::Mimic},
        {"level 7", {0, 6}, 3, 0, 0, {}, Kind::Number},
        {"star level", {0, 7}, -1, 1, -1, {-2, -1, 0}, Kind::Star},
        {"level 9", {0, 8}, 3, 1, 0, {}, Kind::Number},
        {"stuck level", {0, 9}, -1, -1, 3, {5, 2, 0}, Kind::Stuck},
        {"late level", {0, 40}, 3, 1, 3, {}, Kind::Number},
        {"endless", {0, 5, 0, 0, true}, 3, 1, 3, {}, Kind::Number},
        {"compactor", {6, 40}, 3, 1, 0, {}, Kind::Number},
        {"survival compactor", {19, 12}, 3, 1, 0, {}, Kind::Number},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startGame(c.selection);
        EXPECT_EQ(scene->board.chances.mimic, c.mimic);
        EXPECT_EQ(scene->board.chances.star, c.star);
        EXPECT_EQ(scene->board.chances.stuck, c.stuck);
        EXPECT_EQ(scene->board.nonPositiveRun, 0);
        // A drawn queue differs from run to run, so only the chances and the cleared run counter
        // are checked for it.
        if (c.queue.empty()) continue;
        EXPECT_EQ(scene->probe().view.centreTile->tileNumber, c.queue[0]);
        EXPECT_EQ(scene->probe().view.nextTile->tileNumber, c.queue[1]);
        EXPECT_EQ(scene->probe().view.thirdTile->tileNumber, c.queue[2]);
        EXPECT_EQ(kindOf(scene->probe().view.thirdTile), c.thirdKind);
    }
}

TEST_F(BoardTest, EndlessSelectionOverridesGoalAndLevel) {
    // Level 12 and goal value 50 are passed in on purpose, to show that both are replaced, while
    // goal type 3 is kept.
    startGame({3, 12, 50, 0, true});
    EXPECT_EQ(scene->probe().levelIndex, -1);
    EXPECT_EQ(app->currentLevelIndex, -1);
    EXPECT_EQ(scene->probe().goalType, 3);
    EXPECT_EQ(scene->board.setup.goalValue, 999999999);
    EXPECT_FALSE(scene->probe().hud.showGoalInProgress);
    EXPECT_EQ(scene->probe().hud.progressLabel->getString(), "0");
}

TEST_F(BoardTest, OutlineTellsWhatTheCentreTileIs) {
    struct Case {
        PlayScene::PresetTile kind;
        int number;
        const char* skin;
    };
    startGame({});
    // For a number the sign picks the skin, so -3 gives red and 4 gives green. For a special the
    // kind alone decides.
    for (const Case& c :
         {Case{PlayScene::PresetTile::Number, -3, "red"}, Case{PlayScene::PresetTile::Number, 4, "green"},
          Case{PlayScene::PresetTile::Star, 0, "star"}, Case{PlayScene::PresetTile::Mimic, 0, "mimic"},
          Case{PlayScene::PresetTile::Stuck, 0, "lock"}}) {
        scene->presetCentreTile(c.kind, c.number);
        EXPECT_EQ(scene->probe().view.centreOutline->getSkinName(), c.skin);
    }
}

TEST_F(BoardTest, SelectorPlacesIntoARandomOpenRowWhenItsTimeRunsOut) {
    startGame({4});
    // Three locked rows leave the bottom one as the only choice, which makes the random placement
    // predictable.
    presetLockedRow(PlayScene::Up, {1, 1, 1, 1, 1, 1, 1});
    presetLockedRow(PlayScene::Right, {1, 1, 1, 1, 1, 1, 1});
    presetLockedRow(PlayScene::Left, {1, 1, 1, 1, 1, 1, 1});
    scene->presetCentreTile(PlayScene::PresetTile::Number, 1);
    scene->startMoveTimer();
    advance(3.0);
    EXPECT_EQ(BoardView::occupiedCount(scene->probe().view.rowDown), 0);
    advance(0.5);
    EXPECT_EQ(scene->probe().view.rowDown[0]->tileNumber, 1);
    // A placement made by the timer is not recorded as a swipe direction, so the last direction
    // stays unset.
    EXPECT_EQ(scene->board.lastDirection, -1);
    // The end of that move restarts the timer, so the next tile follows as well.
    advance(3.5);
    EXPECT_EQ(BoardView::occupiedCount(scene->probe().view.rowDown), 2);

    // With every row locked nothing moves.
    presetLockedRow(PlayScene::Down, {1, 1, 1, 1, 1, 1, 1});
    // The queue advances only when a tile is placed, so an unchanged centre pointer shows that no
    // move took place.
    GameTile* centre = scene->probe().view.centreTile;
    scene->assignRandomTile();
    advance(0.5);
    EXPECT_EQ(scene->probe().view.centreTile, centre);
    EXPECT_TRUE(scene->inputEnabled);
}

} // namespace
