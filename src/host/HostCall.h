#pragma once
// One call to the host activity through the engine's host channel, shared by the bridge's files.

#include <optional>
#include <string>
#include <vector>

#include "engine/host/HostChannel.h"

namespace hostcall {

/// A host method by name and signature, made once: a call (haptics come with every tile
/// placed) then builds no strings.
struct Method {
    std::string name;
    std::string signature;
};

/// The host's answer; nullopt when there is no channel or the host lacks the method.
inline std::optional<engine::HostValue> call(const Method& method,
                                             const std::vector<engine::HostValue>& args = {}) {
    engine::HostChannel* channel = engine::hostChannel();
    if (!channel) return std::nullopt;
    return channel->callStatic(method.name, method.signature, args);
}

/// A text answer, or empty.
inline std::string textResult(const std::optional<engine::HostValue>& answer) {
    if (answer)
        if (const std::string* text = std::get_if<std::string>(&*answer)) return *text;
    return {};
}

} // namespace hostcall
