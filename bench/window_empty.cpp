// bench_window_empty: the floor the game's window is measured against. An SDL2 window of the
// game's size with a GL context opened as the game opens its own (openGlWindow, double
// buffered, resizable), cleared and swapped every frame and nothing else: start to the first
// frame, frames a second, CPU per frame and peak resident memory, printed as bench_desktop_scenes
// prints the game's, once uncapped and once with vsync and a 60 Hz cap ("@60"), each in a
// process of its own. With --first-frame it only opens the window, draws one frame and prints
// "first frame N ms" (scripts/bench runs it in turn with the game's own --first-frame run).
//
// Run it on a real display, or under a virtual one: xvfb-run -a build/release/bench/bench_window_empty
#include <SDL.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <string>

#include "engine/backends/sdl/GlWindow.h"
#include "engine/backends/sdl/SessionBus.h"

namespace {

constexpr int kWidth = 540, kHeight = 960; // the game's window
constexpr double kSettleSeconds = 1.0, kMeasureSeconds = 5.0;

double cpuSeconds(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

using GlClearColor = void (*)(float, float, float, float);
using GlClear = void (*)(unsigned);
constexpr unsigned kColorBufferBit = 0x00004000;

int run(const char* name, bool capped, bool firstFrameOnly) {
    const auto processStart = std::chrono::steady_clock::now();
    // As the game does: no bus launcher forked where no session bus is announced.
    engine::avoidSessionBusAutolaunch();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        std::fprintf(stderr, "bench_window_empty: no video: %s\n", SDL_GetError());
        return 1;
    }
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    engine::GlWindow made;
    if (!engine::openGlWindow("bench_window_empty", kWidth, kHeight,
                              SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI, made)) {
        std::fprintf(stderr, "bench_window_empty: no OpenGL window: %s\n", SDL_GetError());
        return 1;
    }
    SDL_GL_SetSwapInterval(capped ? 1 : 0);
    auto clearColor = reinterpret_cast<GlClearColor>(SDL_GL_GetProcAddress("glClearColor"));
    auto clear = reinterpret_cast<GlClear>(SDL_GL_GetProcAddress("glClear"));
    if (!clearColor || !clear) return 1;

    const auto seconds = [&] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - processStart).count();
    };
    double firstFrameMs = -1, startWall = 0, startCpu = 0, startMainCpu = 0, nextFrame = 0;
    long long frames = 0, startFrames = 0;
    bool measuring = false;
    for (;;) {
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
        }
        clearColor(0, 0, 0, 1);
        clear(kColorBufferBit);
        SDL_GL_SwapWindow(made.window);
        ++frames;
        const double now = seconds();
        if (firstFrameMs < 0) firstFrameMs = now * 1000.0;
        if (firstFrameOnly) {
            std::printf("first frame %.1f ms\n", firstFrameMs);
            std::fflush(stdout);
            return 0;
        }
        if (!measuring && now >= kSettleSeconds) {
            measuring = true;
            startWall = now;
            startCpu = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
            startMainCpu = cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
            startFrames = frames;
        } else if (measuring && now - startWall >= kMeasureSeconds) {
            break;
        }
        if (capped) {
            // Paced as the game paces its frames when vsync does not hold.
            nextFrame = std::max(nextFrame + 1.0 / 60.0, now - 1.0 / 60.0);
            const double left = nextFrame - seconds();
            if (left > 0.0) SDL_Delay(static_cast<Uint32>(left * 1000.0 + 0.5));
        }
    }
    const double measured = static_cast<double>(frames - startFrames);
    const double wall = seconds() - startWall;
    const double cpuMs = (cpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - startCpu) * 1000.0 / measured;
    const double mainCpuMs = (cpuSeconds(CLOCK_THREAD_CPUTIME_ID) - startMainCpu) * 1000.0 / measured;
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("%-8s %6.1f fps  CPU/frame %6.2f ms (main thread %5.2f)  %5.1f draw calls  %6.1f quads  "
                "first frame %4.0f ms  peak RSS %5.1f MB\n",
                name, measured / wall, cpuMs, mainCpuMs, 0.0, 0.0, firstFrameMs,
                static_cast<double>(usage.ru_maxrss) / 1024.0);
    std::fflush(stdout);
    SDL_GL_DeleteContext(made.context);
    SDL_DestroyWindow(made.window);
    SDL_Quit();
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::string(argv[1]) == "--first-frame") return run("first", false, true);
    struct Run {
        const char* name;
        bool capped;
    };
    int failures = 0;
    for (const Run& r : {Run{"empty", false}, Run{"empty@60", true}}) {
        std::fflush(stdout);
        const pid_t child = fork();
        if (child == 0) _exit(run(r.name, r.capped, false));
        int status = 0;
        waitpid(child, &status, 0);
        failures += !(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    return failures == 0 ? 0 : 1;
}
