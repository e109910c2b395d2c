/*
 * Answers, on a desktop, the calls the game makes to its host: language, texts, dialogs, haptics
 * and the calendar date. The constructor settles the language and loads the string tables;
 * install() then registers methods that read this state and hands their channel to the engine.
 * Dialog and toast requests go to the shared dialogs object. Dates travel the other way, through
 * the Java_ entry points, either from a thread that reads the local clock or when a caller invokes
 * answerDate() or failDate(). Destruction joins those threads before withdrawing the channel.
 */
#include "hosts/desktop/DesktopHost.h"

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>

#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"
#include "host/CrossPlat.h"

#ifndef NUMBREL_STRINGS_DIR
#define NUMBREL_STRINGS_DIR "strings"
#endif

using engine::HostValue;

namespace {
// A missing argument or one of another type reads as an empty string, so a lookup with it goes on
// as a lookup of an empty key.
std::string argText(const std::vector<HostValue>& args, size_t i) {
    if (i < args.size())
        if (const auto* s = std::get_if<std::string>(&args[i])) return *s;
    return {};
}
} // namespace

DesktopHost::DesktopHost(Options options) : options_(std::move(options)) {
    dialogs_ = std::make_shared<RecordingDialogs>();
    // A language given in the options skips languageFromLocale(), so "de_DE" stays whole here and
    // is cut to "de" only when a string table is picked.
    if (!options_.language.empty()) {
        language_ = gameLanguageFor(options_.language);
    } else {
        // The variables in the order POSIX gives them precedence for messages.
        std::string locale;
        for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
            const char* value = std::getenv(name);
            // A variable that is set but empty counts as unset, and the next one is tried. If none
            // has a value, the empty locale becomes "en".
            if (value && *value) {
                locale = value;
                break;
            }
        }
        language_ = gameLanguageFor(languageFromLocale(locale));
    }
    // Must come after language_ is set, which decides the table laid over the English one.
    loadStrings();
}

DesktopHost::~DesktopHost() {
    joinAnswerThreads();
    // The channel's methods point at this object; never leave them installed behind us.
    if (installed_ && engine::hostChannel() == installed_) engine::setHostChannel(nullptr);
}

void DesktopHost::joinAnswerThreads() {
    // Destroying a std::thread that is still joinable ends the program, so each is joined before
    // the list is cleared.
    for (auto& t : answerThreads_)
        if (t.joinable()) t.join();
    answerThreads_.clear();
}

std::string DesktopHost::languageFromLocale(const std::string& locale) {
    // Cuts the encoding and modifier: "de_DE.UTF-8" becomes "de_DE" and then "de", while
    // "zh_TW.UTF-8" ends as "zh-TW". "C.UTF-8" is cut to "C" and so gives English.
    std::string base = locale.substr(0, locale.find_first_of(".@"));
    if (base.empty() || base == "C" || base == "POSIX") return "en";
    size_t sep = base.find('_');
    std::string language = base.substr(0, sep);
    // Chinese is the one language the game tells apart by region.
    if (language == "zh" && sep != std::string::npos) return "zh-" + base.substr(sep + 1);
    return language;
}

namespace {

std::string lowerAscii(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

bool lettersOnly(const std::string& text) {
    for (char c : text)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) return false;
    return !text.empty();
}

// "zh-Hant-HK", "zh_TW", "zh-rTW": the subtags after the language, lower case.
std::vector<std::string> subtagsAfterLanguage(const std::string& code) {
    std::vector<std::string> tags;
    std::string tag;
    // Starts on the separator itself, where the tag is still empty and nothing is pushed; doubled
    // separators are skipped the same way. A code without a separator yields an empty list.
    for (size_t i = code.find_first_of("-_"); i != std::string::npos && i < code.size(); ++i) {
        const char c = code[i];
        if (c == '-' || c == '_') {
            if (!tag.empty()) tags.push_back(lowerAscii(tag));
            tag.clear();
        } else {
            tag.push_back(c);
        }
    }
    if (!tag.empty()) tags.push_back(lowerAscii(tag));
    return tags;
}

// Which script a Chinese code asks for; regions that write traditional characters.
bool isTraditionalChinese(const std::string& code) {
    // The first subtag that decides wins: "zh-Hans-HK" is simplified because "hans" comes before
    // "hk". A bare "zh" or an unlisted region such as "zh-SG" falls through to simplified. The
    // copy of each tag lets the "r" be erased.
    for (std::string tag : subtagsAfterLanguage(code)) {
        // Android writes regions as "rTW".
        if (tag.size() == 3 && tag[0] == 'r') tag.erase(0, 1);
        if (tag == "hant" || tag == "tw" || tag == "hk" || tag == "mo") return true;
        if (tag == "hans") return false;
    }
    return false;
}

std::string primaryLanguage(const std::string& code) {
    return lowerAscii(code.substr(0, code.find_first_of("-_")));
}

} // namespace

