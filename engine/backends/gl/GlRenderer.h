#pragma once
// Draws a frame's draw list with OpenGL, written to the OpenGL ES 2.0 subset (GLSL ES 1.00,
// vertex buffers, one texture unit) so the same code runs on WebGL. Quads of one texture go
// out in one draw call, regrouped across texture changes where no overlap forbids it
// (BatchPlan in RenderPlan.h).
//
// Texture names live as long as their engine::Texture: a texture that goes hands its name to
// the renderer (TextureHandleReleaser), which deletes it at the start of the next frame, with
// the context current. A lost context (the browser's WebGL) takes every name with it: the
// renderer forgets them without a GL call, and once started again it uploads each texture anew
// from its pixels the next time it is drawn.

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/backends/gl/RenderPlan.h"
#include "engine/core/DrawList.h"
#include "engine/core/Types.h"
#include "engine/graphics/Texture.h"

namespace engine {

/// Finds a GL entry point by name ("glClear"); null when there is none. The desktop passes
/// SDL_GL_GetProcAddress, the browser build and the phone library linkedGlFunction.
using GlProcLoader = void* (*)(const char* name);

class GlRenderer {
public:
    GlRenderer();
    ~GlRenderer();
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    /// Needs a current GL context. False (with a log line) when functions, shaders or buffers
    /// fail. After shutdown() or contextLost() it starts again from nothing: every texture drawn
    /// from then on is uploaded again.
    bool init(bool desktopGlsl, GlProcLoader loader);
    /// Needs the context current: deletes the program, the buffers and every texture name this
    /// renderer made. Textures that go afterwards call nothing.
    void shutdown();
    /// The context is gone and its objects with it: forgets them all without calling GL.
    /// render() draws nothing until init() succeeds again.
    void contextLost();
    bool isReady() const { return program_ != 0; }
    /// Needs a context current: whether it is the one this renderer was made in, as far as GL
    /// can tell (its program is a program there). A new context with an old one's handle is not.
    bool ownsItsObjects() const;
    /// Draws list in a viewport of the drawable that keeps the game's aspect (letterboxed).
    /// gameSize is the frame size the game lays itself out in (points).
    void render(const DrawList& list, Size gameSize, int drawableWidth, int drawableHeight);
    /// The colour of the bars beside a letterboxed picture (black by default).
    void setBarColour(Color3B colour) { barColour_ = colour; }
    /// Draw calls of the last render().
    int lastDrawCalls() const { return drawCalls_; }
    /// Regrouping across textures is on by default; InOrder draws the list as it stands (the
    /// picture comparison in bench_desktop_picture).
    void setRegrouping(BatchPlan::Regrouping regrouping) { regrouping_ = regrouping; }
    std::string rendererName() const;
    int maxTextureSize() const;
    /// Reads the last rendered frame (RGBA rows from the top) of the viewport.
    bool readPixels(std::vector<uint8_t>& rgba, int& width, int& height);

    /// Texture names made for textures and not yet deleted (names of dropped textures wait
    /// here until the next frame).
    size_t textureNamesHeld() const { return textureNames_.size(); }
    /// Uploads of texture pixels since the renderer was made (a replaced picture, a texture
    /// drawn again after a lost context count again).
    uint64_t textureUploads() const { return textureUploads_; }

private:
    class DroppedNames;

    uint32_t textureFor(const Texture* texture);
    void deleteDroppedTextures();

    uint32_t program_ = 0, vbo_ = 0, ibo_ = 0, white_ = 0;
    int attrPos_ = -1, attrUv_ = -1, attrColor_ = -1, uniScreen_ = -1, uniTex_ = -1, uniWhiteAlpha_ = -1;
    struct Vertex {
        float x, y, u, v;
        uint8_t r, g, b, a;
    };
    std::vector<Vertex> vertices_;
    BatchPlan plan_;
    BatchPlan::Regrouping regrouping_ = BatchPlan::Regrouping::AcrossTextures;
    int drawCalls_ = 0;
    int viewport_[4] = {0, 0, 0, 0};
    Color3B barColour_{0, 0, 0};
    // Handed to every texture uploaded while this context lives; a new one after each restart,
    // so textures holding the old one know their names are stale.
    std::shared_ptr<TextureHandleReleaser> releaser_;
    DroppedNames* dropped_ = nullptr;           // releaser_'s own type
    std::unordered_set<uint32_t> textureNames_; // names made for textures in this context
    std::vector<uint32_t> deleting_;            // reused each frame
    uint64_t textureUploads_ = 0;
};

} // namespace engine
