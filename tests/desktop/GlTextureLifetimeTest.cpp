// The window renderer's texture names in a real GL context on a virtual X server: a texture
// that goes has its name deleted at the start of the next frame (not in its destructor, not
// while anything still holds the texture, never twice), a purged cache and an outline-font
// label's glyph pages free theirs, a shut-down renderer frees everything it made and is never
// called again, and after a lost context every texture is uploaded anew under a new name while
// the old names are left alone. Every name GL hands out and takes back is recorded through the
// loader the renderer is given. Skipped only where there is no Xvfb or no GL context.
#include <gtest/gtest.h>

#ifdef NUMBREL_HAVE_DESKTOP

#include <GLES2/gl2.h>
#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "VirtualDisplay.h"
#include "engine/backends/gl/GlRenderer.h"
#include "engine/backends/sdl/GlWindow.h"
#include "engine/core/DrawList.h"
#include "engine/graphics/Label.h"
#include "engine/graphics/OutlineFont.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/TextureCache.h"

namespace {

using engine::Color4B;
using engine::DrawList;

constexpr int kSide = 64; // the window, the drawable and the game are this square

// What GL handed out and took back, through the functions the renderer was given.
struct GlRecord {
    std::set<GLuint> alive;       // texture names made and not yet deleted
    std::vector<GLuint> deleted;  // every name deleted, in order
    std::vector<GLuint> notAlive; // deleted though not alive: twice, or never made
    void(GL_APIENTRY* gen)(GLsizei, GLuint*) = nullptr;
    void(GL_APIENTRY* remove)(GLsizei, const GLuint*) = nullptr;
    GLboolean(GL_APIENTRY* isTexture)(GLuint) = nullptr;
};
GlRecord gl;

void GL_APIENTRY recordGen(GLsizei n, GLuint* names) {
    gl.gen(n, names);
    for (GLsizei i = 0; i < n; ++i)
        gl.alive.insert(names[i]);
}

void GL_APIENTRY recordDelete(GLsizei n, const GLuint* names) {
    for (GLsizei i = 0; i < n; ++i) {
        if (gl.alive.erase(names[i]) == 0) gl.notAlive.push_back(names[i]);
        gl.deleted.push_back(names[i]);
    }
    gl.remove(n, names);
}

void* recordingLoader(const char* name) {
    if (std::strcmp(name, "glGenTextures") == 0) return reinterpret_cast<void*>(&recordGen);
    if (std::strcmp(name, "glDeleteTextures") == 0) return reinterpret_cast<void*>(&recordDelete);
    return SDL_GL_GetProcAddress(name);
}

std::shared_ptr<engine::Texture> solid(const char* name, uint8_t r, uint8_t g, uint8_t b) {
    std::vector<uint8_t> rgba(4 * 4 * 4);
    for (size_t i = 0; i < rgba.size(); i += 4) {
        rgba[i] = r;
        rgba[i + 1] = g;
        rgba[i + 2] = b;
        rgba[i + 3] = 255;
    }
    return std::make_shared<engine::Texture>(name, 4, 4, std::move(rgba));
}

// A quad over the columns [x0, x1) of the game's square, the whole texture on it.
void addQuad(DrawList& list, const engine::Texture* texture, float x0, float x1) {
    engine::Quad q;
    q.texture = texture;
    q.color = Color4B(255, 255, 255, 255);
    const float y0 = 0, y1 = kSide;
    q.corners[0] = {x0, y0, 0, 1};
    q.corners[1] = {x1, y0, 1, 1};
    q.corners[2] = {x0, y1, 0, 0};
    q.corners[3] = {x1, y1, 1, 0};
    list.add(q);
}

struct Rgb {
    int r, g, b;
    bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
};
std::ostream& operator<<(std::ostream& out, const Rgb& c) {
    return out << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}
constexpr Rgb kRed{255, 0, 0}, kGreen{0, 255, 0}, kBlue{0, 0, 255}, kYellow{255, 255, 0};

class GlTextureNames : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        display_ = new testproc::VirtualDisplay();
        if (!display_->start(problem_)) return stopDisplay();
        const char* old = std::getenv("DISPLAY");
        hadDisplay_ = old != nullptr;
        if (old) oldDisplay_ = old;
        setenv("DISPLAY", display_->display().c_str(), 1);
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            problem_ = std::string("SDL video does not start: ") + SDL_GetError();
            return stopDisplay();
        }
        // A window as the game's backend opens one.
        engine::GlWindow made;
        if (engine::openGlWindow("textures", kSide, kSide, 0, made)) {
            window_ = made.window;
            context_ = made.context;
            desktopGlsl_ = made.desktopGlsl;
        }
        if (!context_) {
            problem_ = std::string("no GL context: ") + SDL_GetError();
            return stopDisplay();
        }
        gl.gen = reinterpret_cast<decltype(gl.gen)>(SDL_GL_GetProcAddress("glGenTextures"));
        gl.remove = reinterpret_cast<decltype(gl.remove)>(SDL_GL_GetProcAddress("glDeleteTextures"));
        gl.isTexture = reinterpret_cast<decltype(gl.isTexture)>(SDL_GL_GetProcAddress("glIsTexture"));
        if (!gl.gen || !gl.remove || !gl.isTexture) {
            problem_ = "GL has no texture functions";
            return stopDisplay();
        }
    }
    static void TearDownTestSuite() { stopDisplay(); }
    static void stopDisplay() {
        if (context_) SDL_GL_DeleteContext(context_);
        if (window_) SDL_DestroyWindow(window_);
        context_ = nullptr;
        window_ = nullptr;
        if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_QuitSubSystem(SDL_INIT_VIDEO);
        if (hadDisplay_)
            setenv("DISPLAY", oldDisplay_.c_str(), 1);
        else
            unsetenv("DISPLAY");
        if (display_) display_->stop();
        delete display_;
        display_ = nullptr;
    }

    void SetUp() override {
        if (!context_) GTEST_SKIP() << "no GL window: " << problem_;
        gl.alive.clear();
        gl.deleted.clear();
        gl.notAlive.clear();
        renderer = std::make_unique<engine::GlRenderer>();
        ASSERT_TRUE(renderer->init(desktopGlsl_, recordingLoader));
    }
    void TearDown() override {
        if (!context_) return;
        if (renderer) renderer->shutdown();
        renderer.reset();
        EXPECT_EQ(gl.notAlive, std::vector<GLuint>()) << "names deleted twice or never made";
    }

    void render(const DrawList& list) { renderer->render(list, engine::Size(kSide, kSide), kSide, kSide); }
    /// The colour drawn at window pixel (x, y from the top) in the last frame.
    Rgb pixelAt(int x, int y) {
        std::vector<uint8_t> rgba;
        int w = 0, h = 0;
        if (!renderer->readPixels(rgba, w, h) || x >= w || y >= h) return {-1, -1, -1};
        const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4;
        return {rgba[i], rgba[i + 1], rgba[i + 2]};
    }
    Rgb left() { return pixelAt(kSide / 4, kSide / 2); }
    Rgb right() { return pixelAt(kSide * 3 / 4, kSide / 2); }
    static bool isTexture(GLuint name) { return gl.isTexture(name) == GL_TRUE; }
    /// Names deleted since mark (an index into gl.deleted).
    static std::set<GLuint> deletedSince(size_t mark) {
        return std::set<GLuint>(gl.deleted.begin() + static_cast<std::ptrdiff_t>(mark), gl.deleted.end());
    }

    std::unique_ptr<engine::GlRenderer> renderer;

    static testproc::VirtualDisplay* display_;
    static std::string problem_, oldDisplay_;
    static bool hadDisplay_, desktopGlsl_;
    static SDL_Window* window_;
    static SDL_GLContext context_;
};

