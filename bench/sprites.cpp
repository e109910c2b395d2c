// bench_sprites: how many moving 32x32 tinted, alpha-blended sprites the desktop renderer holds
// at 60 frames a second in an 800x450 window with vsync off, found by doubling then bisecting,
// and the milliseconds a frame takes at 10k, 20k and 50k sprites. A frame is the whole road:
// moving the sprite nodes, visiting them into the draw list, drawing it and swapping buffers.
//
// The floor, in the same window: the same sprites moved as plain numbers and written straight
// into one vertex buffer, drawn with the same shader and blending in as few draw calls as the
// index buffer allows (the renderer's work removed: no nodes, no draw list, no plan, no
// per-quad copy), at the count held, the two measured in turn so that the machine's load
// touches both alike. Their ratio is what the engine costs over the drawing itself.
//
// Run it on a real display, or under a virtual one: xvfb-run -a build/release/bench/bench_sprites
#include <GLES2/gl2.h>
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/backends/gl/GlRenderer.h"
#include "engine/backends/sdl/GlWindow.h"
#include "engine/core/Director.h"
#include "engine/core/DrawList.h"
#include "engine/core/Node.h"
#include "engine/core/Random.h"
#include "engine/graphics/Sprite.h"
#include "engine/graphics/SpriteFrame.h"
#include "engine/graphics/Texture.h"

namespace {

// Times the engine's sprite path against a bare GL loop in one window. main opens the window, then
// heldAtSixty calls measure at varying counts; measure builds a fresh scene for each count and
// averages its frame times. RawSprites then draws in the same GL context, and measureRaw times it
// with the same warm-up and frame counts, so its figure can be set beside the engine's. The
// context must be current from a successful Window::open until both the renderer and RawSprites
// have released their GL objects.
constexpr int kWidth = 800, kHeight = 450;
// About 16.67 ms; a mean frame time above this counts as a miss in heldAtSixty.
constexpr double kFrameBudgetMs = 1000.0 / 60.0;
// Both measuring loops run 70 frames and average the last 60, so first uploads and buffer growth
// stay out of the mean.
constexpr int kWarmUpFrames = 10, kMeasuredFrames = 60;

// Owns the SDL window, its context and the engine's renderer. The handles stay null until open
// succeeds in making them, and the destructor relies on that to release only what exists.
struct Window {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    engine::GlRenderer renderer;
    std::string rendererName;
    bool desktopGlsl = false;

    bool open() {
        if (SDL_Init(SDL_INIT_VIDEO) != 0) {
            std::fprintf(stderr, "bench_sprites: no video: %s\n", SDL_GetError());
            return false;
        }
        // SDL reads GL attributes when the window is created, so this has to come before
        // openGlWindow.
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        engine::GlWindow made;
        if (engine::openGlWindow("bench_sprites", kWidth, kHeight, 0, made)) {
            // The handles are stored before the renderer starts: if init fails, open returns false
            // and the destructor still finds the context and window to release.
            window = made.window;
            context = made.context;
            desktopGlsl = made.desktopGlsl;
            // With vsync on, the swap would wait for the display and hide how long the frame
            // itself took.
            SDL_GL_SetSwapInterval(0);
            if (!renderer.init(made.desktopGlsl, SDL_GL_GetProcAddress)) return false;
            rendererName = renderer.rendererName();
            return true;
        }
        std::fprintf(stderr, "bench_sprites: no OpenGL context: %s\n", SDL_GetError());
        return false;
    }
    // Order matters: the renderer shuts down while its context still exists, then the context
    // goes, then the window it was made for, and SDL last. SDL_Quit also runs when open failed.
    ~Window() {
        if (context) {
            renderer.shutdown();
            SDL_GL_DeleteContext(context);
        }
        if (window) SDL_DestroyWindow(window);
        SDL_Quit();
    }
};

// A soft disc: alpha falls off towards the edge, so blending matters.
std::shared_ptr<engine::Texture> discTexture() {
    constexpr int kSide = 32;
    // Colour bytes stay 255, so the texture is white and a sprite's tint shows unchanged; the loop
    // rewrites only the alpha byte.
    std::vector<uint8_t> rgba(kSide * kSide * 4, 255);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            // Maps texel centres to -1..1: x = 0 gives -0.96875 and x = 31 gives 0.96875, so the
            // disc is symmetric about the texture's middle.
            const float dx = (x + 0.5f) / kSide * 2 - 1, dy = (y + 0.5f) / kSide * 2 - 1;
            const float a = std::clamp(1.0f - std::sqrt(dx * dx + dy * dy), 0.0f, 1.0f);
            // Doubling keeps the inner half of the radius opaque and fades the outer half. At
            // distance 0.75, a is 0.25 and the stored alpha 127; beyond distance 1 the clamp above
            // has made it 0.
            rgba[(y * kSide + x) * 4 + 3] = static_cast<uint8_t>(255 * std::min(1.0f, a * 2));
        }
    return std::make_shared<engine::Texture>("disc", kSide, kSide, std::move(rgba));
}

