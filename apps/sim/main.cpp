// numbrel-sim [--bot N | --soak N [--seed S] | --replay RECORD] [SCRIPT | -]: the game on the headless backend,
// driven by a script. Dumps go to standard output, one JSON object a line; logs go to standard
// error.
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "Bot.h"
#include "ScriptReader.h"
#include "Simulator.h"
#include "Soak.h"

namespace {
// Writes to standard error so that standard output carries nothing but results. The 2 it returns
// is the exit code main also uses for unreadable input and script errors, apart from the 1 a soak
// gives for a broken invariant.
int usage() {
    std::cerr << "usage: numbrel-sim [--bot N | --soak N [--seed S] | --replay RECORD] [SCRIPT | -]\n"
                 "  SCRIPT    a file of commands, '-' or nothing for standard input\n"
                 "  --bot N   play N games with a greedy player and print statistics\n"
                 "  --soak N  play N games of random input, checking the game after every frame\n"
                 "  --seed S  the soak's seed (default 1)\n"
                 "  --replay RECORD  play a game record and print its final dump\n";
    return 2;
}
} // namespace

int main(int argc, char** argv) {
    std::string scriptPath = "-";
    // -1 means the option was not given: number() accepts nothing below 0 here, so --bot 0 still
    // selects the bot, with no games.
    long long botGames = -1;
    long long soakGames = -1;
    long long soakSeed = 1;
    std::string replayPath;
    // A whole decimal number within [lo, hi], or false.
    auto number = [](const char* text, long long lo, long long hi, long long& out) {
        char* end = nullptr;
        // strtoll sets errno on overflow but never clears it, so an older error would reject a
        // good number.
        errno = 0;
        out = std::strtoll(text, &end, 10);
        // An empty text leaves end at text, and "12x" leaves it at the x; both fail. out may
        // already be overwritten by then, so callers must give up on false.
        return end != text && *end == '\0' && errno == 0 && out >= lo && out <= hi;
    };
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--bot" && i + 1 < argc) {
            if (!number(argv[++i], 0, 1000000, botGames)) return usage();
        } else if (arg == "--soak" && i + 1 < argc) {
            if (!number(argv[++i], 0, 10000000, soakGames)) return usage();
        } else if (arg == "--seed" && i + 1 < argc) {
            if (!number(argv[++i], 0, 4294967295LL, soakSeed)) return usage();
        } else if (arg == "--replay" && i + 1 < argc) {
            replayPath = argv[++i];
        } else if (arg == "--help" || arg == "-h") {
            usage();
            return 0;
        } else if (arg.size() > 1 && arg[0] == '-' && arg != "-") {
            // An option missing its value lands here too: a final "--bot" fails the i + 1 < argc
            // test above. A lone "-" passes on as the script path.
            return usage();
        } else {
            scriptPath = arg;
        }
    }
    // When several modes are given, the bot wins over the soak, the soak over a replay, and a
    // replay over a script.
    if (botGames >= 0) return sim::runBot(static_cast<int>(botGames), std::cout);
    if (soakGames >= 0) {
        sim::SoakOptions options;
        // The limits checked while parsing make both casts lossless.
        options.games = static_cast<int>(soakGames);
        options.seed = static_cast<uint32_t>(soakSeed);
        return sim::runSoak(options, std::cout, std::cerr);
    }

    if (!replayPath.empty()) {
        std::string record, readError;
        if (!sim::readLimitedFile(replayPath, sim::kMaxScriptBytes, record, readError)) {
            std::cerr << "numbrel-sim: " << readError << "\n";
            return 2;
        }
        sim::Simulator simulator;
        return simulator.replay(record, replayPath, std::cout);
    }

    std::string text, readError;
    if (!sim::readLimitedFile(scriptPath, sim::kMaxScriptBytes, text, readError)) {
        std::cerr << "numbrel-sim: " << readError << "\n";
        return 2;
    }
    sim::ScriptError error;
    // The whole script is parsed before a simulator exists, so an error on its last line means
    // none of its commands run.
    auto commands = sim::parseScript(text, error);
    if (!commands) {
        std::cerr << "numbrel-sim: line " << error.line << ": " << error.message << "\n";
        return 2;
    }
    sim::Simulator simulator;
    return simulator.run(*commands, std::cout);
}
