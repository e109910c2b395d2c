/*
 * Turns the program's arguments into a DesktopOptions, or into an error text naming the option at
 * fault. parseCommandLine walks the list once from left to right and hands number and size values
 * to small parsers that write their result only when the whole text is valid. It stops at the
 * first bad argument, so options read before that one stay set in the caller's struct. Nothing is
 * kept between calls; an option given twice takes its last value.
 */
#include "CommandLine.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "ScriptReader.h"

namespace desktop {
namespace {

constexpr int kMinSide = 64;
constexpr int kMaxSide = 16384;
// 604800 seconds, one week; parseSeconds accepts this value itself but nothing above it.
constexpr double kMaxSeconds = 7 * 24 * 3600.0;

// Accepts plain decimal digits with a value from lo to hi, both ends included; out is untouched on
// failure.
bool parseWhole(const std::string& text, long long lo, long long hi, long long& out) {
    if (text.empty() || text.size() > 20) return false;
    // strtoll would skip leading blanks and take a sign, so " 64" and "+64" have to be refused
    // here.
    for (char c : text)
        if (c < '0' || c > '9') return false;
    // strtoll sets errno on overflow but never clears it; a stale value would make a good number
    // fail below.
    errno = 0;
    char* end = nullptr;
    long long v = std::strtoll(text.c_str(), &end, 10);
    // Twenty nines pass the length and digit checks but overflow a long long; errno catches that.
    if (errno != 0 || end != text.c_str() + text.size() || v < lo || v > hi) return false;
    out = v;
    return true;
}

bool parseSeconds(const std::string& text, double& out) {
    if (text.empty() || text.size() > 32) return false;
    errno = 0;
    char* end = nullptr;
    double v = std::strtod(text.c_str(), &end);
    // strtod also reads "inf" and "nan". The range tests are both false for a NaN, so isfinite has
    // to refuse it. Comparing end with the text's end turns down trailing characters, as in "5s".
    if (errno != 0 || end != text.c_str() + text.size() || !std::isfinite(v) || v < 0 || v > kMaxSeconds)
        return false;
    out = v;
    return true;
}

} // namespace

bool parseWindowSize(const std::string& text, engine::Size& size) {
    // Splits at the first 'x'. "540x960x2" leaves "960x2" as the height, which fails the digit
    // check, and "x960" fails on its empty width.
    const size_t x = text.find('x');
    if (x == std::string::npos) return false;
    long long w = 0, h = 0;
    if (!parseWhole(text.substr(0, x), kMinSide, kMaxSide, w) ||
        !parseWhole(text.substr(x + 1), kMinSide, kMaxSide, h))
        return false;
    // Both sides are known to be good by now, so a failed call leaves the caller's size as it was.
    // Whole numbers up to 16384 are exact in a float.
    size = engine::Size(static_cast<float>(w), static_cast<float>(h));
    return true;
}

bool isLanguageCode(const std::string& text) {
    // One rule for the command line, the environment's locale and a script's "lang" line.
    return sim::isLanguageCode(text);
}

std::string usageText() {
    // The literals join into one string, so each output line needs its own \n. The default size
    // repeats the initial windowSize in DesktopOptions; change both together.
    return "usage: numbrel [options]\n"
           "  --size WxH                 window size at start (default 540x960); the game lays itself\n"
           "                             out in it, a later resize scales the picture\n"
           "  --data-dir DIR             settings and progress (default $XDG_DATA_HOME/numbrel,\n"
           "                             else ~/.local/share/numbrel)\n"
           "  --lang CODE                language, e.g. en, de, zh-CN (default from the locale)\n"
           "  --seed N                   seed of the game's random numbers (default: a new one each run)\n"
           "  --fullscreen               fill the screen\n"
           "  --mute                     no sound\n"
           "  --screenshot-after S PATH  write the frame drawn after S seconds of play to PATH (PNG)\n"
           "  --script FILE              replay a numbrel-sim script in the window; the run ends with it\n"
           "  --replay FILE              play a game record (one of replays/ in the data folder) in\n"
           "                             the window, on a scratch data folder unless --data-dir is given\n"
           "  --shot-at-dumps PREFIX     with --script, each dump also writes the next frame to\n"
           "                             PREFIX-001.png, PREFIX-002.png, ... (the script waits for it)\n"
           "  --exit-after S             end the run after S seconds\n"
           "  --help                     this text\n"
           "Keys: arrows, WASD or hjkl swipe on the board; Escape or Backspace is the Back key;\n"
           "on the menus and panels the arrows move a focus to the nearest button that way, Tab and\n"
           "Shift+Tab go round; Enter or Space presses it (with nothing focused: the page's main\n"
           "action, such as START, next or resume, or on with the tutorial's text).\n"
           "One numbrel runs per data folder. Exit status: 0, 1 the game cannot start, 2 a script that\n"
           "cannot be read or run, 3 another numbrel uses the data folder, 4 the screenshot was not "
           "written.\n";
}

ParseOutcome parseCommandLine(const std::vector<std::string>& args, DesktopOptions& options,
                              std::string& error) {
    // Fills error and gives back the Error outcome, so a branch can report a missing value in one
    // return statement.
    auto missing = [&](const std::string& option, const char* what) {
        error = option + " needs " + what;
        return ParseOutcome::Error;
    };
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        const bool hasNext = i + 1 < args.size();
        if (arg == "--help" || arg == "-h") {
            // Help wins over whatever follows it, but a bad argument before it has already
            // returned Error.
            return ParseOutcome::Help;
        } else if (arg == "--size") {
            if (!hasNext) return missing(arg, "WxH");
            // The ++i steps onto the value, so args[i] in the message below is the value and no
            // longer the option.
            if (!parseWindowSize(args[++i], options.windowSize)) {
                error = "--size: '" + args[i] + "' is not WxH with sides of 64 to 16384";
                return ParseOutcome::Error;
            }
            // Tells a size that was asked for from the default, even when both are 540x960;
            // DesktopApp lets a script, a replay or the remembered window place set the size only
            // while this is false.
            options.windowSizeGiven = true;
        } else if (arg == "--data-dir") {
            // hasNext is tested first so that args[i + 1] exists. An empty folder is refused
            // because an empty dataDir means the default one.
            if (!hasNext || args[i + 1].empty()) return missing(arg, "a folder");
            options.dataDir = args[++i];
        } else if (arg == "--lang") {
            if (!hasNext) return missing(arg, "a language code");
            if (!isLanguageCode(args[++i])) {
                error = "--lang: '" + args[i] + "' is not a language code";
                return ParseOutcome::Error;
            }
            // DesktopApp checks a language taken from the locale but uses this one as it stands,
            // so it must pass the check before it is stored.
            options.language = args[i];
        } else if (arg == "--seed") {
            long long seed = 0;
            if (!hasNext) return missing(arg, "a number");
            if (!parseWhole(args[++i], 0, 4294967295LL, seed)) {
                error = "--seed: '" + args[i] + "' is not a number from 0 to 4294967295";
                return ParseOutcome::Error;
            }
            // The range check above makes this cast lossless.
            options.seed = static_cast<uint32_t>(seed);
        } else if (arg == "--fullscreen") {
            options.fullscreen = true;
        } else if (arg == "--mute") {
            options.mute = true;
        } else if (arg == "--screenshot-after") {
            double seconds = 0;
            // Two values must follow: with the option at index 0, a list of two gives 2 >= 2 and
            // is refused, while a list of three passes.
            if (i + 2 >= args.size()) return missing(arg, "SECONDS and PATH");
            if (!parseSeconds(args[i + 1], seconds) || args[i + 2].empty()) {
                error = "--screenshot-after: '" + args[i + 1] + "' is not a number of seconds";
                return ParseOutcome::Error;
            }
            options.screenshotAfter = seconds;
            options.screenshotPath = args[i + 2];
            // The values were read by offset with i still on the option; this skips both, and the
            // loop's own ++i moves to the next argument.
            i += 2;
        } else if (arg == "--replay") {
            if (!hasNext || args[i + 1].empty()) return missing(arg, "a file");
            options.replayPath = args[++i];
        } else if (arg == "--script") {
            if (!hasNext || args[i + 1].empty()) return missing(arg, "a file");
            options.scriptPath = args[++i];
        } else if (arg == "--shot-at-dumps") {
            if (!hasNext || args[i + 1].empty()) return missing(arg, "a file name prefix");
            options.dumpShotPrefix = args[++i];
        } else if (arg == "--exit-after") {
            double seconds = 0;
            if (!hasNext) return missing(arg, "a number of seconds");
            if (!parseSeconds(args[++i], seconds)) {
                error = "--exit-after: '" + args[i] + "' is not a number of seconds";
                return ParseOutcome::Error;
            }
            // Zero is a real value here: the optional is then set, and DesktopApp begins to finish
            // at its first frame.
            options.exitAfter = seconds;
        } else {
            error = "unknown argument '" + arg + "'";
            return ParseOutcome::Error;
        }
    }
    return ParseOutcome::Run;
}

} // namespace desktop
