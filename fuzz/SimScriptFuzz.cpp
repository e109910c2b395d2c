// numbrel-sim scripts: one command a line. Whatever the reader accepts, written back as a
// script, must read back as the same commands; whatever it refuses names a line of the text.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "FuzzSupport.h"
#include "ScriptReader.h"

namespace {

const char* verbOf(sim::CommandKind kind) {
    using K = sim::CommandKind;
    switch (kind) {
    case K::Seed:
        return "seed";
    case K::Size:
        return "size";
    case K::Lang:
        return "lang";
    case K::DataDir:
        return "data-dir";
    case K::HostMissing:
        return "host-missing";
    case K::Setting:
        return "setting";
    case K::Start:
        return "start";
    case K::Level:
        return "level";
    case K::Endless:
        return "endless";
    case K::Daily:
        return "daily";
    case K::Tap:
        return "tap";
    case K::Drag:
        return "drag";
    case K::Swipe:
        return "swipe";
    case K::Back:
        return "back";
    case K::Wait:
        return "wait";
    case K::Date:
        return "date";
    case K::DateFail:
        return "date-fail";
    case K::Background:
        return "background";
    case K::Foreground:
        return "foreground";
    case K::Dump:
        return "dump";
    }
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
