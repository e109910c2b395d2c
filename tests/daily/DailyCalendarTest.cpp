/*
 * Feeds dates and failed answers to the app and checks the stored text, the progress in memory and
 * the scene transitions that follow. The store keeps the last date under oeerf015, one digit per
 * day of the month under oeerf016, three levels and three flags under oeerf017, and the streak
 * carried from earlier months under oeerf018. The same day again reads the dailies back, a new day
 * draws new ones, and a new month also blanks the digits and settles the carried streak. Tests
 * therefore pass a date before they win dailies, and restart the app to lose its memory but keep
 * the store.
 */
#include <climits>
#include <iterator>
#include <vector>

#include "DailyFixture.h"
#include "app/GameApp.h"

namespace {

class DailyCalendar : public DailyFixture {};

// Expected month text for n days in a row without completed dailies.
std::string zeros(size_t n) {
    return std::string(n, '0');
}

// --- Processing a date -----------------------------------------------------------------------

TEST_F(DailyCalendar, FirstCheckEverStartsTheMonthDrawsDailiesAndStoresToday) {
    struct Case {
        int year, month, day;
        size_t days;
        const char* dateText;
    };
    // February has 28 entries in the leap year too, so the 29th of February 2024 is stored as a
    // date beside a month of 28 digits.
    for (Case c : {Case{2024, 4, 10, 30, "20240410"}, Case{2023, 1, 31, 31, "20230131"},
                   Case{2023, 2, 3, 28, "20230203"}, Case{2024, 2, 29, 28, "20240229"},
                   Case{2025, 12, 1, 31, "20251201"}}) {
        SCOPED_TRACE(c.dateText);
        restartApp();
        // The zero date stands for no earlier check. The set flags in oeerf017 are there to show
        // that the draw clears them.
        store().setString("oeerf015", "00000000");
        store().setString("oeerf016", "");
        store().setString("oeerf017", "15,40,70,1,1,1");
        // Flushed here so that a dirty store at the end can only come from processing the date.
        store().flush();

        passDate(c.year, c.month, c.day);

        EXPECT_TRUE(app->dailyProgress.calendarDateReady);
        EXPECT_EQ(app->dailyProgress.calendarYear, c.year);
        EXPECT_EQ(app->dailyProgress.calendarDay, c.day);
        EXPECT_EQ(stored("oeerf015"), c.dateText);
        EXPECT_EQ(stored("oeerf016"), zeros(c.days));
        EXPECT_EQ(app->dailyProgress.monthProgress, std::vector<int32_t>(c.days, 0));
        EXPECT_NE(app->dailyProgress.dailyLevels, (std::array<int32_t, 3>{15, 40, 70})) << "the defaults are never offered";
        EXPECT_EQ(app->dailyProgress.dailyCompleted, (std::array<bool, 3>{false, false, false}));
        EXPECT_EQ(dailyFlags(), "0,0,0");
        EXPECT_FALSE(store().isDirty()) << "everything is flushed";
    }
}

TEST_F(DailyCalendar, TheSameDayTwiceRedrawsNothingAndReadsTheDailiesBack) {
    passDate(2024, 3, 5);
    // Leaves the stored flags at 0,1,0, the exact opposite of what is put in memory below, so each
    // flag shows where it was read from.
    winDaily(2);
    std::string daily = stored("oeerf017");
    std::array<int32_t, 3> levels = app->dailyProgress.dailyLevels;

    // What is in memory does not matter: the second check reads the store.
    app->dailyProgress.dailyLevels = {1, 2, 3};
    app->dailyProgress.dailyCompleted = {true, false, true};
    passDate(2024, 3, 5);

    EXPECT_EQ(stored("oeerf017"), daily);
    EXPECT_EQ(app->dailyProgress.dailyLevels, levels);
    EXPECT_EQ(app->dailyProgress.dailyCompleted, (std::array<bool, 3>{false, true, false}));
    // One win of three doesn't complete the day, so the month has no mark yet.
    EXPECT_EQ(stored("oeerf016"), zeros(31));
}

TEST_F(DailyCalendar, TheNextDayDrawsNewDailiesAndKeepsTheMonth) {
    passDate(2024, 3, 5);
    winAllDailies();
    ASSERT_EQ(stored("oeerf016"), "0000100" + zeros(24));
    std::array<int32_t, 3> yesterday = app->dailyProgress.dailyLevels;

    passDate(2024, 3, 6);

    EXPECT_EQ(stored("oeerf015"), "20240306");
    EXPECT_EQ(dailyFlags(), "0,0,0");
    EXPECT_EQ(app->dailyProgress.dailyCompleted, (std::array<bool, 3>{false, false, false}));
    EXPECT_NE(app->dailyProgress.dailyLevels, yesterday);
    EXPECT_EQ(stored("oeerf016"), "0000100" + zeros(24));
    // Entries count from zero: the 5th is entry 4, the fifth digit of the stored text.
    EXPECT_EQ(app->dailyProgress.monthProgress[4], 1);
    // Nothing is carried within a month; the run up to yesterday is still in the digits.
    EXPECT_EQ(carried(), 0);
}

TEST_F(DailyCalendar, ThirtyFirstOfJanuaryToFirstOfFebruaryStartsA28DayMonth) {
    // A common and a leap year, both of which must give February 28 entries.
    for (int year : {2023, 2024}) {
        SCOPED_TRACE(year);
        restartApp();
        // The store outlives the restart, so the streak carried in the first round has to be
        // cleared for the second.
        store().setInt("oeerf018", 0);
        passDate(year, 1, 30);
        winAllDailies();
        passDate(year, 1, 31);
        winAllDailies();
        ASSERT_EQ(app->dailyProgress.getCurrentStreak(false), 2);

        passDate(year, 2, 1);

        EXPECT_EQ(stored("oeerf016"), zeros(28));
        EXPECT_EQ(app->dailyProgress.monthProgress.size(), 28u);
        EXPECT_EQ(app->dailyProgress.getDaysForMonth(), 28);
        EXPECT_EQ(carried(), 2) << "January's closing run is carried";
        EXPECT_EQ(app->dailyProgress.getCurrentStreak(false), 2) << "day 1, not yet complete, keeps it";
        // Day 1 adds one to the two carried days, giving 3.
        winAllDailies();
        EXPECT_EQ(app->dailyProgress.getCurrentStreak(false), 3);
    }
}

TEST_F(DailyCalendar, DaysForMonth) {
    // Shifted by one so that month -1 is entry 0. Months outside 1 to 12 answer 31, and February
    // 28 whatever the year.
    const int expected[] = {31, 31, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31, 31};
    for (int month = -1; month <= 13; ++month) {
        app->dailyProgress.calendarMonth = month;
        EXPECT_EQ(app->dailyProgress.getDaysForMonth(), expected[month + 1]) << month;
    }
}

// --- Streak ---------------------------------------------------------------------------------------

TEST_F(DailyCalendar, StreakInsideTheMonth) {
    struct Case {
        const char* name;
        std::vector<int32_t> entries;
        int day;
        bool wholeMonth;
        int expected;
        int carriedAfter; // carried streak 5 before the call
    };
    // With today open the count starts at yesterday, with today complete at today. For example,
    // 1,1,1,0 on day 4 gives 3. A missed yesterday gives 0 and also wipes the stored carry. The
    // whole-month form starts at the last entry and ignores the day: 1,0,1,1,1,1 gives 4 even on
    // day 3.
    const std::vector<Case> cases = {
        {"today open, run up to yesterday", {1, 1, 1, 0, 0, 0}, 4, false, 3, 5},
        {"today open, yesterday missed", {1, 1, 0, 0, 0, 0}, 4, false, 0, 0},
        {"today complete", {1, 1, 1, 1, 0, 0}, 4, false, 4, 5},
        {"run restarted after a gap", {1, 0, 1, 1, 0, 0}, 4, false, 2, 5},
        {"day 1 open keeps the carried streak", {0, 0, 0, 0, 0, 0}, 1, false, 0, 5},
        {"day 1 complete", {1, 0, 0, 0, 0, 0}, 1, false, 1, 5},
        {"later days do not count", {1, 1, 0, 1, 1, 1}, 2, false, 2, 5},
        {"whole month: run ending on the last day", {1, 0, 1, 1, 1, 1}, 3, true, 4, 5},
        {"whole month: last day missed", {1, 1, 1, 1, 1, 0}, 6, true, 0, 0},
        {"no entries", {}, 3, false, 0, 0},
    };
    // Sets up a date and a month; each case then overwrites the entries and the day by hand.
    passDate(2024, 6, 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set anew before both calls, because asking for the streak can write to the store: a
        // broken run resets the carry to 0.
        store().setInt("oeerf018", 5);
        app->dailyProgress.monthProgress = c.entries;
        app->dailyProgress.calendarDay = c.day;
        EXPECT_EQ(app->dailyProgress.getStreakThisMonthOnly(c.wholeMonth), c.expected);
        EXPECT_EQ(carried(), c.carriedAfter);

        store().setInt("oeerf018", 5);
        // The total adds the carry as it stands after the month's part was counted. An unbroken
        // run of 3 gives 3 + 5 = 8, a missed yesterday 0 + 0 = 0.
        EXPECT_EQ(app->dailyProgress.getCurrentStreak(c.wholeMonth), c.expected + c.carriedAfter);
    }
}

TEST_F(DailyCalendar, CompletingTheThirdDailyMarksTodayAndRaisesTheStreak) {
    passDate(2024, 5, 1);
    winAllDailies();
    passDate(2024, 5, 2);
    // Day 2 is still open, so this is the run that ended yesterday.
    ASSERT_EQ(app->dailyProgress.getCurrentStreak(false), 1);

    // The result is how many dailies are complete so far, in whatever order they are won. The
    // replay further down therefore gives 3 again.
    EXPECT_EQ(winDaily(1), 1);
    EXPECT_EQ(winDaily(3), 2);
    EXPECT_EQ(stored("oeerf016"), "10" + zeros(29)) << "not complete before the third";
    EXPECT_EQ(winDaily(2), 3);

    EXPECT_EQ(stored("oeerf016"), "11" + zeros(29));
    EXPECT_EQ(app->dailyProgress.monthProgress[1], 1);
    EXPECT_EQ(app->dailyProgress.getCurrentStreak(false), 2);

    // A replay of a completed level saves again and changes nothing.
    EXPECT_EQ(winDaily(2), 3);
    EXPECT_EQ(stored("oeerf016"), "11" + zeros(29));
    EXPECT_EQ(dailyFlags(), "1,1,1");
}

// The carried streak must survive the app being closed over a month boundary: the run that
// closes the month comes from the stored digits, not from the blank progress of a fresh run.
TEST_F(DailyCalendar, StreakIsCarriedAcrossARestartAtTheMonthBoundary) {
    passDate(2024, 3, 30);
    winAllDailies();
    passDate(2024, 3, 31);
    winAllDailies();
    ASSERT_EQ(app->dailyProgress.getCurrentStreak(false), 2);

    restartApp();
    // Proves that memory is blank: a carry of 2 after the next date can only have come from the
    // stored digits.
    ASSERT_EQ(app->dailyProgress.monthProgress, std::vector<int32_t>(31, 0));
    passDate(2024, 4, 1);

    EXPECT_EQ(carried(), 2);
    EXPECT_EQ(stored("oeerf016"), zeros(30));
    EXPECT_EQ(app->dailyProgress.getCurrentStreak(false), 2);

    // And on through the new month, restarting between the days.
    winAllDailies();
    restartApp();
    passDate(2024, 4, 2);
    // Two days carried from March and day 1 of April make 3; day 2 is open and doesn't count yet.
    EXPECT_EQ(app->dailyProgress.getCurrentStreak(false), 3);
}

TEST_F(DailyCalendar, TheStreakBreaksAtAMissedMonthEnd) {
    struct Case {
        const char* name;
        int lastYear, lastMonth, lastDay; // the last check, with that day completed
        int year, month, day;             // the next check
        int32_t carriedAfter;
    };
    // The carry survives only if the last check was in the month just before and that month's last
    // day was complete. The day in the new month doesn't matter: arriving on the 5th still carries
    // 3, and the missed days count when the streak is asked for. February 2025 after January 2024
    // fails on the year, and a date before the last one drops the carry as well.
    const Case cases[] = {
        {"next month, day 1", 2024, 1, 31, 2024, 2, 1, 3},
        {"next month, day 5", 2024, 1, 31, 2024, 2, 5, 3},
        {"December to January", 2024, 12, 31, 2025, 1, 1, 3},
        {"last day of the month missed, day 1", 2024, 1, 30, 2024, 2, 1, 0},
        {"a whole month missed", 2024, 1, 31, 2024, 3, 1, 0},
        {"a year missed", 2024, 1, 31, 2025, 2, 1, 0},
        {"the clock went back a month", 2024, 2, 28, 2024, 1, 31, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        restartApp();
        // Makes the next date a first check, so that the previous case's date can't affect this
        // one.
        store().setString("oeerf015", "00000000");
        store().setInt("oeerf018", 2);
        passDate(c.lastYear, c.lastMonth, c.lastDay);
        winAllDailies();
        ASSERT_EQ(carried(), 0) << "a first check carries nothing";
        // The first check wiped the 2 set above, so it is put back. With the completed last day it
        // makes the expected 2 + 1 = 3.
        store().setInt("oeerf018", 2);
        store().flush();

        // The closing run has to be read from the store, as in a real start of the app in a new
        // month.
        restartApp();
        passDate(c.year, c.month, c.day);
        EXPECT_EQ(carried(), c.carriedAfter);
    }
}

// --- Answers the date cannot come from ---------------------------------------------------------

TEST_F(DailyCalendar, AnImpossibleHostDateIsTakenAsNoDate) {
    struct Case {
        int year, month, day;
    };
    // Each part is tried just outside its range and at the int limits, along with days that exist
    // in other months or years. Year 10000 would not fit the eight digits of the stored date.
    const Case cases[] = {{2024, 0, 5},       {2024, 13, 5},     {2024, -1, 5}, {2024, 4, 31},
                          {2023, 2, 29},      {2024, 2, 30},     {2024, 1, 0},  {2024, 1, 32},
                          {2024, 1, -7},      {0, 1, 1},         {10000, 1, 1}, {INT_MIN, 1, 1},
                          {2024, INT_MAX, 1}, {2024, 1, INT_MIN}};
    runBareScene(SceneTags::title);
    passDate(2024, 3, 5);
    winDaily(1);
    // Snapshots of the last good state, which every rejected date must leave as it is.
    const auto contents = store().contents();
    const std::vector<int32_t> progress = app->dailyProgress.monthProgress;
    const std::array<int32_t, 3> levels = app->dailyProgress.dailyLevels;

    int transitionsBefore = transitions;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.year << "-" << c.month << "-" << c.day);
        // Raised again each round, since the previous rejection left it false and the check below
        // would otherwise prove nothing.
        app->dailyProgress.calendarDateReady = true;
        int toastsBefore = host.count("showNoInternetToast");
        int transitionsNow = transitions;

        passDate(c.year, c.month, c.day);

        EXPECT_FALSE(app->dailyProgress.calendarDateReady);
        // The calendar fields keep the last accepted date and are not blanked.
        EXPECT_EQ(app->dailyProgress.calendarYear, 2024);
        EXPECT_EQ(app->dailyProgress.calendarMonth, 3);
        EXPECT_EQ(app->dailyProgress.calendarDay, 5);
        EXPECT_EQ(store().contents(), contents);
        EXPECT_EQ(app->dailyProgress.monthProgress, progress);
        EXPECT_EQ(app->dailyProgress.dailyLevels, levels);
        // The title scene's transition sees the failure and shows the message.
        EXPECT_EQ(transitions, transitionsNow + 1);
        EXPECT_FALSE(readyAtLastTransition);
        EXPECT_EQ(host.count("showNoInternetToast"), toastsBefore)
            << "the title scene's own transition shows it";
    }
    // One transition per rejected date and no late extra ones.
    EXPECT_EQ(transitions, transitionsBefore + static_cast<int>(std::size(cases)));
}

