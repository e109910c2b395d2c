/*
 * Tries the context kinds in order, making a fresh window and context for each, and hands back the
 * first pair that works. A failing kind is logged while SDL_GetError still describes the call that
 * failed, and only then is its window destroyed.
 */
#include "engine/backends/sdl/GlWindow.h"

#include "engine/core/Log.h"

namespace engine {
namespace {

struct ContextKind {
    int profile, major, minor;
    bool desktopGlsl;
    const char* name;
};

constexpr ContextKind kContexts[] = {
    {SDL_GL_CONTEXT_PROFILE_ES, 2, 0, false, "OpenGL ES 2.0"},
    {0, 2, 1, true, "OpenGL 2.1"},
};

} // namespace

bool openGlWindow(const char* title, int width, int height, Uint32 flags, GlWindow& out) {
    out = GlWindow{};
    for (const ContextKind& kind : kContexts) {
        // SDL reads these attributes when it creates the window and the context, so each round
        // sets them before SDL_CreateWindow.
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, kind.profile);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, kind.major);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, kind.minor);
        SDL_Window* window = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                                              height, flags | SDL_WINDOW_OPENGL);
        SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
        if (context) {
            out = GlWindow{window, context, kind.desktopGlsl, kind.name};
            return true;
        }
        log("desktop: no %s context: %s", kind.name, SDL_GetError());
        // The window's pixel format belongs to the context kind; start over with a new one.
        if (window) SDL_DestroyWindow(window);
    }
    return false;
}

} // namespace engine
