#include "engine/backends/sdl/SdlBackend.h"

#include <SDL.h>
#include <png.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "engine/backends/sdl/GlWindow.h"
#include "engine/backends/sdl/SessionBus.h"
#include "engine/backends/gl/RenderPlan.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/graphics/TextureCache.h"

namespace engine {
namespace {

constexpr double kLongestFrame = 0.1; // seconds; a stall is not a leap in game time
constexpr Uint32 kIdleDelayMs = 50;   // between passes while the game is in the background

KeyCode engineKeyFor(SDL_Keycode key, Uint16 modifiers) {
    switch (key) {
    case SDLK_ESCAPE:
    case SDLK_BACKSPACE:
    case SDLK_AC_BACK:
        return KeyCode::Back;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        return KeyCode::Enter;
    case SDLK_SPACE:
        return KeyCode::Space;
    case SDLK_TAB:
        return (modifiers & KMOD_SHIFT) ? KeyCode::BackTab : KeyCode::Tab;
    case SDLK_UP:
        return KeyCode::Up;
    case SDLK_DOWN:
        return KeyCode::Down;
    case SDLK_LEFT:
        return KeyCode::Left;
    case SDLK_RIGHT:
        return KeyCode::Right;
    case SDLK_SLASH:
    case SDLK_QUESTION:
    case SDLK_HELP:
        return KeyCode::Help;
    default:
        return KeyCode::Unknown;
    }
}

} // namespace

// A few threads taking decoding tasks in turn. Tasks not begun when it goes are dropped: their
// textures decode on first use instead.
class SdlBackend::Decoders {
public:
    // A failed thread start is caught here because letting it out would destroy threads_ with
    // joinable threads inside, which ends the program. The threads already started stay in use, so
    // the pool may be smaller than asked, or empty.
    explicit Decoders(unsigned threads) {
        try {
            for (unsigned i = 0; i < threads; ++i)
                threads_.emplace_back([this] { work(); });
        } catch (const std::system_error& e) {
            logAt(LogLevel::Warning, "textures: %zu decoding threads of %u (%s)", threads_.size(), threads,
                  e.what());
        }
    }
    // The flag is set under the mutex so that a worker between testing its condition and going to
    // sleep cannot miss the wake-up. A task already running is finished, not cut short, so
    // destruction can take as long as the longest one.
    ~Decoders() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stopping_ = true;
            tasks_.clear();
        }
        wake_.notify_all();
        for (std::thread& t : threads_)
            t.join();
    }
    // False when not even one thread could start. init() then installs no runner, since posted
    // tasks would sit in the queue with nobody to take them.
    bool running() const { return !threads_.empty(); }
    void post(std::function<void()> task) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            tasks_.push_back(std::move(task));
        }
        // Notified after the lock is released, so the woken worker does not run straight into a
        // mutex still held here. One task needs one worker.
        wake_.notify_one();
    }

private:
    void work() {
        for (;;) {
            std::function<void()> task;
            {
                std::unique_lock<std::mutex> lock(mutex_);
                // The condition is tested under the lock and again after each wake-up, so a
                // spurious one, or a task another worker took first, just leads back to waiting.
                wake_.wait(lock, [this] { return stopping_ || !tasks_.empty(); });
                // Stopping is tested before the queue is touched: the destructor has emptied it by
                // then, and front() on an empty deque is undefined.
                if (stopping_) return;
                task = std::move(tasks_.front());
                tasks_.pop_front();
            }
            // Run outside the lock, otherwise the workers would decode one at a time and post()
            // would block the main thread meanwhile. A task must not throw: an exception leaving a
            // thread's function ends the program.
            task();
        }
    }

    // Guards tasks_ and stopping_. threads_ needs no lock, as the workers do not touch it.
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> tasks_;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

SdlBackend::SdlBackend(Options options) : options_(std::move(options)) {}

