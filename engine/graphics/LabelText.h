#pragma once
// UTF-8 decoding for labels. Text comes from the host and from data files, so it is not trusted:
// every malformed sequence becomes U+FFFD and decoding carries on after it, by the rule in
// engine/core/Utf8.h.

#include <string>
#include <string_view>

#include "engine/core/Utf8.h"

namespace engine {

/// Decodes utf8 into code points (out is cleared first; its capacity is kept). Overlong forms,
/// surrogates, values above U+10FFFF, stray continuation bytes and cut-off sequences give
/// U+FFFD: one for each maximal subpart (a cut-off "\xE6\x97" gives one, "\xC0\xAF" two).
void decodeUtf8(std::string_view utf8, std::u32string& out);

/// Number of code points decodeUtf8 would produce.
size_t utf8Length(std::string_view utf8);

} // namespace engine
