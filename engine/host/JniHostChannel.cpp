#include "engine/host/JniHostChannel.h"

#include "engine/core/Log.h"

#ifdef NUMBREL_HAVE_JNI
#include <jni.h>
#include <pthread.h>
#endif

namespace engine {

JniHostChannel::JniHostChannel(void* javaVm, std::string classPath)
    : vm_(javaVm), classPath_(std::move(classPath)) {}

#ifdef NUMBREL_HAVE_JNI

namespace {

// Threads attached by a channel hold their VM under this key; its destructor runs as such a
// thread exits and detaches it. The process's main thread never runs key destructors, and
// needs none: it ends with the process.
pthread_key_t attachedKey;

void detachExitingThread(void* vm) {
    static_cast<JavaVM*>(vm)->DetachCurrentThread();
}

bool makeAttachedKey() {
    static const bool made = pthread_key_create(&attachedKey, detachExitingThread) == 0;
    return made;
}

/// This thread's environment, attaching the thread only when the VM does not know it.
JNIEnv* threadEnv(JavaVM* vm) {
    JNIEnv* env = nullptr;
    const jint state = vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6);
    if (state == JNI_OK) return env; // the VM's own thread, or attached already
    if (state != JNI_EDETACHED) return nullptr;
    // Without the key the thread could not be detached at its end: better no call at all.
    if (!makeAttachedKey()) return nullptr;
    JavaVMAttachArgs args{};
    args.version = JNI_VERSION_1_6;
    args.name = const_cast<char*>("numbrel-host");
    args.group = nullptr;
    if (vm->AttachCurrentThread(reinterpret_cast<void**>(&env), &args) != JNI_OK || !env) return nullptr;
    if (pthread_setspecific(attachedKey, vm) != 0) {
        vm->DetachCurrentThread();
        return nullptr;
    }
    return env;
}

// The parameter kinds of a JNI signature we can pass: 'I' (int) and 'S' (java.lang.String).
// Returns false for anything else, or a malformed signature.
bool parseSignature(const std::string& signature, std::string& params, char& result) {
    params.clear();
    if (signature.size() < 3 || signature[0] != '(') return false;
    size_t i = 1;
    while (i < signature.size() && signature[i] != ')') {
        if (signature[i] == 'I') {
            params.push_back('I');
            ++i;
        } else if (signature.compare(i, 18, "Ljava/lang/String;") == 0) {
            params.push_back('S');
            i += 18;
        } else {
            return false;
        }
    }
    if (i >= signature.size()) return false;
    std::string ret = signature.substr(i + 1);
    if (ret == "V")
        result = 'V';
    else if (ret == "I")
        result = 'I';
    else if (ret == "Ljava/lang/String;")
        result = 'S';
    else
        return false;
    return true;
}

bool clearPendingException(JNIEnv* env) {
    if (!env->ExceptionCheck()) return false;
    env->ExceptionClear();
    return true;
}

jstring toJava(JNIEnv* env, const std::string& text) {
    std::u16string wide = utf8ToUtf16(text);
    return env->NewString(reinterpret_cast<const jchar*>(wide.data()), static_cast<jsize>(wide.size()));
}

std::string fromJava(JNIEnv* env, jstring s) {
    if (!s) return {};
    jsize length = env->GetStringLength(s);
    std::u16string wide(static_cast<size_t>(length), u'\0');
    if (length > 0) env->GetStringRegion(s, 0, length, reinterpret_cast<jchar*>(wide.data()));
    if (clearPendingException(env)) return {};
    return utf16ToUtf8(wide);
}

} // namespace

bool JniHostChannel::available() {
    return true;
}

void JniHostChannel::noteThrow(const std::string& method) {
    long count = 0;
    {
        std::lock_guard<std::mutex> lock(throwsMutex_);
        count = ++throws_[method];
    }
    if (count == 1) {
        logAt(LogLevel::Warning, "host call %s threw; using the default (later throws are counted)",
              method.c_str());
        return;
    }
    long power = 10;
    while (power < count && power <= 100000000L)
        power *= 10;
    if (count == power)
        logAt(LogLevel::Warning, "host call %s has thrown %ld times; using the default", method.c_str(),
              count);
}

