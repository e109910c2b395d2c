/*
 * Holds the process's single host channel, answers calls in process from a table of registered
 * functions, and converts text between UTF-8 and UTF-16. A call passes the hidden names first,
 * then the lookup by name and signature, and is recorded before its function runs.
 */
#include "engine/host/HostChannel.h"

#include "engine/core/Utf8.h"

namespace engine {
namespace {
std::unique_ptr<HostChannel>& currentChannel() {
    static std::unique_ptr<HostChannel> channel;
    return channel;
}
} // namespace

HostChannel* hostChannel() {
    return currentChannel().get();
}

void setHostChannel(std::unique_ptr<HostChannel> channel) {
    currentChannel() = std::move(channel);
}

void InProcessHostChannel::registerMethod(const std::string& method, const std::string& signature,
                                          Method fn) {
    // Registering the same pair again replaces the function but keeps the map's key, so names
    // already recorded stay valid.
    methods_[{method, signature}] = std::move(fn);
}

void InProcessHostChannel::hideMethod(const std::string& method) {
    hidden_.insert(method);
}

std::optional<HostValue> InProcessHostChannel::callStatic(const std::string& method,
                                                          const std::string& signature,
                                                          const std::vector<HostValue>& args) {
    if (hidden_.count(method)) return std::nullopt;
    auto it = methods_.find(MethodOrder::View(method, signature));
    if (it == methods_.end()) return std::nullopt;
    // The record views the map's own key, since the caller's string may be gone when the log is
    // read.
    if (recording_) calls_.push_back({it->first.first, args});
    return it->second(args);
}

std::u16string utf8ToUtf16(const std::string& text) {
    std::u16string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const Utf8Char c = decodeUtf8Char(text, i);
        i += c.length;
        if (c.code >= 0x10000) {
            // U+1F600 leaves offset 0xF600: the top ten bits give 0xD83D, the low ten 0xDE00.
            const char32_t offset = c.code - 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (offset >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (offset & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(c.code));
        }
    }
    return out;
}

std::string utf16ToUtf8(const std::u16string& text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t code = text[i];
        // Only a high surrogate followed by a low one is joined; the bounds test comes before
        // reading the next unit.
        if (code >= 0xD800 && code <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            code = 0x10000 + ((code - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        }
        appendUtf8(out, code); // an unpaired surrogate is written as U+FFFD
    }
    return out;
}

} // namespace engine
