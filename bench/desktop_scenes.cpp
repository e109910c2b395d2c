// bench_desktop_scenes: the real game in a window, for the play scene (level 10 on a fresh
// board) and the menu scene (the title page), once as fast as it goes (vsync and the frame cap
// off) and once as a player runs it (at 60 Hz, "@60"): frames a second,
// CPU time per frame (the whole process, software GL's threads included, and the main thread:
// the game, the renderer's submission and the driver's share of it), draw calls and quads per frame,
// the time from start to the first frame drawn, and peak resident memory. Each scene runs in a
// process of its own so one's memory does not count against the other's.
//
// With --first-frame it only starts the game, draws its first frame and prints "first frame N ms"
// (scripts/bench runs it in turn with bench_window_empty --first-frame).
//
// Run it on a real display, or under a virtual one: xvfb-run -a build/release/bench/bench_desktop_scenes
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "DesktopApp.h"
#include "SceneProbe.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"

namespace {

constexpr double kSettleSeconds = 1.0;  // after the scene appears, before measuring
constexpr double kMeasureSeconds = 5.0; // wall seconds measured

double cpuSeconds(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Resident now (the peak may be a moment of start-up, such as a texture held twice during its
// upload).
double residentMb() {
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

struct Scenario {
    const char* name;
    const char* scene; // what sim::runningSceneName() says once it shows
    std::string script;
    bool capped; // as a player runs it: vsync and the 60 Hz frame cap on
};

int runScenario(const Scenario& s, bool firstFrameOnly = false) {
    const auto processStart = std::chrono::steady_clock::now();
    std::string pattern = (std::filesystem::temp_directory_path() / "numbrel-bench-XXXXXX").string();
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (!mkdtemp(buffer.data())) return 1;
    const std::string folder = buffer.data();
    const std::string scriptPath = folder + "/scene.txt";
    std::ofstream(scriptPath) << s.script;
    engine::setLogLevel(engine::LogLevel::Warning);

    desktop::DesktopOptions options;
    options.dataDir = folder + "/data";
    options.scriptPath = scriptPath;
    options.mute = true;
    options.seed = 7;
    options.vsync = s.capped;
    options.capFrameRate = s.capped;

    double firstFrameMs = -1, shownAt = -1, startWall = 0, startCpu = 0, startMainCpu = 0;
    unsigned long long startFrames = 0, drawCalls = 0, quads = 0, samples = 0;
    bool measuring = false, done = false;
    double fps = 0, cpuMs = 0, mainCpuMs = 0;
    desktop::DesktopApp app(options);
    app.frameObserver = [&](desktop::DesktopApp& a, const engine::SdlBackend::FrameInfo& info) {
        engine::SdlBackend& backend = *a.backend();
        if (firstFrameMs < 0 && backend.framesDrawn() > 0) {
            firstFrameMs =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - processStart)
                    .count();
            if (firstFrameOnly) {
                done = true;
                engine::Director::get().end();
                return;
            }
        }
        if (done) return;
        if (shownAt < 0 && sim::runningSceneName() == s.scene) shownAt = info.wallSeconds;
        if (shownAt < 0) return;
        if (!measuring && info.wallSeconds - shownAt >= kSettleSeconds) {
            measuring = true;
            startWall = info.wallSeconds;
            startCpu = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
            startMainCpu = cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
            startFrames = backend.framesDrawn();
        } else if (measuring) {
            drawCalls += static_cast<unsigned long long>(backend.lastDrawCalls());
            quads += static_cast<unsigned long long>(backend.lastQuadCount());
            ++samples;
            if (info.wallSeconds - startWall >= kMeasureSeconds) {
                const double frames = static_cast<double>(backend.framesDrawn() - startFrames);
                fps = frames / (info.wallSeconds - startWall);
                cpuMs = (cpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - startCpu) * 1000.0 / frames;
                mainCpuMs = (cpuSeconds(CLOCK_THREAD_CPUTIME_ID) - startMainCpu) * 1000.0 / frames;
                done = true;
                engine::Director::get().end();
            }
        }
    };
    const int status = app.run();
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    if (!done) {
        std::fprintf(stderr, "%s: the scene never ran long enough (status %d)\n", s.name, status);
        return 1;
    }
    if (firstFrameOnly) {
        std::printf("first frame %.1f ms\n", firstFrameMs);
        std::fflush(stdout);
        return 0;
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("%-8s %6.1f fps  CPU/frame %6.2f ms (main thread %5.2f)  %5.1f draw calls  %6.1f quads  "
                "first frame %4.0f ms  peak RSS %5.1f MB  resident at the end %5.1f MB\n",
                s.name, fps, cpuMs, mainCpuMs, samples ? static_cast<double>(drawCalls) / samples : 0.0,
                samples ? static_cast<double>(quads) / samples : 0.0, firstFrameMs,
                static_cast<double>(usage.ru_maxrss) / 1024.0, residentMb());
    std::fflush(stdout);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    const std::string play = "level 9\nwait 60\n";
    if (argc > 1 && std::string(argv[1]) == "--first-frame") return runScenario({"first", "game", play, false}, true);
    // A player with progress opens on the menus after the splash scene.
    const std::string menu = "setting oeerf003 int 35\nwait 60\n";
    const std::vector<Scenario> scenarios = {
        {"play", "game", play, false},
        {"menu", "title", menu, false},
        {"play@60", "game", play, true},
        {"menu@60", "title", menu, true},
    };
    int failures = 0;
    for (const Scenario& s : scenarios) {
        std::fflush(stdout);
        const pid_t child = fork();
        if (child == 0) _exit(runScenario(s));
        int status = 0;
        waitpid(child, &status, 0);
        failures += !(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    return failures == 0 ? 0 : 1;
}
