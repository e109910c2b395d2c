#pragma once
// The desktop backend: an SDL2 window with an OpenGL (ES 2.0 subset) context, the mouse and
// touch screen as the game's one touch, Escape/Backspace as the Back key, real frame timing.
//
// The game lays itself out once at start, in the window's size or, for a landscape or squat
// window, in a portrait frame of the window's full height (portraitFrame); a later resize scales
// that picture into the window, letterboxed, and input is mapped back through the same box.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/backends/gl/GlRenderer.h"
#include "engine/core/Application.h"
#include "engine/core/DrawList.h"
#include "engine/core/FrameClock.h"
#include "engine/core/Input.h"
#include "engine/core/Types.h"

struct SDL_Window;
union SDL_Event;
struct SDL_WindowEvent;
struct SDL_TouchFingerEvent;
struct SDL_KeyboardEvent;

namespace engine {

class SdlBackend {
public:
    /// What one pass of the frame loop reports to the front-end.
    struct FrameInfo {
        double gameSeconds = 0.0; ///< seconds the game has been ticked so far
        double wallSeconds = 0.0; ///< seconds since the loop started
        bool ticking = true;      ///< false while the game is in the background
    };
    struct Options {
        Size windowSize{540, 960};
        /// Fills the screen. The game's frame is the screen's, or a portrait frame of its full
        /// height on a landscape screen (portraitFrame), as for a window.
        bool fullscreen = false;
        /// The bars beside the game's frame when the window has another shape.
        Color3B barColour{0, 0, 0};
        /// Where the window opens, its top-left corner on the desktop; centred when unset or
        /// when that corner is on no display.
        std::optional<std::pair<int, int>> windowPosition;
        /// The smallest the player may make the window (0: no limit).
        int minimumWindowSide = 0;
        /// The window's icon: iconWidth x iconHeight RGBA pixels, rows from the top (none when
        /// empty).
        std::vector<uint8_t> iconRgba;
        int iconWidth = 0, iconHeight = 0;
        /// Swap interval 1. Benchmarks turn it off.
        bool vsync = true;
        /// Sleep away what is left of the director's frame interval, for drivers where vsync
        /// does not hold (a virtual X server spins otherwise). Benchmarks turn it off.
        bool capFrameRate = true;
        /// Losing the keyboard focus sends the game to the background, as leaving the app does
        /// on a phone. Automation turns it off: on a bare X server focus follows the pointer.
        bool focusLossIsBackground = true;
        /// Every pass of the loop, before events are read (automation, dialogs).
        std::function<void(const FrameInfo&)> beforeFrame;
        /// After the scene is in the draw list, before it is drawn: overlays append here.
        std::function<void(DrawList&, double dt)> afterDrawList;
        /// A key press the engine has no Back meaning for, as SDL's key name ("Up", "W").
        std::function<void(const std::string&)> onKey;
        /// The app went to the background (after the game was told).
        std::function<void()> onBackground;
        /// Called by init once the decoding threads run, before SDL's video starts: what the
        /// front-end hands TextureCache::prefetch here decodes while the display is opened and
        /// the window made. Whatever the game then did not take goes after the first frame.
        std::function<void()> prefetch;
    };

    explicit SdlBackend(Options options);
    ~SdlBackend();
    SdlBackend(const SdlBackend&) = delete;
    SdlBackend& operator=(const SdlBackend&) = delete;

    /// Opens SDL's video and installs the view factory; the window itself is made when the
    /// game creates its view. False (with a log line) when there is no display.
    bool init();
    /// Launches app and runs the frame loop until the game ends it or the window is closed.
    /// Returns 0, or 1 when the game did not launch or made no window.
    int run(Application& app);

    /// Writes the next rendered frame (the letterboxed game picture) to a PNG. Served between
    /// drawing and the buffer swap, so the pixels are the frame's own.
    void requestScreenshot(const std::string& path, std::function<void(bool written)> done = {});
    /// Writes RGBA rows from the top to a PNG; false (with a log line) when it cannot.
    static bool writePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba);

    /// True while the mouse button or a finger is down.
    bool isTouchDown() const { return touchDown_; }
    int lastDrawCalls() const { return renderer_.lastDrawCalls(); }
    int lastQuadCount() const { return lastQuads_; }
    const std::string& rendererName() const { return rendererName_; }
    double framesPerSecond() const { return fps_; }
    uint64_t framesDrawn() const { return framesDrawn_; }
    /// The size the game lays itself out in (the window's size when it was made).
    Size gameSize() const { return gameSize_; }
    /// Game points (y up) for window coordinates (y down), through the letterbox.
    Vec2 toGame(float windowX, float windowY) const;
    /// Window coordinates for game points.
    Vec2 toWindow(Vec2 game) const;
    SDL_Window* window() const { return window_; }

    /// The app leaves or comes back, as minimising and restoring the window do (scripts).
    void enterBackground(Application& app);
    void enterForeground(Application& app);

private:
    bool createWindow(const std::string& title);
    /// Minimum size, icon and remembered position of the window just made.
    void placeWindow();
    void handleEvent(const SDL_Event& e, Application& app, bool& quit);
    bool insideGame(Vec2 p) const;
    void handleWindowEvent(const SDL_WindowEvent& w, Application& app);
    void handleMouse(const SDL_Event& e);
    void handleFinger(uint32_t type, const SDL_TouchFingerEvent& f);
    void handleKey(bool down, const SDL_KeyboardEvent& k);
    void drawFrame(double dt);
    void serveScreenshots();

    Options options_;
    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    bool sdlStarted_ = false;
    GlRenderer renderer_;
    bool rendererReady_ = false;
    DrawList drawList_;
    std::string rendererName_;
    Size gameSize_;
    bool backgrounded_ = false;
    bool minimised_ = false;
    bool touchDown_ = false;
    long long activeFinger_ = -1; // the finger that owns the touch; -1 for the mouse
    Vec2 lastTouch_;
    double fps_ = 0.0;
    uint64_t framesDrawn_ = 0;
    FrameClock clock_; // the game's time, in whole steps
    int lastQuads_ = 0;
    struct ScreenshotRequest {
        std::string path;
        std::function<void(bool)> done;
    };
    std::vector<ScreenshotRequest> screenshots_;
    // Worker threads decoding textures while the game builds its scenes.
    class Decoders;
    std::unique_ptr<Decoders> decoders_;
};

} // namespace engine