// The result becomes a file name in loadStrings(), so apart from the two Chinese names only two or
// three lower-case ASCII letters get through; anything else falls back to "en".
std::string DesktopHost::stringTableFor(const std::string& language) {
    const std::string primary = primaryLanguage(language);
    if (primary == "zh") return isTraditionalChinese(language) ? "zh-Hant" : "zh-Hans";
    if (primary.size() < 2 || primary.size() > 3 || !lettersOnly(primary)) return "en";
    return primary;
}

// Chinese codes outside the list below are folded into two: "zh-Hant-HK" and "zh_TW" give "zh-TW",
// "zh-SG" gives "zh-CN". Other languages pass unchanged, region included.
std::string DesktopHost::gameLanguageFor(const std::string& language) {
    if (primaryLanguage(language) != "zh") return language;
    // Codes the game already reads as Chinese stay as they are.
    for (const char* known : {"zh", "zh-CN", "zh-TW", "zh-rCN", "zh-rTW"})
        if (language == known) return language;
    return isTraditionalChinese(language) ? "zh-TW" : "zh-CN";
}

// Reads "KEY = text" lines. The first " = " splits, so the text may hold another; lines without
// one or with no key are skipped, and a repeated key keeps its last text.
std::map<std::string, std::string> DesktopHost::parseStrings(const std::string& contents) {
    std::map<std::string, std::string> table;
    std::istringstream in(contents);
    std::string line;
    while (std::getline(in, line)) {
        // getline() splits at the newline only, so a file with Windows line endings would
        // otherwise leave a carriage return on each text.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        size_t eq = line.find(" = ");
        if (eq == std::string::npos || eq == 0) continue;
        std::string key = line.substr(0, eq);
        std::string raw = line.substr(eq + 3), value;
        for (size_t i = 0; i < raw.size(); ++i) {
            // A backslash ending the line has nothing to escape and is kept as it is. An escape
            // with no special meaning gives the character itself, so two backslashes make one.
            if (raw[i] == '\\' && i + 1 < raw.size()) {
                char c = raw[++i];
                if (c == '/')
                    value += "\u200B"; // a place a text without spaces may break (Label)
                else
                    value.push_back(c == 'n' ? '\n' : c == 't' ? '\t' : c);
            } else {
                value.push_back(raw[i]);
            }
        }
        table[key] = value;
    }
    return table;
}

void DesktopHost::loadStrings() {
    std::string dir = options_.stringsDir.empty() ? std::string(NUMBREL_STRINGS_DIR) : options_.stringsDir;
    auto load = [&](const std::string& code) -> bool {
        std::optional<std::string> text = engine::readFile(dir + "/" + code + ".txt", kLargestStringTable);
        // False means the file gave no text; a table that was read but holds no entries still
        // counts as loaded.
        if (!text) return false;
        for (auto& [k, v] : parseStrings(*text))
            strings_[k] = v;
        return true;
    };
    // English first, so a table of another language only needs the texts it has.
    if (!load("en"))
        engine::logAt(engine::LogLevel::Warning, "desktop host: no string table in %s", dir.c_str());
    const std::string table = stringTableFor(language_);
    if (table != "en" && !load(table))
        engine::log("desktop host: no texts for %s (%s.txt); showing English", language_.c_str(),
                    table.c_str());
}

// An unknown key gives an empty string, which quitWords(), ratingWords() and the toast below
// replace with built-in English.
std::string DesktopHost::text(const std::string& key) const {
    auto it = strings_.find(key);
    return it == strings_.end() ? std::string() : it->second;
}

namespace {
std::string orElse(std::string text, const char* fallback) {
    return text.empty() ? std::string(fallback) : text;
}
} // namespace

DialogWords DesktopHost::quitWords() const {
    return {"Numbrel", orElse(text("QUIT_QUESTION"), "Do you want to quit Numbrel?"),
            orElse(text("QUIT_YES"), "Quit"), orElse(text("QUIT_NO"), "Cancel")};
}

