// Clears: which tiles go, points, notes, when control returns, the compactor's lost slot and the
// unlock of a locked row.

#include "BoardFixture.h"
#include "board/NotificationQueue.h"
#include "rules/BoardState.h"

namespace {

// Presets a row so that one more tile brings it to 11, swipes that tile in and follows the clear
// in virtual time. swipeUpToClear works out when the clear starts, and the tests measure emptied
// tiles, unlocking and the return of input from that moment. Where only the outcome matters,
// settle lets the whole move run out instead. Rows, locks and the centre tile must be preset
// before the swipe, and the sound record is emptied just before it wherever sounds are counted.
class ClearTest : public BoardFixture {
protected:
    /// Swipes the preset centre tile up and returns the time clearTiles starts (the sum of 11
    /// waits 0.3333 s after the placement at 0.275 s).
    double swipeUpToClear() {
        // The result is worked out, not observed: 0.275 + 0.3333 puts the clear 0.6083 s after the
        // swipe. Callers still have to advance the clock to get there.
        const double swipeTime = now();
        swipe(PlayScene::Up);
        return swipeTime + 0.275 + 0.3333;
    }
    /// Advances in fine steps until input comes back; the time it did.
    double timeControlReturns(double limit = 4.0) {
        // Steps of a millisecond keep the measured time well within the tolerance of 0.01 s. The
        // limit ends the loop if input never comes back, so the caller's comparison fails instead
        // of the test hanging. Input must already be closed on entry, or the current time is
        // returned at once.
        double waited = 0.0;
        while (!scene->inputEnabled && waited < limit) {
            advance(kFine, kFine);
            waited += kFine;
        }
        return now();
    }
};

TEST_F(ClearTest, PointsNotesAndControlByClearSize) {
    struct Case {
        const char* name;
        std::vector<int> row;
        int centre;
        int points;
        double control; // seconds from the clear to the end of the move
        std::vector<std::string> notes;
        std::vector<std::string> notifications;
    };
    // Each row and its centre tile add up to 11: 5 + 6, 5 + 3 + 3, and 3 + 2 + 1 + 1 + 1 + 1 + 2.
    // The seven-tile move takes 0.35 s longer than the others, which is 0.05 s for each of its
    // seven tiles.
    const Case cases[] = {
        {"two tiles", {5}, 6, 300, 1.1, {}, {"+300"}},
        {"three tiles", {5, 3}, 3, 600, 1.1, {}, {"NICE", "+600"}},
        // The first perfect clear of a streak lifts the sixth and seventh notes by one.
        {"seven tiles",
         {3, 2, 1, 1, 1, 1},
         2,
         2800,
         1.45,
         {"1.mp3", "2.mp3", "3.mp3", "4.mp3", "5.mp3", "7.mp3", "8.mp3"},
         {"PERFECT", "+2800"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startGame({});
        scene->presetRow(PlayScene::Up, c.row);
        scene->presetCentreTile(PlayScene::PresetTile::Number, c.centre);
        clearSounds();
        const double clearStart = swipeUpToClear();
        // Stops 0.05 s into the clear, while the label still shows the reached sum; once the move
        // is over it reads 0/11 again.
        advance(0.275 + 0.3333 + 0.05, kFine);
        EXPECT_EQ(scene->probe().view.labelUp->getString(), "11!");
        const double back = timeControlReturns();
        EXPECT_NEAR(back - clearStart, c.control, 0.01);

        // In this goal type progress is counted in points, so a first clear makes it equal to the
        // clear's own score.
        EXPECT_EQ(scene->board.score.goalProgress, c.points);
        EXPECT_EQ(scene->board.score.lastClearScore, c.points);
        // The centre tile lands in the row before the count, hence one more than the preset.
        EXPECT_EQ(scene->board.score.lastClearCount, static_cast<int>(c.row.size()) + 1);
        for (const GameTile* tile : scene->probe().view.rowUp)
            EXPECT_EQ(tile->tileNumber, 0);
        EXPECT_EQ(scene->probe().view.labelUp->getString(), "0/11");

        std::vector<std::string> notes;
        // Note files have a digit in front and at most six characters, like 1.mp3, which keeps
        // clear.mp3 and other effects out of the list.
        for (const std::string& file : startedSounds())
            if (file.size() <= 6 && file[0] >= '0' && file[0] <= '9') notes.push_back(file);
        EXPECT_EQ(notes, c.notes);
        // A clear plays either its run of notes or the single clear sound, not both.
        EXPECT_EQ(countSounds("clear.mp3"), c.notes.empty() ? 1 : 0);

        // The first notification is on screen, the rest wait their turn.
        std::vector<std::string> shown{scene->probe().notifications.label->getString()};
        for (const auto& entry : scene->probe().notifications.queue)
            shown.push_back(entry.first);
        EXPECT_EQ(shown, c.notifications);
        EXPECT_EQ(missingAssets(), 0);
    }
}

TEST_F(ClearTest, PerfectClearRemovesTilesOneAfterAnother) {
    startGame({});
    scene->presetRow(PlayScene::Up, {3, 2, 1, 1, 1, 1});
    scene->presetCentreTile(PlayScene::PresetTile::Number, 2);
    const double clearStart = swipeUpToClear();
    // Tile k is emptied 0.05 x (k - 1) + 1/3 + 0.6 s after the clear starts.
    advance(clearStart + 0.95 - now(), kFine);
    // At 0.95 s the first tile, due at 0.9333 s, is gone, while the second, due at 0.9833 s, still
    // holds its 2.
    EXPECT_EQ(scene->probe().view.rowUp[0]->tileNumber, 0);
    EXPECT_EQ(scene->probe().view.rowUp[1]->tileNumber, 2);
    EXPECT_EQ(scene->probe().view.rowUp[6]->tileNumber, 2);
    // This reaches 1.25 s, just after the seventh tile's time of 0.3 + 0.9333 = 1.2333 s.
    advance(0.3, kFine);
    EXPECT_EQ(scene->probe().view.rowUp[6]->tileNumber, 0);
    EXPECT_EQ(scene->board.score.perfectStreak, 1);
    EXPECT_TRUE(scene->board.score.lastClearPerfect);
}

TEST_F(ClearTest, StuckTileStaysOrCompactsTheRow) {
    struct Case {
        const char* name;
        int goalType;
        std::vector<bool> stuckAfter;
        int progress;
    };
    // The row reads 5, stuck, 6: the stuck tile adds nothing to the sum, and the centre tile lands
    // behind it in slot 2. Four slots stay empty, so the 11 is not perfect, and the compactor
    // makes the player pay by turning slot 0 into a second stuck tile.
    const Case cases[] = {
        {"score attack", 0, {false, true, false}, 300},
        {"compactor", 6, {true, true, false}, 300},
        // Survival counts the stuck tile left in place too.
        {"survival", 1, {false, true, false}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startGame({c.goalType});
        scene->presetRow(PlayScene::Up, {5});
        scene->presetSlot(PlayScene::Up, 1, rules::Tile::ofStuck());
        scene->presetCentreTile(PlayScene::PresetTile::Number, 6);
        clearSounds();
        swipe(PlayScene::Up);
        settle();
        for (size_t i = 0; i < c.stuckAfter.size(); ++i) {
            EXPECT_EQ(scene->probe().view.rowUp[i]->isStuck, c.stuckAfter[i]) << "slot " << i;
            EXPECT_EQ(scene->probe().view.rowUp[i]->tileNumber, 0) << "slot " << i;
        }
        EXPECT_EQ(scene->board.score.goalProgress, c.progress);
        EXPECT_FALSE(scene->board.score.lastClearPerfect);
        // The stuck tile stays in each of these cases, so the sound of a tile being freed must not
        // play.
        EXPECT_EQ(countSounds("unlocked.mp3"), 0);
        if (c.goalType == 6) {
            EXPECT_EQ(scene->probe().view.rowUp[0]->numberSkeleton->getSkinName(), "lockCompactor");
            std::vector<std::string> queued;
            for (const auto& entry : scene->probe().notifications.queue)
                queued.push_back(entry.first);
            // The size is checked first because the next lines index back from the end. Only the
            // last two entries matter here, as earlier ones may still be waiting.
            ASSERT_GE(queued.size(), 2u);
            EXPECT_EQ(queued[queued.size() - 2], "NOTPERFECT11");
            EXPECT_EQ(queued.back(), "MINUSONETILE");
        }
    }
}

TEST_F(ClearTest, FullRowClearTakesItsStuckTileOutsideCompactorGames) {
    for (int goalType : {0, 6}) {
        SCOPED_TRACE(goalType);
        startGame({goalType});
        // The 0 leaves slot 2 free for the stuck tile. The others give 3 + 2 + 1 + 1 + 2 and the
        // centre's 2, so the full row reaches 11.
        scene->presetRow(PlayScene::Up, {3, 2, 0, 1, 1, 2});
        scene->presetSlot(PlayScene::Up, 2, rules::Tile::ofStuck());
        scene->presetCentreTile(PlayScene::PresetTile::Number, 2);
        clearSounds();
        swipe(PlayScene::Up);
        settle();
        EXPECT_TRUE(scene->board.score.lastClearPerfect);
        EXPECT_EQ(scene->probe().view.rowUp[2]->isStuck, goalType == 6);
        EXPECT_EQ(countSounds("unlocked.mp3"), goalType == 6 ? 0 : 1);
        // The stuck tile counts as cleared only when it is removed: seven tiles outside the
        // compactor, six within it.
        EXPECT_EQ(scene->board.score.lastClearCount, goalType == 6 ? 6 : 7);
    }
}

TEST_F(ClearTest, PerfectClearUnlocksTheLockedRowWithOneStuckTile) {
    startGame({});
    presetLockedRow(PlayScene::Left, {1, 1, 1, 1, 1, 1, 1});
    // A mimic in the first slot shows that the unlock replaces whatever is there with a stuck tile
    // and drops the old kind.
    scene->presetSlot(PlayScene::Left, 0, rules::Tile::ofMimic());
    scene->presetRow(PlayScene::Up, {3, 2, 1, 1, 1, 1});
    scene->presetCentreTile(PlayScene::PresetTile::Number, 2);
    clearSounds();
    const double clearStart = swipeUpToClear();
    // d = 0.6 + 0.05 x 7 + 0.5 after the clear, then 0.8333 s more for the unlock.
    const double unlockStart = clearStart + 1.45;
    // The lock is checked 0.02 s before and 0.02 s after the expected moment, which pins the
    // unlock down without asking for an exact frame. Its array is indexed by direction, so 3 is
    // the left row.
    advance(unlockStart - 0.02 - now(), kFine);
    EXPECT_TRUE(scene->board.locked[3]);
    EXPECT_FALSE(scene->inputEnabled);
    advance(0.04, kFine);
    EXPECT_FALSE(scene->board.locked[3]);
    EXPECT_TRUE(scene->probe().view.labelLeft->isVisible());
    EXPECT_FALSE(scene->probe().view.lockIconLeft->isVisible());
    EXPECT_EQ(scene->probe().view.labelLeft->getString(), "0/11");
    EXPECT_TRUE(scene->probe().view.rowLeft[0]->isStuck);
    EXPECT_FALSE(scene->probe().view.rowLeft[0]->isMimic);
    // The other six tiles wear their row's unlock skin while the animation runs, and are empty by
    // the time input returns.
    EXPECT_EQ(scene->probe().view.rowLeft[1]->numberSkeleton->getSkinName(),
              scene->probe().view.rowLeft[1]->skinPrefix + "Unlock");

    const double back = timeControlReturns();
    // The unlock holds input back for longer, so the whole move takes 1.45 + 0.8333 = 2.2833 s
    // from the start of the clear.
    EXPECT_NEAR(back - unlockStart, 0.8333, 0.01);
    for (size_t i = 1; i < scene->probe().view.rowLeft.size(); ++i) {
        EXPECT_EQ(scene->probe().view.rowLeft[i]->tileNumber, 0) << "slot " << i;
        EXPECT_FALSE(scene->probe().view.rowLeft[i]->isMimic || scene->probe().view.rowLeft[i]->isStuck)
            << "slot " << i;
    }
    const std::vector<double> unlockSounds = soundTimes("unlocked.mp3");
    ASSERT_EQ(unlockSounds.size(), 1u);
    EXPECT_NEAR(unlockSounds.front() - unlockStart, 0.1, 0.01);
    // "PERFECT" has gone by; the unlock announces itself, then the clear's score.
    std::vector<std::string> shown{scene->probe().notifications.label->getString()};
    for (const auto& entry : scene->probe().notifications.queue)
        shown.push_back(entry.first);
    EXPECT_EQ(shown, (std::vector<std::string>{"UNLOCKED", "+2800"}));

    // The reopened row takes tiles again, after its stuck first slot.
    scene->presetCentreTile(PlayScene::PresetTile::Number, 4);
    swipe(PlayScene::Left);
    settle();
    // The stuck tile still occupies slot 0, so the next free slot is 1.
    EXPECT_EQ(scene->probe().view.rowLeft[1]->tileNumber, 4);
}

TEST_F(ClearTest, AccountedSevenWithoutALockedRowEndsTheMoveNormally) {
    startGame({});
    scene->presetRow(PlayScene::Up, {3, 2, 1, 1, 1, 1});
    scene->presetCentreTile(PlayScene::PresetTile::Number, 2);
    const double clearStart = swipeUpToClear();
    // The same clear as in the unlocking test, but with no locked row the further 0.8333 s is not
    // spent.
    EXPECT_NEAR(timeControlReturns() - clearStart, 1.45, 0.01);
    EXPECT_EQ(scene->unlockedRowCount(), 4);
    EXPECT_EQ(countSounds("unlocked.mp3"), 0);
}

TEST_F(ClearTest, ThirdTutorialLevelCompletesTheBottomRowAndUnlocksTheRightColumn) {
    startGame({0, 2});
    EXPECT_TRUE(scene->board.locked[1]);
    EXPECT_FALSE(scene->probe().view.labelRight->isVisible());
    // The six tiles add up to 3 - 2 - 1 + 1 + 3 + 2 = 6, and the centre's 5 fills the last slot
    // and makes 11, so the first swipe down is a perfect clear.
    EXPECT_EQ(numbers(scene->probe().view.rowDown), (std::vector<int>{3, -2, -1, 1, 3, 2, 0}));
    EXPECT_EQ(scene->probe().view.labelDown->getString(), "6/11");
    ASSERT_EQ(scene->probe().view.centreTile->tileNumber, 5);

    swipe(PlayScene::Down);
    settle();
    EXPECT_TRUE(scene->board.score.lastClearPerfect);
    EXPECT_FALSE(scene->board.locked[1]);
    EXPECT_TRUE(scene->probe().view.rowRight[0]->isStuck);
    // The one occupied slot is the stuck tile that the unlock leaves behind.
    EXPECT_EQ(BoardView::occupiedCount(scene->probe().view.rowRight), 1);
    EXPECT_EQ(BoardView::occupiedCount(scene->probe().view.rowDown), 0);
    // Notifications of the tutorial's third level are kept back.
    EXPECT_FALSE(scene->probe().notifications.queue.empty());
    // Entries are waiting in the queue, yet the label runs no action, so none of them is being
    // shown.
    EXPECT_EQ(scene->probe().notifications.label->getNumberOfRunningActions(), 0u);
}

} // namespace
