#pragma once
// The channel to the host application: the game calls static methods of the host by name and
// JNI signature ("(Ljava/lang/String;)Ljava/lang/String;"). A channel answers "no such method"
// (nullopt) when the host lacks one; the game then skips the call with its defaults.
//
// Arguments and results are 32-bit integers and UTF-8 texts, the only kinds the game passes.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace engine {

/// Nothing (a void result), an integer or a text.
using HostValue = std::variant<std::monostate, int32_t, std::string>;

/// One call as the game made it, for logs and the simulator's dump.
struct HostCall {
    std::string_view method; ///< the registered method's name: valid while its channel lives
    std::vector<HostValue> args;
};

class HostChannel {
public:
    virtual ~HostChannel() = default;
    /// Calls the static method; nullopt when the host has no method of that name and signature.
    /// A void method answers monostate. Main thread only.
    virtual std::optional<HostValue> callStatic(const std::string& method, const std::string& signature,
                                                const std::vector<HostValue>& args) = 0;
};

/// The channel the game uses (null: every call is "no such method").
HostChannel* hostChannel();
/// Installs the channel; the previous one is destroyed.
void setHostChannel(std::unique_ptr<HostChannel> channel);

/// A host living in this process (the desktop host, tests): functions registered under the
/// same names and signatures a host class would have.
class InProcessHostChannel : public HostChannel {
public:
    using Method = std::function<HostValue(const std::vector<HostValue>&)>;

    void registerMethod(const std::string& method, const std::string& signature, Method fn);
    /// Pretends the host lacks this method (all signatures).
    void hideMethod(const std::string& method);
    std::optional<HostValue> callStatic(const std::string& method, const std::string& signature,
                                        const std::vector<HostValue>& args) override;
    /// Every call that reached a registered method, in order.
    const std::vector<HostCall>& calls() const { return calls_; }
    void clearCalls() { calls_.clear(); }
    /// Whether calls are kept in calls() (on by default; benchmarks switch it off).
    void setRecording(bool on) { recording_ = on; }

private:
    // Looked up by views of the caller's names: a call builds no strings of its own.
    struct MethodOrder {
        using is_transparent = void;
        using View = std::pair<std::string_view, std::string_view>;
        static View view(const View& key) { return key; }
        static View view(const std::pair<std::string, std::string>& key) { return {key.first, key.second}; }
        template <class A, class B> bool operator()(const A& a, const B& b) const {
            return view(a) < view(b);
        }
    };
    std::map<std::pair<std::string, std::string>, Method, MethodOrder> methods_;
    std::set<std::string> hidden_;
    std::vector<HostCall> calls_;
    bool recording_ = true;
};

/// UTF-8 <-> UTF-16 for hosts that speak UTF-16 (Java). Malformed UTF-8 becomes U+FFFD, one for
/// each maximal subpart as labels read it (engine/core/Utf8.h), so the host sees the same
/// characters a label shows; unpaired surrogates in UTF-16 become U+FFFD.
std::u16string utf8ToUtf16(const std::string& text);
std::string utf16ToUtf8(const std::u16string& text);

} // namespace engine