// The scene owns the sprites and movers only borrows them, so a mover's pointer is good only while
// the scene keeps that child.
struct Field {
    std::unique_ptr<engine::Scene> scene;
    struct Mover {
        engine::Sprite* sprite;
        float vx, vy;
    };
    std::vector<Mover> movers;
};

Field makeField(int count, const engine::SpriteFrame& frame) {
    Field field;
    field.scene = engine::Node::create<engine::Scene>();
    // The seed is fixed, so repeated rounds at one count start from the same layout and their
    // times can be compared.
    engine::Random random(12345);
    field.movers.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        auto sprite = engine::Sprite::createWithSpriteFrame(&frame);
        sprite->setPosition(random.uniformUnit() * kWidth, random.uniformUnit() * kHeight);
        sprite->setColor(engine::Color3B(static_cast<uint8_t>(random.uniformInt(64, 255)),
                                         static_cast<uint8_t>(random.uniformInt(64, 255)),
                                         static_cast<uint8_t>(random.uniformInt(64, 255))));
        sprite->setOpacity(static_cast<uint8_t>(random.uniformInt(128, 255)));
        // The angle spans a full turn in radians. A unit value of 0.5 gives a speed of 150 units a
        // second, or 2.5 units in a step of 1/60 s.
        const float angle = random.uniformUnit() * 6.2831853f, speed = 60 + random.uniformUnit() * 180;
        // Ownership passes to the scene here; the returned pointer is what step uses later.
        engine::Sprite* raw = field.scene->addChild(std::move(sprite));
        field.movers.push_back({raw, std::cos(angle) * speed, std::sin(angle) * speed});
    }
    return field;
}

// Bounces a sprite's centre off the window's edges. From x = 799 with vx = 120 a 1/60 s step
// reaches 801: vx becomes -120 and x is clamped to 800, so the next step gives 798. Without the
// clamp a sprite could still be outside at the next step and have its velocity flipped back
// outwards.
void step(Field& field, float dt) {
    for (auto& m : field.movers) {
        engine::Vec2 p = m.sprite->getPosition() + engine::Vec2(m.vx, m.vy) * dt;
        if (p.x < 0 || p.x > kWidth) m.vx = -m.vx;
        if (p.y < 0 || p.y > kHeight) m.vy = -m.vy;
        m.sprite->setPosition(std::clamp(p.x, 0.0f, float(kWidth)), std::clamp(p.y, 0.0f, float(kHeight)));
    }
}

