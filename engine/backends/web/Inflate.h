#pragma once
// A zlib-stream decompressor (deflate inside the zlib wrapper), for the browser build, which
// has no zlib of its own. Untrusted input: every read is bounds-checked and the output never
// grows past the limit it is given.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct InflateOutcome {
    bool ok = false;
    /// The stream held more than the limit; out holds the first `limit` bytes.
    bool overflowed = false;
    /// Why it failed, for a log line ("the stream is truncated").
    std::string error;
};

/// Decompresses the zlib stream in input into out (replaced), at most limit bytes. A stream
/// that ends cleanly is checked against its Adler-32 sum.
InflateOutcome inflateZlib(std::string_view input, size_t limit, std::vector<uint8_t>& out);

} // namespace engine
