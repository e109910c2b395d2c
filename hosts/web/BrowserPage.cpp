/*
 * Puts the web host's dialogs and toasts into the page as elements, and reads the language, query,
 * date and vibration motor through small JavaScript functions. A dialog makes a round trip:
 * showDialog stores the confirm callback under a fresh id and passes the id to the script, and a
 * button or key sends it back through the exported numbrel_web_dialog_answer. That function finds
 * the live object by the file-level pointer and calls answer, which runs or drops the callback.
 * Nothing here waits for the player: showDialog returns while the dialog is still open.
 */
#include "hosts/web/BrowserPage.h"

#include <emscripten.h>

#include "engine/core/Log.h"

namespace {

constexpr size_t kShownKept = 32;
BrowserPage* page = nullptr; // the page's dialog answers reach it through here

// clang-format off
EM_JS(void, numbrel_page_text, (int which, char* out, int capacity), {
    var text = "";
    if (which === 0) text = navigator.language || (navigator.languages && navigator.languages[0]) || "";
    stringToUTF8(text, out, capacity);
});
// clang-format on

// clang-format off
EM_JS(void, numbrel_page_query, (const char* name, char* out, int capacity), {
    var value = "";
    try {
        // A browser without URLSearchParams throws here; the catch leaves value empty, so the
        // caller sees the same result as for an absent parameter.
        value = new URLSearchParams(location.search).get(UTF8ToString(name)) || "";
    } catch (e) {
    }
    stringToUTF8(value, out, capacity);
});
// clang-format on

// clang-format off
EM_JS(int, numbrel_page_today, (int* out), {
    var now = new Date();
    if (isNaN(now.getTime())) return 0;
    HEAP32[out >> 2] = now.getFullYear();
    HEAP32[(out >> 2) + 1] = now.getMonth() + 1;
    HEAP32[(out >> 2) + 2] = now.getDate();
    return 1;
});
// clang-format on

// clang-format off
EM_JS(void, numbrel_page_vibrate, (int milliseconds), {
    // Where there is no motor, or the browser wants a touch first, the pulse is simply dropped.
    try {
        if (navigator.vibrate) navigator.vibrate(milliseconds);
    } catch (e) {
    }
});
// clang-format on

// clang-format off
EM_JS(void, numbrel_page_dialog,
      (int id, const char* titleText, const char* messageText, const char* confirmText, const char* cancelText), {
    var close = function(confirmed) {
        // The first answer takes the box out of the page, so a second click or key stops here and
        // the id is reported once.
        if (!box.parentNode) return;
        box.parentNode.removeChild(box);
        // Removal needs the same function and the same capture flag as the registration below, or
        // the listeners would stay and go on swallowing the game's keys.
        window.removeEventListener("keydown", keys, true);
        window.removeEventListener("keyup", keys, true);
        // With two dialogs open the slot belongs to the later one, so an older dialog that closes
        // must leave it alone.
        if (Module.numbrelDismissDialog === dismiss) Module.numbrelDismissDialog = null;
        // Comes last because a confirm callback runs inside this call and may open another dialog;
        // by then this one's box and listeners are gone.
        _numbrel_web_dialog_answer(id, confirmed ? 1 : 0);
    };
    var dismiss = function() {
        close(false);
        return true;
    };
    // The dialog takes every key while it is open. It answers on the key's release, as the
    // game acts on Back's release: the whole press stays with the dialog.
    var keys = function(event) {
        event.stopImmediatePropagation();
        var back = event.key === "Escape" || event.key === "Backspace";
        // Enter's default action would click a focused button on the press, before the release
        // gets to answer.
        if (back || event.key === "Enter") event.preventDefault();
        if (event.type !== "keyup") return;
        if (back)
            close(false);
        else if (event.key === "Enter")
            close(true);
    };
    var box = document.createElement("div");
    box.className = "numbrel-dialog";
    box.setAttribute("role", "dialog");
    var panel = document.createElement("div");
    var title = document.createElement("h2");
    title.textContent = UTF8ToString(titleText);
    var message = document.createElement("p");
    message.textContent = UTF8ToString(messageText);
    panel.appendChild(title);
    panel.appendChild(message);
    var addButton = function(label, confirmed) {
        // An empty label makes no button, which is how the rating prompt shows its confirm button
        // alone.
        if (!label) return;
        var button = document.createElement("button");
        button.textContent = label;
        button.className = confirmed ? "confirm" : "cancel";
        button.addEventListener("click", function() { close(confirmed); });
        panel.appendChild(button);
    };
    addButton(UTF8ToString(cancelText), false);
    addButton(UTF8ToString(confirmText), true);
    box.appendChild(panel);
    document.body.appendChild(box);
    window.addEventListener("keydown", keys, true);
    window.addEventListener("keyup", keys, true);
    Module.numbrelDismissDialog = dismiss;
});
// clang-format on

// clang-format off
EM_JS(void, numbrel_page_toast, (const char* text), {
    var toast = document.createElement("div");
    toast.className = "numbrel-toast";
    toast.setAttribute("role", "status");
    toast.textContent = UTF8ToString(text);
    document.body.appendChild(toast);
    setTimeout(function() { toast.classList.add("leaving"); }, 2500);
    setTimeout(function() {
        // Runs half a second after the "leaving" class is set, which gives the style sheet time
        // for an exit effect.
        if (toast.parentNode) toast.parentNode.removeChild(toast);
    }, 3000);
});
// clang-format on

} // namespace

