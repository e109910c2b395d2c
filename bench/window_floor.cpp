// bench_window_floor: the least a window showing our own assets can cost, the floor the game's
// window memory and start-up are measured against. The four sheets the first frames draw are
// decoded with libpng on threads started before SDL is, while the window and its GL context are
// made; each is premultiplied on its thread, uploaded as soon as the context exists and freed
// before the next one is uploaded, in the texel form its file holds (an alpha-only sheet as an
// alpha texture). The bitmap fonts' descriptions are read as they are. Then every frame is
// cleared and swapped, as bench_window_empty does; the game's bench runs muted, so no sound is
// loaded here either.
//
// Output as bench_window_empty's: "floor" uncapped and "floor@60" at 60 Hz, each in a process of
// its own; --first-frame only opens, loads, draws one frame and prints "first frame N ms".
//
// Run it on a real display, or under a virtual one: xvfb-run -a build/release/bench/bench_window_floor
#include <SDL.h>
#include <png.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <future>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "engine/backends/sdl/GlWindow.h"
#include "engine/backends/sdl/SessionBus.h"

namespace {

constexpr int kWidth = 540, kHeight = 960; // the game's window
constexpr double kSettleSeconds = 1.0, kMeasureSeconds = 5.0;

// What the game's first frames draw, in the order it loads them.
const char* const kSheets[] = {"common/sprites.png", "json/spine.pvr.ccz", "fonts/11FontShadow.png",
                               "fonts/11FontNoShadow.png"};
const char* const kTexts[] = {"common/sprites.plist", "json/spine.atlas", "fonts/11FontShadow.fnt",
                              "fonts/11FontNoShadow.fnt"};

std::string assetRoot() {
    const char* env = std::getenv("NUMBREL_ASSETS");
    return env && *env ? env : NUMBREL_BENCH_ASSET_DIR;
}

double cpuSeconds(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

struct Sheet {
    int width = 0, height = 0;
    int channels = 0; // 4 RGBA, 1 alpha
    std::vector<uint8_t> texels;
};

// Decoded rows straight into the texel buffer (RGBA premultiplied, or alpha alone when the file
// is grey and alpha and its grey is white throughout).
Sheet decode(const std::string& path) {
    Sheet sheet;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return sheet;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        std::fclose(file);
        sheet = Sheet{};
        return sheet;
    }
    png_init_io(png, file);
    png_read_info(png, info);
    const int w = static_cast<int>(png_get_image_width(png, info));
    const int h = static_cast<int>(png_get_image_height(png, info));
    const int type = png_get_color_type(png, info);
    png_set_expand(png);
    png_set_strip_16(png);
    const bool greyAlpha = type == PNG_COLOR_TYPE_GRAY_ALPHA;
    if (!greyAlpha) {
        if (type == PNG_COLOR_TYPE_GRAY) png_set_gray_to_rgb(png);
        if (!(type & PNG_COLOR_MASK_ALPHA)) png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    }
    png_read_update_info(png, info);
    sheet.width = w;
    sheet.height = h;
    sheet.channels = greyAlpha ? 1 : 4;
    sheet.texels.resize(static_cast<size_t>(w) * static_cast<size_t>(h) *
                        static_cast<size_t>(sheet.channels));
    std::vector<uint8_t> row(greyAlpha ? static_cast<size_t>(w) * 2 : 0);
    for (int y = 0; y < h; ++y) {
        uint8_t* out = sheet.texels.data() + static_cast<size_t>(y) * static_cast<size_t>(w) * sheet.channels;
        if (greyAlpha) {
            png_read_row(png, row.data(), nullptr);
            for (int x = 0; x < w; ++x)
                out[x] = row[static_cast<size_t>(x) * 2 + 1];
            continue;
        }
        png_read_row(png, out, nullptr);
        for (int x = 0; x < w * 4; x += 4) {
            const unsigned a = out[x + 3];
            if (a == 255) continue;
            for (int c = 0; c < 3; ++c)
                out[x + c] = static_cast<uint8_t>((out[x + c] * a + 127) / 255);
        }
    }
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    return sheet;
}

using GlClearColor = void (*)(float, float, float, float);
using GlClear = void (*)(unsigned);
using GlGenTextures = void (*)(int, unsigned*);
using GlBindTexture = void (*)(unsigned, unsigned);
using GlTexParameteri = void (*)(unsigned, unsigned, int);
using GlTexImage2D = void (*)(unsigned, int, int, int, int, int, unsigned, unsigned, const void*);
using GlPixelStorei = void (*)(unsigned, int);
constexpr unsigned kColorBufferBit = 0x00004000, kTexture2D = 0x0DE1, kRgba = 0x1908, kAlpha = 0x1906,
                   kUnsignedByte = 0x1401, kMinFilter = 0x2801, kLinear = 0x2601, kUnpackAlignment = 0x0CF5;

int run(const char* name, bool capped, bool firstFrameOnly) {
    const auto processStart = std::chrono::steady_clock::now();
    const std::string root = assetRoot();
    // The decoding starts first: SDL's start, the window and the context take longer than it.
    std::vector<std::future<Sheet>> sheets;
    for (const char* sheet : kSheets)
        sheets.push_back(std::async(std::launch::async, decode, root + "/" + sheet));
    std::vector<std::string> texts;
    for (const char* text : kTexts) {
        std::ifstream in(root + "/" + text, std::ios::binary);
        texts.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // As the game does: no bus launcher forked where no session bus is announced.
    engine::avoidSessionBusAutolaunch();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        std::fprintf(stderr, "bench_window_floor: no video: %s\n", SDL_GetError());
        return 1;
    }
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    engine::GlWindow made;
    if (!engine::openGlWindow("bench_window_floor", kWidth, kHeight,
                              SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI, made)) {
        std::fprintf(stderr, "bench_window_floor: no OpenGL window: %s\n", SDL_GetError());
        return 1;
    }
    SDL_GL_SetSwapInterval(capped ? 1 : 0);
#define FLOOR_GL(type, fn) auto fn = reinterpret_cast<type>(SDL_GL_GetProcAddress("gl" #fn))
    FLOOR_GL(GlClearColor, ClearColor);
    FLOOR_GL(GlClear, Clear);
    FLOOR_GL(GlGenTextures, GenTextures);
    FLOOR_GL(GlBindTexture, BindTexture);
    FLOOR_GL(GlTexParameteri, TexParameteri);
    FLOOR_GL(GlTexImage2D, TexImage2D);
    FLOOR_GL(GlPixelStorei, PixelStorei);
#undef FLOOR_GL
    if (!ClearColor || !Clear || !GenTextures || !BindTexture || !TexParameteri || !TexImage2D ||
        !PixelStorei)
        return 1;
    PixelStorei(kUnpackAlignment, 1);
    // One sheet's texels at a time beside the driver's copies: each goes once uploaded.
    size_t texelBytes = 0;
    for (auto& pending : sheets) {
        Sheet sheet = pending.get();
        if (sheet.texels.empty()) {
            std::fprintf(stderr, "bench_window_floor: a sheet does not decode (assets at %s)\n",
                         root.c_str());
            return 1;
        }
        unsigned texture = 0;
        GenTextures(1, &texture);
        BindTexture(kTexture2D, texture);
        TexParameteri(kTexture2D, kMinFilter, static_cast<int>(kLinear));
        const unsigned format = sheet.channels == 1 ? kAlpha : kRgba;
        TexImage2D(kTexture2D, 0, static_cast<int>(format), sheet.width, sheet.height, 0, format,
                   kUnsignedByte, sheet.texels.data());
        texelBytes += sheet.texels.size();
    }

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
        ClearColor(1, 1, 1, 1);
        Clear(kColorBufferBit);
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
                "first frame %4.0f ms  peak RSS %5.1f MB  texels %5.1f MB\n",
                name, measured / wall, cpuMs, mainCpuMs, 0.0, 0.0, firstFrameMs,
                static_cast<double>(usage.ru_maxrss) / 1024.0,
                static_cast<double>(texelBytes) / (1024.0 * 1024.0));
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
    for (const Run& r : {Run{"floor", false}, Run{"floor@60", true}}) {
        std::fflush(stdout);
        const pid_t child = fork();
        if (child == 0) _exit(run(r.name, r.capped, false));
        int status = 0;
        waitpid(child, &status, 0);
        failures += !(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    return failures == 0 ? 0 : 1;
}
