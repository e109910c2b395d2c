// The end of a game: the results panel, what the game records, the closing effects and what
// the results buttons play next.

#include "PlayFixture.h"
#include "board/Hud.h"
#include "board/InstructionPanel.h"
#include "board/ResultsPanel.h"
#include "board/TutorialScript.h"
#include "rules/BoardState.h"

namespace {

// Plays campaign levels to their end and checks what the end leaves behind: the results panel, the
// stored player level, the calls made to the host and the sounds started. A test starts a scene
// through the fixture, ends the game with a staged move, a timeout or a direct gameover, and then
// reads the scene through probe(). Order matters, because the results slide in after the game
// ends: the tests advance the virtual clock before they press a results button. Pressing Next or
// Restart brings up a new scene, so game() has to be asked again afterwards.
class ResultsTest : public PlayFixture {};

TEST_F(ResultsTest, WonFrontierLevelRecordsItAndNextStartsTheFollowingLevel) {
    // Level indices count from 0 and shown levels from 1, so index 3 is LEVEL_004_A to the host
    // and "LEVEL 4" in the title. A stored player level of 3 makes index 3 the frontier.
    setPlayerLevel(3);
    PlayScene* s = startLevel(3);
    ASSERT_NE(s, nullptr);
    pressStart();
    EXPECT_EQ(host.count("levelStart"), 1);
    EXPECT_EQ(lastHostArgs("levelStart").first, "LEVEL_004_A");

    winByClear();
    EXPECT_TRUE(s->probe().gameWon);
    EXPECT_EQ(s->probe().results.resultsTitle, "LEVEL 4 COMPLETE");
    EXPECT_EQ(skinOf(s->probe().results.resultsNextButton), "next");
    EXPECT_EQ(app->getSaveFileLevel(), 4);
    EXPECT_EQ(host.count("levelComplete"), 1);
    // The number reported is the progress after the winning clear, read back from the board rather
    // than taken from the goal, since the clear may overshoot it. A call without a number would
    // show up as -1 from lastHostArgs.
    EXPECT_EQ(lastHostArgs("levelComplete"), std::make_pair(std::string("LEVEL_004_A"), s->board.score.goalProgress));
    EXPECT_EQ(countSounds("levelWin.mp3"), 1);

    // The HUD fades while the results slide in from the left.
    EXPECT_LT(s->probe().results.resultsQuitButton->getPositionX(), 0.0f);
    advance(1.0);
    // The fanfare: notes 1..5, then 7 and 8 on the first perfect run.
    for (const char* note : {"1.mp3", "5.mp3", "7.mp3", "8.mp3"})
        EXPECT_EQ(countSounds(note), 1) << note;
    // The gap between 5 and 7 is part of the fanfare, so a 6 would mean the two runs of notes had
    // been joined.
    EXPECT_EQ(countSounds("6.mp3"), 0);
    EXPECT_FALSE(s->probe().hud.settingsButton->isVisible());
    EXPECT_FALSE(s->probe().view.labelUp->isVisible());
    EXPECT_NEAR(s->probe().results.resultsTitleLabel->getPositionX(), 0.5f * s->probe().view.winSize.width,
                0.5f);
    EXPECT_GT(s->probe().results.resultsQuitButton->getPositionX(), 0.0f);
    // The board has four rows of seven places, 28 in all, and the winning sweep reaches the empty
    // ones too, unlike the detonator's.
    for (int i = 0; i < 28; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(s->sweepTile(i)->numberSkeleton->getCurrentAnimationName(0), "complete");
    }

    // From here on s is the scene being left. It is compared by address but no longer read, and
    // the new goal is checked against the catalogue instead.
    pressButton(s->probe().results.resultsNextButton);
    PlayScene* next = game();
    ASSERT_NE(next, nullptr);
    ASSERT_NE(next, s);
    EXPECT_EQ(next->probe().levelIndex, 4);
    EXPECT_EQ(next->probe().goalType, app->levels[4].goalType);
    EXPECT_EQ(next->board.setup.goalValue, app->levels[4].goalValue);
    EXPECT_FLOAT_EQ(next->board.setup.goalTime, static_cast<float>(app->levels[4].goalTime));
    EXPECT_EQ(next->phase(), PlayPhase::PreGame);
    EXPECT_EQ(missingAssets(), 0);
}

TEST_F(ResultsTest, OnlyTheFrontierLevelRaisesThePlayerLevel) {
    struct Case {
        int playerLevel;
        int levelIndex;
        int expected;
    };
    // The three cases are a win on the frontier (3 becomes 4), a replay below it (5 stays 5), and
    // the last level, index 98, which lifts the player level to 99, one past the last index.
    const Case cases[] = {{3, 3, 4}, {5, 3, 5}, {98, 98, 99}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.levelIndex);
        // Set again on each pass, because the win before it may have raised the stored level.
        setPlayerLevel(c.playerLevel);
        PlayScene* s = startLevel(c.levelIndex);
        // Goes straight into play without the instruction panel, so no START tap or intro wait is
        // needed before the winning move.
        s->startPlayAtOnce();
        winByClear();
        EXPECT_EQ(app->getSaveFileLevel(), c.expected);
    }
}

