// numbrel-sim [--bot N] [SCRIPT | -]: the game on the headless backend, driven by a script.
// Dumps go to standard output, one JSON object a line; logs go to standard error.
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "Bot.h"
#include "ScriptReader.h"
#include "Simulator.h"

namespace {
int usage() {
    std::cerr << "usage: numbrel-sim [--bot N] [SCRIPT | -]\n"
                 "  SCRIPT  a file of commands, '-' or nothing for standard input\n"
                 "  --bot N play N games with a greedy player and print statistics\n";
    return 2;
}
} // namespace

int main(int argc, char** argv) {
    std::string scriptPath = "-";
    long botGames = -1;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--bot" && i + 1 < argc) {
            char* end = nullptr;
            botGames = std::strtol(argv[++i], &end, 10);
            if (!end || *end != '\0' || botGames < 0 || botGames > 1000000) return usage();
        } else if (arg == "--help" || arg == "-h") {
            usage();
            return 0;
        } else if (arg.size() > 1 && arg[0] == '-' && arg != "-") {
            return usage();
        } else {
            scriptPath = arg;
        }
    }
    if (botGames >= 0) return sim::runBot(static_cast<int>(botGames), std::cout);

    std::stringstream text;
    if (scriptPath == "-") {
        text << std::cin.rdbuf();
    } else {
        std::ifstream in(scriptPath, std::ios::binary);
        if (!in) {
            std::cerr << "numbrel-sim: cannot read " << scriptPath << "\n";
            return 2;
        }
        text << in.rdbuf();
    }
    sim::ScriptError error;
    auto commands = sim::parseScript(text.str(), error);
    if (!commands) {
        std::cerr << "numbrel-sim: line " << error.line << ": " << error.message << "\n";
        return 2;
    }
    sim::Simulator simulator;
    return simulator.run(*commands, std::cout);
}
