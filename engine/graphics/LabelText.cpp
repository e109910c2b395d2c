/*
 * Both functions step through the text by the length decodeUtf8Char reports, so the count matches
 * the decoded letters even when bytes are malformed.
 */
#include "engine/graphics/LabelText.h"

namespace engine {

void decodeUtf8(std::string_view utf8, std::u32string& out) {
    out.clear();
    for (size_t i = 0; i < utf8.size();) {
        const Utf8Char c = decodeUtf8Char(utf8, i);
        out.push_back(c.code);
        i += c.length;
    }
}

size_t utf8Length(std::string_view utf8) {
    size_t count = 0;
    for (size_t i = 0; i < utf8.size(); i += decodeUtf8Char(utf8, i).length)
        ++count;
    return count;
}

} // namespace engine
