// The training page: what it shows after the date answer and after daily wins, and its taps.

#include "support/CaseText.h"
#include "training/TrainingFixture.h"

namespace {

// Follows the training page from the host's date answer to a started daily game and back,
// comparing what it shows with the app's daily progress. Slots count from 1 in the helpers and
// from 0 in the arrays, and the stored level numbers count from 1 as well, so indexes are often
// one less. Returning from a game builds a new menu scene, so tests take the menu pointer again
// before reading the page.
constexpr engine::Color3B white{255, 255, 255};
// An open tick is black at opacity 35 and a done one white at 255, so the tests check colour and
// opacity as a pair.
constexpr engine::Color3B black{0, 0, 0};

class TrainingPageTest : public TrainingFixture {};

TEST_F(TrainingPageTest, DateAnswerShowsTodaysDailiesInTheirGoalColoursWithOpenTicks) {
    TitleScene* menu = openTraining(2026, 4, 10);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(app->hourglassOverlay, nullptr);
    for (int k = 1; k <= 3; ++k) {
        SCOPED_TRACE(k);
        const size_t slot = static_cast<size_t>(k - 1);
        // This must stop the test: colourOfDailyLevel() subtracts one and casts to an unsigned
        // index, so -1 would read far outside the level list.
        ASSERT_NE(app->dailyProgress.dailyLevels[slot], -1);
        EXPECT_EQ(menu->probe().training.dailyLevelButtons[slot]->getColor(), colourOfDailyLevel(k));
        EXPECT_EQ(menu->probe().training.tickSquares[slot]->getColor(), colourOfDailyLevel(k));
        EXPECT_EQ(menu->probe().training.ticks[slot]->getColor(), black);
        EXPECT_EQ(menu->probe().training.ticks[slot]->getOpacity(), 35);
        EXPECT_EQ(menu->probe().training.dailyLevelLabels[slot]->getString(), "DAILY_" + std::to_string(k));
    }
    EXPECT_EQ(menu->probe().training.streakLabel->getString(), "STREAK: 0 DAYS");
    EXPECT_EQ(menu->visiblePageName(), "training");
    // The names are joined in list order, so this checks the order of the controls as well as
    // which ones answer.
    EXPECT_EQ(names(menu->tappableControls()),
              "trainingBackButton,dailyLevelButton1,dailyLevelButton2,dailyLevelButton3,calendarButton");
}

TEST_F(TrainingPageTest, LayoutStacksTheDailiesBelowTheCalendarButtonWithCentredPairs) {
    TitleScene* menu = openTraining(2026, 4, 10);
    // The window width. A pair is centred when the button's left edge and the square's right edge
    // add up to it, for example 200 + 880 = 1080.
    const float w = 1080.0f;
    // Holds the bottom edge of the element above. It moves down with each slot, so every button
    // must lie wholly below the one before, and the streak label below the last.
    float above = menu->probe().training.calendarButton->getBoundingBox().getMinY();
    for (size_t slot = 0; slot < 3; ++slot) {
        SCOPED_TRACE(slot);
        engine::Rect button = menu->probe().training.dailyLevelButtons[slot]->getBoundingBox();
        engine::Rect square = menu->probe().training.tickSquares[slot]->getBoundingBox();
        EXPECT_LT(button.getMaxY(), above);
        EXPECT_NEAR(button.getMidY(), square.getMidY(), 0.01f);
        EXPECT_LT(button.getMaxX(), square.getMinX());
        // Button and tick square together stand in the middle of the window.
        EXPECT_NEAR(button.getMinX() + square.getMaxX(), w, 0.05f);
        EXPECT_GT(button.getMinX(), 0.0f);
        above = button.getMinY();
    }
    engine::Rect streak = menu->probe().training.streakLabel->getBoundingBox();
    EXPECT_LT(streak.getMaxY(), above);
    EXPECT_GT(streak.getMinY(), 0.0f);
    EXPECT_LE(streak.size.width, w);
}

// Both fields state the same thing: flags is the text as stored, done is what the ticks should
// show for it, so "0,1,0" goes with false, true, false.
struct StoredFlagsCase {
    const char* flags;
    bool done[3];
};

void PrintTo(const StoredFlagsCase& c, std::ostream* out) {
    *out << "{completed flags " << c.flags << "}";
}

class TrainingTicks : public TrainingFixture, public ::testing::WithParamInterface<StoredFlagsCase> {};

TEST_P(TrainingTicks, FollowTheStoredDailyProgressOfToday) {
    const StoredFlagsCase& c = GetParam();
    // Same day as the stored date: the stored levels and completions stand.
    storeDays({"20260410", std::string(30, '0'), std::string("12,33,58,") + c.flags});
    TitleScene* menu = openTraining(2026, 4, 10);
    ASSERT_NE(menu, nullptr);
    // The same three numbers as in the stored text, which holds the levels first and the flags
    // after them, as in "12,33,58,0,1,0". Had the page drawn new levels for the day, these would
    // not match.
    const int32_t levels[3] = {12, 33, 58};
    for (size_t slot = 0; slot < 3; ++slot) {
        SCOPED_TRACE(slot + 1);
        EXPECT_EQ(app->dailyProgress.dailyLevels[slot], levels[slot]);
        // Level 12 is entry 11 of the level list, and its goal type gives the button colour.
        EXPECT_EQ(
            menu->probe().training.dailyLevelButtons[slot]->getColor(),
            GoalTypes::getColourForGoalType(app->levels[static_cast<size_t>(levels[slot] - 1)].goalType));
        EXPECT_EQ(menu->probe().training.ticks[slot]->getColor(), c.done[slot] ? white : black);
        EXPECT_EQ(menu->probe().training.ticks[slot]->getOpacity(), c.done[slot] ? 255 : 35);
    }
}

INSTANTIATE_TEST_SUITE_P(Flags, TrainingTicks,
                         ::testing::Values(StoredFlagsCase{"0,0,0", {false, false, false}},
                                           StoredFlagsCase{"0,1,0", {false, true, false}},
                                           StoredFlagsCase{"1,0,1", {true, false, true}},
                                           StoredFlagsCase{"1,1,1", {true, true, true}}),
                         [](const auto& info) {
                             // GoogleTest allows only letters, digits and underscores in these
                             // names, so the commas and spaces of the flags cannot be used as they
                             // are.
                             return casetext::testName(std::string("Flags ") + info.param.flags);
                         });

TEST_F(TrainingPageTest, WinningDailiesTicksThemOnReturnAndCompletingTheDayRaisesTheStreak) {
    // Days 1 to 3 complete; the 4th is a new day with fresh daily levels.
    storeDays({"20260403", "111" + std::string(27, '0'), ""});
    // The stored date is the 3rd and the page opens on the 4th. The streak still reads 3, so a day
    // that is not yet finished does not break it.
    TitleScene* menu = openTraining(2026, 4, 4);
    EXPECT_EQ(menu->probe().training.streakLabel->getString(), "STREAK: 3 DAYS");

    // Winning the middle slot first shows that a tick belongs to its slot and not to the number of
    // wins so far.
    menu = winDailyAndLeave(2);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->visiblePageName(), "training");
    EXPECT_FALSE(app->isDailyMode);
    const bool afterSecond[3] = {false, true, false};
    for (size_t slot = 0; slot < 3; ++slot) {
        SCOPED_TRACE(slot + 1);
        EXPECT_EQ(menu->probe().training.ticks[slot]->getColor(), afterSecond[slot] ? white : black);
        EXPECT_EQ(menu->probe().training.ticks[slot]->getOpacity(), afterSecond[slot] ? 255 : 35);
    }
    // One win out of three leaves the streak alone; it rises only when the whole day is done.
    EXPECT_EQ(menu->probe().training.streakLabel->getString(), "STREAK: 3 DAYS");

