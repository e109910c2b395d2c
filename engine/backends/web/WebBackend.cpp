#include "engine/backends/web/WebBackend.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cctype>
#include <cmath>

#include "engine/backends/gl/RenderPlan.h"
#include "engine/backends/gl/LinkedGl.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"

namespace engine {
namespace {

constexpr double kLongestFrame = 0.1; // seconds; a stall is not a leap in game time
// Device pixels per CSS pixel, at most: a phone at 3 would fill 2.25 times the pixels of 2 for a
// picture no one can tell apart at arm's length.
constexpr double kLargestPixelRatio = 2.0;
const Size kFallbackSize{540, 960};   // a canvas the page forgot to lay out

WebBackend* current = nullptr; // the page's callbacks reach the backend through here

struct ElementBox {
    float left = 0, top = 0, width = 0, height = 0;
};

// clang-format off
EM_JS(void, numbrel_element_rect, (const char* selector, float* out), {
    var element = document.querySelector(UTF8ToString(selector));
    var r = element ? element.getBoundingClientRect() : {left : 0, top : 0, width : 0, height : 0};
    HEAPF32[out >> 2] = r.left;
    HEAPF32[(out >> 2) + 1] = r.top;
    HEAPF32[(out >> 2) + 2] = r.width;
    HEAPF32[(out >> 2) + 3] = r.height;
});
// clang-format on

// While the game runs, the browser's back navigation is the Back key: a history entry of our
// own stands on top, and going back from it is answered by putting it back. Hiding the page
// (switching apps, closing the tab) is announced so the game can save.
// clang-format off
EM_JS(void, numbrel_watch_page, (), {
    // A reload finds our entry already on top.
    if (!(history.state && history.state.numbrel)) history.pushState({numbrel : 1}, "");
    window.addEventListener("popstate", function() {
        if (Module.numbrelLeaving) return;
        history.pushState({numbrel : 1}, "");
        // Back over an in-page dialog closes the dialog, as on a phone.
        if (Module.numbrelDismissDialog && Module.numbrelDismissDialog()) return;
        _numbrel_web_back_navigation();
    });
    window.addEventListener("pagehide", function() { _numbrel_web_page_hidden(1); });
});
// clang-format on

// The CSS size the page wants the game laid out in (its portrait frame), 0 x 0 when it has none.
// clang-format off
EM_JS(void, numbrel_page_frame, (float* out), {
    var f = Module.numbrelFrame || {width : 0, height : 0};
    HEAPF32[out >> 2] = f.width;
    HEAPF32[(out >> 2) + 1] = f.height;
});
// clang-format on

// clang-format off
EM_JS(void, numbrel_page_event, (const char* name, const char* detail), {
    var hook = Module[UTF8ToString(name)];
    if (hook) hook(UTF8ToString(detail));
});
// clang-format on

// The keys are the game's while the page's focus is on the canvas or on nothing in particular
// (the page itself); a button of the page that has the focus (the other tab's "play here", a
// closing note) keeps its keys, and so does the browser around it.
// clang-format off
EM_JS(int, numbrel_keys_are_the_games, (const char* selector), {
    var focused = document.activeElement;
    if (!focused || focused === document.body || focused === document.documentElement) return 1;
    if (focused === document.querySelector(UTF8ToString(selector))) return 1;
    // A control hidden since it was focused holds nothing.
    return focused.getClientRects().length === 0 ? 1 : 0;
});
// clang-format on

ElementBox elementRect(const std::string& selector) {
    float r[4] = {};
    numbrel_element_rect(selector.c_str(), r);
    return {r[0], r[1], r[2], r[3]};
}

KeyCode engineKeyFor(const std::string& key, bool shift = false) {
    if (key == "Escape" || key == "Backspace" || key == "GoBack" || key == "BrowserBack")
        return KeyCode::Back;
    if (key == "Enter") return KeyCode::Enter;
    if (key == " ") return KeyCode::Space;
    if (key == "Tab") return shift ? KeyCode::BackTab : KeyCode::Tab;
    if (key == "ArrowUp") return KeyCode::Up;
    if (key == "ArrowDown") return KeyCode::Down;
    if (key == "ArrowLeft") return KeyCode::Left;
    if (key == "ArrowRight") return KeyCode::Right;
    if (key == "?" || key == "/" || key == "Help") return KeyCode::Help;
    return KeyCode::Unknown;
}

// The desktop's names for keys, so the keyboard swipes read the same on both.
std::string desktopKeyName(const std::string& key) {
    if (key.rfind("Arrow", 0) == 0) return key.substr(5);
    if (key.size() == 1)
        return std::string(1, static_cast<char>(std::toupper(static_cast<unsigned char>(key[0]))));
    return key;
}

EM_BOOL onTouch(int type, const EmscriptenTouchEvent* e, void* data) {
    auto* backend = static_cast<WebBackend*>(data);
    const ElementBox canvas = elementRect(backend->canvasSelector());
    for (int i = 0; i < e->numTouches; ++i) {
        const EmscriptenTouchPoint& t = e->touches[i];
        if (!t.isChanged) continue;
        const float x = static_cast<float>(t.clientX) - canvas.left;
        const float y = static_cast<float>(t.clientY) - canvas.top;
        switch (type) {
        case EMSCRIPTEN_EVENT_TOUCHSTART:
            backend->pointerDown(t.identifier, x, y);
            break;
        case EMSCRIPTEN_EVENT_TOUCHMOVE:
            backend->pointerMove(t.identifier, x, y);
            break;
        case EMSCRIPTEN_EVENT_TOUCHEND:
            backend->pointerUp(t.identifier, x, y, false);
            break;
        default:
            backend->pointerUp(t.identifier, x, y, true);
            break;
        }
    }
    // Taken: no scrolling, no zoom, no mouse events made up from the touch.
    return EM_TRUE;
}

EM_BOOL onMouse(int type, const EmscriptenMouseEvent* e, void* data) {
    auto* backend = static_cast<WebBackend*>(data);
    if (e->button != 0 && type != EMSCRIPTEN_EVENT_MOUSEMOVE) return EM_FALSE;
    const ElementBox canvas = elementRect(backend->canvasSelector());
    const float x = static_cast<float>(e->clientX) - canvas.left;
    const float y = static_cast<float>(e->clientY) - canvas.top;
    switch (type) {
    case EMSCRIPTEN_EVENT_MOUSEDOWN:
        backend->pointerDown(WebBackend::kMousePointer, x, y);
        return EM_TRUE;
    case EMSCRIPTEN_EVENT_MOUSEMOVE:
        backend->pointerMove(WebBackend::kMousePointer, x, y);
        return EM_FALSE;
    default:
        backend->pointerUp(WebBackend::kMousePointer, x, y, false);
        return EM_FALSE;
    }
}

EM_BOOL onKey(int type, const EmscriptenKeyboardEvent* e, void* data) {
    auto* backend = static_cast<WebBackend*>(data);
    // Shortcuts of the browser itself are left alone.
    if (e->ctrlKey || e->metaKey || e->altKey) return EM_FALSE;
    const std::string key = e->key;
    return type == EMSCRIPTEN_EVENT_KEYDOWN ? backend->keyDown(key, e->repeat, e->shiftKey)
                                            : backend->keyUp(key);
}

EM_BOOL onVisibility(int, const EmscriptenVisibilityChangeEvent* e, void* data) {
    static_cast<WebBackend*>(data)->pageHidden(e->hidden);
    return EM_FALSE;
}

EM_BOOL onResize(int, const EmscriptenUiEvent*, void* data) {
    static_cast<WebBackend*>(data)->resized();
    return EM_FALSE;
}

// True prevents the event's default: only a lost context whose loss was taken that way is
// ever given back.
EM_BOOL onContextLost(int, const void*, void* data) {
    static_cast<WebBackend*>(data)->contextLost();
    return EM_TRUE;
}

EM_BOOL onContextRestored(int, const void*, void* data) {
    static_cast<WebBackend*>(data)->contextRestored();
    return EM_TRUE;
}

void frameCallback(void* data) {
    static_cast<WebBackend*>(data)->frame();
}

} // namespace

WebBackend::WebBackend(Options options) : options_(std::move(options)) {}

WebBackend::~WebBackend() {
    Director::get().setViewFactory({});
    if (current == this) current = nullptr;
    if (context_ > 0) emscripten_webgl_destroy_context(context_);
}

void WebBackend::fitCanvas() {
    const ElementBox rect = elementRect(options_.canvas);
    cssWidth_ = rect.width;
    cssHeight_ = rect.height;
    pixelRatio_ = emscripten_get_device_pixel_ratio();
    if (!(pixelRatio_ > 0)) pixelRatio_ = 1.0;
    pixelRatio_ = std::min(pixelRatio_, kLargestPixelRatio);
    canvasWidth_ = std::max(1, static_cast<int>(std::lround(cssWidth_ * pixelRatio_)));
    canvasHeight_ = std::max(1, static_cast<int>(std::lround(cssHeight_ * pixelRatio_)));
    emscripten_set_canvas_element_size(options_.canvas.c_str(), canvasWidth_, canvasHeight_);
}

void WebBackend::init() {
    current = this;
    fitCanvas();
    if (cssWidth_ < 1 || cssHeight_ < 1) {
        logAt(LogLevel::Warning, "web: the canvas has no size on the page; using %g x %g",
              static_cast<double>(kFallbackSize.width), static_cast<double>(kFallbackSize.height));
        gameSize_ = kFallbackSize;
        canvasWidth_ = static_cast<int>(kFallbackSize.width);
        canvasHeight_ = static_cast<int>(kFallbackSize.height);
        emscripten_set_canvas_element_size(options_.canvas.c_str(), canvasWidth_, canvasHeight_);
    } else {
        // The page's portrait frame when it gives one (the canvas may start as a landscape
        // screen's box of it), else the canvas as it is.
        float frame[2] = {};
        numbrel_page_frame(frame);
        if (frame[0] >= 1 && frame[1] >= 1)
            gameSize_ = Size(std::round(frame[0] * static_cast<float>(pixelRatio_)),
                             std::round(frame[1] * static_cast<float>(pixelRatio_)));
        else
            gameSize_ = Size(static_cast<float>(canvasWidth_), static_cast<float>(canvasHeight_));
    }
    log("web: canvas %.0f x %.0f CSS pixels at %.2f device pixels each: game %.0f x %.0f",
        static_cast<double>(cssWidth_), static_cast<double>(cssHeight_), pixelRatio_,
        static_cast<double>(gameSize_.width), static_cast<double>(gameSize_.height));

    Director::get().setViewFactory([this](const std::string& title, const SurfaceAttributes& attributes) {
        if (context_ <= 0) {
            EmscriptenWebGLContextAttributes a;
            emscripten_webgl_init_context_attributes(&a);
            // The picture is opaque; the page never shows through it.
            a.alpha = EM_FALSE;
            a.depth = attributes.depth > 0;
            a.stencil = attributes.stencil > 0;
            a.antialias = attributes.multisamplingCount > 0;
            a.premultipliedAlpha = EM_TRUE;
            a.preserveDrawingBuffer = EM_FALSE;
            a.majorVersion = 1; // WebGL 1 is OpenGL ES 2.0, all the renderer asks for
            a.minorVersion = 0;
            // A phone without a GPU driver the browser trusts still gets its software one.
            a.failIfMajorPerformanceCaveat = EM_FALSE;
            context_ = emscripten_webgl_create_context(options_.canvas.c_str(), &a);
            if (context_ <= 0 ||
                emscripten_webgl_make_context_current(context_) != EMSCRIPTEN_RESULT_SUCCESS) {
                logAt(LogLevel::Error, "web: the browser gives no WebGL context");
                context_ = 0;
                return std::unique_ptr<View>();
            }
            if (!startRenderer()) return std::unique_ptr<View>();
            rendererReady_ = true;
            log("renderer: %s", rendererName_.c_str());
        }
        return std::make_unique<View>(title, gameSize_);
    });

    const char* canvas = options_.canvas.c_str();
    emscripten_set_touchstart_callback(canvas, this, EM_FALSE, onTouch);
    emscripten_set_touchmove_callback(canvas, this, EM_FALSE, onTouch);
    emscripten_set_touchend_callback(canvas, this, EM_FALSE, onTouch);
    emscripten_set_touchcancel_callback(canvas, this, EM_FALSE, onTouch);
    emscripten_set_mousedown_callback(canvas, this, EM_FALSE, onMouse);
    // Moves and the release are followed outside the canvas too, so a drag off its edge ends.
    emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_FALSE, onMouse);
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_FALSE, onMouse);
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_FALSE, onKey);
    emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_FALSE, onKey);
    emscripten_set_visibilitychange_callback(this, EM_FALSE, onVisibility);
    emscripten_set_resize_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_FALSE, onResize);
    emscripten_set_webglcontextlost_callback(canvas, this, EM_FALSE, onContextLost);
    emscripten_set_webglcontextrestored_callback(canvas, this, EM_FALSE, onContextRestored);
    numbrel_watch_page();
}

