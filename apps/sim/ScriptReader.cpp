/*
 * Turns script text into a list of checked commands, and reads such text from a file or standard
 * input up to a limit. parseScript takes one line at a time: it strips the comment, splits the
 * rest into words, lets the verb choose the kind and the checks, then stores the command. The
 * first line that fails ends the parse and no commands are returned. Argument counts and ranges
 * are settled here, because Simulator::execute indexes numbers and words on the strength of these
 * checks.
 */
#include "ScriptReader.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>

#include "engine/core/FileUtils.h"

namespace sim {
namespace {

std::vector<std::string> splitWords(const std::string& line) {
    std::vector<std::string> words;
    std::istringstream in(line);
    std::string w;
    while (in >> w) words.push_back(w);
    return words;
}

// The whole text must be one number: strtod stops at the first character it cannot use, and
// anything left over is refused, so "12px" fails. errno has to be cleared first, since strtod sets
// it on overflow but does not reset it. The isfinite test is needed for "nan", which strtod
// accepts and which slips through both range comparisons. out is written only on success.
bool parseNumber(const std::string& text, double lo, double hi, double& out) {
    if (text.empty() || text.size() > 32) return false;
    errno = 0;
    char* end = nullptr;
    double v = std::strtod(text.c_str(), &end);
    if (errno != 0 || end != text.c_str() + text.size() || !std::isfinite(v) || v < lo || v > hi) return false;
    out = v;
    return true;
}

// The value decides, not the spelling: 5.0 passes as 5 and 5.5 does not. The type stays double,
// which holds each 32-bit integer exactly.
bool parseInteger(const std::string& text, double lo, double hi, double& out) {
    if (!parseNumber(text, lo, hi, out)) return false;
    return out == std::floor(out);
}

constexpr double kMaxCoordinate = 100000.0;
constexpr double kMaxSeconds = 100000.0;

} // namespace

// Start gives false here, so execute has to name it separately in its test for lines that need a
// running game.
bool isSetupCommand(CommandKind kind) {
    switch (kind) {
    case CommandKind::Seed:
    case CommandKind::Size:
    case CommandKind::Lang:
    case CommandKind::DataDir:
    case CommandKind::HostMissing:
    case CommandKind::Setting:
        return true;
    default:
        return false;
    }
}

std::optional<std::vector<Command>> parseScript(const std::string& text, ScriptError& error) {
    std::vector<Command> commands;
    std::istringstream in(text);
    std::string line;
    int number = 0;
    // number is captured by reference, so the error names the line being read at the time of the
    // call.
    auto fail = [&](const std::string& message) {
        error.line = number;
        error.message = message;
        return std::nullopt;
    };
    while (std::getline(in, line)) {
        ++number;
        // Checked on the raw line, before the comment is cut, so a NUL inside a comment is refused
        // too.
        if (line.find('\0') != std::string::npos) return fail("NUL byte in line");
        size_t hash = line.find('#');
        // The cut comes before any parsing, so a '#' also ends a text setting's value; there is no
        // way to quote it.
        if (hash != std::string::npos) line.erase(hash);
        auto words = splitWords(line);
        if (words.empty()) continue;
        const std::string verb = words[0];
        std::vector<std::string> args(words.begin() + 1, words.end());
        Command c;
        c.line = number;
        // Numbers are added to c one at a time, so a refused line may leave c half filled; it is
        // then dropped with the whole result.
        auto numbers = [&](size_t count, bool integers, double lo, double hi) -> bool {
            if (args.size() != count) return false;
            for (const auto& a : args) {
                double v = 0;
                if (!(integers ? parseInteger(a, lo, hi, v) : parseNumber(a, lo, hi, v))) return false;
                c.numbers.push_back(v);
            }
            return true;
        };
        bool ok = true;
        if (verb == "seed") {
            c.kind = CommandKind::Seed;
            // The top value is 2^32 - 1, the largest that execute can cast to uint32_t.
            ok = numbers(1, true, 0, 4294967295.0);
        } else if (verb == "size") {
            c.kind = CommandKind::Size;
            ok = numbers(2, true, 16, 16384);
        } else if (verb == "lang") {
            c.kind = CommandKind::Lang;
            // Only a single bad word gets this message; a wrong count falls through to the general
            // one. The word is cut to 40 characters to keep the message short.
            if (args.size() == 1 && !isLanguageCode(args[0]))
                return fail("'" + args[0].substr(0, 40) + "' is not a language code (letters, digits, '-', '_')");
            ok = args.size() == 1;
            c.words = args;
        } else if (verb == "data-dir") {
            c.kind = CommandKind::DataDir;
            ok = args.size() == 1;
            c.words = args;
        } else if (verb == "host-missing") {
            c.kind = CommandKind::HostMissing;
            ok = !args.empty();
            c.words = args;
        } else if (verb == "setting") {
            c.kind = CommandKind::Setting;
            ok = args.size() >= 3 && (args[1] == "bool" || args[1] == "int" || args[1] == "text");
            if (ok) {
                // The value is the rest of the line after the type, so texts may hold spaces.
                size_t typePos = line.find(args[1], line.find(args[0]) + args[0].size());
                // With "setting pointSize int 3" the search for the type starts after the key, so
                // the "int" inside pointSize is not taken for it, and the value is "3".
                std::string value = line.substr(typePos + args[1].size());
                size_t first = value.find_first_not_of(" \t");
                value = first == std::string::npos ? std::string() : value.substr(first);
                // '\r' is trimmed with the blanks because this value is cut from the raw line;
                // other commands take their words from splitWords, which already drops it.
                while (!value.empty() && (value.back() == ' ' || value.back() == '\t' || value.back() == '\r'))
                    value.pop_back();
                c.words = {args[0], args[1], value};
                double v = 0;
                if (args[1] == "bool") ok = value == "true" || value == "false" || value == "1" || value == "0";
                if (args[1] == "int") ok = parseInteger(value, -2147483648.0, 2147483647.0, v);
            }
        } else if (verb == "start") {
            c.kind = CommandKind::Start;
            ok = args.empty();
        } else if (verb == "level") {
            c.kind = CommandKind::Level;
            ok = numbers(1, true, 0, 98);
        } else if (verb == "endless") {
            c.kind = CommandKind::Endless;
            // The order matters: numbers[0] exists only once the count and range check has passed.
            ok = numbers(1, true, 0, 5) && (c.numbers[0] == 0 || c.numbers[0] == 3 || c.numbers[0] == 5);
        } else if (verb == "daily") {
            c.kind = CommandKind::Daily;
            ok = numbers(1, true, 1, 3);
        } else if (verb == "tap") {
            c.kind = CommandKind::Tap;
            ok = numbers(2, false, -kMaxCoordinate, kMaxCoordinate);
        } else if (verb == "drag") {
            c.kind = CommandKind::Drag;
            if (args.size() == 4) {
                ok = numbers(4, false, -kMaxCoordinate, kMaxCoordinate);
            } else if (args.size() == 5) {
                double seconds = 0;
                // The seconds have their own range, so they are checked and taken off before the
                // four coordinates are, then appended last: execute finds them at index 4.
                ok = parseNumber(args[4], 0.0, 60.0, seconds);
                args.pop_back();
                ok = ok && numbers(4, false, -kMaxCoordinate, kMaxCoordinate);
                c.numbers.push_back(seconds);
            } else {
                ok = false;
            }
        } else if (verb == "swipe") {
            c.kind = CommandKind::Swipe;
            ok = args.size() == 1 && (args[0] == "up" || args[0] == "right" || args[0] == "down" || args[0] == "left");
            c.words = args;
        } else if (verb == "back") {
            c.kind = CommandKind::Back;
            ok = args.empty();
        } else if (verb == "key") {
            c.kind = CommandKind::Key;
            ok = args.size() == 1 && isScriptKeyName(args[0]);
            c.words = args;
        } else if (verb == "hint") {
            // The hint key: the dump's "hint" then names the row the strong player would take.
            c.kind = CommandKind::Key;
            ok = args.empty();
            c.words = {"hint"};
        } else if (verb == "wait") {
            c.kind = CommandKind::Wait;
            ok = numbers(1, false, 0.0, kMaxSeconds);
        } else if (verb == "date") {
            c.kind = CommandKind::Date;
            // Any integers: the game itself must refuse impossible dates.
            ok = numbers(3, true, -2147483648.0, 2147483647.0);
        } else if (verb == "date-fail") {
            c.kind = CommandKind::DateFail;
            ok = args.empty();
        } else if (verb == "background") {
            c.kind = CommandKind::Background;
            ok = args.empty();
        } else if (verb == "foreground") {
            c.kind = CommandKind::Foreground;
            ok = args.empty();
        } else if (verb == "dump") {
            c.kind = CommandKind::Dump;
            ok = args.empty();
        } else if (verb == "kill") {
            c.kind = CommandKind::Kill;
            ok = args.empty();
        } else if (verb == "save-record") {
            c.kind = CommandKind::SaveRecord;
            ok = args.size() == 1;
            c.words = args;
        } else {
            return fail("unknown command '" + verb.substr(0, 40) + "'");
        }
        if (!ok) return fail("malformed '" + verb + "' line");
        commands.push_back(std::move(c));
    }
    return commands;
}

// keyCodeFor in Simulator.cpp maps the same nine names; one added here alone would reach the game
// as KeyCode::Unknown.
bool isScriptKeyName(const std::string& name) {
    for (const char* known : {"enter", "space", "tab", "shift-tab", "up", "down", "left", "right", "hint"})
        if (name == known) return true;
    return false;
}

bool isLanguageCode(const std::string& text) {
    if (text.empty() || text.size() > 16) return false;
    for (char c : text) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                        c == '-' || c == '_';
        if (!ok) return false;
    }
    return true;
}

