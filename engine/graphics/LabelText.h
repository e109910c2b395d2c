#pragma once
// UTF-8 decoding for labels. Text comes from the host and from data files, so it is not trusted:
// every malformed sequence becomes one U+FFFD and decoding carries on after it.

#include <string>
#include <string_view>

namespace engine {

inline constexpr char32_t kReplacementCharacter = 0xFFFD;

/// Decodes utf8 into code points (out is cleared first; its capacity is kept). Overlong forms,
/// surrogates, values above U+10FFFF, stray continuation bytes and cut-off sequences each give
/// one U+FFFD.
void decodeUtf8(std::string_view utf8, std::u32string& out);

/// Number of code points decodeUtf8 would produce.
size_t utf8Length(std::string_view utf8);

} // namespace engine
