#pragma once
// The renderer's GL functions in the browser build: emscripten links WebGL's functions
// directly, so the loader is a table of their addresses by name.

namespace engine {

/// The address of the WebGL-backed GL function `name` ("glClear"), or null when the renderer
/// never asked for it.
void* webGlFunction(const char* name);

} // namespace engine
