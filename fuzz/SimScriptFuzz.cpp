// numbrel-sim scripts: one command a line. Whatever the reader accepts, written back as a
// script, must read back as the same commands; whatever it refuses names a line of the text.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include "FuzzSupport.h"
#include "ScriptReader.h"

namespace {

const char* verbOf(sim::CommandKind kind) {
    using K = sim::CommandKind;
    static const std::pair<K, const char*> verbs[] = {
        {K::Seed, "seed"},
        {K::Size, "size"},
        {K::Lang, "lang"},
        {K::DataDir, "data-dir"},
        {K::HostMissing, "host-missing"},
        {K::Setting, "setting"},
        {K::Start, "start"},
        {K::Level, "level"},
        {K::Endless, "endless"},
        {K::Daily, "daily"},
        {K::Tap, "tap"},
        {K::Drag, "drag"},
        {K::Swipe, "swipe"},
        {K::Back, "back"},
        {K::Wait, "wait"},
        {K::Date, "date"},
        {K::DateFail, "date-fail"},
        {K::Background, "background"},
        {K::Foreground, "foreground"},
        {K::Dump, "dump"},
        {K::Kill, "kill"},
        {K::SaveRecord, "save-record"},
        {K::Key, "key"},
    };
    for (const auto& [k, verb] : verbs)
        if (k == kind) return verb;
    return "?";
}

// Exact text for a number: whole numbers plainly, others in hexadecimal floating point, which
// strtod reads back to the same bits.
std::string numberText(double value) {
    char text[64];
    if (value == std::floor(value) && std::fabs(value) < 1e15)
        std::snprintf(text, sizeof text, "%.0f", value);
    else
        std::snprintf(text, sizeof text, "%a", value);
    return text;
}

std::string rewrite(const std::vector<sim::Command>& commands) {
    std::string script;
    for (const sim::Command& command : commands) {
        script += verbOf(command.kind);
        // Numbers keep the order of the line (a drag's optional duration is its fifth).
        for (double number : command.numbers)
            script += " " + numberText(number);
        for (const std::string& word : command.words)
            script += " " + word;
        script += "\n";
    }
    return script;
}

bool sameNumbers(const std::vector<double>& a, const std::vector<double>& b) {
    return a.size() == b.size() &&
           (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::quietLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(fuzz::asText(data, size));
    sim::ScriptError error;
    const auto commands = sim::parseScript(text, error);
    const auto lines = static_cast<int>(std::count(text.begin(), text.end(), '\n')) + 1;
    if (!commands) {
        FUZZ_CHECK(error.line >= 1 && error.line <= lines);
        FUZZ_CHECK(!error.message.empty());
        return 0;
    }
    int previousLine = 0;
    for (const sim::Command& command : *commands) {
        FUZZ_CHECK(command.line > previousLine && command.line <= lines);
        previousLine = command.line;
        for (double number : command.numbers)
            FUZZ_CHECK(std::isfinite(number));
    }

    sim::ScriptError againError;
    const auto again = sim::parseScript(rewrite(*commands), againError);
    FUZZ_CHECK(again.has_value());
    FUZZ_CHECK(again->size() == commands->size());
    for (size_t i = 0; i < commands->size(); ++i) {
        const sim::Command& a = (*commands)[i];
        const sim::Command& b = (*again)[i];
        FUZZ_CHECK(a.kind == b.kind);
        FUZZ_CHECK(sameNumbers(a.numbers, b.numbers));
        FUZZ_CHECK(a.words == b.words);
    }
    return 0;
}
