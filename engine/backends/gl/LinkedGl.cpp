#include "engine/backends/gl/LinkedGl.h"

#include <GLES2/gl2.h>

#include <cstring>

namespace engine {

void* linkedGlFunction(const char* name) {
    // The same list the renderer fetches, so the two cannot drift apart.
#define NUMBREL_GL(ret, fn, args)                                                                            \
    if (std::strcmp(name, "gl" #fn) == 0) return reinterpret_cast<void*>(&gl##fn);
#include "engine/backends/gl/GlFunctions.inc"
#undef NUMBREL_GL
    return nullptr;
}

} // namespace engine
