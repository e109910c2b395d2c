// The date the host answers: three numbers that may be anything. The game's calendar check is
// compared with the standard library's Gregorian calendar.
#include <chrono>
#include <cstring>

#include "FuzzSupport.h"
#include "saved/SavedState.h"
#include "daily/DailyCalendar.h"

namespace {

int32_t readInt32(const uint8_t* bytes) {
    uint32_t bits = 0;
    for (int i = 0; i < 4; ++i)
        bits |= static_cast<uint32_t>(bytes[i]) << (8 * i);
    return static_cast<int32_t>(bits);
}

bool referenceIsDate(int32_t year, int32_t month, int32_t day) {
    // The chrono types keep only the low bits of what they are given: range-check first.
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > 31) return false;
    const std::chrono::year_month_day date{std::chrono::year{year},
                                           std::chrono::month{static_cast<unsigned>(month)},
                                           std::chrono::day{static_cast<unsigned>(day)}};
    return date.ok();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::quietLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 12) return 0;
    const int32_t year = readInt32(data);
    const int32_t month = readInt32(data + 4);
    const int32_t day = readInt32(data + 8);

    const bool isDate = daily::isCalendarDate(year, month, day);
    FUZZ_CHECK(isDate == referenceIsDate(year, month, day));

    const int days = daily::daysForMonth(month);
    FUZZ_CHECK(days == 28 || days == 30 || days == 31);
    if (month >= 1 && month <= 12 && month != 2) {
        const auto last = std::chrono::year_month_day_last{
            std::chrono::year{2001},
            std::chrono::month_day_last{std::chrono::month{static_cast<unsigned>(month)}}};
        FUZZ_CHECK(static_cast<unsigned>(last.day()) == static_cast<unsigned>(days));
    }

    // Whatever the host said, the stored text keeps its eight digits; a real date comes back.
    const std::string text = SavedState::formatDateText(year, month, day);
    FUZZ_CHECK(text.size() == 8);
    if (isDate) FUZZ_CHECK(SavedState::parseDateText(text) == (SavedState::StoredDate{year, month, day}));
    return 0;
}