// --- The floor: the same picture with nothing of the engine in the way -----------------------------
struct RawGl {
// The function list is included twice with different meanings of this macro: here each entry
// becomes a null function pointer member, in load the lookup that fills it. An entry added to the
// list therefore reaches both.
#define NUMBREL_GL(ret, name, args) ret(GL_APIENTRY* name) args = nullptr;
#include "engine/backends/gl/GlFunctions.inc"
#undef NUMBREL_GL
    // Tries the whole list even after a failure and returns false if one lookup gave null. An
    // entry named CreateProgram is looked up as "glCreateProgram".
    bool load() {
        bool ok = true;
#define NUMBREL_GL(ret, name, args)                                                                          \
    name = reinterpret_cast<ret(GL_APIENTRY*) args>(SDL_GL_GetProcAddress("gl" #name));                      \
    ok = ok && name != nullptr;
#include "engine/backends/gl/GlFunctions.inc"
#undef NUMBREL_GL
        return ok;
    }
};

// 20 bytes: position at offset 0, texture coordinates at 8, colour at 16. frame passes these
// offsets to GL as plain numbers, so a change of layout must be made there too.
struct RawVertex {
    float x, y, u, v;
    uint8_t r, g, b, a;
};

// Call init once and check its result before frame. Construction, with GL names at zero, touches
// no GL, but init, frame and the destructor after a successful load need the context current.
class RawSprites {
public:
    // 16384 quads of 4 vertices are 65536 vertices, whose last index, 65535, is the largest a
    // uint16_t holds.
    static constexpr size_t kQuadsPerDraw = 16384; // 16-bit indices

    // On failure it returns at once and leaves the clean-up to the destructor, which looks at the
    // names made so far.
    bool init(bool desktopGlsl, const engine::Texture& texture) {
        if (!gl_.load()) return false;
        // Positions are in window units with y upwards: (0, 0) lands on clip corner (-1, -1) and
        // (400, 225) on the centre.
        const char* vs = "attribute vec2 a_pos; attribute vec2 a_uv; attribute vec4 a_color; uniform vec2 u_screen;"
                         "varying vec2 v_uv; varying vec4 v_color;"
                         "void main() { v_uv = a_uv; v_color = a_color;"
                         " gl_Position = vec4(a_pos / u_screen * 2.0 - 1.0, 0.0, 1.0); }";
        // The texels are already multiplied by their alpha, so only the tint is multiplied by its
        // own here. The product is premultiplied, as the blend function in frame expects.
        const char* fs = "#ifdef GL_ES\nprecision highp float;\n#endif\n"
                         "varying vec2 v_uv; varying vec4 v_color; uniform sampler2D u_tex;"
                         "void main() { gl_FragColor = texture2D(u_tex, v_uv) * vec4(v_color.rgb * v_color.a, v_color.a); }";
        program_ = gl_.CreateProgram();
        for (auto [type, source] : {std::pair{GL_VERTEX_SHADER, vs}, std::pair{GL_FRAGMENT_SHADER, fs}}) {
            // A #version directive must precede the rest of the shader, so it is put in front of
            // the source; without it, the GL_ES block supplies the precision that ES fragment
            // shaders need.
            const std::string text = (desktopGlsl ? std::string("#version 120\n") : std::string()) + source;
            const char* src = text.c_str();
            const GLuint shader = gl_.CreateShader(static_cast<GLenum>(type));
            gl_.ShaderSource(shader, 1, &src, nullptr);
            gl_.CompileShader(shader);
            gl_.AttachShader(program_, shader);
            // An attached shader is only marked for deletion; it lives until the program lets go
            // of it.
            gl_.DeleteShader(shader);
        }
        gl_.LinkProgram(program_);
        GLint linked = 0;
        gl_.GetProgramiv(program_, GL_LINK_STATUS, &linked);
        // Compile results are not queried one by one; a shader that failed to compile shows up
        // here as a failed link.
        if (!linked) return false;
        std::vector<uint16_t> indices(kQuadsPerDraw * 6);
        for (size_t q = 0; q < kQuadsPerDraw; ++q) {
            // Quad 1 has base 4 and indices 4, 5, 6, 6, 5, 7: two triangles sharing the edge 5-6.
            // The last quad's base is 65532, so base + 3 still fits.
            const auto base = static_cast<uint16_t>(q * 4);
            const uint16_t quad[6] = {base, static_cast<uint16_t>(base + 1), static_cast<uint16_t>(base + 2),
                                      static_cast<uint16_t>(base + 2), static_cast<uint16_t>(base + 1),
                                      static_cast<uint16_t>(base + 3)};
            std::copy(quad, quad + 6, &indices[q * 6]);
        }
        gl_.GenBuffers(1, &ibo_);
        gl_.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
        gl_.BufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * 2), indices.data(),
                       GL_STATIC_DRAW);
        gl_.GenBuffers(1, &vbo_);
        // A copy, so that premultiplying leaves the engine's texture as it was. Adding 127 before
        // dividing by 255 rounds to nearest: 255 at alpha 127 becomes 127.
        std::vector<uint8_t> texels = texture.getPixels();
        for (size_t i = 0; i < texels.size(); i += 4)
            for (size_t c = 0; c < 3; ++c)
                texels[i + c] = static_cast<uint8_t>((texels[i + c] * texels[i + 3] + 127) / 255);
        gl_.GenTextures(1, &texture_);
        gl_.BindTexture(GL_TEXTURE_2D, texture_);
        // GL's default minifying filter wants mipmaps; with only level 0 uploaded the texture
        // would be incomplete without this line.
        gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        gl_.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, texture.getPixelsWide(), texture.getPixelsHigh(), 0, GL_RGBA,
                       GL_UNSIGNED_BYTE, texels.data());
        return true;
    }
    // The zero checks also keep null function pointers from being called: when load fails, init
    // returns before a GL object is made.
    ~RawSprites() {
        if (program_) gl_.DeleteProgram(program_);
        if (vbo_) gl_.DeleteBuffers(1, &vbo_);
        if (ibo_) gl_.DeleteBuffers(1, &ibo_);
        if (texture_) gl_.DeleteTextures(1, &texture_);
    }

    struct Mover {
        float x, y, vx, vy;
        uint8_t r, g, b, a;
    };
    // The same sprites makeField makes: the same seed, drawn in the same order.
    static std::vector<Mover> field(int count) {
        engine::Random random(12345);
        std::vector<Mover> movers(static_cast<size_t>(count));
        for (Mover& m : movers) {
            m.x = random.uniformUnit() * kWidth;
            m.y = random.uniformUnit() * kHeight;
            m.r = static_cast<uint8_t>(random.uniformInt(64, 255));
            m.g = static_cast<uint8_t>(random.uniformInt(64, 255));
            m.b = static_cast<uint8_t>(random.uniformInt(64, 255));
            m.a = static_cast<uint8_t>(random.uniformInt(128, 255));
            const float angle = random.uniformUnit() * 6.2831853f, speed = 60 + random.uniformUnit() * 180;
            m.vx = std::cos(angle) * speed;
            m.vy = std::sin(angle) * speed;
        }
        return movers;
    }

    // Moves the sprites by step's rule and writes their vertices in the same pass, then draws. GL
    // state is set again on each call because the engine's renderer works in the same context
    // between measurements.
    void frame(std::vector<Mover>& movers, float dt, int drawableWidth, int drawableHeight) {
        // Resizing to the same count reuses the storage, so after the first frame at a count this
        // allocates nothing.
        vertices_.resize(movers.size() * 4);
        RawVertex* v = vertices_.data();
        for (Mover& m : movers) {
            m.x += m.vx * dt;
            m.y += m.vy * dt;
            if (m.x < 0 || m.x > kWidth) m.vx = -m.vx;
            if (m.y < 0 || m.y > kHeight) m.vy = -m.vy;
            m.x = std::clamp(m.x, 0.0f, float(kWidth));
            m.y = std::clamp(m.y, 0.0f, float(kHeight));
            // Half of the 32-unit side on each side of the centre. y grows upwards while the
            // texture's first row is the image's top, so the lower edge y0 gets v = 1.
            const float x0 = m.x - 16, y0 = m.y - 16, x1 = m.x + 16, y1 = m.y + 16;
            *v++ = {x0, y0, 0, 1, m.r, m.g, m.b, m.a};
            *v++ = {x1, y0, 1, 1, m.r, m.g, m.b, m.a};
            *v++ = {x0, y1, 0, 0, m.r, m.g, m.b, m.a};
            *v++ = {x1, y1, 1, 0, m.r, m.g, m.b, m.a};
        }
        gl_.Viewport(0, 0, drawableWidth, drawableHeight);
        gl_.ClearColor(0, 0, 0, 1);
        gl_.Clear(GL_COLOR_BUFFER_BIT);
        gl_.UseProgram(program_);
        // The shader divides by the logical 800x450 while the viewport is in drawable pixels, so
        // the picture fills the window on a high-density display too.
        gl_.Uniform2f(gl_.GetUniformLocation(program_, "u_screen"), kWidth, kHeight);
        gl_.Uniform1i(gl_.GetUniformLocation(program_, "u_tex"), 0);
        gl_.Enable(GL_BLEND);
        gl_.BlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        gl_.BindTexture(GL_TEXTURE_2D, texture_);
        gl_.BindBuffer(GL_ARRAY_BUFFER, vbo_);
        gl_.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
        const GLuint pos = static_cast<GLuint>(gl_.GetAttribLocation(program_, "a_pos"));
        const GLuint uv = static_cast<GLuint>(gl_.GetAttribLocation(program_, "a_uv"));
        const GLuint color = static_cast<GLuint>(gl_.GetAttribLocation(program_, "a_color"));
        // 40000 sprites go out as 16384, 16384 and 7232 quads.
        for (size_t first = 0; first < movers.size(); first += kQuadsPerDraw) {
            const size_t quads = std::min(kQuadsPerDraw, movers.size() - first);
            // Each batch replaces the buffer's contents from vertex 0, which lets the same index
            // buffer serve them all. Respecifying the storage also spares the driver from waiting
            // for a draw still reading the old data.
            gl_.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(quads * 4 * sizeof(RawVertex)),
                           &vertices_[first * 4], GL_STREAM_DRAW);
            gl_.EnableVertexAttribArray(pos);
            gl_.VertexAttribPointer(pos, 2, GL_FLOAT, GL_FALSE, sizeof(RawVertex), reinterpret_cast<void*>(0));
            gl_.EnableVertexAttribArray(uv);
            gl_.VertexAttribPointer(uv, 2, GL_FLOAT, GL_FALSE, sizeof(RawVertex), reinterpret_cast<void*>(8));
            gl_.EnableVertexAttribArray(color);
            // GL_TRUE normalises the bytes, so 255 reaches the shader as 1.0.
            gl_.VertexAttribPointer(color, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(RawVertex),
                                    reinterpret_cast<void*>(16));
            gl_.DrawElements(GL_TRIANGLES, static_cast<GLsizei>(quads * 6), GL_UNSIGNED_SHORT, nullptr);
        }
    }

