#pragma once
// The window's state as one line of JSON, for scripts and the end-to-end test: the simulator's
// scene fields (scene, page, play-scene state, buttons), the settings store and the missing
// assets, plus what only a window has (frames drawn, draw calls, dialogs shown).

#include <string>
#include <vector>

namespace desktop {

struct WindowFacts {
    double gameSeconds = 0.0;
    unsigned long long framesDrawn = 0;
    int drawCalls = 0;
    int quads = 0;
    std::string renderer;
    std::vector<std::string> dialogs;
};

std::string stateDump(const WindowFacts& facts);

} // namespace desktop
