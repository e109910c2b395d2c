#pragma once
// What the fuzz targets share: a quiet log and the checks they make of a parser's answers.
// A broken check aborts, so libFuzzer keeps the input as a crash like any other finding.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/core/Log.h"

namespace fuzz {

/// Drops the engine's log lines: the parsers log every input they refuse, and writing those
/// would be most of what a run does. The lines are still formatted (names and texts from the
/// input still pass through the formatting). NUMBREL_FUZZ_LOG=1 keeps them, to see why a
/// reproduced input was refused.
inline void quietLog() {
    if (const char* keep = std::getenv("NUMBREL_FUZZ_LOG"); keep && *keep && *keep != '0') return;
    engine::setLogSink([](engine::LogLevel, const std::string&) {});
}

[[noreturn]] inline void fail(const char* what, const char* file, int line) {
    std::fprintf(stderr, "fuzz check failed at %s:%d: %s\n", file, line, what);
    std::abort();
}

/// True for well-formed UTF-8: no overlong forms, no surrogates, nothing past U+10FFFF, no cut
/// sequence. Written from the definition, independently of the engine's decoders it checks.
inline bool isValidUtf8(std::string_view text) {
    size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        if (lead < 0x80) {
            ++i;
            continue;
        }
        size_t length = 0;
        uint32_t code = 0;
        uint32_t minimum = 0;
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
            code = lead & 0x1Fu;
            minimum = 0x80;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            code = lead & 0x0Fu;
            minimum = 0x800;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            code = lead & 0x07u;
            minimum = 0x10000;
        } else {
            return false;
        }
        if (text.size() - i < length) return false;
        for (size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            code = (code << 6) | (next & 0x3Fu);
        }
        if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
        i += length;
    }
    return true;
}

inline std::string_view asText(const uint8_t* data, size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

} // namespace fuzz

/// Aborts the run with the failed condition when it is false.
#define FUZZ_CHECK(condition)                                                                                \
    ((condition) ? static_cast<void>(0) : ::fuzz::fail(#condition, __FILE__, __LINE__))
