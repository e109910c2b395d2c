#pragma once
// A window with an OpenGL context of the first kind the display offers: OpenGL ES 2.0 first
// (what the browser build has too), then desktop GL 2.1. The game's window, the window
// benchmarks and the GL tests all open theirs this way.

#include <SDL.h>

namespace engine {

struct GlWindow {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    bool desktopGlsl = false;  ///< the context takes desktop GLSL (else GLSL ES)
    const char* kindName = ""; ///< "OpenGL ES 2.0" or "OpenGL 2.1"
};

/// Opens a centred window of the size and flags (SDL_WINDOW_OPENGL is added) with the first
/// context kind that works; GL attributes set before the call stay. Each kind that fails is
/// logged. False, with nothing left open, when none works.
bool openGlWindow(const char* title, int width, int height, Uint32 flags, GlWindow& out);

} // namespace engine
