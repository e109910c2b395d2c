/*
 * Collects the game's dialog requests and later turns them into SDL message boxes or a toast. The
 * show calls only append to pending_; showPending empties that queue, records each request in
 * shown_ and, in interactive mode, waits inside ask until the box is closed. Answers are button
 * indexes, so the order of the button list gives them their meaning: 0 is yes, 1 is no. A yes to
 * quitting runs quitAction_ or the host's quit entry point, while the rating answer is only
 * logged.
 */
#include "SdlDialogs.h"

#include <SDL.h>

#include "engine/core/Log.h"
#include "host/CrossPlat.h"

namespace desktop {

void SdlDialogs::showQuitConfirmation(const DialogWords& words) {
    pending_.push_back({Request::Quit, {}, {}, words});
}
void SdlDialogs::showRatingPrompt(const DialogWords& words) {
    pending_.push_back({Request::Rating, {}, {}, words});
}
void SdlDialogs::showToast(const std::string& text) {
    pending_.push_back({Request::Toast, {}, text, {}});
}
void SdlDialogs::showInformation(const std::string& title, const std::string& text) {
    pending_.push_back({Request::Information, title, text, {}});
}

int SdlDialogs::ask(SDL_Window* parent, const std::string& title, const std::string& text,
                    const std::vector<std::string>& buttons) {
    // Each entry borrows the characters of a string in buttons, and box borrows this vector, so
    // neither may change before SDL_ShowMessageBox returns.
    std::vector<SDL_MessageBoxButtonData> data;
    for (size_t i = 0; i < buttons.size(); ++i) {
        SDL_MessageBoxButtonData b{};
        b.buttonid = static_cast<int>(i);
        b.text = buttons[i].c_str();
        // The first button is the answer to Enter, the last the answer to Escape.
        if (i == 0) b.flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
        // A list of one, such as {"OK"}, gives its button both flags, so Enter and Escape both
        // close the box.
        if (i + 1 == buttons.size()) b.flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
        data.push_back(b);
    }
    SDL_MessageBoxData box{};
    box.flags = SDL_MESSAGEBOX_INFORMATION;
    box.window = parent;
    box.title = title.c_str();
    box.message = text.c_str();
    box.numbuttons = static_cast<int>(data.size());
    box.buttons = data.data();
    // SDL also leaves -1 here when the box is closed without a button. Callers compare with 0, so
    // that counts as a refusal.
    int pressed = -1;
    if (SDL_ShowMessageBox(&box, &pressed) != 0) {
        engine::logAt(engine::LogLevel::Warning, "dialog \"%s\" cannot be shown: %s", title.c_str(),
                      SDL_GetError());
        return -1;
    }
    return pressed;
}

void SdlDialogs::showPending(SDL_Window* parent, engine::Size gameSize) {
    if (pending_.empty()) return;
    // The queue is swapped out before the loop because quitAction_, or code that runs while a box
    // is open, may ask for another dialog. That request lands in the emptied pending_ and waits
    // for the next call instead of invalidating this loop.
    std::vector<Request> requests;
    requests.swap(pending_);
    const bool automated = mode_ == Mode::Automated;
    for (const Request& r : requests) {
        switch (r.kind) {
        case Request::Quit: {
            shown_.push_back("quit");
            // Automated runs answer "no": only the script or the clock ends them.
            const DialogWords& w = r.words;
            int answer = automated ? 1 : ask(parent, w.title, w.message, {w.yes, w.no});
            engine::log("dialog: quit confirmation answered %s", answer == 0 ? "quit" : "cancel");
            if (answer == 0) {
                if (quitAction_)
                    quitAction_();
                else
                    Java_com_duzezorizovareru_numbrel_AppActivity_JNIQuit(nullptr, nullptr);
            }
            break;
        }
        case Request::Rating: {
            shown_.push_back("rating");
            const DialogWords& w = r.words;
            int answer = automated ? 1 : ask(parent, w.title, w.message, {w.yes, w.no});
            engine::log("dialog: rating prompt answered %s", answer == 0 ? "rate" : "not now");
            break;
        }
        case Request::Toast:
            shown_.push_back("toast:" + r.text);
            engine::log("toast: %s", r.text.c_str());
            // A toast does not wait for an answer, so it is shown in automated mode too.
            toast_.show(r.text, gameSize);
            break;
        case Request::Information:
            shown_.push_back("info:" + r.title);
            if (!automated) ask(parent, r.title, r.text, {"OK"});
            break;
        }
    }
}

} // namespace desktop
