// numbrel-sim [--bot N | --rate FIRST LAST | --soak N | --replay RECORD] [SCRIPT | -]: the game on the
// headless backend, driven by a script. Dumps go to standard output, one JSON object a line; logs go to
// standard error.
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "Bot.h"
#include "Rate.h"
#include "ScriptReader.h"
#include "Simulator.h"
#include "Soak.h"

namespace {
// Returning 2 lets a parsing branch print the help and leave main with the bad-usage status in one
// statement, return usage().
int usage() {
    std::cerr << "usage: numbrel-sim [--bot N | --rate FIRST LAST | --soak N [--seed S] | --replay RECORD] "
                 "[SCRIPT | -]\n"
                 "  SCRIPT    a file of commands, '-' or nothing for standard input\n"
                 "  --bot N   play N games and print statistics\n"
                 "  --player greedy|strong  the bot's player (default greedy: the one-move chooser)\n"
                 "  --rate FIRST LAST  play levels FIRST..LAST and the endless modes with both players\n"
                 "            on the rules alone and print the level table\n"
                 "  --deals N  deals a level for --rate (default 10)\n"
                 "  --rollouts R, --depth D, --plies P, --think S  the strong player's rollouts per row,\n"
                 "            moves per rollout, moves fixed before the chooser (1 or 2) and seconds\n"
                 "            of thinking a move\n"
                 "  --endless-moves M  where --rate stops an endless game (default 300)\n"
                 "  --jobs J  levels --rate plays at once (default 1)\n"
                 "  --no-endless  --rate plays the campaign levels only\n"
                 "  --soak N  play N games of random input, checking the game after every frame\n"
                 "  --seed S  the soak's seed (default 1)\n"
                 "  --replay RECORD  play a game record and print its final dump\n";
    return 2;
}
} // namespace

// The whole command line is parsed before anything runs, so options may come in any order. If
// several modes are given, one runs, chosen in the order rate, bot, soak, replay, script. Bad
// arguments, unreadable input and script errors end with status 2; otherwise the chosen mode's own
// result is the exit status.
int main(int argc, char** argv) {
    std::string scriptPath = "-";
    // -1 means the option was not given. Zero can't serve for that, since --bot 0 and --soak 0 are
    // accepted and still select their mode.
    long long botGames = -1;
    long long soakGames = -1;
    long long soakSeed = 1;
    std::string replayPath;
    solver::PlayerKind player = solver::PlayerKind::Greedy;
    solver::Strength strength = solver::kDefaultStrength;
    sim::RateOptions rate;
    bool rating = false;
    // Scratch for options stored in int fields: number() writes a long long, and the range check
    // there makes the later cast lossless.
    long long value = 0;
    // A whole decimal number within [lo, hi], or false.
    auto number = [](const char* text, long long lo, long long hi, long long& out) {
        char* end = nullptr;
        // strtoll sets errno on overflow but doesn't clear it on success, so a stale value would
        // refuse a good number.
        errno = 0;
        out = std::strtoll(text, &end, 10);
        // With "12x" end stops at the x and with "abc" it stays at text, so both are refused. out
        // is written even on failure, so a caller must not use it after false.
        return end != text && *end == '\0' && errno == 0 && out >= lo && out <= hi;
    };
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // An option given last, without its value, fails this kind of test, falls through to the
        // unknown-option branch and prints the usage.
        if (arg == "--bot" && i + 1 < argc) {
            if (!number(argv[++i], 0, 1000000, botGames)) return usage();
        } else if (arg == "--player" && i + 1 < argc) {
            const std::string name = argv[++i];
            if (name != "greedy" && name != "strong") return usage();
            player = name == "strong" ? solver::PlayerKind::Strong : solver::PlayerKind::Greedy;
        } else if (arg == "--rate" && i + 2 < argc) {
            if (!number(argv[++i], 1, 99, value)) return usage();
            rate.first = static_cast<int>(value);
            if (!number(argv[++i], 1, 99, value)) return usage();
            rate.last = static_cast<int>(value);
            rating = true;
        } else if (arg == "--deals" && i + 1 < argc) {
            if (!number(argv[++i], 1, 100000, value)) return usage();
            rate.deals = static_cast<int>(value);
        } else if (arg == "--rollouts" && i + 1 < argc) {
            if (!number(argv[++i], 1, 10000, value)) return usage();
            strength.rollouts = static_cast<int>(value);
        } else if (arg == "--depth" && i + 1 < argc) {
            if (!number(argv[++i], 0, 10000, value)) return usage();
            strength.depth = static_cast<int>(value);
        } else if (arg == "--plies" && i + 1 < argc) {
            if (!number(argv[++i], 1, 2, value)) return usage();
            strength.plies = static_cast<int>(value);
        } else if (arg == "--think" && i + 1 < argc) {
            char* end = nullptr;
            const double seconds = std::strtod(argv[++i], &end);
            // The range is tested as a negated "inside" check because strtod accepts "nan": each
            // comparison with it is false, so it is refused here, while "below 0 or above 10"
            // would let it pass. argv[i] is already the value, as i moved on in the line before.
            if (end == argv[i] || *end != '\0' || !(seconds >= 0.0 && seconds <= 10.0)) return usage();
            strength.thinkSeconds = seconds;
        } else if (arg == "--endless-moves" && i + 1 < argc) {
            if (!number(argv[++i], 1, 1000000, value)) return usage();
            rate.endlessMoves = static_cast<int>(value);
        } else if (arg == "--no-endless") {
            rate.endless = false;
        } else if (arg == "--jobs" && i + 1 < argc) {
            if (!number(argv[++i], 1, 64, value)) return usage();
            rate.jobs = static_cast<int>(value);
        } else if (arg == "--soak" && i + 1 < argc) {
            if (!number(argv[++i], 0, 10000000, soakGames)) return usage();
        } else if (arg == "--seed" && i + 1 < argc) {
            // The upper bound is the largest uint32_t, so the cast into SoakOptions keeps the seed
            // unchanged.
            if (!number(argv[++i], 0, 4294967295LL, soakSeed)) return usage();
        } else if (arg == "--replay" && i + 1 < argc) {
            replayPath = argv[++i];
        } else if (arg == "--help" || arg == "-h") {
            // Same text as for an error, but the returned 2 is dropped because asking for help is
            // a success.
            usage();
            return 0;
        } else if (arg.size() > 1 && arg[0] == '-' && arg != "-") {
            // A mistyped option stops here instead of being opened as a script. A lone "-" goes on
            // to the next branch.
            return usage();
        } else {
            // With several plain arguments the last one wins.
            scriptPath = arg;
        }
    }
    if (rating) {
        // Copied only after parsing, so --depth or --rollouts count whether they stand before or
        // after --rate.
        rate.strength = strength;
        return sim::runRate(rate, std::cout, std::cerr);
    }
    if (botGames >= 0) return sim::runBot(static_cast<int>(botGames), std::cout, player, strength);
    if (soakGames >= 0) {
        sim::SoakOptions options;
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
    // The full text is parsed before a Simulator exists, so a mistake on the last line stops the
    // run before its first command.
    auto commands = sim::parseScript(text, error);
    if (!commands) {
        std::cerr << "numbrel-sim: line " << error.line << ": " << error.message << "\n";
        return 2;
    }
    sim::Simulator simulator;
    return simulator.run(*commands, std::cout);
}