// Teardown runs against the order of setup: first the callbacks that reach into this object, then
// the GL objects, the context, the window and last SDL itself.
SdlBackend::~SdlBackend() {
    // What the decoders have not begun stays pending: a texture decodes it itself if asked.
    TextureCache::get().setDecodeRunner({});
    // Joins the workers. The runner is taken out first because it posts through decoders_, which
    // is null from here on.
    decoders_.reset();
    // The view factory captures this backend; nothing may call it once we are gone.
    Director::get().setViewFactory({});
    if (context_) {
        // The renderer frees its GL objects in shutdown(), and GL calls act on the current
        // context, so this one is made current before and deleted after.
        SDL_GL_MakeCurrent(window_, static_cast<SDL_GLContext>(context_));
        renderer_.shutdown();
        SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
    }
    if (window_) SDL_DestroyWindow(window_);
    // SDL counts subsystem starts, so this gives back just the one init() took, and nothing when
    // init() failed or was not called.
    if (sdlStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

bool SdlBackend::init() {
    // One stream of touches: SDL must not turn touches into mouse events or the reverse.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    // A game that loses focus in fullscreen goes to the background; it need not vanish too.
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    // The sheets decode side by side, from before the display is opened (see Options::prefetch)
    // and while the game builds its first scene, instead of one after another on the main thread
    // when the first frame draws them.
    decoders_ = std::make_unique<Decoders>(std::clamp(std::thread::hardware_concurrency(), 2u, 5u) - 1);
    if (decoders_->running()) {
        // The GL renderer draws premultiplied alpha: the workers premultiply as they decode.
        TextureCache::get().setDecodeRunner(
            [this](std::function<void()> task) { decoders_->post(std::move(task)); },
            /*premultiplied=*/true);
        if (options_.prefetch) options_.prefetch();
    }
    // SDL's start would otherwise fork a bus launcher where no session bus is announced.
    avoidSessionBusAutolaunch();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        logAt(LogLevel::Error, "desktop: SDL video does not start: %s", SDL_GetError());
        return false;
    }
    sdlStarted_ = true;
    Director::get().setViewFactory([this](const std::string& title, const SurfaceAttributes& attributes) {
        SDL_GL_SetAttribute(SDL_GL_RED_SIZE, attributes.red);
        SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, attributes.green);
        SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, attributes.blue);
        SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, attributes.alpha);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, attributes.depth);
        SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, attributes.stencil);
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, attributes.multisamplingCount > 0 ? 1 : 0);
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, attributes.multisamplingCount);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        if (!window_ && !createWindow(title)) {
            // A display without that exact surface (no alpha or stencil visual): take what it has.
            log("desktop: no window with the asked surface; trying the display's default");
            SDL_GL_ResetAttributes();
            SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
            if (!createWindow(title)) return std::unique_ptr<View>();
        }
        return std::make_unique<View>(title, gameSize_);
    });
    return true;
}

// Either succeeds with window, context and renderer all ready, or returns false with window_ and
// context_ null, so that the factory can call it a second time.
bool SdlBackend::createWindow(const std::string& title) {
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options_.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    // At least 1 x 1, whatever size the options hold, since the fraction is cut off: 0.5 would
    // become 0.
    const int width = std::max(1, static_cast<int>(options_.windowSize.width));
    const int height = std::max(1, static_cast<int>(options_.windowSize.height));
    GlWindow made;
    if (!openGlWindow(title.c_str(), width, height, flags, made)) {
        logAt(LogLevel::Error, "desktop: no OpenGL window: %s", SDL_GetError());
        return false;
    }
    window_ = made.window;
    context_ = made.context;
    placeWindow();
    if (SDL_GL_SetSwapInterval(options_.vsync ? 1 : 0) != 0 && options_.vsync)
        log("desktop: no vsync (%s); the frame interval is kept by sleeping", SDL_GetError());
    // A renderer that does not start takes the context and window down with it. Clearing both
    // pointers lets the next attempt begin afresh and keeps the destructor from freeing them
    // again.
    if (!renderer_.init(made.desktopGlsl, SDL_GL_GetProcAddress)) {
        SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
        SDL_DestroyWindow(window_);
        context_ = nullptr;
        window_ = nullptr;
        return false;
    }
    rendererReady_ = true;
    int w = width, h = height;
    // Read back because the window system may grant another size than the one asked for. These are
    // window units; on a high-density screen the drawable has more pixels, which drawFrame() asks
    // for separately.
    SDL_GetWindowSize(window_, &w, &h);
    // The game is laid out for portrait phones and tablets; a window of another shape gives it
    // a portrait frame at the window's full height, between bars.
    gameSize_ = portraitFrame(Size(static_cast<float>(w), static_cast<float>(h)));
    renderer_.setBarColour(options_.barColour);
    rendererName_ = renderer_.rendererName();
    Director::get().setMaxTextureSize(renderer_.maxTextureSize());
    log("renderer: %s (%s, window %d x %d, game %.0f x %.0f)", rendererName_.c_str(), made.kindName, w, h,
        static_cast<double>(gameSize_.width), static_cast<double>(gameSize_.height));
    return true;
}

