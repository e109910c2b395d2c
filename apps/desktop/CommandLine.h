#pragma once
// numbrel's command line. Parsing never trusts the text: numbers are range-checked and the
// language code is limited to the characters a language tag has, since it names a file.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Types.h"

namespace desktop {

struct DesktopOptions {
    engine::Size windowSize{540, 960};
    bool windowSizeGiven = false;
    std::string dataDir;  ///< empty: the XDG data folder
    std::string language; ///< empty: from the environment's locale
    std::optional<uint32_t> seed;
    bool fullscreen = false;
    bool mute = false;
    std::optional<double> screenshotAfter; ///< game seconds
    std::string screenshotPath;
    std::string scriptPath;
    std::string replayPath; ///< a game record to play in the window
    /// With a script: each dump line also writes the next frame drawn to PREFIX-NNN.png.
    std::string dumpShotPrefix;
    std::optional<double> exitAfter; ///< seconds of running
    // Not on the command line: benchmarks run the game as fast as it goes.
    bool vsync = true;
    bool capFrameRate = true;
};

enum class ParseOutcome { Run, Help, Error };

/// Reads the arguments after the program name. On Error, `error` says which one and why.
ParseOutcome parseCommandLine(const std::vector<std::string>& args, DesktopOptions& options,
                              std::string& error);
std::string usageText();

/// "540x960" -> 540 x 960; each side 64..16384.
bool parseWindowSize(const std::string& text, engine::Size& size);
/// A language tag such as "en", "zh-CN" or "pt_BR": letters, digits, '-' and '_', 1..16 long.
bool isLanguageCode(const std::string& text);

} // namespace desktop