bool WebBackend::startRenderer() {
    if (!renderer_.init(false, linkedGlFunction)) return false;
    rendererName_ = renderer_.rendererName();
    Director::get().setMaxTextureSize(renderer_.maxTextureSize());
    return true;
}

void WebBackend::contextLost() {
    if (contextLost_) return;
    contextLost_ = true;
    ++contextLosses_;
    // The context's objects are gone: nothing of them is freed or drawn with.
    renderer_.contextLost();
    logAt(LogLevel::Warning,
          "web: the WebGL context was lost; the game waits until the browser gives it back");
    followBackground();
}

void WebBackend::contextRestored() {
    if (!contextLost_ || context_ <= 0) return;
    if (emscripten_webgl_make_context_current(context_) != EMSCRIPTEN_RESULT_SUCCESS || !startRenderer()) {
        // Still nothing to draw with: the game stays in the background rather than playing blind.
        logAt(LogLevel::Error, "web: the WebGL context came back but cannot be drawn with");
        return;
    }
    contextLost_ = false;
    ++contextRestores_;
    redrawWhileStill_ = true;
    log("web: the WebGL context is back; textures are uploaded again as they are drawn");
    followBackground();
}

bool WebBackend::start(Application& app) {
    app_ = &app;
    if (!app.applicationDidFinishLaunching()) {
        logAt(LogLevel::Error, "web: the game did not launch");
        numbrel_page_event("numbrelFailed", "launch");
        return false;
    }
    if (!rendererReady_) {
        logAt(LogLevel::Error, "web: the game made no view to draw in");
        numbrel_page_event("numbrelFailed", context_ > 0 ? "renderer" : "webgl");
        return false;
    }
    // A context lost while the game was launching waits for the browser like any other.
    followBackground();
    // Zero frames per second: the browser's animation frame paces the loop.
    emscripten_set_main_loop_arg(frameCallback, this, 0, EM_FALSE);
    return true;
}

