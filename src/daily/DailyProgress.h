#pragma once
// Daily training as the game keeps it: today's date from the host, the month's progress with its
// streak, and today's three daily levels with their completion. GameApp owns the one instance;
// it reads the level catalogue it is given and stores through SavedState.

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "model/LevelCatalogue.h"

namespace daily {

class DailyProgress {
public:
    /// What the owner does for the date check's end: take the waiting overlay away, and say
    /// that no date could be had. Empty hooks do nothing.
    struct Hooks {
        std::function<void()> removeWaitingOverlay;
        std::function<void()> showNoDateMessage;
    };
    Hooks hooks;
    /// The catalogue the daily levels are drawn from (numbers are catalogue index + 1); none
    /// gives every level an unknown goal type.
    const std::vector<LevelStruct>* catalogue = nullptr;

    // The date.
    /// Accepts the stored host date (a date that is no calendar date counts as none), turns the
    /// month and the day when they changed, loads the progress and runs the training transition.
    void processFetchedCalendarDate();
    /// The host's failure answer: clears calendarDateReady and, on the title scene, runs its
    /// training transition.
    void handleDateFailure();
    int getDaysForMonth() const;
    int getStreakThisMonthOnly(bool wholeMonth);
    int getCurrentStreak(bool wholeMonth);
    void setCalendarDateCompleted();

    // Today's levels.
    void createNewDailyChallenges();
    void saveDailyProgress();
    void loadDailyLevels();
    void loadDailyCompletions();
    /// The goal type of slot 1..3's daily level, or -1 while it is not known (no level loaded,
    /// or a number outside the catalogue). The training page colours its buttons with it.
    int32_t goalTypeOf(int slot) const;
    /// The goal type of a level number (catalogue index + 1); -1 outside the catalogue.
    int32_t goalTypeOfLevel(int32_t levelNumber) const;
    /// Records a won daily game of catalogue index `levelIndex`: every slot holding that level
    /// is marked complete, the progress is saved (which marks today complete in the month
    /// progress once all three are done). Returns the number of completed slots, 0..3.
    int completeLevel(int levelIndex);
    /// True when all three daily levels of today are complete.
    bool allCompleted() const;

    std::array<bool, 3> dailyCompleted{false, false, false};
    std::array<int32_t, 3> dailyLevels{-1, -1, -1};
    int32_t currentDailySlot = 0;

    int32_t calendarYear = -1;
    int32_t calendarMonth = -1;
    int32_t calendarDay = -1;
    std::vector<int32_t> monthProgress = std::vector<int32_t>(31, 0);
    bool calendarDateReady = false;

private:
    void runTrainingTransition();
};

} // namespace daily
