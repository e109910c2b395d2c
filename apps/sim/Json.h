#pragma once
// A small streaming JSON writer for the simulator's one-line dumps.

#include <cstdint>
#include <string>

namespace sim {

class Json {
public:
    Json& beginObject();
    Json& endObject();
    Json& beginArray();
    Json& endArray();
    Json& key(const std::string& name);
    Json& value(const std::string& text);
    Json& value(const char* text) { return value(std::string(text)); }
    Json& value(double number);
    Json& value(int number) { return value(static_cast<int64_t>(number)); }
    Json& value(int64_t number);
    Json& value(bool flag);
    Json& null();
    const std::string& str() const { return out_; }

private:
    void separator();
    std::string out_;
    bool needComma_ = false;
};

/// Escapes a UTF-8 text for JSON; malformed sequences become U+FFFD (engine/core/Utf8.h), so
/// the dump is well-formed UTF-8 whatever the text held.
std::string jsonEscape(const std::string& text);

} // namespace sim
