#pragma once
// The host channel over JNI: static methods of one Java class, looked up by name and
// signature on every call. Pending Java exceptions are always cleared, so a missing method
// never leaves the VM in an exception state; texts cross as UTF-16 so every character of
// Unicode survives (JNI's "modified UTF-8" would not); local references are released.
//
// Threads: a call from a thread the VM does not know attaches it (as "numbrel-host"), and the
// thread is detached when it exits, since a thread that ends attached keeps the VM from shutting
// down (on a phone it is a fatal error). A thread already attached, the VM's own or one its owner
// attached, is used as it is and never attached or detached by the channel.

#include <map>
#include <mutex>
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
    ~JniHostChannel() override;
    JniHostChannel(const JniHostChannel&) = delete;
    JniHostChannel& operator=(const JniHostChannel&) = delete;

    /// Finds the class now, on the calling thread, and keeps it for every later call. A phone
    /// resolves the app's classes only on threads that run its code (JNI_OnLoad's is one); a
    /// thread attached from native code would not find it. False when the class is not there
    /// (calls then look it up each time, and answer "no such method" while it is missing).
    bool pinClass();
    /// False when this build has no JNI support.
    static bool available();

private:
    // Only read when the build has JNI; the channel then answers "no such method" to all.
    [[maybe_unused]] void* vm_;
    std::string classPath_;
    [[maybe_unused]] void* pinned_ = nullptr; // a global reference to the class, once pinned

    /// A host method that throws usually throws on every call: the first throw is logged, later
    /// ones only at 10, 100, 1000... times and in a last count when the channel goes.
    void noteThrow(const std::string& method);
    std::mutex throwsMutex_;
    std::map<std::string, long> throws_;
};

} // namespace engine