TEST_F(ResultsTest, LostLevelRestartsWithTheSameGoal) {
    setPlayerLevel(3);
    PlayScene* s = startLevel(3);
    pressStart();
    // Copied now because the restart replaces the scene, and the new scene's goal has to be
    // compared with these values.
    const int goalType = s->probe().goalType;
    const int goalValue = s->board.setup.goalValue;
    // Drops the sounds of the start and intro, so the counts below cover the loss alone.
    if (auto* headless = audio()) headless->clearRecord();

    // The helper fills and locks three rows, puts six 1s in the upper row and swipes a seventh 1
    // into it. That leaves no open row, which ends the game.
    loseByLockOut();
    EXPECT_FALSE(s->probe().gameWon);
    // PlayFixture gives a text for LEVEL_COMPLETE but none for this key, so the key itself is
    // expected as the title.
    EXPECT_EQ(s->probe().results.resultsTitle, "LEVEL_FAILED");
    EXPECT_EQ(skinOf(s->probe().results.resultsNextButton), "restart");
    EXPECT_EQ(host.count("levelFail"), 1);
    EXPECT_EQ(app->getSaveFileLevel(), 3);
    advance(1.0);
    // No closing effect outside detonator games.
    EXPECT_EQ(countSounds("levelWin.mp3"), 0);
    EXPECT_EQ(countSounds("detonate.mp3"), 0);
    EXPECT_FALSE(s->isScheduled("completeAnim"));
    // The underline is red under a failed title.
    ASSERT_NE(s->probe().results.resultsUnderline, nullptr);
    EXPECT_EQ(s->probe().results.resultsUnderline->getColor(), engine::Color3B(255, 0, 0));

    pressButton(s->probe().results.resultsNextButton);
    PlayScene* again = game();
    ASSERT_NE(again, s);
    EXPECT_EQ(again->probe().levelIndex, 3);
    EXPECT_EQ(again->probe().goalType, goalType);
    EXPECT_EQ(again->board.setup.goalValue, goalValue);
    EXPECT_EQ(missingAssets(), 0);
}

