#pragma once
// The web host: what the phone's host application does for the game, done in a browser page —
// the localisation tables (the desktop host's files and parser), the language from the browser,
// today's date from the browser's local calendar, haptic pulses through the Vibration API, and
// the quit dialog, rating prompt and no-date message in the page. It registers its methods on an
// in-process host channel under the host class's names and signatures.

#include <deque>
#include <map>
#include <memory>
#include <string>

#include "engine/host/HostChannel.h"
#include "hosts/web/WebBrowser.h"

class WebHost {
public:
    struct Options {
        /// Folder of the "<lang>.txt" tables (the page's preloaded "strings" folder).
        std::string stringsDir = "/strings";
        /// A language code that wins over the browser's ("?lang=ru" on the page's address).
        std::string language;
    };

    WebHost(std::shared_ptr<WebBrowser> browser, Options options);
    ~WebHost();
    WebHost(const WebHost&) = delete;
    WebHost& operator=(const WebHost&) = delete;

    /// Registers every host method on a new in-process channel and installs it as the engine's
    /// host channel (owned by the engine; taken out again when this host goes, if still there).
    engine::InProcessHostChannel* install();

    const std::string& language() const { return language_; }
    /// The localised text of key, or empty.
    std::string text(const std::string& key) const;
    /// The localised text of key, or fallback when the tables have none.
    std::string textOr(const std::string& key, const char* fallback) const;
    /// The last host methods called, oldest first (at most kRecentCalls), for the test hook.
    const std::deque<std::string>& recentCalls() const { return recent_; }
    static constexpr size_t kRecentCalls = 64;

    /// The game's language code for a browser language tag: the language alone ("ru-RU" ->
    /// "ru"), except Chinese, which keeps its region ("zh-TW"; a script alone names one:
    /// "zh-Hans" -> "zh-CN", "zh-Hant" -> "zh-TW"). "en" for an empty or malformed tag.
    static std::string languageFromTag(const std::string& tag);

    /// Haptic pulse lengths, milliseconds.
    static constexpr int kLightPulseMs = 10;
    static constexpr int kMediumPulseMs = 25;

private:
    void loadStrings();
    void remember(const std::string& method);

    std::shared_ptr<WebBrowser> browser_;
    Options options_;
    std::string language_;
    std::map<std::string, std::string> strings_;
    std::deque<std::string> recent_;
    engine::InProcessHostChannel* installed_ = nullptr;
};