void SdlBackend::placeWindow() {
    if (options_.minimumWindowSide > 0) {
        // Never above the size asked for: a small window on purpose stays as small.
        int w = 0, h = 0;
        SDL_GetWindowSize(window_, &w, &h);
        // A limit of 400 stays 400 for a 540 x 960 window but becomes 300 for one of 300 x 960.
        const int side = std::min({options_.minimumWindowSide, w, h});
        if (side > 0) SDL_SetWindowMinimumSize(window_, side, side);
    }
    // SDL reads the pixels straight from the vector, so its length has to match the dimensions
    // exactly: 64 x 64 needs 64 * 64 * 4 = 16384 bytes. Any other length leaves the window without
    // this icon.
    if (!options_.iconRgba.empty() && options_.iconWidth > 0 && options_.iconHeight > 0 &&
        options_.iconRgba.size() ==
            static_cast<size_t>(options_.iconWidth) * static_cast<size_t>(options_.iconHeight) * 4) {
        SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(options_.iconRgba.data(), options_.iconWidth,
                                                               options_.iconHeight, 32, options_.iconWidth * 4,
                                                               SDL_PIXELFORMAT_RGBA32);
        if (icon) {
            SDL_SetWindowIcon(window_, icon); // SDL keeps its own copy
            SDL_FreeSurface(icon);
        } else {
            log("desktop: no window icon: %s", SDL_GetError());
        }
    }
    if (options_.windowPosition && !options_.fullscreen) {
        // Only onto a screen that is there now: a display unplugged since would hide the window.
        const auto [x, y] = *options_.windowPosition;
        bool onADisplay = false;
        // The right and bottom edges are exclusive: on a display at 0 and 1920 wide, x = 1919 is
        // on it and x = 1920 belongs to a neighbour, if there is one. Displays left of the main
        // one can have negative coordinates, so a negative x is not refused as such.
        for (int i = 0; i < SDL_GetNumVideoDisplays() && !onADisplay; ++i) {
            SDL_Rect bounds{};
            if (SDL_GetDisplayBounds(i, &bounds) == 0)
                onADisplay = x >= bounds.x && y >= bounds.y && x < bounds.x + bounds.w && y < bounds.y + bounds.h;
        }
        if (onADisplay)
            SDL_SetWindowPosition(window_, x, y);
        else
            log("desktop: the window's last place (%d, %d) is on no display; centring it", x, y);
    }
}

// Works in window units, the ones mouse events come in, not in drawable pixels. The box is fitted
// anew on each call, so a resize needs no bookkeeping. Without a window the size is 1 x 1, which
// avoids fitting into nothing.
Vec2 SdlBackend::toGame(float windowX, float windowY) const {
    int w = 1, h = 1;
    if (window_) SDL_GetWindowSize(window_, &w, &h);
    return Letterbox::fit(gameSize_, static_cast<float>(w), static_cast<float>(h))
        .toGame({windowX, windowY}, gameSize_);
}