private:
    RawGl gl_;
    GLuint program_ = 0, vbo_ = 0, ibo_ = 0, texture_ = 0;
    std::vector<RawVertex> vertices_;
};

// Creating the movers is left outside the timing. Events, movement, upload, drawing and swap are
// inside, matching what measure counts in msPerFrame.
double measureRaw(SDL_Window* window, RawSprites& raw, int count) {
    std::vector<RawSprites::Mover> movers = RawSprites::field(count);
    int dw = 0, dh = 0;
    SDL_GL_GetDrawableSize(window, &dw, &dh);
    using Clock = std::chrono::steady_clock;
    double total = 0;
    for (int i = 0; i < kWarmUpFrames + kMeasuredFrames; ++i) {
        const auto start = Clock::now();
        SDL_PumpEvents();
        raw.frame(movers, 1.0f / 60.0f, dw, dh);
        SDL_GL_SwapWindow(window);
        if (i >= kWarmUpFrames)
            total += std::chrono::duration<double, std::milli>(Clock::now() - start).count() / kMeasuredFrames;
    }
    return total;
}

// Doubling from 1000 to the first count that misses a 60 Hz frame, then bisecting between the
// last count that held and that one.
template <typename MsPerFrame> int heldAtSixty(const char* what, MsPerFrame msPerFrame) {
    // held is the largest count that fitted the budget so far, missed the smallest that did not; 0
    // means none yet. If 1000 already misses, the bisection runs between 0 and 1000.
    int held = 0, missed = 0;
    // The last count tried is 2048000, as the next doubling passes the limit. If that holds too,
    // missed stays 0 and the bisection is skipped.
    for (int n = 1000; n <= 4000000; n *= 2) {
        const double ms = msPerFrame(n);
        std::printf("  %s %8d sprites: %7.2f ms/frame\n", what, n, ms);
        if (ms > kFrameBudgetMs) {
            missed = n;
            break;
        }
        held = n;
    }
    // Stops when the gap is within 100 sprites or 2% of held, whichever is larger. With 16000 held
    // and 32000 missed, the gap of 16000 exceeds 320, so 24000 is tried next.
    while (missed > 0 && missed - held > std::max(100, held / 50)) {
        const int mid = (held + missed) / 2;
        const double ms = msPerFrame(mid);
        std::printf("  %s %8d sprites: %7.2f ms/frame\n", what, mid, ms);
        (ms <= kFrameBudgetMs ? held : missed) = mid;
    }
    return held;
}

