#include "engine/graphics/LabelText.h"

#include <cstdint>

namespace engine {

namespace {

// Decodes the sequence at s[i]; returns the code point (or U+FFFD) and moves i past what it used.
// A broken sequence consumes its longest valid-looking prefix, so "\xE3\x81" followed by "A"
// gives one replacement and then the A.
char32_t decodeOne(std::string_view s, size_t& i) {
    const auto b0 = static_cast<uint8_t>(s[i]);
    if (b0 < 0x80) {
        ++i;
        return b0;
    }
    size_t length = 0;
    uint8_t lo = 0x80, hi = 0xBF; // allowed range of the second byte
    char32_t cp = 0;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        length = 2;
        cp = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        length = 3;
        cp = b0 & 0x0F;
        if (b0 == 0xE0) lo = 0xA0; // overlong
        if (b0 == 0xED) hi = 0x9F; // surrogates
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        length = 4;
        cp = b0 & 0x07;
        if (b0 == 0xF0) lo = 0x90; // overlong
        if (b0 == 0xF4) hi = 0x8F; // above U+10FFFF
    } else {
        ++i; // stray continuation byte, C0/C1 or F5..FF
        return kReplacementCharacter;
    }
    size_t used = 1;
    for (; used < length; ++used) {
        if (i + used >= s.size()) break;
        const auto b = static_cast<uint8_t>(s[i + used]);
        const uint8_t min = used == 1 ? lo : 0x80;
        const uint8_t max = used == 1 ? hi : 0xBF;
        if (b < min || b > max) break;
        cp = (cp << 6) | (b & 0x3F);
    }
    i += used;
    return used == length ? cp : kReplacementCharacter;
}

} // namespace

void decodeUtf8(std::string_view utf8, std::u32string& out) {
    out.clear();
    size_t i = 0;
    while (i < utf8.size())
        out.push_back(decodeOne(utf8, i));
}

size_t utf8Length(std::string_view utf8) {
    size_t count = 0, i = 0;
    while (i < utf8.size()) {
        decodeOne(utf8, i);
        ++count;
    }
    return count;
}

} // namespace engine