Vec2 SdlBackend::toWindow(Vec2 p) const {
    int w = 1, h = 1;
    if (window_) SDL_GetWindowSize(window_, &w, &h);
    return Letterbox::fit(gameSize_, static_cast<float>(w), static_cast<float>(h)).toSurface(p, gameSize_);
}

void SdlBackend::enterBackground(Application& app) {
    // Minimising can bring both a minimise and a focus-loss event; the flag makes sure the
    // application is told once.
    if (backgrounded_) return;
    backgrounded_ = true;
    // A finger that was down when the app left will never be lifted: the touch is over.
    if (touchDown_) {
        touchDown_ = false;
        activeFinger_ = -1;
        Director::get().getEventDispatcher().touchCancelled(0, lastTouch_);
    }
    app.applicationDidEnterBackground();
    if (options_.onBackground) options_.onBackground();
}

void SdlBackend::enterForeground(Application& app) {
    if (!backgrounded_) return;
    backgrounded_ = false;
    app.applicationWillEnterForeground();
}

void SdlBackend::handleEvent(const SDL_Event& e, Application& app, bool& quit) {
    switch (e.type) {
    case SDL_QUIT:
        quit = true;
        break;
    case SDL_WINDOWEVENT:
        handleWindowEvent(e.window, app);
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEMOTION:
    case SDL_MOUSEBUTTONUP:
        handleMouse(e);
        break;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP:
        handleFinger(e.type, e.tfinger);
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        handleKey(e.type == SDL_KEYDOWN, e.key);
        break;
    default:
        break;
    }
}

// The bars around a letterboxed picture are not part of the screen.
bool SdlBackend::insideGame(Vec2 p) const {
    return p.x >= 0 && p.y >= 0 && p.x <= gameSize_.width && p.y <= gameSize_.height;
}

void SdlBackend::handleWindowEvent(const SDL_WindowEvent& w, Application& app) {
    switch (w.event) {
    case SDL_WINDOWEVENT_MINIMIZED:
    case SDL_WINDOWEVENT_HIDDEN:
        minimised_ = true;
        enterBackground(app);
        break;
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_SHOWN:
        minimised_ = false;
        if (!options_.focusLossIsBackground || (SDL_GetWindowFlags(window_) & SDL_WINDOW_INPUT_FOCUS))
            enterForeground(app);
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        if (options_.focusLossIsBackground) enterBackground(app);
        break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        if (!minimised_) enterForeground(app);
        break;
    default:
        break;
    }
}

