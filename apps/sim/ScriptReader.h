#pragma once
// The simulator's script: one command a line, '#' starts a comment. Parsing never throws and
// never trusts the text: numbers are range-checked, every malformed line is an error naming
// its line number.

#include <cstddef>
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
    Key,                                              // a keyboard key pressed and let go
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

/// The keys a `key` line may name: enter, space, tab, shift-tab, up, down, left, right, hint.
bool isScriptKeyName(const std::string& name);

/// A language tag such as "en", "zh-CN" or "pt_BR": letters, digits, '-' and '_', 1..16 long.
/// It names a strings file, so nothing that could lead out of the strings folder passes.
bool isLanguageCode(const std::string& text);

/// Longest script (or replay) read, in bytes: far beyond any real one, and a bound on what a
/// path such as /dev/zero could make us hold.
inline constexpr std::size_t kMaxScriptBytes = 4u << 20;

/// The whole of the file at path ('-': standard input), up to maxBytes. False with a message
/// ("cannot read X", "X is larger than 4 MiB") when it cannot be read or is longer.
bool readLimitedFile(const std::string& path, std::size_t maxBytes, std::string& text, std::string& error);

} // namespace sim