DialogWords DesktopHost::ratingWords() const {
    return {
        orElse(text("RATE_TITLE"), "Enjoying Numbrel?"),
        orElse(text("RATE_TEXT"), "If you like the game, a rating in your software store helps it a lot."),
        orElse(text("RATE_YES"), "Rate"), orElse(text("RATE_NO"), "Not now")};
}

// The registered lambdas capture this object, so it must stay alive while the channel is
// installed; the destructor takes the channel out. The signatures are JNI descriptors:
// "(Ljava/lang/String;I)V" takes a string and an int and returns nothing.
engine::InProcessHostChannel* DesktopHost::install() {
    auto channel = std::make_unique<engine::InProcessHostChannel>();
    auto* c = channel.get();
    auto nothing = [](const std::vector<HostValue>&) { return HostValue{}; };
    c->registerMethod("getLang", "()Ljava/lang/String;",
                      [this](const auto&) { return HostValue{language_}; });
    c->registerMethod("getLocalisedString", "(Ljava/lang/String;)Ljava/lang/String;",
                      [this](const auto& args) { return HostValue{text(argText(args, 0))}; });
    c->registerMethod("playLightHaptic", "()V", [](const auto&) {
        engine::logAt(engine::LogLevel::Debug, "haptic: light");
        return HostValue{};
    });
    c->registerMethod("playMediumHaptic", "()V", [](const auto&) {
        engine::logAt(engine::LogLevel::Debug, "haptic: medium");
        return HostValue{};
    });
    c->registerMethod("calendarCheck", "()V", [this](const auto&) {
        if (options_.dateSource == DateSource::LocalClock) {
            answerFromLocalClock();
        } else {
            // No answer is sent here; the count records requests still waiting for answerDate() or
            // failDate().
            ++pendingDates_;
        }
        return HostValue{};
    });
    c->registerMethod("showNoInternetToast", "()V", [this](const auto&) {
        std::string message = text("NO_INTERNET");
        dialogs_->showToast(message.empty() ? "No date could be found. Try again later." : message);
        return HostValue{};
    });
    c->registerMethod("getLevelPathValue", "()I", [](const auto&) { return HostValue{int32_t{1}}; });
    c->registerMethod("levelStart", "(Ljava/lang/String;)V", nothing);
    c->registerMethod("levelFail", "(Ljava/lang/String;I)V", nothing);
    c->registerMethod("levelComplete", "(Ljava/lang/String;I)V", nothing);
    c->registerMethod("showRatingAlert", "()V", [this](const auto&) {
        dialogs_->showRatingPrompt(ratingWords());
        return HostValue{};
    });
    c->registerMethod("showQuitAlert", "()V", [this](const auto&) {
        dialogs_->showQuitConfirmation(quitWords());
        return HostValue{};
    });
    // Ownership moves to the engine on the next line, so only a plain pointer is kept, for the
    // destructor to tell whether this channel is still the installed one.
    installed_ = c;
    engine::setHostChannel(std::move(channel));
    return c;
}

void DesktopHost::answerFromLocalClock() {
    // Earlier answers have long been posted; this keeps the list from growing.
    joinAnswerThreads();
    // The local calendar, so the day turns at the player's midnight, not at UTC's.
    std::time_t now = std::time(nullptr);
    std::tm local{};
    if (!localtime_r(&now, &local)) {
        answerThreads_.emplace_back(
            [] { Java_com_duzezorizovareru_numbrel_AppActivity_failedPassCalendarDate(nullptr, nullptr); });
        return;
    }
    // tm_year counts from 1900 and tm_mon from 0, so 125 and 0 stand for January 2025. The thread
    // takes copies of the numbers, as these locals are gone once the method returns.
    int year = local.tm_year + 1900, month = local.tm_mon + 1, day = local.tm_mday;
    // A phone's host answers from its own thread; so do we.
    answerThreads_.emplace_back([year, month, day] {
        Java_com_duzezorizovareru_numbrel_AppActivity_passCalendarDate(nullptr, nullptr, year, month, day);
    });
}

// Answers on the caller's own thread. With nothing pending the count stays at zero, but the date
// is still passed on.
void DesktopHost::answerDate(int year, int month, int day) {
    if (pendingDates_ > 0) --pendingDates_;
    Java_com_duzezorizovareru_numbrel_AppActivity_passCalendarDate(nullptr, nullptr, year, month, day);
}

// Settles one pending request as answerDate() does, but reports that no date was found.
void DesktopHost::failDate() {
    if (pendingDates_ > 0) --pendingDates_;
    Java_com_duzezorizovareru_numbrel_AppActivity_failedPassCalendarDate(nullptr, nullptr);
}
