/*
 * Answers the game's host calls from a browser page. Construction settles the language code first
 * and then fills the string map for it; install() builds a channel whose methods read those two or
 * call the browser. Some calls go back into the game: a date request and a confirmed quit end in
 * the exported Java_ entry points. The registered methods hold a plain pointer to the host, so the
 * destructor takes the channel out while it is still the installed one.
 */
#include "hosts/web/WebHost.h"

#include <cctype>
#include <vector>

#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"
#include "host/CrossPlat.h"
#include "hosts/desktop/DesktopHost.h"

using engine::HostValue;

namespace {

constexpr size_t kLongestTag = 35; // longer than any real language tag

// An argument that is missing or not a string reads as empty, so a method needs no check of its
// own argument list.
std::string argText(const std::vector<HostValue>& args, size_t i) {
    if (i < args.size())
        if (const auto* s = std::get_if<std::string>(&args[i])) return *s;
    return {};
}

std::string lower(std::string text) {
    // The cast matters: the ctype functions are undefined for negative values, which bytes above
    // 127 can be where char is signed.
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string upper(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

bool allLetters(const std::string& text) {
    for (char c : text)
        if (!std::isalpha(static_cast<unsigned char>(c))) return false;
    // The loop finds nothing wrong in an empty string, so it is refused here.
    return !text.empty();
}

} // namespace

WebHost::WebHost(std::shared_ptr<WebBrowser> browser, Options options)
    : browser_(std::move(browser)), options_(std::move(options)) {
    // Option and browser tag pass through the same parser, so a malformed option gives "en" and
    // does not fall back to the browser. gameLanguageFor comes last: "zh-Hant-HK" is parsed to
    // "zh-HK" and then becomes "zh-TW".
    language_ = DesktopHost::gameLanguageFor(options_.language.empty() ? languageFromTag(browser_->languageTag())
                                                                       : languageFromTag(options_.language));
    loadStrings();
}

WebHost::~WebHost() {
    // The channel's methods point at this object; never leave them installed behind us.
    if (installed_ && engine::hostChannel() == installed_) engine::setHostChannel(nullptr);
}

std::string WebHost::languageFromTag(const std::string& tag) {
    if (tag.empty() || tag.size() > kLongestTag) return "en";
    std::vector<std::string> parts;
    std::string part;
    // Both separators split, so "zh_TW" reads like "zh-TW". Any other character refuses the whole
    // tag: the dot in "de_DE.UTF-8" gives "en".
    for (char c : tag) {
        if (c == '-' || c == '_') {
            parts.push_back(part);
            part.clear();
        } else if (std::isalnum(static_cast<unsigned char>(c))) {
            part.push_back(c);
        } else {
            return "en";
        }
    }
    // The last part has no separator after it. Adding it here also guarantees that parts[0]
    // exists.
    parts.push_back(part);
    const std::string language = lower(parts[0]);
    if (language.size() < 2 || language.size() > 3 || !allLetters(language)) return "en";
    if (language != "zh") return language;
    // Chinese is the one language the game tells apart by region.
    std::string script, region;
    // A script counts only before a region, and the first of each wins. Parts of other shapes,
    // such as digits, are passed over.
    for (size_t i = 1; i < parts.size(); ++i) {
        if (parts[i].size() == 4 && allLetters(parts[i]) && script.empty() && region.empty())
            script = lower(parts[i]);
        else if (parts[i].size() == 2 && allLetters(parts[i]) && region.empty())
            region = upper(parts[i]);
    }
    // A region outranks a script: "zh-Hant-HK" gives "zh-HK", and the script decides only when no
    // region was named.
    if (!region.empty()) return "zh-" + region;
    if (script == "hans") return "zh-CN";
    if (script == "hant") return "zh-TW";
    return "zh";
}

void WebHost::loadStrings() {
    const std::string& dir = options_.stringsDir;
    auto load = [&](const std::string& code) -> bool {
        std::optional<std::string> text =
            engine::readFile(dir + "/" + code + ".txt", DesktopHost::kLargestStringTable);
        if (!text) return false;
        // Assignment lets a later table replace texts key by key, while keys it lacks keep the
        // English text.
        for (auto& [key, value] : DesktopHost::parseStrings(*text))
            strings_[key] = value;
        return true;
    };
    // English first, so a table of another language only needs the texts it has.
    if (!load("en")) engine::logAt(engine::LogLevel::Warning, "web host: no string table in %s", dir.c_str());
    const std::string table = DesktopHost::stringTableFor(language_);
    // English is not read twice. When the table is missing, language_ keeps its code and only the
    // texts stay English.
    if (table != "en" && !load(table))
        engine::log("web host: no texts for %s (%s.txt); showing English", language_.c_str(), table.c_str());
}

std::string WebHost::text(const std::string& key) const {
    auto it = strings_.find(key);
    return it == strings_.end() ? std::string() : it->second;
}

std::string WebHost::textOr(const std::string& key, const char* fallback) const {
    std::string value = text(key);
    // An entry that is present but empty also gets the fallback.
    return value.empty() ? std::string(fallback) : value;
}

void WebHost::remember(const std::string& method) {
    recent_.push_back(method);
    if (recent_.size() > kRecentCalls) recent_.pop_front();
}

engine::InProcessHostChannel* WebHost::install() {
    auto channel = std::make_unique<engine::InProcessHostChannel>();
    // Ownership moves to the engine at the end, but the object stays where it is, so this pointer
    // remains good for registering.
    auto* c = channel.get();
    // Every method goes through here, so the test hook can tell what the game asked for.
    auto add = [this, c](const char* method, const char* signature, engine::InProcessHostChannel::Method fn) {
        // The name is noted before the method runs, so a method that calls back into the game is
        // listed ahead of the calls that follow from it.
        c->registerMethod(method, signature, [this, name = std::string(method), fn](const auto& args) {
            remember(name);
            return fn(args);
        });
    };
    auto nothing = [](const std::vector<HostValue>&) { return HostValue{}; };
    add("getLang", "()Ljava/lang/String;", [this](const auto&) { return HostValue{language_}; });
    add("getLocalisedString", "(Ljava/lang/String;)Ljava/lang/String;",
        [this](const auto& args) { return HostValue{text(argText(args, 0))}; });
    add("playLightHaptic", "()V", [this](const auto&) {
        browser_->vibrate(kLightPulseMs);
        return HostValue{};
    });
    add("playMediumHaptic", "()V", [this](const auto&) {
        browser_->vibrate(kMediumPulseMs);
        return HostValue{};
    });
    // The answer arrives inside the call: one of the two entry points has run by the time this
    // returns. The zero starting values fail the range test, so a date left unfilled counts as a
    // failure.
    add("calendarCheck", "()V", [this](const auto&) {
        int year = 0, month = 0, day = 0;
        // The browser's local calendar, so the day turns at the player's midnight.
        if (browser_->today(year, month, day) && year > 0 && month >= 1 && month <= 12 && day >= 1 &&
            day <= 31) {
            Java_com_duzezorizovareru_numbrel_AppActivity_passCalendarDate(nullptr, nullptr, year, month,
                                                                           day);
        } else {
            engine::log("web host: the browser gave no usable date");
            Java_com_duzezorizovareru_numbrel_AppActivity_failedPassCalendarDate(nullptr, nullptr);
        }
        return HostValue{};
    });
    add("showNoInternetToast", "()V", [this](const auto&) {
        const std::string message = text("NO_INTERNET");
        browser_->showToast(message.empty() ? "No date could be found. Try again later." : message);
        return HostValue{};
    });
    add("getLevelPathValue", "()I", [](const auto&) { return HostValue{int32_t{1}}; });
    // The level reports are accepted and dropped, but they still pass through add and so appear in
    // recentCalls().
    add("levelStart", "(Ljava/lang/String;)V", nothing);
    add("levelFail", "(Ljava/lang/String;I)V", nothing);
    add("levelComplete", "(Ljava/lang/String;I)V", nothing);
    add("showRatingAlert", "()V", [this](const auto&) {
        // A page has no store to rate in: the prompt thanks and closes either way.
        browser_->showDialog({"rating", textOr("RATE_TITLE", "Enjoying Numbrel?"),
                              textOr("SHARE_TEXT", "If you like the game, tell a friend about it."),
                              textOr("DIALOG_OK", "OK"), ""},
                             [] {});
        return HostValue{};
    });
    // Nothing ends here. The quit entry point runs only from the confirm callback, so cancelling
    // leaves the game as it was.
    add("showQuitAlert", "()V", [this](const auto&) {
        browser_->showDialog({"quit", "Numbrel", textOr("QUIT_QUESTION", "Do you want to quit Numbrel?"),
                              textOr("QUIT_YES", "Quit"), textOr("QUIT_NO", "Cancel")},
                             [] { Java_com_duzezorizovareru_numbrel_AppActivity_JNIQuit(nullptr, nullptr); });
        return HostValue{};
    });
    // Kept for the destructor, which compares it with the engine's current channel before removing
    // anything.
    installed_ = c;
    engine::setHostChannel(std::move(channel));
    return c;
}
