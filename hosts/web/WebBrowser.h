#pragma once
// What the web host needs of the page it runs in. The browser build implements it with the
// page's own services (BrowserPage); tests put a stand-in in its place.

#include <functional>
#include <string>

struct DialogTexts {
    std::string kind; // "quit" or "rating", for the test hook's record
    std::string title;
    std::string message;
    std::string confirm; // the button that goes on
    std::string cancel;  // the button that closes the dialog
};

class WebBrowser {
public:
    virtual ~WebBrowser() = default;
    /// The browser's preferred language tag ("en-GB", "zh-Hant-TW"); empty when it does not say.
    virtual std::string languageTag() = 0;
    /// Today in the browser's local calendar (month 1..12); false when it cannot tell.
    virtual bool today(int& year, int& month, int& day) = 0;
    /// One pulse of the Vibration API, where the browser has one; nothing otherwise.
    virtual void vibrate(int milliseconds) = 0;
    /// A small in-page dialog over the game. onConfirm runs on the main thread when the player
    /// presses the confirm button; cancelling (or the Back key) only closes it.
    virtual void showDialog(const DialogTexts& texts, std::function<void()> onConfirm) = 0;
    /// A short message that goes away by itself.
    virtual void showToast(const std::string& text) = 0;
};