    // The menu returned here is not kept, because the next win leaves it behind.
    winDailyAndLeave(1);
    menu = winDailyAndLeave(3);
    ASSERT_NE(menu, nullptr);
    for (size_t slot = 0; slot < 3; ++slot) {
        EXPECT_EQ(menu->probe().training.ticks[slot]->getColor(), white);
        EXPECT_EQ(menu->probe().training.ticks[slot]->getOpacity(), 255);
    }
    EXPECT_EQ(menu->probe().training.streakLabel->getString(), "STREAK: 4 DAYS");
}

TEST_F(TrainingPageTest, TappingADailyButtonStartsThatDailyLevelAfterThePress) {
    TitleScene* menu = openTraining(2026, 4, 10);
    for (int k = 1; k <= 3; ++k) {
        SCOPED_TRACE(k);
        // From the second round on, menu is the scene fetched at the end of the round before, so
        // it is checked before use.
        ASSERT_NE(menu, nullptr);
        ASSERT_EQ(menu->visiblePageName(), "training");
        const engine::Sprite* button = menu->probe().training.dailyLevelButtons[static_cast<size_t>(k - 1)];
        const size_t before = startedGames.size();
        // Set on purpose before the tap, so that starting the daily level has to clear it.
        app->isEndlessMode = true; // a daily level is never endless
        tap(button->getParent()->convertToWorldSpace(button->getPosition()));
        advance(0.05);
        EXPECT_EQ(startedGames.size(), before); // the press runs first
        // Together with the 0.05 above this makes 0.2 seconds, by which time the press is over and
        // exactly one game has started.
        advance(0.15);
        ASSERT_EQ(startedGames.size(), before + 1);
        EXPECT_EQ(sceneTag(), SceneTags::game);
        EXPECT_EQ(audibleButtonSounds(), 1);

        // The values are those recorded when the game started, which shows that goal and mode were
        // in place by then and not set afterwards.
        const StartedGame& game = startedGames.back();
        const int32_t index = app->dailyProgress.dailyLevels[static_cast<size_t>(k - 1)] - 1;
        const LevelStruct& level = app->levels[static_cast<size_t>(index)];
        EXPECT_TRUE(game.isDailyMode);
        EXPECT_FALSE(game.isEndlessMode);
        EXPECT_EQ(game.levelIndex, index);
        EXPECT_EQ(game.goalType, level.goalType);
        EXPECT_EQ(game.goalValue, level.goalValue);
        EXPECT_EQ(game.goalTime, level.goalTime);
        EXPECT_EQ(app->dailyProgress.currentDailySlot, k);

        // Leaving the daily game comes straight back to the page.
        handover::startTitleScene();
        tick();
        // The menu that was tapped is gone, so the pointer is taken afresh for the next slot.
        menu = title();
        EXPECT_FALSE(app->isDailyMode);
        // Drops the sounds so far, so that the next round again counts a single button press.
        soundsSince();
    }
}

