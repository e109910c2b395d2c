// bench_desktop_picture: the renderer's regrouping checked on real GL. The game's screens
// (splash, title, training, the board idle, a row clearing, the results sweep, a run of moves)
// are brought up headless; each frame's draw list is drawn twice in a window, once as listed
// (one draw call per texture run) and once regrouped, and the two read-back pictures must be
// equal byte for byte. Prints draw calls both ways; exit status 1 when a picture differs.
// With --save DIR it also writes each regrouped picture there as raw RGBA rows
// (STATE-MOMENT.rgba), so two builds can be compared picture for picture with cmp.
//
// Run it on a real display, or under a virtual one: xvfb-run -a build/release/bench/bench_desktop_picture
#include <SDL.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "SceneSetups.h"
#include "engine/backends/gl/GlRenderer.h"
#include "engine/backends/sdl/GlWindow.h"
#include "engine/core/DrawList.h"

namespace {

constexpr int kWidth = 540, kHeight = 960;

struct Window {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    engine::GlRenderer renderer;

    bool open() {
        if (SDL_Init(SDL_INIT_VIDEO) != 0) {
            std::fprintf(stderr, "bench_desktop_picture: no video: %s\n", SDL_GetError());
            return false;
        }
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        engine::GlWindow made;
        if (engine::openGlWindow("bench_desktop_picture", kWidth, kHeight, 0, made)) {
            window = made.window;
            context = made.context;
            return renderer.init(made.desktopGlsl, SDL_GL_GetProcAddress);
        }
        std::fprintf(stderr, "bench_desktop_picture: no OpenGL context: %s\n", SDL_GetError());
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

    struct Picture {
        std::vector<uint8_t> rgba;
        int drawCalls = 0;
    };
    Picture draw(const engine::DrawList& list, engine::Size gameSize,
                 engine::BatchPlan::Regrouping regrouping) {
        int dw = 0, dh = 0;
        SDL_GL_GetDrawableSize(window, &dw, &dh);
        renderer.setRegrouping(regrouping);
        renderer.render(list, gameSize, dw, dh);
        Picture picture;
        picture.drawCalls = renderer.lastDrawCalls();
        int w = 0, h = 0;
        renderer.readPixels(picture.rgba, w, h);
        SDL_GL_SwapWindow(window);
        return picture;
    }
};

size_t differingPixels(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    if (a.size() != b.size()) return a.size() / 4 + 1;
    size_t differing = 0;
    for (size_t i = 0; i < a.size(); i += 4)
        differing += a[i] != b[i] || a[i + 1] != b[i + 1] || a[i + 2] != b[i + 2] || a[i + 3] != b[i + 3];
    return differing;
}

} // namespace

int main(int argc, char** argv) {
    std::string saveDir;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--save") == 0 && i + 1 < argc) {
            saveDir = argv[++i];
        } else {
            std::fprintf(stderr, "usage: bench_desktop_picture [--save DIR]\n");
            return 2;
        }
    }
    Window w;
    if (!w.open()) return 1;
    std::printf("renderer: %s\n", w.renderer.rendererName().c_str());
    int failures = 0;
    for (const bench::SceneStateInfo& info : bench::kSceneStates) {
        sim::Simulator simulator;
        simulator.setSize(engine::Size(kWidth, kHeight));
        if (!bench::setUpState(simulator, info.state)) {
            std::fprintf(stderr, "%s: the scene did not reach the state\n", info.name);
            ++failures;
            continue;
        }
        // A few moments of each state, a tenth of its stretch apart.
        size_t frames = 0, worst = 0, pixels = 0;
        int listed = 0, regrouped = 0;
        int movesMade = 0;
        for (int moment = 0; moment < 5; ++moment) {
            bench::runState(simulator, info.state,
                            info.state == bench::SceneState::PlayMoves ? 1 : info.frames / 10, movesMade);
            engine::DrawList list;
            engine::Director::get().buildDrawList(list);
            const auto asListed =
                w.draw(list, simulator.backend()->frameSize(), engine::BatchPlan::Regrouping::InOrder);
            const auto planned =
                w.draw(list, simulator.backend()->frameSize(), engine::BatchPlan::Regrouping::AcrossTextures);
            worst = std::max(worst, differingPixels(asListed.rgba, planned.rgba));
            if (!saveDir.empty()) {
                const std::string path = saveDir + "/" + info.name + "-" + std::to_string(moment) + ".rgba";
                std::ofstream(path, std::ios::binary)
                    .write(reinterpret_cast<const char*>(planned.rgba.data()),
                           static_cast<std::streamsize>(planned.rgba.size()));
            }
            pixels = asListed.rgba.size() / 4;
            listed += asListed.drawCalls;
            regrouped += planned.drawCalls;
            ++frames;
        }
        std::printf("%-10s draw calls %5.1f -> %4.1f per frame, pixels differing %zu of %zu\n", info.name,
                    static_cast<double>(listed) / static_cast<double>(frames),
                    static_cast<double>(regrouped) / static_cast<double>(frames), worst, pixels);
        failures += worst != 0;
    }
    std::printf(failures == 0 ? "pictures identical\n" : "PICTURES DIFFER\n");
    return failures == 0 ? 0 : 1;
}
