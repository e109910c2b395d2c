#include "daily/DailyCalendar.h"

#include <algorithm>
#include <limits>
#include <string>

#include "daily/DailyProgress.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/storage/SettingsStore.h"
#include "handover/SceneTags.h"
#include "host/CrossPlat.h"
#include "saved/SavedState.h"

namespace daily {

std::function<void(engine::Scene& titleScene)> onTrainingTransition;

namespace {

// The date this run last processed. The bridge stores the host's numbers before we see them,
// so a date we refuse has to be undone from here.
struct AcceptedDate {
    int32_t year = -1;
    int32_t month = -1;
    int32_t day = -1;
};

AcceptedDate& acceptedDate() {
    static AcceptedDate date;
    return date;
}

engine::Scene* runningTitleScene() {
    engine::Scene* scene = engine::Director::get().getRunningScene();
    return scene && scene->getSceneTag() == SceneTags::title ? scene : nullptr;
}

bool isLeapYear(int32_t year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

bool isMonthAfter(const SavedState::StoredDate& earlier, int32_t year, int32_t month) {
    if (earlier.month == 12) return year == earlier.year + 1 && month == 1;
    return year == earlier.year && month == earlier.month + 1;
}

// Streak counts are small, but a damaged store must not make the sum overflow.
int32_t addStreaks(int32_t a, int32_t b) {
    int64_t sum = static_cast<int64_t>(std::max(a, 0)) + std::max(b, 0);
    return static_cast<int32_t>(std::min<int64_t>(sum, std::numeric_limits<int32_t>::max()));
}

// A new month: carry the run that closed the previous one, then start this month's digits.
// Only the store's memory is written here; the caller's next flush makes the month, its date
// and its daily levels durable together, so a crash cannot leave the month half turned (which
// would carry the closing run twice, or lose it).
void startNewMonth(DailyProgress& progress, const SavedState::StoredDate& previous) {
    // The closing run is read from the digits still stored for the previous month: the
    // progress in memory is that month's only if this run saw it, and after a restart it is
    // blank. A gap of a whole month or more, or a clock that went back, breaks the streak.
    int32_t closingRun = 0;
    if (isCalendarDate(previous.year, previous.month, previous.day) &&
        isMonthAfter(previous, progress.calendarYear, progress.calendarMonth)) {
        closingRun = streakInMonth(SavedState::monthProgress(daysForMonth(previous.month)), -1, true);
    }
    // No closing run means the last day of the previous month was missed: the carried streak is
    // broken too, even when today is the 1st.
    int32_t carried = closingRun > 0 ? addStreaks(SavedState::carriedStreak(), closingRun) : 0;

    engine::SettingsStore& store = engine::settingsStore();
    store.setInt(SavedState::carriedStreakKey, carried);
    store.setString(SavedState::monthProgressKey, SavedState::emptyMonthProgressText(progress.getDaysForMonth()));
    progress.monthProgress.assign(static_cast<size_t>(progress.getDaysForMonth()), 0);
}

void loadMonthProgress(DailyProgress& progress) {
    progress.monthProgress = SavedState::monthProgress(progress.getDaysForMonth());
}

} // namespace

void installDailyHandlers(DailyProgress& progress) {
    acceptedDate() = AcceptedDate{};
    CrossPlat::setDateHandlers([&progress] { progress.processFetchedCalendarDate(); },
                               [&progress] { progress.handleDateFailure(); });
}

void DailyProgress::handleDateFailure() {
    calendarDateReady = false;
    runTrainingTransition();
}

void DailyProgress::runTrainingTransition() {
    engine::Scene* title = runningTitleScene();
    if (!title) return;
    if (onTrainingTransition) {
        onTrainingTransition(*title);
        return;
    }
    engine::log("date check: the title scene has no training page to open");
    if (hooks.removeWaitingOverlay) hooks.removeWaitingOverlay();
    if (!calendarDateReady && hooks.showNoDateMessage) hooks.showNoDateMessage();
}

int daysForMonth(int32_t month) {
    switch (month) {
    case 2:
        return 28;
    case 4:
    case 6:
    case 9:
    case 11:
        return 30;
    default:
        return 31;
    }
}

bool isCalendarDate(int32_t year, int32_t month, int32_t day) {
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1) return false;
    int32_t days = month == 2 && isLeapYear(year) ? 29 : daysForMonth(month);
    return day <= days;
}

int32_t streakInMonth(const std::vector<int32_t>& entries, int32_t todayIndex, bool wholeMonth) {
    int32_t count = 0;
    for (size_t i = 0; i < entries.size(); ++i) {
        bool complete = entries[i] == 1;
        if (complete) ++count;
        // Today still open leaves the run that ended yesterday standing.
        if (!wholeMonth && todayIndex >= 0 && i == static_cast<size_t>(todayIndex)) break;
        if (!complete) count = 0;
    }
    return count;
}

void DailyProgress::processFetchedCalendarDate() {
    AcceptedDate& accepted = acceptedDate();
    if (!isCalendarDate(calendarYear, calendarMonth, calendarDay)) {
        // Never let it index the month or reach the store: handle it as no date at all.
        engine::log("date check: the host's date %d-%d-%d is not a calendar date; taken as no date",
                    calendarYear, calendarMonth, calendarDay);
        calendarYear = accepted.year;
        calendarMonth = accepted.month;
        calendarDay = accepted.day;
        handleDateFailure();
        return;
    }
    accepted = AcceptedDate{calendarYear, calendarMonth, calendarDay};
    calendarDateReady = true;

    std::string today = SavedState::formatDateText(calendarYear, calendarMonth, calendarDay);
    std::string storedText = SavedState::lastProcessedDateText();
    SavedState::StoredDate stored = SavedState::parseDateText(storedText);

    bool newMonth = stored.year != calendarYear || stored.month != calendarMonth ||
                    storedText == SavedState::lastDateDefault;
    bool newDay = !newMonth && stored.day != calendarDay;
    if (newMonth || newDay) {
        if (newMonth) startNewMonth(*this, stored);
        // Today's date goes into the same flush as the draw (see startNewMonth).
        engine::settingsStore().setString(SavedState::lastDateKey, today);
        createNewDailyChallenges();
    }

    loadMonthProgress(*this);
    loadDailyCompletions();
    loadDailyLevels();
    SavedState::setLastProcessedDateText(today);

    runTrainingTransition();
}

int DailyProgress::getDaysForMonth() const {
    return daysForMonth(calendarMonth);
}

int DailyProgress::getStreakThisMonthOnly(bool wholeMonth) {
    int32_t todayIndex = calendarDay >= 1 ? calendarDay - 1 : -1;
    int32_t count = streakInMonth(monthProgress, todayIndex, wholeMonth);
    // From the 2nd on, no run ending today or yesterday means the streak is broken.
    if (count == 0 && calendarDay >= 2 && SavedState::carriedStreak() != 0) SavedState::setCarriedStreak(0);
    return count;
}

int DailyProgress::getCurrentStreak(bool wholeMonth) {
    int32_t thisMonth = getStreakThisMonthOnly(wholeMonth);
    return addStreaks(thisMonth, SavedState::carriedStreak());
}

void DailyProgress::setCalendarDateCompleted() {
    // Without today's entry nothing changes, and writing the progress held in memory could
    // overwrite the stored month with the blank one a fresh run starts with.
    if (calendarDay < 1 || static_cast<size_t>(calendarDay) > monthProgress.size()) {
        engine::log("daily training: day %d has no entry in this month's progress; nothing marked",
                    calendarDay);
        return;
    }
    monthProgress[static_cast<size_t>(calendarDay - 1)] = 1;
    SavedState::setMonthProgress(monthProgress);
}

} // namespace daily
