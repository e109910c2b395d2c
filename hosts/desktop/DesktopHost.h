#pragma once
// The desktop host: what the phone's host application does for the game, done on a desktop —
// localisation tables, the language, today's date, haptics (logged), dialogs and messages.
// It registers its methods on an in-process host channel under the host class's names and
// signatures, and answers date requests through the library's exported entry points.

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/host/HostChannel.h"

/// The words of a question box, in the player's language.
struct DialogWords {
    std::string title, message, yes, no;
};

/// What the desktop shows for the host's dialogs. The window front-end draws them; the
/// headless one records them.
class DesktopDialogs {
public:
    virtual ~DesktopDialogs() = default;
    /// Asks whether to quit; answering yes must end the game through the quit entry point.
    virtual void showQuitConfirmation(const DialogWords& words) = 0;
    virtual void showRatingPrompt(const DialogWords& words) = 0;
    /// A short message that goes away by itself.
    virtual void showToast(const std::string& text) = 0;
};

class RecordingDialogs : public DesktopDialogs {
public:
    void showQuitConfirmation(const DialogWords& words) override {
        shown.push_back("quit");
        lastWords = words;
    }
    void showRatingPrompt(const DialogWords& words) override {
        shown.push_back("rating");
        lastWords = words;
    }
    void showToast(const std::string& text) override { shown.push_back("toast:" + text); }
    std::vector<std::string> shown;
    DialogWords lastWords;
};

class DesktopHost {
public:
    enum class DateSource {
        LocalClock, // answered at once from the local calendar, on a host thread
        Manual      // requests wait for answerDate()/failDate() (the simulator's scripts)
    };
    struct Options {
        std::string language;   // empty: from LC_ALL, LC_MESSAGES or LANG
        std::string stringsDir; // empty: the built-in folder
        DateSource dateSource = DateSource::LocalClock;
    };

    explicit DesktopHost(Options options);
    ~DesktopHost();

    /// Registers every host method on a new in-process channel and installs it as the
    /// engine's host channel. The returned channel is owned by the engine; the host takes it
    /// out again when destroyed, if it is still installed.
    engine::InProcessHostChannel* install();

    void setDialogs(std::shared_ptr<DesktopDialogs> dialogs) { dialogs_ = std::move(dialogs); }
    DesktopDialogs& dialogs() { return *dialogs_; }

    /// Manual dates: answer or fail the waiting requests (from the calling thread, as a host would).
    void answerDate(int year, int month, int day);
    void failDate();
    int pendingDateRequests() const { return pendingDates_; }

    const std::string& language() const { return language_; }
    /// The localised text of key, or empty.
    std::string text(const std::string& key) const;
    /// The quit question and the rating prompt in the host's language (English where the
    /// tables have no text).
    DialogWords quitWords() const;
    DialogWords ratingWords() const;

    /// Language code from a locale such as "de_DE.UTF-8" ("de"), "zh_CN.UTF-8" ("zh-CN"); "en" for C/POSIX.
    static std::string languageFromLocale(const std::string& locale);
    /// The string table ("<name>.txt") for a language code: Chinese by script, "zh-Hans" for
    /// zh, zh-CN, zh-SG and other simplified regions, "zh-Hant" for zh-TW, zh-HK and zh-MO;
    /// every other language by its first subtag ("pt-BR" -> "pt"). "en" when the code names no
    /// language (a table name is a file name: only letters reach it).
    static std::string stringTableFor(const std::string& language);
    /// The code the game is told: a Chinese code becomes one the game draws Chinese for
    /// ("zh-HK" -> "zh-TW", "zh-SG" -> "zh-CN"), so its font always matches the table's script.
    /// Every other code is passed on as it is.
    static std::string gameLanguageFor(const std::string& language);
    /// Reads "KEY = text" lines (\n, \t and \\ escapes, \/ for a zero-width space: where a
    /// Japanese or Chinese text may break; # comments). Bad lines are skipped.
    static std::map<std::string, std::string> parseStrings(const std::string& contents);
    /// The largest string table read (the real ones are a few KiB).
    static constexpr size_t kLargestStringTable = size_t{1} << 20;

private:
    void loadStrings();
    void answerFromLocalClock();
    void joinAnswerThreads();

    Options options_;
    std::string language_;
    std::map<std::string, std::string> strings_;
    std::shared_ptr<DesktopDialogs> dialogs_;
    int pendingDates_ = 0;
    std::vector<std::thread> answerThreads_;
    engine::InProcessHostChannel* installed_ = nullptr;
};
