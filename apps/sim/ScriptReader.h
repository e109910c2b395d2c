#pragma once
// The simulator's script: one command a line, '#' starts a comment. Parsing never throws and
// never trusts the text: numbers are range-checked, every malformed line is an error naming
// its line number.

#include <optional>
#include <string>
#include <vector>

namespace sim {

enum class CommandKind {
    Seed, Size, Lang, DataDir, HostMissing, Setting, // set-up, before start
    Start,
    Level, Endless, Daily,                            // start games as the menus do
    Tap, Drag, Swipe, Back, Wait,                     // input and time
    Date, DateFail, Background, Foreground,           // host answers and life cycle
    Dump,
    Kill,                                             // the process ends at once, as the system ends it
    SaveRecord,                                       // the current game's record to a file
};

struct Command {
    CommandKind kind = CommandKind::Dump;
    int line = 0;
    std::vector<double> numbers;      // coordinates, seconds, indices
    std::vector<std::string> words;   // language, folder, methods, setting key/type/value, direction
};

struct ScriptError {
    int line = 0;
    std::string message;
};

/// Parses a whole script. On the first bad line returns nothing and fills error.
std::optional<std::vector<Command>> parseScript(const std::string& text, ScriptError& error);

/// True for the commands that must come before `start`.
bool isSetupCommand(CommandKind kind);

} // namespace sim
