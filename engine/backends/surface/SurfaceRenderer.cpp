/*
 * Draws the game's list into whichever EGL context is current on the calling thread. Each draw
 * compares that context with the remembered one and sets the GL renderer up again when they
 * differ. Releasing forgets the context, so the next draw starts afresh.
 */
#include "engine/backends/surface/SurfaceRenderer.h"

#include <EGL/egl.h>
#include <GLES2/gl2.h>

#include "engine/backends/gl/LinkedGl.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"

namespace engine {

SurfaceRenderer::~SurfaceRenderer() {
    release();
}

bool SurfaceRenderer::draw(const DrawList& list, Size gameSize, int surfaceWidth, int surfaceHeight) {
    void* current = eglGetCurrentContext();
    if (current == EGL_NO_CONTEXT) {
        if (!saidNoContext_)
            logAt(LogLevel::Warning, "renderer: no GL context current on this thread; not drawing");
        saidNoContext_ = true;
        return false;
    }
    saidNoContext_ = false;
    bool fresh = current != context_ || !renderer_.isReady();
    // An equal handle does not prove the same context, since EGL may reuse a destroyed one's
    // value; when a check is pending, the renderer's own objects decide.
    if (!fresh && checkContext_) fresh = !renderer_.ownsItsObjects();
    checkContext_ = false;
    if (fresh) {
        // The old context's objects went with it: forget them, never delete them here.
        renderer_.contextLost();
        context_ = current;
        if (!renderer_.init(false, linkedGlFunction)) {
            if (!saidNoRenderer_)
                logAt(LogLevel::Error, "renderer: cannot start in this GL context; not drawing");
            saidNoRenderer_ = true;
            return false;
        }
        saidNoRenderer_ = false;
        ++contextsStarted_;
        Director::get().setMaxTextureSize(renderer_.maxTextureSize());
        if (contextsStarted_ == 1)
            log("renderer: %s", renderer_.rendererName().c_str());
        else
            log("renderer: a new GL context; every texture is uploaded again");
    }
    renderer_.render(list, gameSize, surfaceWidth, surfaceHeight);
    return true;
}

void SurfaceRenderer::release() {
    // GL deletes act on the current context, so deleting under another one could destroy its
    // objects that carry the same names.
    if (context_ && renderer_.isReady() && eglGetCurrentContext() == context_)
        renderer_.shutdown();
    else
        renderer_.contextLost();
    context_ = nullptr;
    checkContext_ = false;
}

} // namespace engine
