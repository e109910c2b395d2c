#pragma once
// The host's dialogs on the desktop: the quit confirmation and the rating prompt as SDL message
// boxes, the no-internet message as a toast over the game, the games-services screens as an
// information box. Requests are queued and shown between frames, never in the middle of the
// game's own call. Under automation nothing modal is shown: each request is recorded and
// answered at once with its dismissing answer, so a scripted run can never hang on a box.

#include <functional>
#include <string>
#include <vector>

#include "ToastOverlay.h"
#include "hosts/desktop/DesktopHost.h"

struct SDL_Window;

namespace desktop {

class SdlDialogs : public DesktopDialogs {
public:
    enum class Mode { Interactive, Automated };
    explicit SdlDialogs(Mode mode) : mode_(mode) {}

    void showQuitConfirmation(const DialogWords& words) override;
    void showRatingPrompt(const DialogWords& words) override;
    void showToast(const std::string& text) override;
    /// An information box (title, text); used for the games-services screens.
    void showInformation(const std::string& title, const std::string& text);

    /// Shows what was asked since the last call. Called once a frame between frames.
    void showPending(SDL_Window* parent, engine::Size gameSize);
    ToastOverlay& toast() { return toast_; }

    /// Every request in order: "quit", "rating", "toast:<text>", "info:<title>".
    const std::vector<std::string>& shown() const { return shown_; }
    /// What the quit box's yes does (the host's quit entry point by default).
    void setQuitAction(std::function<void()> action) { quitAction_ = std::move(action); }

private:
    struct Request {
        enum Kind { Quit, Rating, Toast, Information } kind;
        std::string title, text;
        DialogWords words;
    };
    /// Index of the button pressed, or -1 when the box could not be shown.
    int ask(SDL_Window* parent, const std::string& title, const std::string& text,
            const std::vector<std::string>& buttons);

    Mode mode_;
    std::vector<Request> pending_;
    std::vector<std::string> shown_;
    std::function<void()> quitAction_;
    ToastOverlay toast_;
};

} // namespace desktop
