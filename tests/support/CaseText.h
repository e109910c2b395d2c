#pragma once
// Short readable forms of table cases: the parameter gtest shows in test lists and failure
// messages, and instance names made from a case's label.

#include <cstddef>
#include <ostream>
#include <string>
#include <string_view>

namespace casetext {

// Bytes in the well-formed UTF-8 character starting at `at`, or 0 where none starts.
inline std::size_t utf8CharLength(std::string_view text, std::size_t at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    std::size_t length = 0;
    if (lead >= 0xC2 && lead <= 0xDF)
        length = 2;
    else if (lead >= 0xE0 && lead <= 0xEF)
        length = 3;
    else if (lead >= 0xF0 && lead <= 0xF4)
        length = 4;
    if (length == 0 || at + length > text.size()) return 0;
    for (std::size_t i = 1; i < length; ++i)
        if ((byte(at + i) & 0xC0) != 0x80) return 0;
    return length;
}

struct Quoted {
    std::string_view text;
    std::size_t shown; // characters shown before the text is cut
};

// A text in quotes, control bytes and bytes that are not UTF-8 escaped, and a long text cut
// with its length: damaged or megabyte-long inputs still read as one short line.
inline Quoted quoted(std::string_view text, std::size_t shown = 24) {
    return {text, shown};
}

inline std::ostream& operator<<(std::ostream& out, const Quoted& q) {
    static const char hex[] = "0123456789ABCDEF";
    out << '"';
    std::size_t at = 0;
    for (std::size_t count = 0; at < q.text.size() && count < q.shown; ++count) {
        const unsigned char c = static_cast<unsigned char>(q.text[at]);
        const std::size_t utf8 = c >= 0x80 ? utf8CharLength(q.text, at) : 0;
        if (utf8 > 0) {
            out << q.text.substr(at, utf8);
            at += utf8;
            continue;
        }
        switch (c) {
        case '\n':
            out << "\\n";
            break;
        case '\r':
            out << "\\r";
            break;
        case '\t':
            out << "\\t";
            break;
        case '"':
        case '\\':
            out << '\\' << static_cast<char>(c);
            break;
        default:
            if (c >= 0x20 && c < 0x7F)
                out << static_cast<char>(c);
            else
                out << "\\x" << hex[c >> 4] << hex[c & 15];
        }
        ++at;
    }
    out << '"';
    if (at < q.text.size()) out << "... (" << q.text.size() << " bytes)";
    return out;
}

// A gtest instance name from a label: ASCII letters and digits kept, each other run one '_'.
inline std::string testName(std::string_view label) {
    std::string name;
    for (char ch : label) {
        const bool kept = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9');
        if (kept)
            name += ch;
        else if (!name.empty() && name.back() != '_')
            name += '_';
    }
    while (!name.empty() && name.back() == '_')
        name.pop_back();
    return name.empty() ? "Empty" : name;
}

} // namespace casetext