// Times are means over the measured frames, and the three parts add up to msPerFrame apart from
// rounding. drawCalls comes from the last frame alone.
struct Measure {
    double msPerFrame = 0;
    double msScene = 0, msDraw = 0, msSwap = 0; // moving and visiting; drawing; swapping
    int drawCalls = 0;
};

// The scene is built and the list's room reserved before the clock starts, so neither is part of a
// frame's time.
Measure measure(Window& w, int count, const engine::SpriteFrame& frame) {
    Field field = makeField(count, frame);
    engine::DrawList list;
    list.reserve(static_cast<size_t>(count));
    int dw = 0, dh = 0;
    SDL_GL_GetDrawableSize(w.window, &dw, &dh);
    using Clock = std::chrono::steady_clock;
    auto ms = [](Clock::time_point a, Clock::time_point b) {
        return std::chrono::duration<double, std::milli>(b - a).count();
    };
    Measure m;
    for (int i = 0; i < kWarmUpFrames + kMeasuredFrames; ++i) {
        const auto start = Clock::now();
        SDL_PumpEvents();
        step(field, 1.0f / 60.0f);
        // The list is reused from frame to frame, so it is emptied before the visit refills it.
        list.clear();
        field.scene->visit(list, engine::AffineTransform::identity(), 255, engine::Color3B::white());
        const auto visited = Clock::now();
        w.renderer.render(list, engine::Size(kWidth, kHeight), dw, dh);
        // GL may queue work rather than finish it before returning, so the draw time is what the
        // calls took on this thread; waiting for the GPU can show up in the swap.
        const auto drawn = Clock::now();
        SDL_GL_SwapWindow(w.window);
        const auto end = Clock::now();
        // Warm-up frames run in full, swap included; only their times are dropped.
        if (i < kWarmUpFrames) continue;
        m.msPerFrame += ms(start, end) / kMeasuredFrames;
        m.msScene += ms(start, visited) / kMeasuredFrames;
        m.msDraw += ms(visited, drawn) / kMeasuredFrames;
        m.msSwap += ms(drawn, end) / kMeasuredFrames;
    }
    m.drawCalls = w.renderer.lastDrawCalls();
    return m;
}