TEST_F(TrainingPageTest, ADailyLevelThatCannotStartLeavesNoDailyFlagBehind) {
    TitleScene* menu = openTraining(2026, 4, 10);
    // A factory that returns null makes the start fail after the button has been pressed, the
    // point at which daily mode could be left switched on.
    handover::setGameSceneFactory([]() -> std::unique_ptr<engine::Scene> { return nullptr; });
    tapNode(menu->probe().training.dailyLevelButtons[0]);
    // The same pointer means the menu was never replaced, so the player is still on the page.
    EXPECT_EQ(title(), menu);
    EXPECT_EQ(menu->visiblePageName(), "training");
    // Otherwise the next campaign level would be played, and recorded, as a daily one.
    EXPECT_FALSE(app->isDailyMode);
    // Touch has to work again after the failed start, or the page would stay on screen without
    // answering.
    EXPECT_TRUE(menu->probe().touchEnabled);
}

TEST_F(TrainingPageTest, AFailedDateCheckKeepsTheTitlePage) {
    TitleScene* menu = openMenu(5);
    // This press asks the host for the date; the failure call below takes the place of passDate().
    tapNode(menu->probe().title.dailyButton);
    Java_com_duzezorizovareru_numbrel_AppActivity_failedPassCalendarDate(nullptr, nullptr);
    tick();
    EXPECT_EQ(menu->visiblePageName(), "title");
    // The waiting overlay has to go on failure as well as on success, and the player is told once,
    // by the toast.
    EXPECT_EQ(app->hourglassOverlay, nullptr);
    EXPECT_EQ(host.count("showNoInternetToast"), 1);
}

} // namespace