// The mouse is touch 0; mouse events SDL makes from touches are left to the finger events.
void SdlBackend::handleMouse(const SDL_Event& e) {
    EventDispatcher& events = Director::get().getEventDispatcher();
    switch (e.type) {
    case SDL_MOUSEBUTTONDOWN: {
        if (backgrounded_ || e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT ||
            touchDown_)
            break;
        Vec2 p = toGame(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
        if (!insideGame(p)) break;
        touchDown_ = true;
        activeFinger_ = -1;
        lastTouch_ = p;
        events.touchBegan(0, p);
        break;
    }
    case SDL_MOUSEMOTION:
        if (e.motion.which == SDL_TOUCH_MOUSEID || !touchDown_ || activeFinger_ != -1) break;
        lastTouch_ = toGame(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
        events.touchMoved(0, lastTouch_);
        break;
    case SDL_MOUSEBUTTONUP:
        if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || !touchDown_ ||
            activeFinger_ != -1)
            break;
        touchDown_ = false;
        lastTouch_ = toGame(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
        events.touchEnded(0, lastTouch_);
        break;
    default:
        break;
    }
}

void SdlBackend::handleFinger(uint32_t type, const SDL_TouchFingerEvent& f) {
    EventDispatcher& events = Director::get().getEventDispatcher();
    int w = 1, h = 1;
    SDL_GetWindowSize(window_, &w, &h);
    const Vec2 p = toGame(f.x * static_cast<float>(w), f.y * static_cast<float>(h));
    const auto finger = static_cast<long long>(f.fingerId);
    if (type == SDL_FINGERDOWN) {
        // One touch at a time: further fingers are ignored until the first one lifts.
        if (touchDown_ || backgrounded_ || !insideGame(p)) return;
        touchDown_ = true;
        activeFinger_ = finger;
        lastTouch_ = p;
        events.touchBegan(0, p);
    } else if (touchDown_ && finger == activeFinger_) {
        lastTouch_ = p;
        if (type == SDL_FINGERMOTION) {
            events.touchMoved(0, p);
        } else {
            touchDown_ = false;
            activeFinger_ = -1;
            events.touchEnded(0, p);
        }
    }
}

void SdlBackend::handleKey(bool down, const SDL_KeyboardEvent& k) {
    if (backgrounded_) return;
    EventDispatcher& events = Director::get().getEventDispatcher();
    const SDL_Keycode key = k.keysym.sym;
    const KeyCode code = engineKeyFor(key, k.keysym.mod);
    if (code != KeyCode::Unknown) {
        if (down && !k.repeat) events.keyPressed(code);
        if (!down) events.keyReleased(code);
    }
    if (code != KeyCode::Back && down && !k.repeat && options_.onKey) options_.onKey(SDL_GetKeyName(key));
}

void SdlBackend::drawFrame(double dt) {
    Director& director = Director::get();
    director.buildDrawList(drawList_);
    if (options_.afterDrawList) options_.afterDrawList(drawList_, dt);
    lastQuads_ = static_cast<int>(drawList_.quads().size());
    int dw = 0, dh = 0;
    SDL_GL_GetDrawableSize(window_, &dw, &dh);
    renderer_.render(drawList_, gameSize_, dw, dh);
    serveScreenshots();
    SDL_GL_SwapWindow(window_);
    // The first frame drew what the game loads first: a sheet read ahead that it never took
    // was a wrong guess.
    if (framesDrawn_++ == 0) TextureCache::get().dropUnclaimedPrefetches();
}

// Only queues the request. The file is written, and done called, inside a later drawFrame().
void SdlBackend::requestScreenshot(const std::string& path, std::function<void(bool)> done) {
    screenshots_.push_back({path, std::move(done)});
}

void SdlBackend::serveScreenshots() {
    if (screenshots_.empty()) return;
    std::vector<ScreenshotRequest> requests;
    // The queue is emptied before any callback runs, so a callback may ask for another screenshot:
    // it lands in the fresh queue for the next frame and does not disturb the loop below.
    requests.swap(screenshots_);
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    // One read serves all waiting requests. When it fails, each callback still runs, with false.
    const bool read = renderer_.readPixels(rgba, w, h);
    // A window's alpha channel holds whatever blending left there; the picture is opaque.
    for (size_t i = 3; i < rgba.size(); i += 4)
        rgba[i] = 255;
    for (auto& request : requests) {
        bool written = read && writePng(request.path, w, h, rgba);
        if (!read) logAt(LogLevel::Warning, "screenshot: nothing drawn yet for %s", request.path.c_str());
        if (written) log("screenshot: %s (%d x %d)", request.path.c_str(), w, h);
        if (request.done) request.done(written);
    }
}

int SdlBackend::run(Application& app) {
    Director& director = Director::get();
    if (!app.applicationDidFinishLaunching()) {
        logAt(LogLevel::Error, "desktop: the game did not launch");
        return 1;
    }
    if (!window_ || !rendererReady_) {
        logAt(LogLevel::Error, "desktop: the game made no window");
        return 1;
    }
    const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
    const Uint64 start = SDL_GetPerformanceCounter();
    Uint64 last = start;
    FrameInfo info;
    double fpsWindow = 0.0;
    int fpsFrames = 0;
    bool quit = false;
    bool needsRedraw = true;
    double nextFrame = 0.0; // seconds since start at which the next frame is due
    while (!quit && !director.isEndRequested()) {
        const Uint64 frameStart = SDL_GetPerformanceCounter();
        info.wallSeconds = static_cast<double>(frameStart - start) / frequency;
        info.ticking = director.isAnimating() && !backgrounded_;
        if (options_.beforeFrame) options_.beforeFrame(info);

        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            handleEvent(e, app, quit);
            if (e.type == SDL_WINDOWEVENT &&
                (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED))
                needsRedraw = true;
        }
        if (quit || director.isEndRequested()) break;

        const Uint64 now = SDL_GetPerformanceCounter();
        // After a stall (a dragged window, a breakpoint) the game moves on one short frame.
        const double realDt = std::min(static_cast<double>(now - last) / frequency, kLongestFrame);
        last = now;
        const double dt = director.isAnimating() ? clock_.advance(realDt) : 0.0;

        if (!director.isAnimating()) {
            // In the background nothing ticks; a visible window still shows its last picture.
            if (!minimised_ && (needsRedraw || !screenshots_.empty())) drawFrame(0.0);
            needsRedraw = false;
            SDL_Delay(kIdleDelayMs);
            continue;
        }
        director.tick(static_cast<float>(dt));
        info.gameSeconds += dt;
        if (minimised_) {
            SDL_Delay(kIdleDelayMs);
            continue;
        }
        drawFrame(dt);
        needsRedraw = false;

        fpsWindow += dt;
        ++fpsFrames;
        if (fpsWindow >= 1.0) {
            fps_ = fpsFrames / fpsWindow;
            fpsWindow = 0.0;
            fpsFrames = 0;
        }
        if (options_.capFrameRate) {
            // Frames are paced against a running deadline, so the millisecond steps of the
            // sleep even out to the interval instead of adding up to a drift.
            const double interval = director.getAnimationInterval();
            const double nowSeconds = static_cast<double>(SDL_GetPerformanceCounter() - start) / frequency;
            nextFrame = std::max(nextFrame + interval, nowSeconds - interval);
            const double left = nextFrame - nowSeconds;
            if (left > 0.0) SDL_Delay(static_cast<Uint32>(left * 1000.0 + 0.5));
        }
    }
    return 0;
}

bool SdlBackend::writePng(const std::string& path, int w, int h, const std::vector<uint8_t>& rgba) {
    // Checked before the file is opened, so a bad size or a short buffer does not leave an empty
    // file or wipe an existing one. This is also the result when w and h are still 0.
    if (w <= 0 || h <= 0 || rgba.size() < static_cast<size_t>(w) * static_cast<size_t>(h) * 4) return false;
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        logAt(LogLevel::Warning, "screenshot: cannot write %s", path.c_str());
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // libpng reports an error in any later call by jumping back here, where setjmp then returns
    // non-zero and the cleanup runs. The null tests come first because png_jmpbuf needs a valid
    // struct. Between here and the last png call, declare nothing that has a destructor: the jump
    // would skip it.
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        logAt(LogLevel::Warning, "screenshot: cannot encode %s", path.c_str());
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, static_cast<png_uint_32>(w), static_cast<png_uint_32>(h), 8, PNG_COLOR_TYPE_RGBA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // Rows are stored from the top without padding, so row y starts at byte y * w * 4: row 2 of a
    // picture 540 wide starts at 4320.
    for (int y = 0; y < h; ++y)
        png_write_row(png, const_cast<png_bytep>(&rgba[static_cast<size_t>(y) * static_cast<size_t>(w) * 4]));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Buffered bytes may reach the disk only now, so a full disk can first show in fclose, and its
    // result decides whether the picture counts as written.
    const bool closed = std::fclose(f) == 0;
    if (!closed) logAt(LogLevel::Warning, "screenshot: cannot finish %s", path.c_str());
    return closed;
}

} // namespace engine