testproc::VirtualDisplay* GlTextureNames::display_ = nullptr;
std::string GlTextureNames::problem_, GlTextureNames::oldDisplay_;
bool GlTextureNames::hadDisplay_ = false, GlTextureNames::desktopGlsl_ = false;
SDL_Window* GlTextureNames::window_ = nullptr;
SDL_GLContext GlTextureNames::context_ = nullptr;

TEST_F(GlTextureNames, ADroppedTextureIsDeletedAtTheNextFrameOnceAndTheOthersDrawOn) {
    auto red = solid("red", 255, 0, 0), green = solid("green", 0, 255, 0);
    DrawList list;
    addQuad(list, red.get(), 0, kSide / 2);
    addQuad(list, green.get(), kSide / 2, kSide);
    render(list);
    ASSERT_EQ(left(), kRed);
    ASSERT_EQ(right(), kGreen);
    const GLuint redName = red->rendererHandle, greenName = green->rendererHandle;
    ASSERT_NE(redName, 0u);
    ASSERT_NE(redName, greenName);
    ASSERT_TRUE(isTexture(redName));

    // Dropped between frames: the name waits for the renderer, whatever thread dropped it.
    const size_t mark = gl.deleted.size();
    red.reset();
    EXPECT_EQ(gl.deleted.size(), mark) << "deleted in the texture's destructor";
    EXPECT_TRUE(isTexture(redName));
    EXPECT_EQ(renderer->textureNamesHeld(), 2u);

    list.clear();
    addQuad(list, green.get(), 0, kSide);
    render(list);
    EXPECT_FALSE(isTexture(redName));
    EXPECT_EQ(deletedSince(mark), std::set<GLuint>{redName});
    EXPECT_TRUE(isTexture(greenName));
    EXPECT_EQ(left(), kGreen);
    EXPECT_EQ(renderer->textureNamesHeld(), 1u);
    render(list);
    render(list);
    EXPECT_EQ(deletedSince(mark), std::set<GLuint>{redName}) << "frames after the first delete nothing more";

    // New pixels go into the same name: nothing is deleted for them.
    std::vector<uint8_t> yellow(4 * 4 * 4, 0);
    for (size_t i = 0; i < yellow.size(); i += 4)
        yellow[i] = yellow[i + 1] = yellow[i + 3] = 255;
    green->replacePixels(4, 4, std::move(yellow));
    render(list);
    EXPECT_EQ(green->rendererHandle, greenName);
    EXPECT_EQ(left(), kYellow);

    // A name GL hands out again belongs to its new texture alone.
    auto blue = solid("blue", 0, 0, 255);
    list.clear();
    addQuad(list, blue.get(), 0, kSide / 2);
    addQuad(list, green.get(), kSide / 2, kSide);
    render(list);
    EXPECT_EQ(left(), kBlue);
    EXPECT_EQ(right(), kYellow);
    const GLuint blueName = blue->rendererHandle;
    EXPECT_TRUE(isTexture(blueName));

    const size_t last = gl.deleted.size();
    blue.reset();
    green.reset();
    render(DrawList());
    EXPECT_EQ(deletedSince(last), (std::set<GLuint>{blueName, greenName}));
    EXPECT_EQ(renderer->textureNamesHeld(), 0u);
}

