#pragma once
// Draws a frame's draw list with OpenGL, written to the OpenGL ES 2.0 subset (GLSL ES 1.00,
// vertex buffers, one texture unit) so the same code runs on WebGL. Quads of one texture go
// out in one draw call, regrouped across texture changes where no overlap forbids it
// (BatchPlan in RenderPlan.h).

#include <cstdint>
#include <string>
#include <vector>

#include "engine/backends/sdl/RenderPlan.h"
#include "engine/core/Types.h"
#include "engine/graphics/DrawList.h"

namespace engine {

/// Finds a GL entry point by name ("glClear"); null when there is none. The desktop passes
/// SDL_GL_GetProcAddress, the browser build a table of its WebGL functions.
using GlProcLoader = void* (*)(const char* name);

class GlRenderer {
public:
    /// Needs a current GL context. False (with a log line) when functions, shaders or buffers fail.
    bool init(bool desktopGlsl, GlProcLoader loader);
    void shutdown();
    /// Draws list in a viewport of the drawable that keeps the game's aspect (letterboxed).
    /// gameSize is the frame size the game lays itself out in (points).
    void render(const DrawList& list, Size gameSize, int drawableWidth, int drawableHeight);
    /// Draw calls of the last render().
    int lastDrawCalls() const { return drawCalls_; }
    /// Regrouping across textures is on by default; InOrder draws the list as it stands (the
    /// picture comparison in bench_desktop_picture).
    void setRegrouping(BatchPlan::Regrouping regrouping) { regrouping_ = regrouping; }
    std::string rendererName() const;
    int maxTextureSize() const;
    /// Reads the last rendered frame (RGBA rows from the top) of the viewport.
    bool readPixels(std::vector<uint8_t>& rgba, int& width, int& height);

private:
    uint32_t textureFor(const Texture* texture);

    uint32_t program_ = 0, vbo_ = 0, ibo_ = 0, white_ = 0;
    int attrPos_ = -1, attrUv_ = -1, attrColor_ = -1, uniScreen_ = -1, uniTex_ = -1;
    struct Vertex {
        float x, y, u, v;
        uint8_t r, g, b, a;
    };
    std::vector<Vertex> vertices_;
    BatchPlan plan_;
    BatchPlan::Regrouping regrouping_ = BatchPlan::Regrouping::AcrossTextures;
    int drawCalls_ = 0;
    int viewport_[4] = {0, 0, 0, 0};
};

} // namespace engine
