#pragma once
// The browser backend: a WebGL canvas sized to the page in portrait, the browser's animation
// frames as the frame loop, one finger (or the mouse) as the game's one touch, Escape,
// Backspace and the browser's back navigation as the Back key, Tab, the arrows, Enter and Space
// as the desktop's keys, and the page being hidden as the app going to the background. A game
// that stops ticking while the page is shown (one held behind its pause panel) is still drawn
// whenever input or the page may have changed its picture.
//
// The browser may take the WebGL context away (a GPU reset, too many contexts, a phone saving
// memory). While it is lost the game is in the background, as for a hidden page: nothing ticks,
// the sound is paused, nothing is drawn. When the browser gives it back, the renderer makes its
// program and buffers again, every texture is uploaded again from its pixels the next time it
// is drawn, and the game comes back (unless the page is hidden as well).
//
// The game lays itself out once, in the page's portrait frame (Module.numbrelFrame, CSS pixels)
// at start, else the canvas's size; a later resize (turning the phone) fits that picture into
// the canvas again, letterboxed, and touches are mapped back through the same box. Device pixels
// per CSS pixel are taken at most 2. The page hears of the first frame (numbrelFirstFrame) and
// of a start that cannot draw (numbrelFailed).

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "engine/backends/gl/GlRenderer.h"
#include "engine/core/Application.h"
#include "engine/core/DrawList.h"
#include "engine/core/FrameClock.h"
#include "engine/core/Types.h"

namespace engine {

class WebBackend {
public:
    struct Options {
        /// CSS selector of the canvas the page laid out.
        std::string canvas = "#canvas";
        /// Every frame after the tick, before drawing (the storage watch).
        std::function<void(double dt)> afterTick;
        /// A key the engine has no meaning for, by the desktop's key names ("Up", "W").
        std::function<void(const std::string&)> onKey;
        /// The page is being hidden or closed, after the game was told (flush here).
        std::function<void()> onHidden;
        /// The game ended its main loop (the quit dialog's answer); the frame loop has stopped.
        std::function<void()> onEnd;
    };

    explicit WebBackend(Options options);
    ~WebBackend();
    WebBackend(const WebBackend&) = delete;
    WebBackend& operator=(const WebBackend&) = delete;

    /// Sizes the canvas and installs the view factory; the WebGL context is made when the game
    /// creates its view.
    void init();
    /// Launches app and hands the frame loop to the browser. False (with a log line) when the
    /// game did not launch or no WebGL context could be made.
    bool start(Application& app);

    /// One pass of the frame loop (the browser calls it every animation frame).
    void frame();
    /// The Back key, as the page's back navigation gives it.
    void backNavigation();
    /// The page is being hidden (true) or shown again (false).
    void pageHidden(bool hidden);
    /// The page's size changed: the canvas follows, the game's frame does not.
    void resized();
    /// Another tab of the game took over (true) or this one has it again: the game waits in the
    /// background meanwhile.
    void setPassive(bool passive);
    bool isPassive() const { return passive_; }
    /// The browser took the WebGL context away, or gave it back.
    void contextLost();
    void contextRestored();

    /// The size the game lays itself out in (device pixels of the canvas at start).
    Size gameSize() const { return gameSize_; }
    /// Game points (y up) for CSS pixels from the canvas's top-left corner.
    Vec2 toGame(float cssX, float cssY) const;
    /// CSS pixels from the canvas's top-left corner for game points (the test hook aims with it).
    Vec2 toCss(Vec2 game) const;
    bool isTouchDown() const { return touchDown_; }
    const std::string& canvasSelector() const { return options_.canvas; }
    bool isBackgrounded() const { return backgrounded_; }
    bool isContextLost() const { return contextLost_; }
    int contextLosses() const { return contextLosses_; }
    int contextRestores() const { return contextRestores_; }
    /// Texture uploads so far, and the renderer's texture names alive now.
    uint64_t textureUploads() const { return renderer_.textureUploads(); }
    size_t textureNamesHeld() const { return renderer_.textureNamesHeld(); }

    // Figures for the test hook and the benchmark.
    const std::string& rendererName() const { return rendererName_; }
    uint64_t framesDrawn() const { return framesDrawn_; }
    int lastDrawCalls() const { return renderer_.lastDrawCalls(); }
    int lastQuadCount() const { return lastQuads_; }
    /// Page clock (ms since navigation started) when the first frame was drawn; 0 before.
    double firstFrameMs() const { return firstFrameMs_; }
    /// Over the last kStatsFrames frames: mean and worst time spent in a frame (tick and draw),
    /// and the mean time between frames, milliseconds.
    struct FrameStats {
        double meanWorkMs = 0, worstWorkMs = 0, meanIntervalMs = 0;
        int frames = 0;
    };
    FrameStats frameStats() const;
    static constexpr int kStatsFrames = 240;
    float cssWidth() const { return cssWidth_; }
    float cssHeight() const { return cssHeight_; }
    double pixelRatio() const { return pixelRatio_; }

    // Input from the page's event handlers, CSS pixels from the canvas's corner.
    void pointerDown(long pointer, float x, float y);
    void pointerMove(long pointer, float x, float y);
    void pointerUp(long pointer, float x, float y, bool cancelled);
    /// A key by its DOM name ("Escape", "ArrowUp"); true when the game took it (the page's
    /// default for it is then prevented). Keys are the game's only while the page's focus is on
    /// the canvas or on nothing in particular; a release reaches the game only for a press it
    /// took.
    bool keyDown(const std::string& key, bool repeat, bool shift = false);
    bool keyUp(const std::string& key);

    static constexpr long kMousePointer = -1;

private:
    bool createContext();
    void fitCanvas();
    void drawFrame(double dt);
    bool startRenderer();
    /// Into or out of the background, as the page's hidden state and the context ask.
    void followBackground();

    Options options_;
    Application* app_ = nullptr;
    GlRenderer renderer_;
    int context_ = 0;
    bool rendererReady_ = false;
    DrawList drawList_;
    std::string rendererName_;
    Size gameSize_;
    float cssWidth_ = 0, cssHeight_ = 0;
    double pixelRatio_ = 1.0;
    int canvasWidth_ = 0, canvasHeight_ = 0;
    bool backgrounded_ = false;
    bool pageHidden_ = false;
    bool contextLost_ = false;
    bool passive_ = false;
    int contextLosses_ = 0, contextRestores_ = 0;
    bool ended_ = false;
    bool touchDown_ = false;
    bool redrawWhileStill_ = true;   // a frame to draw while the game does not tick
    std::set<std::string> keysDown_; // presses the game took, by DOM key name
    long activePointer_ = 0;
    Vec2 lastTouch_;
    double lastFrameMs_ = 0.0;
    double firstFrameMs_ = 0.0;
    uint64_t framesDrawn_ = 0;
    FrameClock clock_; // the game's time, in whole steps
    int lastQuads_ = 0;
    std::vector<double> workMs_, intervalMs_; // rings of kStatsFrames
    size_t statsNext_ = 0;
};

} // namespace engine
