#pragma once
// UTF-8 read and written in one place. Texts come from the host, data files and saved state, so
// none is trusted: a malformed sequence reads as U+FFFD and reading goes on after it.
//
// How many bytes one U+FFFD stands for follows Unicode's "maximal subpart" practice (the one the
// web's encoding standard uses too): a lead byte and the bytes after it that could still continue
// a well-formed character make one U+FFFD, and the first byte that cannot starts the next
// character. So a cut-off "\xE6\x97" then "A" reads as U+FFFD, 'A'; the overlong "\xC0\xAF" as
// two U+FFFD (C0 never starts a character); the surrogate "\xED\xA0\x80" and the value past
// U+10FFFF "\xF4\x90\x80\x80" as one U+FFFD a byte (ED and F4 cannot go on with those bytes).
//
// Header only: the asset generator reads texts too and links no engine library.

#include <cstddef>
#include <string>
#include <string_view>

namespace engine {

inline constexpr char32_t kReplacementCharacter = 0xFFFD;

/// One character read from UTF-8.
struct Utf8Char {
    char32_t code;      ///< the code point, or kReplacementCharacter for a malformed sequence
    std::size_t length; ///< bytes it took: 1 to 4, never 0
};

/// The character that starts at text[at]; at must be below text.size().
inline Utf8Char decodeUtf8Char(std::string_view text, std::size_t at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    if (lead < 0x80) return {lead, 1};
    std::size_t length = 0;
    char32_t code = 0;
    // The second byte's range: narrower after E0/F0 (overlong), ED (surrogates), F4 (> U+10FFFF).
    unsigned char low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        code = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        code = lead & 0x0Fu;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        code = lead & 0x07u;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return {kReplacementCharacter, 1}; // a stray continuation byte, C0, C1 or F5..FF
    }
    for (std::size_t used = 1; used < length; ++used) {
        if (at + used >= text.size()) return {kReplacementCharacter, used};
        const auto next = static_cast<unsigned char>(text[at + used]);
        if (next < low || next > high) return {kReplacementCharacter, used};
        code = (code << 6) | (next & 0x3Fu);
        low = 0x80;
        high = 0xBF;
    }
    return {code, length};
}

/// Appends code as UTF-8. A surrogate or a value past U+10FFFF is no character and appends
/// U+FFFD instead, so what this writes is always well-formed.
inline void appendUtf8(std::string& out, char32_t code) {
    if (code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) code = kReplacementCharacter;
    if (code < 0x80) {
        out.push_back(static_cast<char>(code));
    } else if (code < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (code >> 6)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (code >> 12)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (code >> 18)));
        out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
}

} // namespace engine
