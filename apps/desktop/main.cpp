// numbrel: the game in a window. Everything but reading the command line is in DesktopApp.
#include <SDL.h>

#include <iostream>
#include <string>
#include <vector>

#include "CommandLine.h"
#include "DesktopApp.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    desktop::DesktopOptions options;
    std::string error;
    switch (desktop::parseCommandLine(args, options, error)) {
    case desktop::ParseOutcome::Help:
        std::cout << desktop::usageText();
        return 0;
    case desktop::ParseOutcome::Error:
        std::cerr << "numbrel: " << error << "\n" << desktop::usageText();
        return 2;
    case desktop::ParseOutcome::Run:
        break;
    }
    int status = desktop::DesktopApp(options).run();
    SDL_Quit();
    return status;
}