TEST_F(GlTextureNames, APurgedCacheFreesOnlyTheTexturesNothingElseHolds) {
    engine::TextureCache& cache = engine::TextureCache::get();
    cache.removeAllTextures();
    engine::Texture* cachedOnly = cache.addTexture("gl-cached-only", solid("cached", 255, 0, 0));
    auto shared = solid("shared", 0, 255, 0); // a sprite frame holds its texture this way
    cache.addTexture("gl-shared", shared);
    DrawList list;
    addQuad(list, cachedOnly, 0, kSide / 2);
    addQuad(list, shared.get(), kSide / 2, kSide);
    render(list);
    const GLuint cachedName = cachedOnly->rendererHandle, sharedName = shared->rendererHandle;

    const size_t mark = gl.deleted.size();
    cache.removeAllTextures();
    list.clear();
    addQuad(list, shared.get(), 0, kSide);
    render(list);
    EXPECT_EQ(deletedSince(mark), std::set<GLuint>{cachedName});
    EXPECT_TRUE(isTexture(sharedName)) << "a texture still held kept its name";
    EXPECT_EQ(left(), kGreen);
}

TEST_F(GlTextureNames, AnOutlineLabelsGlyphPagesAreFreedWithTheirFontNotWithTheLabel) {
    engine::OutlineFont::clearCache();
    auto label = engine::Label::createWithTTF("DejaVuSans-Bold.ttf", "HELLO", 24);
    if (!label->hasFont()) GTEST_SKIP() << "DejaVu Sans Bold is not installed";
    DrawList list;
    label->visit(list, engine::AffineTransform::identity(), 255, engine::Color3B::white());
    ASSERT_FALSE(list.quads().empty());
    render(list);
    std::set<GLuint> pages;
    for (const engine::Quad& q : list.quads())
        if (q.texture) pages.insert(q.texture->rendererHandle);
    ASSERT_FALSE(pages.empty());
    ASSERT_EQ(pages.count(0u), 0u);

    // The font stays in its cache for the next label: its pages are still in use.
    const size_t mark = gl.deleted.size();
    label.reset();
    render(DrawList());
    EXPECT_EQ(gl.deleted.size(), mark);
    for (GLuint name : pages)
        EXPECT_TRUE(isTexture(name));

    engine::OutlineFont::clearCache();
    render(DrawList());
    EXPECT_EQ(deletedSince(mark), pages);
    for (GLuint name : pages)
        EXPECT_FALSE(isTexture(name));
}