void WebBackend::frame() {
    if (ended_) return;
    Director& director = Director::get();
    if (director.isEndRequested()) {
        ended_ = true;
        emscripten_cancel_main_loop();
        if (options_.onEnd) options_.onEnd();
        return;
    }
    const double now = emscripten_get_now();
    const double interval = lastFrameMs_ > 0 ? now - lastFrameMs_ : 1000.0 / 60.0;
    lastFrameMs_ = now;
    if (backgrounded_) return;
    if (!director.isAnimating()) {
        // A game held behind its pause panel (one brought back from its file) does not tick,
        // yet the panel must be seen: the picture is drawn again whenever it may have changed.
        if (redrawWhileStill_) {
            redrawWhileStill_ = false;
            drawFrame(0.0);
        }
        return;
    }
    redrawWhileStill_ = true; // the first still frame shows what the last tick left
    const double dt = clock_.advance(std::clamp(interval / 1000.0, 0.0, kLongestFrame));
    director.tick(static_cast<float>(dt));
    if (options_.afterTick) options_.afterTick(dt);
    drawFrame(dt);

    if (workMs_.size() < static_cast<size_t>(kStatsFrames)) {
        workMs_.push_back(emscripten_get_now() - now);
        intervalMs_.push_back(interval);
    } else {
        workMs_[statsNext_] = emscripten_get_now() - now;
        intervalMs_[statsNext_] = interval;
        statsNext_ = (statsNext_ + 1) % static_cast<size_t>(kStatsFrames);
    }
}