bool readLimitedFile(const std::string& path, std::size_t maxBytes, std::string& text, std::string& error) {
    if (path != "-") {
        // A pipe or a device named here is the user's choice (`<(...)`), read to the limit; a FIFO
        // nobody writes to reads as empty instead of waiting for ever, a folder not at all.
        engine::FileReadOptions options;
        options.streams = true;
        int why = 0;
        switch (engine::readFileLimited(path, maxBytes, text, why, options)) {
        case engine::FileReadStatus::Read:
            return true;
        case engine::FileReadStatus::TooLarge:
            error = path + " is larger than " + std::to_string(maxBytes >> 20) +
                    " MiB; scripts are read up to that size";
            return false;
        default:
            error = "cannot read " + path;
            return false;
        }
    }
    std::istream* in = &std::cin;
    const std::string name("standard input");
    text.clear();
    char chunk[65536];
    // One byte past the limit tells a file of exactly maxBytes from a longer one.
    while (text.size() <= maxBytes && (in->read(chunk, sizeof chunk) || in->gcount() > 0))
        text.append(chunk, static_cast<std::size_t>(in->gcount()));
    // The loop normally ends with the stream's fail and end-of-file bits set, which is no error;
    // only the bad bit means that reading broke down. A last short chunk is kept because gcount is
    // above zero even though read reports failure.
    if (in->bad()) {
        error = "cannot read " + name;
        return false;
    }
    // The text may have overshot by up to one chunk; it is cleared so that the caller is not left
    // with a cut-off script.
    if (text.size() > maxBytes) {
        text.clear();
        error = name + " is larger than " + std::to_string(maxBytes >> 20) + " MiB; scripts are read up to that size";
        return false;
    }
    return true;
}

} // namespace sim