TEST_F(DailyCalendar, LeapDayIsADateButHasNoEntryInFebruary) {
    passDate(2024, 2, 28);
    winAllDailies();
    passDate(2024, 2, 29);
    EXPECT_TRUE(app->dailyProgress.calendarDateReady);
    EXPECT_EQ(stored("oeerf015"), "20240229");
    EXPECT_EQ(app->dailyProgress.monthProgress.size(), 28u);

    // The day is beyond the 28 entries, so completing it must write no mark and must not reach
    // past the end.
    winAllDailies();
    EXPECT_EQ(stored("oeerf016"), zeros(27) + "1") << "the 29th cannot be marked";
    EXPECT_EQ(app->dailyProgress.getCurrentStreak(false), 1) << "nor does it break the streak";
    passDate(2024, 3, 1);
    // The closing run is counted from the 28th, February's last entry, so the leap day without an
    // entry doesn't break the carry.
    EXPECT_EQ(carried(), 1);
}

TEST_F(DailyCalendar, WithoutADateThisRunCompletingWritesNoProgress) {
    passDate(2024, 3, 5);
    winAllDailies();
    restartApp();
    // -1 means that no date has arrived in this run, so there is no day to mark.
    ASSERT_EQ(app->dailyProgress.calendarDay, -1);

    // Set by hand because the full set of flags is what normally makes saving mark the day.
    app->dailyProgress.dailyCompleted = {true, true, true};
    app->dailyProgress.saveDailyProgress();

    EXPECT_EQ(stored("oeerf016"), "00001" + zeros(26)) << "the month is not overwritten by blank progress";
}