void WebBackend::drawFrame(double) {
    if (!renderer_.isReady()) return;
    Director::get().buildDrawList(drawList_);
    lastQuads_ = static_cast<int>(drawList_.quads().size());
    renderer_.render(drawList_, gameSize_, canvasWidth_, canvasHeight_);
    if (framesDrawn_++ == 0) {
        firstFrameMs_ = emscripten_get_now();
        log("web: first frame drawn %.0f ms after the page began loading", firstFrameMs_);
        numbrel_page_event("numbrelFirstFrame", "");
    }
}

WebBackend::FrameStats WebBackend::frameStats() const {
    FrameStats stats;
    stats.frames = static_cast<int>(workMs_.size());
    if (workMs_.empty()) return stats;
    for (size_t i = 0; i < workMs_.size(); ++i) {
        stats.meanWorkMs += workMs_[i];
        stats.meanIntervalMs += intervalMs_[i];
        stats.worstWorkMs = std::max(stats.worstWorkMs, workMs_[i]);
    }
    stats.meanWorkMs /= static_cast<double>(workMs_.size());
    stats.meanIntervalMs /= static_cast<double>(workMs_.size());
    return stats;
}

void WebBackend::resized() {
    fitCanvas();
    redrawWhileStill_ = true;
}

Vec2 WebBackend::toGame(float cssX, float cssY) const {
    const float sx = cssWidth_ > 0 ? static_cast<float>(canvasWidth_) / cssWidth_ : 1.0f;
    const float sy = cssHeight_ > 0 ? static_cast<float>(canvasHeight_) / cssHeight_ : 1.0f;
    return Letterbox::fit(gameSize_, static_cast<float>(canvasWidth_), static_cast<float>(canvasHeight_))
        .toGame({cssX * sx, cssY * sy}, gameSize_);
}

