#pragma once
// The web host's browser: the page the game runs in. Dialogs and the toast are small elements
// over the canvas (styled by the page's "numbrel-dialog" and "numbrel-toast" classes); while a
// dialog is open it takes every touch and key, and Escape, Backspace or the browser's back
// navigation cancel it.

#include <map>
#include <string>
#include <vector>

#include "hosts/web/WebBrowser.h"

class BrowserPage : public WebBrowser {
public:
    BrowserPage();
    ~BrowserPage() override;

    std::string languageTag() override;
    bool today(int& year, int& month, int& day) override;
    void vibrate(int milliseconds) override;
    void showDialog(const DialogTexts& texts, std::function<void()> onConfirm) override;
    void showToast(const std::string& text) override;

    /// What was shown, oldest first ("quit", "rating", "toast:<text>"), for the test hook.
    const std::vector<std::string>& shown() const { return shown_; }
    /// The page's answer to dialog id (from its script).
    void answer(int id, bool confirmed);
    /// A value of the page address's query ("lang" in "?lang=ru"); empty when absent.
    static std::string queryValue(const std::string& name);

private:
    std::map<int, std::function<void()>> pending_;
    std::vector<std::string> shown_;
    int nextDialog_ = 1;
};
