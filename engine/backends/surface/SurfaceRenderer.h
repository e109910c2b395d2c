#pragma once
// The library's drawing: the shared GL renderer into whatever GL ES context the host has made
// current on the calling thread (a surface view's render thread), through libEGL and libGLESv2
// as a phone has them.
//
// The host owns the context and may lose it (the app left, the surface went): a frame drawn in
// another context than the last re-creates the renderer there, and every texture is uploaded
// again when next drawn. A context handle may come back for a new context (the driver reuses
// freed memory), so after the host says it made its surface again (surfaceMadeAgain) the
// renderer also checks that its program is still a program in the current context.

#include <cstdint>
#include <vector>

#include "engine/backends/gl/GlRenderer.h"
#include "engine/core/DrawList.h"
#include "engine/core/Types.h"

namespace engine {

class SurfaceRenderer {
public:
    SurfaceRenderer() = default;
    ~SurfaceRenderer();
    SurfaceRenderer(const SurfaceRenderer&) = delete;
    SurfaceRenderer& operator=(const SurfaceRenderer&) = delete;

    /// Draws list (laid out in gameSize points) letterboxed into a surface of the given pixels,
    /// in the context current on this thread. False, drawing nothing, when there is none (said
    /// once until a context comes) or the renderer cannot start in it (said once a context).
    bool draw(const DrawList& list, Size gameSize, int surfaceWidth, int surfaceHeight);
    /// The host made its surface again: the context may be new even if its handle is the same.
    void surfaceMadeAgain() { checkContext_ = true; }
    /// Frees what the renderer made where its context is current on this thread; elsewhere
    /// (the host's GL thread already gone) forgets it, as the context goes with the surface.
    void release();

    /// Times the renderer was made in a new context (the first included).
    int contextsStarted() const { return contextsStarted_; }
    const GlRenderer& renderer() const { return renderer_; }
    GlRenderer& renderer() { return renderer_; }

private:
    GlRenderer renderer_;
    void* context_ = nullptr; // the EGLContext the renderer's objects live in; null before one
    bool checkContext_ = false;
    bool saidNoContext_ = false;
    bool saidNoRenderer_ = false;
    int contextsStarted_ = 0;
};

} // namespace engine