TEST_F(ResultsTest, LongTitlesFitWithinTheBottomRow) {
    host.texts["LEVEL_COMPLETE"] = "CONGRATULATIONS, YOU HAVE COMPLETED LEVEL NUMBER %d OF THE CAMPAIGN";
    PlayScene* s = startLevel(3);
    s->startPlayAtOnce();
    winByClear();
    const engine::SkeletonAnimation* first = s->probe().view.rowDown[0]->numberSkeleton;
    // The lower row runs from right to left, so place 0 has the larger x. The limit reaches from
    // the centre of place 6 to the left edge of place 0: with 100 wide tiles centred at 900 and
    // 180 it would be 900 - 50 - 180 = 670.
    const float limit = first->getPositionX() - 0.5f * first->getBoundingBox().size.width -
                        s->probe().view.rowDown[6]->numberSkeleton->getPositionX();
    EXPECT_NEAR(s->probe().results.resultsTitleLabel->getBoundingBox().size.width, limit, 1.0f);
    // The underline shrank with it and still sits just below it.
    EXPECT_LT(s->probe().results.resultsUnderline->getBoundingBox().size.width, limit);
    EXPECT_LT(s->probe().results.resultsUnderline->getPositionY(),
              s->probe().results.resultsTitleLabel->getBoundingBox().getMinY());
    EXPECT_EQ(s->probe().results.resultsTitle,
              "CONGRATULATIONS, YOU HAVE COMPLETED LEVEL NUMBER 4 OF THE CAMPAIGN");
}

TEST_F(ResultsTest, HostFormatsAreFilledByTheGameNeverByPrintf) {
    // A text with a stray conversion is shown as it stands with the number after it.
    host.texts["LEVEL_COMPLETE"] = "LEVEL %s DONE %n";
    PlayScene* s = startLevel(3);
    s->startPlayAtOnce();
    winByClear();
    // Passed to printf, %s would read an argument that isn't there and %n would write through one.
    // With no %d to fill, the level number is added after a space, and both conversions stay as
    // plain text.
    EXPECT_EQ(s->probe().results.resultsTitle, "LEVEL %s DONE %n 4");
}

TEST_F(ResultsTest, GameoverActsOnce) {
    PlayScene* s = startLevel(3);
    s->startPlayAtOnce();
    s->gameover(false);
    engine::SkeletonAnimation* quit = s->probe().results.resultsQuitButton;
    // The second call asks for the opposite result, so any part of it that took effect would show:
    // in gameWon, in a rebuilt quit button, or in a second report to the host. The two host counts
    // are added up to catch a report of either kind.
    s->gameover(true);
    EXPECT_FALSE(s->probe().gameWon);
    EXPECT_EQ(s->probe().results.resultsQuitButton, quit);
    EXPECT_EQ(host.count("levelFail") + host.count("levelComplete"), 1);
}

TEST_F(ResultsTest, DetonatorLossDetonatesTheBoardTileByTile) {
    // Level 11 is a detonator level: three seconds without a move lose it.
    PlayScene* s = startLevel(10);
    // Guards the choice of level: if the catalogue changed the type of index 10, the timeout below
    // would no longer be the thing under test.
    ASSERT_TRUE(s->isDetonatorType());
    pressStart();
    s->presetRow(PlayScene::Down, {1, 2, 3});
    // Three seconds for the detonator to run out, with 0.2 to spare.
    advance(3.2);
    ASSERT_TRUE(s->gameEnded());
    EXPECT_FALSE(s->probe().gameWon);
    EXPECT_EQ(countSounds("detonate.mp3"), 1);
    EXPECT_EQ(app->bgmAudioId, -1);
    // 29 frames at 60 a second leave room for 28 places at one a frame and one step more. The
    // extra 0.05 absorbs rounding.
    advance(29.0 / 60.0 + 0.05);
    EXPECT_FALSE(s->isScheduled("completeAnimDetonate"));
    // Every placed tile blew up; empty places were left alone.
    EXPECT_EQ(s->probe().view.rowDown[0]->numberSkeleton->getCurrentAnimationName(0), "detonate");
    EXPECT_EQ(s->probe().view.rowDown[2]->numberSkeleton->getCurrentAnimationName(0), "detonate");
    EXPECT_TRUE(s->probe().view.rowDown[0]->blankSkeleton->isVisible());
    // An empty name means that no animation was started on track 0 of this place.
    EXPECT_EQ(s->probe().view.rowUp[0]->numberSkeleton->getCurrentAnimationName(0), "");
    EXPECT_EQ(missingAssets(), 0);
}

