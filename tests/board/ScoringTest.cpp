// Scoring: goal progress and score tags by goal family, the progress label and its caption,
// combos across consecutive clears, the order and look of notifications, their slide timing and
// queue, and the silent tutorial levels.

#include <cmath>
#include <cstdlib>

#include "BoardFixture.h"
#include "board/Hud.h"
#include "board/NotificationQueue.h"
#include "engine/graphics/SpriteFrame.h"
#include "model/GoalTypes.h"
#include "rules/BoardState.h"

namespace {

// Adds helpers that play a whole clear and read back what the player saw. Tests preset a row and a
// centre tile, swipe, and then compare the board's score with the HUD and the notification
// history.
class ScoringTest : public BoardFixture {
protected:
    // The texts have to be in the host before launch.
    void beforeLaunch() override {
        // Localised texts that differ from their keys, so the tests see real look-ups.
        host.texts["PLUSTILES"] = "+%d TILES";
        host.texts["LOCKOUT"] = "LOCKED OUT!";
    }

    /// Puts `row` in the top row and `centre` in the centre, swipes up and waits for the move.
    void clearUp(const std::vector<int>& row, int centre) { clearInto(PlayScene::Up, row, centre); }
    // The row and centre are set directly, so the caller chooses the sum: {5, 3} with a 3 makes
    // 11. On return the move has settled and the score can be read.
    void clearInto(int direction, const std::vector<int>& row, int centre) {
        scene->presetRow(direction, row);
        scene->presetCentreTile(PlayScene::PresetTile::Number, centre);
        swipe(direction);
        settle();
    }
    /// Waits until every queued notification has crossed the screen; what was shown, in order.
    std::vector<std::string> drainNotifications(double limit = 60.0) {
        // Counts simulated seconds, so a queue that never empties ends at `limit` instead of
        // hanging the test.
        double waited = 0.0;
        // Both conditions are needed: the queue is already empty while its last text is still
        // crossing the screen.
        while ((!scene->probe().notifications.queue.empty() || scene->probe().notifications.isMoving()) &&
               waited < limit) {
            advance(0.1);
            waited += 0.1;
        }
        // This is the scene's whole history, including texts shown before this call, so expected
        // lists start from `startGame`.
        return scene->probe().notifications.shown;
    }
    /// The text of what each removed tile of a row showed as its tag.
    std::vector<std::string> tags(const PlayScene::Row& row, size_t count) const {
        // A tile's score text wins over its sprite. Without text the sprite frame's name is taken,
        // and without a frame an empty string keeps the later entries in their places.
        std::vector<std::string> out;
        for (size_t i = 0; i < count && i < row.size(); ++i) {
            const GameTile* tile = row[i];
            const engine::SpriteFrame* frame = tile->scoreTagSprite->getSpriteFrame();
            if (!tile->scoreLabel->getString().empty()) {
                out.push_back(tile->scoreLabel->getString());
            } else {
                out.push_back(frame ? frame->getName() : std::string());
            }
        }
        return out;
    }
    // Works from the content size and horizontal scale alone, so the skew of a sliding label does
    // not enter the width.
    float notificationWidth() const {
        const engine::Label* label = scene->probe().notifications.label;
        return label->getContentSize().width * std::fabs(label->getScaleX());
    }
};

// Each case starts a new game and makes one clear, so progress begins at zero and the notification
// history holds only that clear. In score games the tags add up to the progress: 100 + 200 + 300 =
// 600.
TEST_F(ScoringTest, ProgressCaptionAndTagsFollowTheGoalFamily) {
    struct Case {
        const char* name;
        Selection selection;
        std::vector<int> row;
        int centre;
        const char* before;
        // The label's text once the move has settled. In the short perfection row it equals
        // `before`, since a clear of three tiles does not count there.
        const char* after;
        const char* caption;
        std::vector<std::string> tags;
        std::vector<std::string> shown;
    };
    const std::string tick = "scoreTick.png", cross = "scoreCross.png", smiley = "scoreSmiley.png";
    const Case cases[] = {
        {"score attack",
         {0, 20, 5000},
         {5, 3},
         3,
         "0/5000",
         "600/5000",
         "SCORE",
         {"100", "200", "300"},
         {"NICE", "+600"}},
        {"endless classic",
         {0, -1, 0, 0, true},
         {5, 3},
         3,
         "0",
         "600",
         "SCORE",
         {"100", "200", "300"},
         {"NICE", "+600"}},
        {"survival",
         {1, 20, 60},
         {5, 3},
         3,
         "0/60",
         "3/60",
         "TILES",
         {"+1", "+1", "+1"},
         {"NICE", "+3 TILES"}},
        {"clearance",
         {7, 20, 20},
         {5, 3},
         3,
         "0/20",
         "1/20",
         "ANY_11",
         {smiley, smiley, smiley},
         {"NICE", "CLEARPLUSONE"}},
        // Perfection counts only full rows and never rates the clear.
        {"perfection, short row",
         {2, 20, 5},
         {5, 3},
         3,
         "0/5",
         "0/5",
         "PERFECT_11s",
         {cross, cross, cross},
         {"NOTPERFECT11"}},
        {"perfection, full row",
         {2, 20, 5},
         {3, 2, 1, 1, 1, 1},
         2,
         "0/5",
         "1/5",
         "PERFECT_11s",
         {tick, tick, tick, tick, tick, tick, tick},
         {"PERFECTPLUSONE"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startGame(c.selection);
        EXPECT_EQ(scene->probe().hud.progressLabel->getString(), c.before);
        EXPECT_EQ(scene->probe().hud.goalCaption->getString(), c.caption);
        // Goal types that count something have a colour of their own, and the rest share one fixed
        // colour. The label and its tab must agree on it.
        const engine::Color3B expectedColour = GoalTypes::isCountedGoalType(c.selection.goalType)
                                                   ? GoalTypes::getColourForGoalType(c.selection.goalType)
                                                   : engine::Color3B(8, 254, 222);
        EXPECT_EQ(scene->probe().hud.progressLabel->getColor(), expectedColour);
        EXPECT_EQ(scene->probe().hud.progressTab->getColor(), expectedColour);

        // Tags show a third of a second into the clear and fade within the next second.
        scene->presetRow(PlayScene::Up, c.row);
        scene->presetCentreTile(PlayScene::PresetTile::Number, c.centre);
        swipe(PlayScene::Up);
        // Stops about 1.31 s after the swipe, while the tags can still be read. Settling first
        // would run past them.
        advance(0.275 + 0.3333 + 0.7, kFine);
        // One more than the preset row, because the placed tile is cleared along with it: {5, 3}
        // gives three tags.
        EXPECT_EQ(tags(scene->probe().view.rowUp, c.row.size() + 1), c.tags);
        settle();
        EXPECT_EQ(scene->probe().hud.progressLabel->getString(), c.after);
        EXPECT_EQ(drainNotifications(), c.shown);
        EXPECT_EQ(missingAssets(), 0);
    }
}

// Progress is written straight into the board to get a long text without playing for it, so
// `updateProgressLabel` has to be called by hand to show it.
TEST_F(ScoringTest, LongProgressTextsShrinkToStayOnScreen) {
    startGame({0, 20, 200000});
    const float standard = scene->probe().hud.progressScale;
    const float widest = 0.8f * scene->probe().view.winSize.width;
    // Reads the label again at each call, so it follows the rescaling.
    auto width = [this] { return scene->probe().hud.progressLabel->getBoundingBox().size.width; };
    scene->board.score.goalProgress = 199900;
    scene->updateProgressLabel();
    EXPECT_EQ(scene->probe().hud.progressLabel->getString(), "199900/200000");
    EXPECT_NEAR(width(), widest, 0.5f);
    EXPECT_LT(scene->probe().hud.progressLabel->getScaleX(), standard);
    scene->board.score.goalProgress = 0;
    scene->updateProgressLabel();
    // Exact equality: a short text gets the standard scale itself back, not a value worked out
    // from the shrunken one.
    EXPECT_EQ(scene->probe().hud.progressLabel->getScaleX(), standard);
    EXPECT_LT(width(), widest);
}

// The perfect clear in the top row, 3 + 2 + 1 + 1 + 1 + 1 + 2 = 11 with seven tiles, is what opens
// the locked left row.
TEST_F(ScoringTest, UnlockInASurvivalGameCountsTheEmptiedTiles) {
    startGame({1, 20, 60});
    presetLockedRow(PlayScene::Left, {1, 1, 1, 1, 1, 1, 1});
    clearUp({3, 2, 1, 1, 1, 1}, 2);
    // Seven from the clear, six emptied by the unlock (the seventh slot stays stuck).
    EXPECT_EQ(scene->board.score.goalProgress, 13);
    EXPECT_EQ(scene->probe().hud.progressLabel->getString(), "13/60");
    // Clear and unlock are reported as one total after "UNLOCKED", not as +7 and +6.
    EXPECT_EQ(drainNotifications(), (std::vector<std::string>{"PERFECT", "UNLOCKED", "+13 TILES"}));
}

// Runs the combo up to five, breaks it and starts again, checking the texts of the whole game at
// the end.
TEST_F(ScoringTest, CombosCountConsecutiveClearsOnly) {
    startGame({0, 20, 100000});
    // Five two-tile clears in a row, then a placement that does not clear, then one more clear.
    const int rows[] = {PlayScene::Up, PlayScene::Right, PlayScene::Down, PlayScene::Left, PlayScene::Up};
    for (int direction : rows) {
        // The count is 1 only before the second clear, so that one alone is timed in detail. The
        // others just play 5 + 6 = 11 and settle.
        if (scene->board.score.comboCount != 1) {
            clearInto(direction, {5}, 6);
            continue;
        }
        // The second clear, on a free label: "DOUBLE11" shows at once and, being quick, hands
        // over to the score after 0.2 + 0.7 + 0.2 s.
        drainNotifications();
        scene->presetRow(direction, {5});
        scene->presetCentreTile(PlayScene::PresetTile::Number, 6);
        swipe(direction);
        // Stops just after the clear has begun, so "DOUBLE11" has only now appeared and the timing
        // can start here.
        advance(0.275 + 0.3333 + 0.005, kFine);
        ASSERT_EQ(scene->probe().notifications.shown.back(), "DOUBLE11");
        const double shown = now();
        // The hand-over is noticed by the history growing. The 3 s cap ends the wait if nothing
        // follows.
        const size_t count = scene->probe().notifications.shown.size();
        while (scene->probe().notifications.shown.size() == count && now() < shown + 3.0)
            advance(kFine, kFine);
        EXPECT_EQ(scene->probe().notifications.shown.back(), "+300");
        EXPECT_NEAR(now() - shown, 1.1, 0.008);
        settle();
    }
    EXPECT_EQ(scene->board.score.comboCount, 5);
    // A lone 1 goes into the right row, which its own clear had emptied, so the sum stays far from
    // 11 and the combo falls to zero.
    scene->presetCentreTile(PlayScene::PresetTile::Number, 1);
    swipe(PlayScene::Right);
    settle();
    EXPECT_EQ(scene->board.score.comboCount, 0);
    clearInto(PlayScene::Down, {5}, 6);
    // Two tiles score 100 + 200 = 300. The second to fourth clears announce their combo first,
    // while the fifth and the one after the break show the score alone.
    EXPECT_EQ(drainNotifications(), (std::vector<std::string>{"+300", "DOUBLE11", "+300", "TRIPLE11", "+300",
                                                              "QUAD11", "+300", "+300", "+300"}));
}

// The star completes a row of just two tiles, yet it raises the perfect streak as well as the
// combo.
TEST_F(ScoringTest, StarPlacementKeepsTheComboAndPerfectStreakGoing) {
    startGame({0, 20, 100000});
    clearUp({3, 2, 1, 1, 1, 1}, 2);
    ASSERT_EQ(scene->board.score.comboCount, 1);
    ASSERT_EQ(scene->board.score.perfectStreak, 1);
    // A star into a row of one tile: a perfect clear that counts as the next in both runs.
    scene->presetRow(PlayScene::Right, {4});
    scene->presetCentreTile(PlayScene::PresetTile::Star);
    swipe(PlayScene::Right);
    settle();
    EXPECT_EQ(scene->board.score.comboCount, 2);
    EXPECT_EQ(scene->board.score.perfectStreak, 2);
    // Seven tiles score 100 + 200 + ... + 700 = 2800. The star's clear scores 300 for its two
    // tiles and brings no second "PERFECT".
    EXPECT_EQ(drainNotifications(), (std::vector<std::string>{"PERFECT", "+2800", "DOUBLE11", "+300"}));
}

// Both clears are short of a full row, so each adds the "NOTPERFECT11" and "MINUSONETILE" pair. In
// the second, the pair waits behind the rating, the combo and the score.
TEST_F(ScoringTest, CompactorPairFollowsTheScore) {
    startGame({6, 20, 100000});
    clearUp({5}, 6);
    clearInto(PlayScene::Right, {5, 3}, 3);
    EXPECT_EQ(drainNotifications(),
              (std::vector<std::string>{"+300", "NOTPERFECT11", "MINUSONETILE", "NICE", "DOUBLE11", "+600",
                                        "NOTPERFECT11", "MINUSONETILE"}));
}

TEST_F(ScoringTest, LockoutShowsInTheLockedRowsColourOthersCycleTheRowColours) {
    startGame({0, 20, 100000});
    // Read before the swipe, so the expected colour does not depend on anything the lock does to
    // the label.
    const engine::Color3B upColour = scene->probe().view.labelUp->getColor();
    // Six ones and a seventh from the centre fill the row at a sum of 7, not 11, so it locks.
    scene->presetRow(PlayScene::Up, {1, 1, 1, 1, 1, 1});
    scene->presetCentreTile(PlayScene::PresetTile::Number, 1);
    swipe(PlayScene::Up);
    advance(0.275 + 0.05, kFine);
    ASSERT_TRUE(scene->board.locked[0]);
    EXPECT_EQ(scene->probe().notifications.label->getString(), "LOCKED OUT!");
    // Half a second is long enough for an ordinary text to have moved on through several colours.
    // This one must still have the row's.
    advance(0.5, kFine);
    EXPECT_EQ(scene->probe().notifications.label->getColor(), upColour);
    drainNotifications();

    // Any other text tints through the left, top, right and bottom row colours, 0.1 s each
    // (within a millisecond's worth of tint).
    auto near = [](engine::Color3B a, engine::Color3B b) {
        // A channel that runs its full 255 in 0.1 s changes by about 2.6 in a millisecond, hence
        // the margin of 3.
        return std::abs(a.r - b.r) <= 3 && std::abs(a.g - b.g) <= 3 && std::abs(a.b - b.b) <= 3;
    };
    // The lockout text has been drained, so this one starts at once and the 0.1 s steps below line
    // up with its tint.
    scene->notify("+300", false);
    for (int direction : {PlayScene::Left, PlayScene::Up, PlayScene::Right, PlayScene::Down}) {
        advance(0.1, kFine);
        EXPECT_TRUE(near(scene->probe().notifications.label->getColor(),
                         scene->probe().view.rowForDirection(direction).front()->tileColor))
            << "direction " << direction;
    }
}

// Samples one label at chosen moments while three texts pass through it. A normal text takes 0.2 +
// 1.25 + 0.2 = 1.65 s and a quick one 0.2 + 0.7 + 0.2 = 1.1 s.
TEST_F(ScoringTest, NotificationsSlideAcrossOneAtATime) {
    startGame({0, 20, 100000});
    const float w = scene->probe().view.winSize.width;
    const double start = now();
    scene->notify("FIRST", false);
    // The second argument marks a text as quick, which shortens its hold but does not let it jump
    // the queue.
    scene->notify("QUICK", true);
    scene->notify("LAST", false);
    // Shown at once, off screen left and skewed; the other two wait.
    EXPECT_EQ(scene->probe().notifications.shown, (std::vector<std::string>{"FIRST"}));
    EXPECT_EQ(scene->probe().notifications.label->getPositionX(), -0.5f * w);
    EXPECT_EQ(scene->probe().notifications.label->getSkewX(), -10.0f);
    // The text on screen has already left the queue, so three calls leave two waiting.
    EXPECT_EQ(scene->probe().notifications.queue.size(), 2u);

    struct Check {
        double at;
        std::vector<std::string> shown;
        float x; // NAN: not checked
        float skew;
    };
    // The x of the left edge of a centred text: 200 wide on a 540 screen gives 170. It is measured
    // while "FIRST" is up and fits that text only, so later checks leave x out.
    const float centred = w / 2.0f - notificationWidth() / 2.0f;
    const Check checks[] = {
        {0.2 + 0.003, {"FIRST"}, centred, NAN},
        {0.35, {"FIRST"}, centred, 10.0f},
        {0.45 + 0.003, {"FIRST"}, centred, 0.0f},
        // Normal hold: 1.25 s centred, then 0.2 s out to the right.
        {1.45 - 0.003, {"FIRST"}, centred, 0.0f},
        {1.65 - 0.003, {"FIRST"}, NAN, -10.0f},
        {1.65 + 0.003, {"FIRST", "QUICK"}, NAN, NAN},
        // Quick hold: 0.7 s.
        {1.65 + 1.1 - 0.003, {"FIRST", "QUICK"}, NAN, NAN},
        {1.65 + 1.1 + 0.003, {"FIRST", "QUICK", "LAST"}, NAN, NAN},
    };
    for (const Check& check : checks) {
        SCOPED_TRACE(testing::Message() << "at " << check.at);
        // Advances to a moment counted from `start`, not by a fixed step, so small overshoots do
        // not add up over the checks.
        advance(start + check.at - now(), kFine);
        EXPECT_EQ(scene->probe().notifications.shown, check.shown);
        // NAN compares unequal to everything, itself included, so the unchecked fields have to be
        // found with `isnan`.
        if (!std::isnan(check.x)) {
            EXPECT_NEAR(scene->probe().notifications.label->getPositionX(), check.x, 0.01f);
        }
        if (!std::isnan(check.skew)) {
            EXPECT_NEAR(scene->probe().notifications.label->getSkewX(), check.skew, 0.5f);
        }
    }
    // The last text is a normal one, so everything ends at 1.65 + 1.1 + 1.65 = 4.4 s, with the
    // label parked off screen right.
    advance(start + 1.65 + 1.1 + 1.65 + 0.01 - now(), kFine);
    EXPECT_FALSE(scene->probe().notifications.isMoving());
    EXPECT_NEAR(scene->probe().notifications.label->getPositionX(), 1.5f * w, 0.01f);
    EXPECT_TRUE(scene->probe().notifications.queue.empty());
}

TEST_F(ScoringTest, WideTextsShrinkToSixTilesShortOnesKeepTheirScale) {
    startGame({0, 20, 100000});
    const float sixTiles = 6.0f * scene->probe().view.tileSize.width;
    scene->notify("THE LONGEST TEXT A HOST COULD EVER WANT ON ONE LINE", false);
    // The long text is scaled to the limit itself, not merely to somewhere below it.
    EXPECT_NEAR(notificationWidth(), sixTiles, 0.01f);
    EXPECT_LT(scene->probe().notifications.label->getScaleX(), scene->probe().notifications.scale);
    drainNotifications();
    // Back to the standard scale for the next one.
    scene->notify("+300", false);
    // Checked for equality, because the label is reused and must not keep the scale of the long
    // text before it.
    EXPECT_EQ(scene->probe().notifications.label->getScaleX(), scene->probe().notifications.scale);
    EXPECT_LT(notificationWidth(), sixTiles);
    // The standard scale is the one that makes a line of text exactly one tile high.
    EXPECT_NEAR(scene->probe().notifications.label->getContentSize().height *
                    scene->probe().notifications.scale,
                scene->probe().view.tileSize.height, 0.01f);
}

// Each case queues the same two texts. Level index 1 shows them both, while the silent cases must
// leave them waiting.
TEST_F(ScoringTest, FirstAndThirdTutorialLevelsAndEndedGamesShowNothing) {
    struct Case {
        const char* name;
        int levelIndex;
        bool ended;
        bool shows;
    };
    const Case cases[] = {
        {"level index 0", 0, false, false},
        {"level index 1", 1, false, true},
        {"level index 2", 2, false, false},
        {"ended game", 20, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startGame({0, c.levelIndex, 100000});
        // The game has to end before the texts arrive, as the case is about what comes after the
        // end.
        if (c.ended) scene->gameover(false);
        scene->notify("NICE", false);
        scene->notify("+600", false);
        // More than the 2 x 1.65 = 3.3 s two normal texts need, so an empty history means they
        // were held, not late.
        advance(5.0);
        if (c.shows) {
            EXPECT_EQ(scene->probe().notifications.shown, (std::vector<std::string>{"NICE", "+600"}));
        } else {
            EXPECT_TRUE(scene->probe().notifications.shown.empty());
            EXPECT_FALSE(scene->probe().notifications.isMoving());
        }
        // Kept back rather than dropped.
        EXPECT_EQ(scene->probe().notifications.queue.size(), c.shows ? 0u : 2u);
    }
}

// Plays six perfect clears in a row and looks at the note files of the last, where the rising
// pitch has run out of files.
TEST_F(ScoringTest, LongPerfectStreakStaysOnTheHighestNote) {
    startGame({0, 20, 1000000});
    std::vector<std::string> lastNotes;
    for (int clear = 1; clear <= 6; ++clear) {
        SCOPED_TRACE(clear);
        // Forgets the sounds of earlier rounds, so the notes collected below belong to this clear
        // alone.
        clearSounds();
        // Rows refilled to six and completed: nothing resets the streak in between.
        clearUp({3, 2, 1, 1, 1, 1}, 2);
        EXPECT_EQ(scene->board.score.perfectStreak, clear);
        std::vector<std::string> notes;
        // Note files are told from the other sounds by a leading digit, as in "11.mp3".
        for (const std::string& file : startedSounds())
            if (file[0] >= '0' && file[0] <= '9') notes.push_back(file);
        // One note for each of the seven cleared tiles.
        ASSERT_EQ(notes.size(), 7u);
        // Overwritten in every round, so after the loop it holds the notes of streak 6.
        lastNotes = notes;
    }
    // Note k at streak 6 would be file k + 10; the files stop at 15.
    EXPECT_EQ(lastNotes, (std::vector<std::string>{"11.mp3", "12.mp3", "13.mp3", "14.mp3", "15.mp3", "15.mp3",
                                                   "15.mp3"}));
    EXPECT_EQ(missingAssets(), 0);
}

} // namespace