Vec2 WebBackend::toCss(Vec2 game) const {
    const Vec2 surface =
        Letterbox::fit(gameSize_, static_cast<float>(canvasWidth_), static_cast<float>(canvasHeight_))
            .toSurface(game, gameSize_);
    const float sx = canvasWidth_ > 0 ? cssWidth_ / static_cast<float>(canvasWidth_) : 1.0f;
    const float sy = canvasHeight_ > 0 ? cssHeight_ / static_cast<float>(canvasHeight_) : 1.0f;
    return {surface.x * sx, surface.y * sy};
}

void WebBackend::pointerDown(long pointer, float x, float y) {
    // One touch at a time: further fingers are ignored until the first one lifts.
    if (touchDown_ || backgrounded_ || ended_) return;
    const Vec2 p = toGame(x, y);
    // The bars around a letterboxed picture are not part of the screen.
    if (p.x < 0 || p.y < 0 || p.x > gameSize_.width || p.y > gameSize_.height) return;
    touchDown_ = true;
    redrawWhileStill_ = true;
    activePointer_ = pointer;
    lastTouch_ = p;
    Director::get().getEventDispatcher().touchBegan(0, p);
}

void WebBackend::pointerMove(long pointer, float x, float y) {
    if (!touchDown_ || pointer != activePointer_) return;
    lastTouch_ = toGame(x, y);
    Director::get().getEventDispatcher().touchMoved(0, lastTouch_);
}