TEST_F(ResultsTest, LastLevelOffersRestartNotNext) {
    struct Case {
        int levelIndex;
        const char* skin;
        int playedNext;
    };
    // Index 97 still has a successor. Index 98 is the last, so its button restarts the same level
    // instead of reading past the end of the catalogue.
    const Case cases[] = {{97, "next", 98}, {98, "restart", 98}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.levelIndex);
        setPlayerLevel(99);
        PlayScene* s = startLevel(c.levelIndex);
        s->startPlayAtOnce();
        winByClear();
        advance(1.0);
        EXPECT_EQ(skinOf(s->probe().results.resultsNextButton), c.skin);
        pressButton(s->probe().results.resultsNextButton);
        ASSERT_NE(game(), s);
        EXPECT_EQ(game()->probe().levelIndex, c.playedNext);
        EXPECT_EQ(game()->board.setup.goalValue, app->levels[static_cast<size_t>(c.playedNext)].goalValue);
    }
    EXPECT_EQ(missingAssets(), 0);
}

TEST_F(ResultsTest, QuitReturnsToTheTitleScene) {
    PlayScene* s = startLevel(3);
    s->startPlayAtOnce();
    loseByLockOut();
    advance(1.0);
    pressButton(s->probe().results.resultsQuitButton);
    // game() casts the running scene to PlayScene, so null shows just that play was left. The
    // scene tag below tells where it went.
    EXPECT_EQ(game(), nullptr);
    EXPECT_EQ(runningScene()->getSceneTag(), SceneTags::title);
}

TEST_F(ResultsTest, RatingPromptOnceAfterTheSweepOfLevelSeven) {
    struct Case {
        int levelIndex;
        int prompts; // after this win, in total
    };
    // Level 6 asks nothing; level 7 asks once, and never again.
    const Case cases[] = {{5, 0}, {6, 1}, {6, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.levelIndex);
        setPlayerLevel(10);
        PlayScene* s = startLevel(c.levelIndex);
        s->startPlayAtOnce();
        winByClear();
        // Host calls add up over the passes, so this is the total so far: 0 in the first two
        // passes and 1 in the third.
        const int before = host.count("showRatingAlert");
        EXPECT_LE(before, 1);
        // The prompt waits for the end of the sweep: 28 tiles, one a frame, then the call.
        advance(20.0 / 60.0);
        EXPECT_EQ(host.count("showRatingAlert"), before);
        // The first 20 frames end inside the 28 tile sweep, so the count must not have moved yet.
        // These 15 make 35, past the sweep and the call after it.
        advance(15.0 / 60.0);
        EXPECT_EQ(host.count("showRatingAlert"), c.prompts);
    }
    const int stored = SavedState::ratingPromptValue();
    EXPECT_GE(stored, 20000);
    EXPECT_LE(stored, 50000);
}

TEST_F(ResultsTest, NotesStopAtTheHighestNoteFile) {
    PlayScene* s = startLevel(3);
    s->startPlayAtOnce();
    // A streak of 6 raises each note by 2 * 6 - 2 = 10. Note 3 becomes 13 and plays as it is,
    // while note 8 goes over the top and is held at 15.
    s->board.score.perfectStreak = 6;
    // The list of sounds is compared as a whole below, so earlier ones have to go first.
    if (auto* headless = audio()) headless->clearRecord();
    s->playTileSfx(8); // 8 + 12 - 2 = 18, past the last note
    s->playTileSfx(3);
    EXPECT_EQ(startedSounds(), (std::vector<std::string>{"15.mp3", "13.mp3"}));
    EXPECT_EQ(missingAssets(), 0);
}

// Covers games started by goal type instead of by catalogue level. They have no level to complete,
// so what counts at the end is the score: the stored best, the leaderboard entry and the
// achievements.
class EndlessResultsTest : public PlayFixture {};

