#pragma once
// Today's date from the host, the month progress and the streak: what DailyProgress's date
// operations (DailyCalendar.cpp) share with the rest of the game.

#include <cstdint>
#include <functional>
#include <vector>

namespace engine {
class Scene;
}

namespace daily {

class DailyProgress;

/// Runs the title scene's training transition (remove the waiting overlay, then open the
/// training page, or show the host's no-internet message when calendarDateReady is false).
/// The title scene installs it; the date answers call it only while a scene tagged
/// SceneTags::title runs, passing that scene. Empty: the overlay is removed and, after a failed
/// check, the no-internet message shown, with no page to open.
extern std::function<void(engine::Scene& titleScene)> onTrainingTransition;

/// Connects the host's date answers to progress and forgets the date accepted by an earlier
/// run. Called once from GameApp's launch.
void installDailyHandlers(DailyProgress& progress);

/// Days the game gives a month: February always 28, a month outside 2..11 (also -1 and 0) 31.
int daysForMonth(int32_t month);

/// True for a real Gregorian date with a year 1..9999 (29 February only in leap years).
bool isCalendarDate(int32_t year, int32_t month, int32_t day);

/// The run of completed days (entries equal to 1) in a month's progress. With `wholeMonth` the
/// run that ends on the last entry; otherwise the run ending on entry `todayIndex`, or on the
/// day before it while today's entry is not complete. No side effects.
int32_t streakInMonth(const std::vector<int32_t>& entries, int32_t todayIndex, bool wholeMonth);

} // namespace daily
