/*
 * Appends JSON text to one string, out_, and places commas with a single flag, needComma_.
 * Openings, keys and values go through separator(), which writes a comma if one is due and marks
 * the next as due; an opening bracket or a key clears the flag again, a closing bracket sets it.
 * Nesting is not tracked, so callers must pair begins with ends and put one value after each key.
 */
#include "Json.h"

#include <cmath>
#include <cstdio>

#include "engine/core/Utf8.h"

namespace sim {

std::string jsonEscape(const std::string& text) {
    std::string out;
    out.reserve(text.size() + 2);
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    size_t n = text.size();
    for (size_t i = 0; i < n;) {
        unsigned char c = s[i];
        if (c == '"' || c == '\\') {
            out.push_back('\\');
            out.push_back(static_cast<char>(c));
            ++i;
        } else if (c < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out += c == '\n' ? "\\n" : c == '\t' ? "\\t" : buf;
            ++i;
        } else if (c < 0x80) {
            out.push_back(static_cast<char>(c));
            ++i;
        } else {
            // Written back from the code point: a well-formed character comes out as it went
            // in, anything else (overlong forms and surrogates too) as U+FFFD.
            const engine::Utf8Char ch = engine::decodeUtf8Char(text, i);
            engine::appendUtf8(out, ch.code);
            i += ch.length;
        }
    }
    return out;
}

void Json::separator() {
    if (needComma_) out_.push_back(',');
    needComma_ = true;
}

Json& Json::beginObject() {
    separator();
    out_.push_back('{');
    needComma_ = false;
    return *this;
}
Json& Json::endObject() {
    out_.push_back('}');
    needComma_ = true;
    return *this;
}
Json& Json::beginArray() {
    separator();
    out_.push_back('[');
    needComma_ = false;
    return *this;
}
Json& Json::endArray() {
    out_.push_back(']');
    needComma_ = true;
    return *this;
}
Json& Json::key(const std::string& name) {
    separator();
    out_ += '"' + jsonEscape(name) + "\":";
    // The value that follows must stand right after the colon, without a comma.
    needComma_ = false;
    return *this;
}
Json& Json::value(const std::string& text) {
    separator();
    out_ += '"' + jsonEscape(text) + '"';
    return *this;
}
Json& Json::value(double number) {
    separator();
    // JSON has no NaN or infinity, so both become null.
    if (!std::isfinite(number)) {
        out_ += "null";
        return *this;
    }
    char buf[40];
    // Six significant digits: 1234567.0 is written as 1.23457e+06. Integers keep their digits
    // through the int64_t overload.
    std::snprintf(buf, sizeof buf, "%.6g", number);
    out_ += buf;
    return *this;
}
Json& Json::value(int64_t number) {
    separator();
    out_ += std::to_string(number);
    return *this;
}
Json& Json::value(bool flag) {
    separator();
    out_ += flag ? "true" : "false";
    return *this;
}
Json& Json::null() {
    separator();
    out_ += "null";
    return *this;
}

} // namespace sim