TEST_F(EndlessResultsTest, ClassicSetsUpAsEndless) {
    PlayScene* s = startEndless(0);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->probe().levelIndex, -1);
    // A goal far beyond the scores used here, so these games end by a loss and not by reaching it.
    EXPECT_EQ(s->board.setup.goalValue, 999999999);
    EXPECT_EQ(s->probe().tutorial.tutorialStep, -1);
    EXPECT_EQ(s->probe().hud.progressLabel->getString(), "0");
    EXPECT_EQ(s->probe().hud.levelCaption->getString(), "CLASSIC");
    EXPECT_EQ(s->probe().hud.levelTab->getColor(), GoalTypes::getAssetColour(0));
    EXPECT_FALSE(s->probe().hud.levelNumberSquare->isVisible());
    // The panel explains the endless variant of score attack.
    ASSERT_EQ(s->probe().panel.modeCards.size(), 1u);
    auto* text = dynamic_cast<engine::Label*>(s->probe().panel.modeCards[0]->getChildByTag(3));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->getString(), "TUTE_CLASSICENDLESS");
    pressStart();
    EXPECT_EQ(host.count("levelStart"), 0);
    EXPECT_EQ(missingAssets(), 0);
}

TEST_F(EndlessResultsTest, ClassicBestScoreLeaderboardAndAchievements) {
    struct Case {
        int score;
        std::vector<std::string> unlocked;
    };
    // The first case sits one point below the first threshold. Achievements build up: a score of
    // 200000 unlocks the two lower ones along with its own.
    const std::vector<Case> cases = {
        {49999, {}},
        {50000, {"classicGood"}},
        {100000, {"classicGood", "classicGreat"}},
        {200000, {"classicGood", "classicGreat", "classicAmazing"}},
    };
    // Set once, before the loop, and higher than the first three scores, so only 200000 replaces
    // it. The best carries over between passes, so a lower score added after the last case would
    // break the expected maximum.
    SavedState::setBestScore(0, 120000);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.score);
        // Leaves just this pass's calls in the lists compared below.
        gamesServices->clearCalls();
        PlayScene* s = startEndless(0);
        s->startPlayAtOnce();
        s->board.score.goalProgress = c.score;
        loseByLockOut();
        const int best = std::max(c.score, 120000);
        EXPECT_EQ(SavedState::bestScore(0), best);
        EXPECT_EQ(s->probe().results.bestValueLabel->getString(), std::to_string(best));
        EXPECT_EQ(s->probe().results.resultsTitle, "GAME_OVER");
        EXPECT_EQ(skinOf(s->probe().results.resultsNextButton), "restart");
        EXPECT_EQ(unlockedThisRun(), c.unlocked);
        // The score of the game is submitted even when it is no new best: the first pass sends
        // 49999 while the best stays at 120000.
        EXPECT_EQ(scoresThisRun(), (std::vector<std::pair<std::string, int64_t>>{{"classic", c.score}}));
    }
    // Endless games are not reported to the host's analytics.
    EXPECT_EQ(host.count("levelFail"), 0);
    EXPECT_EQ(host.count("levelStart"), 0);

    // The new best was written through to disk.
    restartApp();
    EXPECT_EQ(SavedState::bestScore(0), 200000);
    EXPECT_EQ(missingAssets(), 0);
}

TEST_F(EndlessResultsTest, EachModeKeepsItsOwnBestAndBoard) {
    struct Case {
        int goalType;
        const char* board;
        const char* good;
    };
    const Case cases[] = {{3, "rebound", "reboundGood"}, {5, "detonator", "detonatorGood"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.goalType);
        gamesServices->clearCalls();
        PlayScene* s = startEndless(c.goalType);
        s->startPlayAtOnce();
        s->board.score.goalProgress = 60000;
        // Ends the game directly, since the mode's own way of losing plays no part in how its
        // score is filed.
        s->gameover(false);
        EXPECT_EQ(SavedState::bestScore(c.goalType), 60000);
        EXPECT_EQ(scoresThisRun(), (std::vector<std::pair<std::string, int64_t>>{{c.board, 60000}}));
        EXPECT_EQ(unlockedThisRun(), std::vector<std::string>{c.good});
    }
    // The classic best is still 0, so neither mode wrote into another's place.
    EXPECT_EQ(SavedState::bestScore(0), 0);
}

