#include "model/LevelCatalogue.h"

#include <charconv>
#include <limits>
#include <system_error>

#include "engine/core/Log.h"
#include "model/GoalTypes.h"

namespace LevelCatalogue {

namespace {

// Two records are mended by hand: level 78 (index 77) asked for 20000 cleared rows and level 90
// (index 89) for 90000 survived tiles, goals no player can meet (their families ask 6-25 rows
// and 40-75 tiles), and since levels open one after another level 78 shut 79-99 away for good.
// They ask 20 rows and 90 tiles now; nothing else of the definition changed.
// clang-format off
constexpr std::string_view levelDefinition = "0,200000,0k0,1,0k0,200000,0k0,3000,0k8,2500,60k0,3500,0k3,2500,0k0,4000,60k8,3000,60k0,4500,0k5,3000,0k1,40,0k7,6,0k8,3500,50k0,7500,0k2,3,0k3,4500,0k5,4000,0k6,6000,0k1,40,0k7,8,0k0,10000,0k17,2500,0k10,3,60k6,7000,0k4,6000,0k7,10,0k0,13000,0k8,4000,45k2,5,0k1,50,0k3,8000,0k5,6000,0k11,4,45k0,18000,0k6,10000,0k4,7000,0k1,60,0k2,8,0k7,15,0k3,10000,0k0,20000,0k5,9000,0k1,60,0k4,8000,0k12,4000,60k0,20000,0k6,9000,0k2,10,45k7,15,0k18,51,0k3,14000,0k4,9000,0k0,25000,0k7,17,0k8,6000,45k6,10000,0k2,12,0k1,70,0k5,10000,0k3,16000,0k19,80,0k0,35000,0k11,3,25k2,15,0k6,15000,0k4,13000,0k1,75,0k0,40000,0k8,6000,45k3,20000,0k2,17,0k20,11,0k0,45000,0k4,22000,0k6,20000,0k8,8500,60k7,20,0k14,79,0k0,50000,0k5,20000,0k6,20000,0k4,30000,0k11,4,30k3,23000,0k0,50000,0k10,3,40k0,52000,0k8,10000,60k1,90,0k0,60000,0k5,25000,0k3,25000,0k7,25,0k4,30000,0k2,20,0k0,70000,0k8,11000,60k0,100000,0k";
// clang-format on
static_assert(levelDefinition.size() == 880, "the built-in definition is 880 characters");

constexpr char recordEnd = 'k';
constexpr char fieldSeparator = ',';

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

bool allDigits(std::string_view text) {
    for (char c : text)
        if (!isDigit(c)) return false;
    return true;
}

// Decimal integer with an optional leading "-", nothing else; false when it does not fit.
bool parseInteger(std::string_view text, int32_t& out) {
    if (text.empty()) return false;
    const char* end = text.data() + text.size();
    int32_t value = 0;
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc{} || ptr != end) return false;
    out = value;
    return true;
}

// Decimal number "[-]digits[.digits]" truncated toward zero. Parsed by hand: floating-point
// from_chars is missing from the browser build's standard library, and strtod follows the locale.
bool parseTruncatedDecimal(std::string_view text, int32_t& out) {
    const bool negative = !text.empty() && text.front() == '-';
    if (negative) text.remove_prefix(1);
    const size_t point = text.find('.');
    const std::string_view whole = text.substr(0, point);
    const std::string_view fraction =
        point == std::string_view::npos ? std::string_view{} : text.substr(point + 1);
    if (whole.empty() && fraction.empty()) return false;
    if (!allDigits(whole) || !allDigits(fraction)) return false;

    int64_t magnitude = 0;
    for (char c : whole) {
        magnitude = magnitude * 10 + (c - '0');
        // One past int32's largest magnitude is still a valid negative value.
        if (magnitude > int64_t{std::numeric_limits<int32_t>::max()} + 1) return false;
    }
    const int64_t value = negative ? -magnitude : magnitude;
    if (value > std::numeric_limits<int32_t>::max()) return false;
    out = static_cast<int32_t>(value);
    return true;
}

// One record without its "k": exactly three fields.
bool parseRecord(std::string_view record, LevelStruct& out) {
    std::string_view fields[3];
    size_t fieldCount = 0;
    size_t start = 0;
    while (true) {
        const size_t comma = record.find(fieldSeparator, start);
        if (fieldCount == 3) return false;
        fields[fieldCount++] = record.substr(start, comma == std::string_view::npos ? comma : comma - start);
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    if (fieldCount != 3) return false;

    LevelStruct level;
    if (!parseInteger(fields[0], level.goalType) || !GoalTypes::isValidGoalType(level.goalType)) return false;
    if (!parseInteger(fields[1], level.goalValue)) return false;
    if (!parseTruncatedDecimal(fields[2], level.goalTime)) return false;
    out = level;
    return true;
}

} // namespace

std::string_view builtInDefinition() {
    return levelDefinition;
}

ParseReport parseLevelDefinition(std::string_view text, std::vector<LevelStruct>& levels) {
    ParseReport report;
    size_t recordIndex = 0;
    size_t recordStart = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != recordEnd) continue;
        const std::string_view record = text.substr(recordStart, i - recordStart);
        recordStart = i + 1;
        // A bad record still uses up its entry, so the records after it land on their own levels.
        const size_t entry = recordIndex++;
        if (entry >= levels.size()) {
            ++report.recordsBeyondCatalogue;
        } else if (parseRecord(record, levels[entry])) {
            ++report.recordsApplied;
        } else {
            ++report.recordsSkipped;
        }
    }
    report.unterminatedTail = recordStart < text.size();

    if (!report.isClean() || recordIndex == 0) {
        engine::logAt(
            engine::LogLevel::Warning,
            "level definition: %zu record(s), %zu read, %zu malformed kept as they were, %zu beyond "
            "the %zu levels ignored%s",
            recordIndex, report.recordsApplied, report.recordsSkipped, report.recordsBeyondCatalogue,
            levels.size(),
            report.unterminatedTail ? ", unterminated text after the last record ignored" : "");
    }
    return report;
}

void buildLevels(std::vector<LevelStruct>& levels) {
    levels.assign(static_cast<size_t>(levelCount), LevelStruct{});
    parseLevelDefinition(levelDefinition, levels);
}

int32_t chooseABLevelPath(int32_t /*value*/) {
    return 1;
}

std::string getLevelPathSuffixCode() {
    return "A";
}

} // namespace LevelCatalogue
