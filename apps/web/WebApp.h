#pragma once
// The game in a browser page: reads the data folder in from the browser's storage, then sets
// up the assets, the host, the sound and the canvas, and hands the frame loop to the browser.
// It also answers the page's test hook (window.numbrelDump()).

#include <memory>
#include <string>

namespace desktop {
class BoardSwipeKeys;
}

class BrowserPage;
class GameApp;
class WebHost;

namespace engine {
class WebBackend;
}

namespace web {

class WebApp {
public:
    /// Where the page's preloaded files and the stored data live in its file system.
    static constexpr const char* kAssetRoot = "/assets";
    static constexpr const char* kStringsDir = "/strings";
    static constexpr const char* kDataFolder = "/data";

    WebApp();
    ~WebApp();

    /// Starts reading the stored data; the game launches once the browser has answered.
    void begin();
    /// The state as one line of JSON: the simulator's fields, plus what only a page has.
    std::string dump() const;
    /// Another tab takes the progress over: saves it, then lets the page hand over.
    void releaseWriter();
    /// No move under way: the page may reload (a new version, a lost context) now.
    bool isSettled() const;
    bool isAtTitle() const;
    /// Writes the game in progress and the stores to the browser's storage, then has the page
    /// reload (through its numbrelReleased hook).
    void saveThenReload();

private:
    void launch(bool persistent);
    void afterTick();
    void onKey(const std::string& keyName);
    void saveNow();
    void end();

    std::shared_ptr<BrowserPage> page_;
    std::unique_ptr<WebHost> host_;
    std::unique_ptr<engine::WebBackend> backend_;
    std::unique_ptr<desktop::BoardSwipeKeys> swipeKeys_;
    GameApp* app_ = nullptr;
    unsigned long long ticks_ = 0;
    double handedOverMs_ = 0.0;            // page time when a scene after the splash was first drawn
    unsigned long long handOverFrame_ = 0; // the frame count that drawing it reaches
    double usableMs_ = 0.0;                // page time when the first scene after the splash took input
    bool launched_ = false;
};

} // namespace web