// --- Failure answer and scenes --------------------------------------------------------------------

TEST_F(DailyCalendar, FailureOnTheTitleSceneRunsTheTransition) {
    runBareScene(SceneTags::title);
    passDate(2024, 3, 5);
    ASSERT_EQ(transitions, 1);
    EXPECT_TRUE(readyAtLastTransition);
    const auto contents = store().contents();

    failDate();

    // A failure runs the transition just as a date does; the ready flag is how the transition
    // tells them apart.
    EXPECT_EQ(transitions, 2);
    EXPECT_FALSE(readyAtLastTransition);
    EXPECT_FALSE(app->dailyProgress.calendarDateReady);
    EXPECT_EQ(store().contents(), contents);
    // The last good day stays, although the date no longer counts as ready.
    EXPECT_EQ(app->dailyProgress.calendarDay, 5);
}

TEST_F(DailyCalendar, AnswersWhileThePlaySceneRunsOpenNoPage) {
    // With the play scene running, an answer updates the data but must not take the player to
    // another page.
    runBareScene(SceneTags::game);
    passDate(2024, 3, 5);
    EXPECT_EQ(transitions, 0);
    EXPECT_TRUE(app->dailyProgress.calendarDateReady);
    EXPECT_EQ(stored("oeerf015"), "20240305") << "the date is still processed";

    const auto contents = store().contents();
    std::array<int32_t, 3> levels = app->dailyProgress.dailyLevels;
    failDate();

    EXPECT_FALSE(app->dailyProgress.calendarDateReady);
    EXPECT_EQ(transitions, 0);
    EXPECT_EQ(host.count("showNoInternetToast"), 0);
    EXPECT_EQ(store().contents(), contents);
    EXPECT_EQ(app->dailyProgress.dailyLevels, levels);
    EXPECT_EQ(app->dailyProgress.calendarDay, 5);
}

TEST_F(DailyCalendar, WithoutATitleTransitionTheOverlayGoesAndAFailureShowsTheMessage) {
    // Without this hook, handling the answer has to take down the overlay and show the message
    // itself.
    daily::onTrainingTransition = nullptr;
    runBareScene(SceneTags::title);
    // Set to show that starting a check withdraws the previous answer at once, before a new one
    // arrives.
    app->dailyProgress.calendarDateReady = true;
    app->crossPlat->checkCalendarDate();
    EXPECT_FALSE(app->dailyProgress.calendarDateReady);
    ASSERT_NE(app->hourglassOverlay, nullptr);

    failDate();
    EXPECT_EQ(app->hourglassOverlay, nullptr);
    EXPECT_EQ(host.count("showNoInternetToast"), 1);

    // The second round ends in success: the overlay goes again, but the toast count stays at 1.
    app->crossPlat->checkCalendarDate();
    ASSERT_NE(app->hourglassOverlay, nullptr);
    passDate(2024, 3, 5);
    EXPECT_EQ(app->hourglassOverlay, nullptr);
    EXPECT_EQ(host.count("showNoInternetToast"), 1);
}

} // namespace
