// numbrel in a browser page. main() starts the game and returns; the browser's animation
// frames run it from then on. The page's test hook calls the exported function below.
#include <emscripten.h>

#include <string>

#include "WebApp.h"

namespace {
web::WebApp* theApp = nullptr; // lives as long as the page
std::string lastDump;          // the hook's answer, kept until the next call
} // namespace

extern "C" {
EMSCRIPTEN_KEEPALIVE const char* numbrel_web_dump() {
    lastDump = theApp ? theApp->dump() : std::string("{}");
    return lastDump.c_str();
}
EMSCRIPTEN_KEEPALIVE void numbrel_web_release_writer() {
    if (theApp)
        theApp->releaseWriter();
    else
        emscripten_run_script("Module.numbrelReleased && Module.numbrelReleased()");
}
EMSCRIPTEN_KEEPALIVE int numbrel_web_settled() {
    return theApp && theApp->isSettled() ? 1 : 0;
}
EMSCRIPTEN_KEEPALIVE int numbrel_web_at_title() {
    return theApp && theApp->isAtTitle() ? 1 : 0;
}
EMSCRIPTEN_KEEPALIVE void numbrel_web_save_then_reload() {
    if (theApp)
        theApp->saveThenReload();
    else
        emscripten_run_script("Module.numbrelReleased && Module.numbrelReleased()");
}
}

// The hook the end-to-end test reads the game through: window.numbrelDump() is the state as
// the simulator dumps it (see WebApp::dump).
// clang-format off
EM_JS(void, numbrel_install_test_hook, (), {
    window.numbrelDump = function() {
        return JSON.parse(UTF8ToString(_numbrel_web_dump()));
    };
});
// clang-format on

int main() {
    theApp = new web::WebApp();
    numbrel_install_test_hook();
    theApp->begin();
    return 0;
}
