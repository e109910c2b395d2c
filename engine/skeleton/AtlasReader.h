#pragma once
// Strict reader of the skeleton atlas text (engine/skeleton/AtlasFormat.h). Untrusted input:
// unknown keywords, malformed numbers, regions outside the texture, duplicate names and
// over-long files are refused.

#include <string>
#include <string_view>

#include "engine/skeleton/AtlasFormat.h"

namespace engine::skeleton {

/// Fills out from text. On failure logs "atlas <nameForLog>: <reason> at line <n> (byte <offset>)"
/// and returns false.
bool decodeAtlas(std::string_view text, const std::string& nameForLog, AtlasData& out);

} // namespace engine::skeleton
