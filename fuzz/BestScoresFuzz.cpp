// The best scores in the games-services records file: decimal text per leaderboard. A score
// read is exactly the number the text spells (checked against our own reading of the digits),
// written back reads back the same, and meeting another process's value keeps the better one.
#include <climits>
#include <string>

#include "FuzzSupport.h"
#include "engine/services/LocalGamesServices.h"

namespace {

// The text as a decimal int64 ("-" allowed, no "+", no spaces), by hand.
bool referenceScore(const std::string& text, int64_t& value) {
    size_t i = 0;
    const bool negative = !text.empty() && text[0] == '-';
    if (negative) i = 1;
    if (i == text.size()) return false;
    __int128 total = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        total = total * 10 + (text[i] - '0');
        if (total > static_cast<__int128>(INT64_MAX) + 1) return false;
    }
    if (negative) total = -total;
    if (total > INT64_MAX || total < INT64_MIN) return false;
    value = static_cast<int64_t>(total);
    return true;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::quietLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input(fuzz::asText(data, size));
    // Two values, ours and the one on disk, one a line.
    const size_t cut = input.find('\n');
    const std::string mine = input.substr(0, cut);
    const std::string theirs = cut == std::string::npos ? std::string() : input.substr(cut + 1);
    using engine::LocalGamesServices;
    int64_t a = 0, b = 0, expected = 0;
    const bool readA = LocalGamesServices::parseBestScore(mine, a);
    FUZZ_CHECK(readA == referenceScore(mine, expected));
    if (readA) {
        FUZZ_CHECK(a == expected);
        int64_t again = 0;
        FUZZ_CHECK(LocalGamesServices::parseBestScore(std::to_string(a), again) && again == a);
    }
    const bool readB = LocalGamesServices::parseBestScore(theirs, b);
    const engine::SettingsValue merged = LocalGamesServices::mergeRecord(
        "best/classic", engine::SettingsValue(mine), engine::SettingsValue(theirs));
    const std::string* kept = std::get_if<std::string>(&merged);
    FUZZ_CHECK(kept != nullptr);
    // The better of two readable scores; ours whenever either does not read.
    FUZZ_CHECK(*kept == ((readA && readB && b > a) ? theirs : mine));
    // A value of another type never takes a score's place, nor a score an unlock's.
    const engine::SettingsValue odd = LocalGamesServices::mergeRecord(
        "best/classic", engine::SettingsValue(mine), engine::SettingsValue(int32_t{7}));
    FUZZ_CHECK(odd == engine::SettingsValue(mine));
    const engine::SettingsValue unlock = LocalGamesServices::mergeRecord(
        "achievement/" + mine, engine::SettingsValue(!mine.empty()), engine::SettingsValue(theirs));
    FUZZ_CHECK(unlock == engine::SettingsValue(!mine.empty()));
    return 0;
}