// Plays the daily slots against a fixed choice of levels with none completed, so the expected
// indices don't depend on the levels the app picked for itself.
class DailyResultsTest : public PlayFixture {
protected:
    void SetUp() override {
        // The base set-up has to come first, because the lines below write into app.
        PlayFixture::SetUp();
        // Slots and these level numbers both count from 1, while levelIndex counts from 0: slot 2
        // holds level 40 and plays index 39.
        app->dailyProgress.dailyLevels = {15, 40, 70};
        app->dailyProgress.dailyCompleted = {false, false, false};
    }
};

TEST_F(DailyResultsTest, NextPlaysTheFirstOpenSlotAndTheLastWinLeavesOnlyQuit) {
    PlayScene* s = startDaily(2);
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(s->probe().isDailyMode);
    EXPECT_EQ(s->probe().levelIndex, 39);
    EXPECT_EQ(s->probe().hud.levelCaption->getString(), "DAILY");
    // The number shown is the slot, not the level.
    auto* number =
        dynamic_cast<engine::Label*>(s->probe().hud.levelNumberSquare->getChildren().front().get());
    ASSERT_NE(number, nullptr);
    EXPECT_EQ(number->getString(), "2");

    pressStart();
    winByClear();
    // The number counts the slots won so far, not the slot played: winning slot 2 first gives 1/3.
    EXPECT_EQ(s->probe().results.resultsTitle, "DAILY 1/3 DONE");
    EXPECT_EQ(skinOf(s->probe().results.resultsNextButton), "next");
    // Daily games leave the player level alone.
    EXPECT_EQ(app->getSaveFileLevel(), 0);
    advance(1.0);
    pressButton(s->probe().results.resultsNextButton);

    // Slot 1 was skipped, so it comes next, then slot 3.
    s = game();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(app->dailyProgress.currentDailySlot, 1);
    EXPECT_EQ(s->probe().levelIndex, 14);
    s->startPlayAtOnce();
    winByClear();
    EXPECT_EQ(s->probe().results.resultsTitle, "DAILY 2/3 DONE");
    advance(1.0);
    pressButton(s->probe().results.resultsNextButton);

    s = game();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(app->dailyProgress.currentDailySlot, 3);
    EXPECT_EQ(s->probe().levelIndex, 69);
    s->startPlayAtOnce();
    winByClear();
    EXPECT_EQ(s->probe().results.resultsTitle, "DAILY 3/3 DONE");
    advance(1.0);
    // With all three slots won there is nothing left to play, so Next is hidden and Quit takes the
    // middle of the screen. Its position is read after the slide has had its second to finish.
    EXPECT_FALSE(s->probe().results.resultsNextButton->isVisible());
    EXPECT_NEAR(s->probe().results.resultsQuitButton->getPositionX(), 0.5f * s->probe().view.winSize.width,
                0.5f);
    EXPECT_TRUE(app->dailyProgress.allCompleted());
    // The host bridge keeps daily games out of the analytics.
    EXPECT_EQ(host.count("levelComplete"), 0);
    EXPECT_EQ(missingAssets(), 0);
}

TEST_F(DailyResultsTest, LostDailyLevelSaysSoAndReplays) {
    PlayScene* s = startDaily(3);
    s->startPlayAtOnce();
    loseByLockOut();
    EXPECT_EQ(s->probe().results.resultsTitle, "DAILY_FAILED");
    EXPECT_EQ(skinOf(s->probe().results.resultsNextButton), "restart");
    advance(1.0);
    pressButton(s->probe().results.resultsNextButton);
    ASSERT_NE(game(), s);
    EXPECT_EQ(game()->probe().levelIndex, 69);
    EXPECT_TRUE(game()->probe().isDailyMode);
    // A loss leaves the slot open, which is why the button replays slot 3, level 70 at index 69,
    // instead of moving on to slot 1.
    EXPECT_EQ(app->dailyProgress.dailyCompleted, (std::array<bool, 3>{false, false, false}));
}

} // namespace
