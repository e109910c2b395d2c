#include "engine/host/HostChannel.h"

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
    if (recording_) calls_.push_back({it->first.first, args});
    return it->second(args);
}

std::u16string utf8ToUtf16(const std::string& text) {
    std::u16string out;
    out.reserve(text.size());
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    size_t i = 0, n = text.size();
    while (i < n) {
        uint32_t cp = 0xFFFD;
        unsigned char c = s[i];
        size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        bool ok = len > 0 && i + len <= n;
        for (size_t k = 1; ok && k < len; ++k)
            ok = (s[i + k] & 0xC0) == 0x80;
        if (ok) {
            if (len == 1)
                cp = c;
            else if (len == 2)
                cp = ((c & 0x1Fu) << 6) | (s[i + 1] & 0x3Fu);
            else if (len == 3)
                cp = ((c & 0x0Fu) << 12) | ((s[i + 1] & 0x3Fu) << 6) | (s[i + 2] & 0x3Fu);
            else
                cp = ((c & 0x07u) << 18) | ((s[i + 1] & 0x3Fu) << 12) | ((s[i + 2] & 0x3Fu) << 6) |
                     (s[i + 3] & 0x3Fu);
            // Overlong forms, surrogates and values past U+10FFFF are not characters.
            static const uint32_t minimum[] = {0, 0, 0x80, 0x800, 0x10000};
            if (cp < minimum[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
            i += len;
        } else {
            i += 1;
        }
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
    }
    return out;
}

std::string utf16ToUtf8(const std::u16string& text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        uint32_t cp = text[i];
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = 0xFFFD;
        }
        if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
    return out;
}

} // namespace engine