JniHostChannel::~JniHostChannel() {
    for (const auto& [method, count] : throws_)
        if (count > 1) logAt(LogLevel::Warning, "host call %s threw %ld times in all", method.c_str(), count);
    if (!pinned_) return;
    // Only on a thread the VM knows: at the process's end the VM may be gone, and a reference
    // left to a VM that ends with the process costs nothing.
    JNIEnv* env = nullptr;
    auto* vm = static_cast<JavaVM*>(vm_);
    if (vm && vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6) == JNI_OK && env)
        env->DeleteGlobalRef(static_cast<jobject>(pinned_));
}

bool JniHostChannel::pinClass() {
    auto* vm = static_cast<JavaVM*>(vm_);
    if (!vm) return false;
    if (pinned_) return true;
    JNIEnv* env = threadEnv(vm);
    if (!env) return false;
    jclass cls = env->FindClass(classPath_.c_str());
    if (clearPendingException(env) || !cls) return false;
    pinned_ = env->NewGlobalRef(cls);
    env->DeleteLocalRef(cls);
    return pinned_ != nullptr;
}

std::optional<HostValue> JniHostChannel::callStatic(const std::string& method, const std::string& signature,
                                                    const std::vector<HostValue>& args) {
    auto* vm = static_cast<JavaVM*>(vm_);
    if (!vm) return std::nullopt;
    JNIEnv* env = threadEnv(vm);
    if (!env) return std::nullopt;
    std::string params;
    char result = 'V';
    if (!parseSignature(signature, params, result) || params.size() != args.size()) {
        logAt(LogLevel::Warning, "host call %s: unsupported signature %s", method.c_str(), signature.c_str());
        return std::nullopt;
    }
    // Each call gets its own local frame: every reference made below is released on return.
    if (env->PushLocalFrame(static_cast<jint>(args.size()) + 4) != 0) {
        clearPendingException(env);
        return std::nullopt;
    }
    std::optional<HostValue> answer;
    // Clear before testing the result: a failed lookup leaves NoClassDefFoundError or
    // NoSuchMethodError pending, and the VM must not see it once we return.
    jclass cls = pinned_ ? static_cast<jclass>(env->NewLocalRef(static_cast<jobject>(pinned_)))
                         : env->FindClass(classPath_.c_str());
    bool threw = clearPendingException(env);
    if (!cls || threw) {
        env->PopLocalFrame(nullptr);
        return std::nullopt;
    }
    jmethodID id = env->GetStaticMethodID(cls, method.c_str(), signature.c_str());
    threw = clearPendingException(env);
    if (!id || threw) {
        env->PopLocalFrame(nullptr);
        return std::nullopt;
    }
    std::vector<jvalue> values(args.size());
    for (size_t i = 0; i < args.size(); ++i) {
        if (params[i] == 'I') {
            const int32_t* v = std::get_if<int32_t>(&args[i]);
            values[i].i = v ? *v : 0;
        } else {
            const std::string* v = std::get_if<std::string>(&args[i]);
            values[i].l = toJava(env, v ? *v : std::string());
            if (!values[i].l || clearPendingException(env)) {
                logAt(LogLevel::Warning, "host call %s: could not make a Java string", method.c_str());
                env->PopLocalFrame(nullptr);
                return std::nullopt;
            }
        }
    }
    const jvalue* argv = values.empty() ? nullptr : values.data();
    switch (result) {
    case 'V':
        env->CallStaticVoidMethodA(cls, id, argv);
        answer = HostValue{};
        break;
    case 'I': {
        jint v = env->CallStaticIntMethodA(cls, id, argv);
        answer = HostValue{static_cast<int32_t>(v)};
        break;
    }
    default: {
        auto s = static_cast<jstring>(env->CallStaticObjectMethodA(cls, id, argv));
        answer = HostValue{env->ExceptionCheck() ? std::string() : fromJava(env, s)};
        break;
    }
    }
    if (clearPendingException(env)) {
        noteThrow(method);
        if (result == 'I') answer = HostValue{int32_t{0}};
        if (result == 'S') answer = HostValue{std::string()};
    }
    env->PopLocalFrame(nullptr);
    return answer;
}

#else

bool JniHostChannel::available() {
    return false;
}

JniHostChannel::~JniHostChannel() = default;

bool JniHostChannel::pinClass() {
    return false;
}

std::optional<HostValue> JniHostChannel::callStatic(const std::string&, const std::string&,
                                                    const std::vector<HostValue>&) {
    return std::nullopt;
}

#endif

} // namespace engine