BrowserPage::BrowserPage() {
    page = this;
}

BrowserPage::~BrowserPage() {
    // If a newer page has taken the pointer, destroying this one must not cut off the newer page's
    // answers.
    if (page == this) page = nullptr;
}

std::string BrowserPage::languageTag() {
    // stringToUTF8 counts the terminator in the capacity, so a longer text is cut to at most 63
    // bytes and still ends properly.
    char text[64] = {};
    numbrel_page_text(0, text, sizeof text);
    return text;
}

std::string BrowserPage::queryValue(const std::string& name) {
    char text[64] = {};
    numbrel_page_query(name.c_str(), text, sizeof text);
    return text;
}

bool BrowserPage::today(int& year, int& month, int& day) {
    // The script fills year, month and day in this order; its "out >> 2" turns the byte address
    // into an index of 32-bit cells. On failure the caller's variables stay untouched.
    int date[3] = {};
    if (!numbrel_page_today(date)) return false;
    year = date[0];
    month = date[1];
    day = date[2];
    return true;
}

void BrowserPage::vibrate(int milliseconds) {
    numbrel_page_vibrate(milliseconds);
}

void BrowserPage::showDialog(const DialogTexts& texts, std::function<void()> onConfirm) {
    const int id = nextDialog_++;
    // Stored before the script is called, so the id is already known whenever an answer arrives.
    pending_[id] = std::move(onConfirm);
    shown_.push_back(texts.kind);
    if (shown_.size() > kShownKept) shown_.erase(shown_.begin());
    engine::log("dialog: %s", texts.kind.c_str());
    numbrel_page_dialog(id, texts.title.c_str(), texts.message.c_str(), texts.confirm.c_str(),
                        texts.cancel.c_str());
}

void BrowserPage::showToast(const std::string& text) {
    shown_.push_back("toast:" + text);
    if (shown_.size() > kShownKept) shown_.erase(shown_.begin());
    engine::log("toast: %s", text.c_str());
    numbrel_page_toast(text.c_str());
}

void BrowserPage::answer(int id, bool confirmed) {
    auto it = pending_.find(id);
    if (it == pending_.end()) return;
    // Moved out and erased before it runs, so the callback may itself show a dialog and change
    // pending_. An unknown or already answered id has returned above.
    std::function<void()> onConfirm = std::move(it->second);
    pending_.erase(it);
    engine::log("dialog: answered %s", confirmed ? "yes" : "no");
    if (confirmed && onConfirm) onConfirm();
}

// The script calls this by its C name with a leading underscore. KEEPALIVE stops the linker from
// dropping a function that no C++ code calls; with no page alive the answer is ignored.
extern "C" EMSCRIPTEN_KEEPALIVE void numbrel_web_dialog_answer(int id, int confirmed) {
    if (page) page->answer(id, confirmed != 0);
}
