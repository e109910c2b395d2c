#pragma once
// The host channel over JNI: static methods of one Java class, looked up by name and
// signature on every call. Pending Java exceptions are always cleared, so a missing method
// never leaves the VM in an exception state; texts cross as UTF-16 so every character of
// Unicode survives (JNI's "modified UTF-8" would not); local references are released.

#include <string>

#include "engine/host/HostChannel.h"

namespace engine {

class JniHostChannel : public HostChannel {
public:
    /// javaVm is the process's JavaVM* (kept as void* so that callers need no JNI header);
    /// classPath like "com/duzezorizovareru/numbrel/AppActivity".
    JniHostChannel(void* javaVm, std::string classPath);
    std::optional<HostValue> callStatic(const std::string& method, const std::string& signature,
                                        const std::vector<HostValue>& args) override;
    /// False when this build has no JNI support.
    static bool available();

private:
    // Only read when the build has JNI; the channel then answers "no such method" to all.
    [[maybe_unused]] void* vm_;
    std::string classPath_;
};

} // namespace engine
