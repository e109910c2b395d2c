#pragma once
// A small reader for XML property lists (the sprite-sheet format): dict, array, key, string,
// integer, real, true, false, and date/data read as text. Outside input: malformed or truncated
// text is refused with a line number; nesting is bounded so hostile input cannot exhaust the
// stack.

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

struct PlistValue {
    enum class Type { String, Integer, Real, Boolean, Dict, Array };
    // Declared, so clang with libstdc++ does not ask whether the type is default-constructible
    // while it is still deciding that (the dict holds pairs of this very type).
    PlistValue() = default;
    Type type = Type::String;
    std::string text; // String, Integer and Real keep their text; Boolean "true"/"false"
    bool boolean = false;
    std::vector<std::pair<std::string, PlistValue>> dict; // in file order
    std::vector<PlistValue> array;

    /// The entry of a dict with that key, or null (also for non-dicts).
    const PlistValue* find(std::string_view key) const;
    bool isDict() const { return type == Type::Dict; }
};

struct PlistError {
    int line = 0;
    std::string message;
};

/// Parses a whole document (an optional <?xml?> prologue, doctype and comments, then <plist>
/// holding one value, or a bare value). False with error filled when refused.
bool parsePlist(std::string_view text, PlistValue& out, PlistError& error);

/// Sprite-sheet geometry strings: "{x,y}" and "{{x,y},{w,h}}". False when malformed or when a
/// number is not finite.
bool parsePlistPoint(std::string_view text, float& x, float& y);
bool parsePlistRect(std::string_view text, float& x, float& y, float& w, float& h);

} // namespace engine
