#pragma once
// The renderer's GL functions where they are linked in (the browser's WebGL through
// emscripten, the phone library's libGLESv2): the loader is a table of their addresses by name.

namespace engine {

/// The address of the linked GL function `name` ("glClear"), or null when the renderer never
/// asked for it.
void* linkedGlFunction(const char* name);

} // namespace engine
