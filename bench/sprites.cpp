// bench_sprites: how many moving 32x32 tinted, alpha-blended sprites the desktop renderer holds
// at 60 frames a second in an 800x450 window with vsync off, found by doubling then bisecting,
// and the milliseconds a frame takes at 10k, 20k and 50k sprites. A frame is the whole road:
// moving the sprite nodes, visiting them into the draw list, drawing it and swapping buffers.
//
// Run it on a real display, or under a virtual one: xvfb-run -a build/release/bench/bench_sprites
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

#include "engine/backends/sdl/GlRenderer.h"
#include "engine/backends/sdl/GlWindow.h"
#include "engine/core/Director.h"
#include "engine/core/Node.h"
#include "engine/core/Random.h"
#include "engine/graphics/DrawList.h"
#include "engine/graphics/Sprite.h"
#include "engine/graphics/SpriteFrame.h"
#include "engine/graphics/Texture.h"

namespace {

constexpr int kWidth = 800, kHeight = 450;
constexpr double kFrameBudgetMs = 1000.0 / 60.0;
constexpr int kWarmUpFrames = 10, kMeasuredFrames = 60;

struct Window {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    engine::GlRenderer renderer;
    std::string rendererName;

    bool open() {
        if (SDL_Init(SDL_INIT_VIDEO) != 0) {
            std::fprintf(stderr, "bench_sprites: no video: %s\n", SDL_GetError());
            return false;
        }
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        engine::GlWindow made;
        if (engine::openGlWindow("bench_sprites", kWidth, kHeight, 0, made)) {
            window = made.window;
            context = made.context;
            SDL_GL_SetSwapInterval(0);
            if (!renderer.init(made.desktopGlsl, SDL_GL_GetProcAddress)) return false;
            rendererName = renderer.rendererName();
            return true;
        }
        std::fprintf(stderr, "bench_sprites: no OpenGL context: %s\n", SDL_GetError());
        return false;
    }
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
    std::vector<uint8_t> rgba(kSide * kSide * 4, 255);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            const float dx = (x + 0.5f) / kSide * 2 - 1, dy = (y + 0.5f) / kSide * 2 - 1;
            const float a = std::clamp(1.0f - std::sqrt(dx * dx + dy * dy), 0.0f, 1.0f);
            rgba[(y * kSide + x) * 4 + 3] = static_cast<uint8_t>(255 * std::min(1.0f, a * 2));
        }
    return std::make_shared<engine::Texture>("disc", kSide, kSide, std::move(rgba));
}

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
    engine::Random random(12345);
    field.movers.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        auto sprite = engine::Sprite::createWithSpriteFrame(&frame);
        sprite->setPosition(random.uniformUnit() * kWidth, random.uniformUnit() * kHeight);
        sprite->setColor(engine::Color3B(static_cast<uint8_t>(random.uniformInt(64, 255)),
                                         static_cast<uint8_t>(random.uniformInt(64, 255)),
                                         static_cast<uint8_t>(random.uniformInt(64, 255))));
        sprite->setOpacity(static_cast<uint8_t>(random.uniformInt(128, 255)));
        const float angle = random.uniformUnit() * 6.2831853f, speed = 60 + random.uniformUnit() * 180;
        engine::Sprite* raw = field.scene->addChild(std::move(sprite));
        field.movers.push_back({raw, std::cos(angle) * speed, std::sin(angle) * speed});
    }
    return field;
}

void step(Field& field, float dt) {
    for (auto& m : field.movers) {
        engine::Vec2 p = m.sprite->getPosition() + engine::Vec2(m.vx, m.vy) * dt;
        if (p.x < 0 || p.x > kWidth) m.vx = -m.vx;
        if (p.y < 0 || p.y > kHeight) m.vy = -m.vy;
        m.sprite->setPosition(std::clamp(p.x, 0.0f, float(kWidth)), std::clamp(p.y, 0.0f, float(kHeight)));
    }
}

struct Measure {
    double msPerFrame = 0;
    double msScene = 0, msDraw = 0, msSwap = 0; // moving and visiting; drawing; swapping
    int drawCalls = 0;
};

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
        list.clear();
        field.scene->visit(list, engine::AffineTransform::identity(), 255, engine::Color3B::white());
        const auto visited = Clock::now();
        w.renderer.render(list, engine::Size(kWidth, kHeight), dw, dh);
        const auto drawn = Clock::now();
        SDL_GL_SwapWindow(w.window);
        const auto end = Clock::now();
        if (i < kWarmUpFrames) continue;
        m.msPerFrame += ms(start, end) / kMeasuredFrames;
        m.msScene += ms(start, visited) / kMeasuredFrames;
        m.msDraw += ms(visited, drawn) / kMeasuredFrames;
        m.msSwap += ms(drawn, end) / kMeasuredFrames;
    }
    m.drawCalls = w.renderer.lastDrawCalls();
    return m;
}

std::string cpuName() {
    std::ifstream in("/proc/cpuinfo");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("model name", 0) == 0) return line.substr(line.find(':') + 2);
    return "unknown CPU";
}

} // namespace

int main(int argc, char** argv) {
    const bool quick = argc > 1 && std::string(argv[1]) == "--quick";
    Window w;
    if (!w.open()) return 1;
    auto texture = discTexture();
    engine::SpriteFrame frame("disc", texture, engine::Rect(0, 0, 32, 32), false, engine::Vec2(),
                              engine::Size(32, 32));

    std::printf("machine: %s, %u threads\nrenderer: %s\nwindow: %d x %d, vsync off\n", cpuName().c_str(),
                std::thread::hardware_concurrency(), w.rendererName.c_str(), kWidth, kHeight);

    // Doubling to the first count that misses a 60 Hz frame, then bisecting between the last
    // count that held and that one.
    int held = 0, missed = 0;
    for (int n = 1000; n <= 4000000; n *= 2) {
        Measure m = measure(w, n, frame);
        std::printf("  %8d sprites: %7.2f ms/frame\n", n, m.msPerFrame);
        if (m.msPerFrame > kFrameBudgetMs) {
            missed = n;
            break;
        }
        held = n;
    }
    while (missed > 0 && missed - held > std::max(100, held / 50)) {
        const int mid = (held + missed) / 2;
        Measure m = measure(w, mid, frame);
        std::printf("  %8d sprites: %7.2f ms/frame\n", mid, m.msPerFrame);
        (m.msPerFrame <= kFrameBudgetMs ? held : missed) = mid;
    }
    std::printf("sprites held at 60 fps: %d\n", held);

    if (!quick) {
        for (int n : {10000, 20000, 50000}) {
            Measure m = measure(w, n, frame);
            std::printf("%d sprites: %.2f ms/frame (scene %.2f, draw %.2f, swap %.2f), %d draw calls\n", n,
                        m.msPerFrame, m.msScene, m.msDraw, m.msSwap, m.drawCalls);
        }
    }
    return 0;
}