void WebBackend::pointerUp(long pointer, float x, float y, bool cancelled) {
    if (!touchDown_ || pointer != activePointer_) return;
    touchDown_ = false;
    redrawWhileStill_ = true;
    lastTouch_ = toGame(x, y);
    if (cancelled)
        Director::get().getEventDispatcher().touchCancelled(0, lastTouch_);
    else
        Director::get().getEventDispatcher().touchEnded(0, lastTouch_);
}

bool WebBackend::keyDown(const std::string& key, bool repeat, bool shift) {
    if (backgrounded_ || ended_) return false;
    const KeyCode code = engineKeyFor(key, shift);
    const bool swipes = key.size() == 1 && std::isalpha(static_cast<unsigned char>(key[0]));
    if (code == KeyCode::Unknown && !swipes) return false;
    if (!numbrel_keys_are_the_games(options_.canvas.c_str())) return false;
    redrawWhileStill_ = true;
    if (!repeat) {
        if (code != KeyCode::Unknown) {
            keysDown_.insert(key);
            Director::get().getEventDispatcher().keyPressed(code);
        }
        if (code != KeyCode::Back && options_.onKey) options_.onKey(desktopKeyName(key));
    }
    // Taken, repeats included: the page neither scrolls nor moves its own focus.
    return code != KeyCode::Unknown;
}

bool WebBackend::keyUp(const std::string& key) {
    // Only a press the game had is released to it (Back acts on its release).
    if (ended_ || keysDown_.erase(key) == 0) return false;
    redrawWhileStill_ = true;
    Director::get().getEventDispatcher().keyReleased(engineKeyFor(key));
    return true;
}

void WebBackend::backNavigation() {
    if (backgrounded_ || ended_) return;
    EventDispatcher& events = Director::get().getEventDispatcher();
    events.keyPressed(KeyCode::Back);
    events.keyReleased(KeyCode::Back);
}

void WebBackend::pageHidden(bool hidden) {
    if (!app_ || ended_) return;
    pageHidden_ = hidden;
    followBackground();
    if (hidden && options_.onHidden) options_.onHidden();
}

void WebBackend::setPassive(bool passive) {
    if (passive == passive_) return;
    passive_ = passive;
    log("web: %s", passive ? "another tab has the game now; this one waits" : "this tab has the game again");
    followBackground();
}

void WebBackend::followBackground() {
    const bool away = pageHidden_ || contextLost_ || passive_;
    if (!app_ || ended_ || away == backgrounded_) return;
    backgrounded_ = away;
    if (away) {
        // A finger that was down when the page went away will never be lifted.
        if (touchDown_) {
            touchDown_ = false;
            Director::get().getEventDispatcher().touchCancelled(0, lastTouch_);
        }
        app_->applicationDidEnterBackground();
    } else {
        lastFrameMs_ = 0.0; // no leap over the time spent away
        redrawWhileStill_ = true;
        app_->applicationWillEnterForeground();
    }
}

} // namespace engine

extern "C" {
EMSCRIPTEN_KEEPALIVE void numbrel_web_back_navigation() {
    if (engine::current) engine::current->backNavigation();
}
EMSCRIPTEN_KEEPALIVE void numbrel_web_page_hidden(int hidden) {
    if (engine::current) engine::current->pageHidden(hidden != 0);
}
}

extern "C" EMSCRIPTEN_KEEPALIVE void numbrel_web_passive(int passive) {
    if (engine::current) engine::current->setPassive(passive != 0);
}