TEST_F(GlTextureNames, ShutdownFreesEveryNameAndTexturesThatGoAfterItCallNothing) {
    auto kept = solid("kept", 255, 0, 0), waiting = solid("waiting", 0, 255, 0);
    DrawList list;
    addQuad(list, kept.get(), 0, kSide / 2);
    addQuad(list, waiting.get(), kSide / 2, kSide);
    render(list);
    const GLuint keptName = kept->rendererHandle, waitingName = waiting->rendererHandle;
    waiting.reset(); // its name waits for a frame that never comes

    const size_t mark = gl.deleted.size();
    renderer->shutdown();
    const std::set<GLuint> freed = deletedSince(mark);
    EXPECT_EQ(freed.count(keptName), 1u);
    EXPECT_EQ(freed.count(waitingName), 1u);
    EXPECT_TRUE(gl.alive.empty()) << "names left behind: " << gl.alive.size();

    const size_t after = gl.deleted.size();
    kept.reset();
    EXPECT_EQ(gl.deleted.size(), after);

    // The renderer itself gone, a texture it drew goes quietly too.
    ASSERT_TRUE(renderer->init(desktopGlsl_, recordingLoader));
    auto late = solid("late", 0, 0, 255);
    list.clear();
    addQuad(list, late.get(), 0, kSide);
    render(list);
    renderer->shutdown();
    renderer.reset();
    const size_t gone = gl.deleted.size();
    late.reset();
    EXPECT_EQ(gl.deleted.size(), gone);
}

TEST_F(GlTextureNames, AfterALostContextEveryTextureIsUploadedAnewAndOldNamesAreLeftAlone) {
    auto red = solid("red", 255, 0, 0), green = solid("green", 0, 255, 0);
    DrawList list;
    addQuad(list, red.get(), 0, kSide / 2);
    addQuad(list, green.get(), kSide / 2, kSide);
    render(list);
    const GLuint oldRed = red->rendererHandle, oldGreen = green->rendererHandle;
    const uint64_t uploads = renderer->textureUploads();

    // Lost: nothing is drawn and nothing is freed, not even for a texture that goes meanwhile.
    // (This context lives on, so the old names stay visible to glIsTexture.)
    const size_t mark = gl.deleted.size();
    renderer->contextLost();
    EXPECT_FALSE(renderer->isReady());
    render(list);
    EXPECT_EQ(renderer->lastDrawCalls(), 0);
    green.reset();
    EXPECT_EQ(gl.deleted.size(), mark);

    // Restored: the renderer starts again and the surviving texture is uploaded from its pixels.
    ASSERT_TRUE(renderer->init(desktopGlsl_, recordingLoader));
    auto blue = solid("blue", 0, 0, 255);
    list.clear();
    addQuad(list, red.get(), 0, kSide / 2);
    addQuad(list, blue.get(), kSide / 2, kSide);
    render(list);
    EXPECT_EQ(left(), kRed);
    EXPECT_EQ(right(), kBlue);
    EXPECT_EQ(renderer->textureUploads(), uploads + 2);
    const GLuint newRed = red->rendererHandle;
    EXPECT_NE(newRed, oldRed);
    EXPECT_EQ(renderer->textureNamesHeld(), 2u);

    // Dropped now, it frees its new name only: its old one could be another texture's by now.
    red.reset();
    render(DrawList());
    EXPECT_EQ(deletedSince(mark), std::set<GLuint>{newRed});
    EXPECT_TRUE(isTexture(oldRed));
    EXPECT_TRUE(isTexture(oldGreen));
    // The names the lost context held are this test context's to free.
    gl.remove(1, &oldRed);
    gl.remove(1, &oldGreen);
    gl.alive.erase(oldRed);
    gl.alive.erase(oldGreen);
}

} // namespace

#endif // NUMBREL_HAVE_DESKTOP
