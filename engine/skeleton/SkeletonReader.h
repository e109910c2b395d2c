#pragma once
// Decodes the binary skeleton format (engine/skeleton/SkeletonFormat.md). Files are untrusted:
// every count, index, string and number is checked before use, nothing is read past the given
// bytes, and no allocation is sized from a count the remaining bytes cannot hold.

#include <string>
#include <string_view>

#include "engine/skeleton/SkeletonData.h"

namespace engine::skeleton {

/// Fills out from bytes. On failure logs "skeleton <nameForLog>: <reason> at byte <offset>" and
/// returns false (out is then unspecified).
bool decodeSkeleton(std::string_view bytes, const std::string& nameForLog, SkeletonData& out);

} // namespace engine::skeleton