// Takes the first "model name" line and skips the colon and the space after it. If the file does
// not open or has no such line, the fallback text is returned.
std::string cpuName() {
    std::ifstream in("/proc/cpuinfo");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("model name", 0) == 0) return line.substr(line.find(':') + 2);
    return "unknown CPU";
}

} // namespace

int main(int argc, char** argv) {
    // --quick drops only the table of fixed counts at the end; the search and the comparison still
    // run.
    const bool quick = argc > 1 && std::string(argv[1]) == "--quick";
    Window w;
    if (!w.open()) return 1;
    auto texture = discTexture();
    engine::SpriteFrame frame("disc", texture, engine::Rect(0, 0, 32, 32), false, engine::Vec2(),
                              engine::Size(32, 32));

    std::printf("machine: %s, %u threads\nrenderer: %s\nwindow: %d x %d, vsync off\n", cpuName().c_str(),
                std::thread::hardware_concurrency(), w.rendererName.c_str(), kWidth, kHeight);

    const int held = heldAtSixty("engine", [&](int n) { return measure(w, n, frame).msPerFrame; });
    std::printf("sprites held at 60 fps: %d\n", held);
    // Declared after w, so it is destroyed first, while the context its GL objects belong to still
    // exists.
    RawSprites raw;
    if (!raw.init(w.desktopGlsl, *texture)) {
        std::fprintf(stderr, "bench_sprites: the floor's GL program does not start\n");
        return 1;
    }
    // With nothing held there is no count to compare at, and the ratio would have no meaning.
    if (held > 0) {
        double engineMs = 1e9, floorMs = 1e9;
        for (int round = 0; round < 3; ++round) {
            // Keeping the smallest of three rounds discards those slowed by other load; the
            // starting 1e9 ms only has to exceed a real frame time.
            engineMs = std::min(engineMs, measure(w, held, frame).msPerFrame);
            floorMs = std::min(floorMs, measureRaw(w.window, raw, held));
        }
        std::printf("at %d sprites, in turn, best of 3: engine %.2f ms/frame, floor %.2f ms/frame, engine / floor %.2f\n",
                    held, engineMs, floorMs, engineMs / floorMs);
    }

    if (!quick) {
        for (int n : {10000, 20000, 50000}) {
            Measure m = measure(w, n, frame);
            std::printf("%d sprites: %.2f ms/frame (scene %.2f, draw %.2f, swap %.2f), %d draw calls; "
                        "floor %.2f ms/frame\n",
                        n, m.msPerFrame, m.msScene, m.msDraw, m.msSwap, m.drawCalls, measureRaw(w.window, raw, n));
        }
    }
    return 0;
}
