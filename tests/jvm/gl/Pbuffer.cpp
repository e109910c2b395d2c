/*
 * Holds one EGL display, surface and context in file-level variables and gives a test an offscreen
 * place to draw. open() fills them and makes the context current, swap() and close() work on them,
 * and read() takes pixels from whatever is current on the calling thread, so open() has to succeed
 * first. writePng() uses no GL and can store what read() returned.
 */
#include "Pbuffer.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES2/gl2.h>
#include <png.h>

#include <csetjmp>
#include <cstdio>

namespace testgl {
namespace {

// The display outlives close(), which drops only the surface and context, so a later open() skips
// eglInitialize.
EGLDisplay display = EGL_NO_DISPLAY;
EGLSurface surface = EGL_NO_SURFACE;
EGLContext context = EGL_NO_CONTEXT;

EGLDisplay headlessDisplay() {
    // Mesa's surfaceless platform needs no display server; the default display otherwise.
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    // A null entry point or a refused platform display both fall through to the default display.
    if (getPlatformDisplay) {
        EGLDisplay d = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        if (d != EGL_NO_DISPLAY) return d;
    }
    return eglGetDisplay(EGL_DEFAULT_DISPLAY);
}

} // namespace

bool open(int width, int height, std::string& why) {
    if (display == EGL_NO_DISPLAY) {
        display = headlessDisplay();
        if (display == EGL_NO_DISPLAY || !eglInitialize(display, nullptr, nullptr)) {
            why = "no EGL display";
            // Reset so that the next open() tries again and close() returns early instead of using
            // an uninitialized display.
            display = EGL_NO_DISPLAY;
            return false;
        }
    }
    const EGLint attributes[] = {EGL_SURFACE_TYPE,
                                 EGL_PBUFFER_BIT,
                                 EGL_RENDERABLE_TYPE,
                                 EGL_OPENGL_ES2_BIT,
                                 EGL_RED_SIZE,
                                 8,
                                 EGL_GREEN_SIZE,
                                 8,
                                 EGL_BLUE_SIZE,
                                 8,
                                 EGL_ALPHA_SIZE,
                                 8,
                                 EGL_DEPTH_SIZE,
                                 24,
                                 EGL_STENCIL_SIZE,
                                 8,
                                 EGL_NONE};
    EGLConfig config = nullptr;
    EGLint found = 0;
    // EGL reports success even when nothing matches, so the count is checked as well.
    if (!eglChooseConfig(display, attributes, &config, 1, &found) || found < 1) {
        why = "no RGBA8 / depth 24 / stencil 8 ES 2 pbuffer config";
        return false;
    }
    const EGLint size[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
    surface = eglCreatePbufferSurface(display, config, size);
    // Selects the API that eglCreateContext makes contexts for, so it comes before that call.
    eglBindAPI(EGL_OPENGL_ES_API);
    const EGLint version[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
    context = surface != EGL_NO_SURFACE ? eglCreateContext(display, config, EGL_NO_CONTEXT, version)
                                        : EGL_NO_CONTEXT;
    if (context == EGL_NO_CONTEXT || !eglMakeCurrent(display, surface, surface, context)) {
        why = "no ES 2 context on a pbuffer";
        // Also right for a half-made pair: close() destroys whichever of the two exists.
        close();
        return false;
    }
    return true;
}

void close() {
    if (display == EGL_NO_DISPLAY) return;
    // Released first, because EGL puts off destroying a surface or context that is still current.
    eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (context != EGL_NO_CONTEXT) eglDestroyContext(display, context);
    if (surface != EGL_NO_SURFACE) eglDestroySurface(display, surface);
    context = EGL_NO_CONTEXT;
    surface = EGL_NO_SURFACE;
}

void swap() {
    if (display == EGL_NO_DISPLAY || surface == EGL_NO_SURFACE) return;
    eglSwapBuffers(display, surface);
    glFinish();
}

std::vector<uint8_t> read(int width, int height) {
    const size_t row = static_cast<size_t>(width) * 4;
    std::vector<uint8_t> raw(row * static_cast<size_t>(height)), rgba(raw.size());
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
    // GL's first row is the bottom one: at height 800, output row 0 comes from raw row 799.
    for (int y = 0; y < height; ++y)
        for (size_t x = 0; x < row; ++x)
            rgba[static_cast<size_t>(y) * row + x] = raw[static_cast<size_t>(height - 1 - y) * row + x];
    for (size_t i = 3; i < rgba.size(); i += 4)
        rgba[i] = 255;
    return rgba;
}

bool writePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba) {
    // Sizes are checked before the casts, where a negative would wrap to a huge number. A 2 x 3
    // picture needs 24 bytes; extra bytes are ignored.
    if (width <= 0 || height <= 0 ||
        rgba.size() < static_cast<size_t>(width) * static_cast<size_t>(height) * 4)
        return false;
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // libpng reports errors by jumping back here with a nonzero value, so a failure in any later
    // png call also frees the structs, closes the file and returns false.
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y)
        png_write_row(png,
                      const_cast<png_bytep>(&rgba[static_cast<size_t>(y) * static_cast<size_t>(width) * 4]));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Closing flushes the last buffered bytes, so a write error may show only here.
    return std::fclose(f) == 0;
}

} // namespace testgl
