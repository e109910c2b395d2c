#include "engine/host/JniHostChannel.h"

#include "engine/core/Log.h"

#ifdef NUMBREL_HAVE_JNI
#include <jni.h>
#endif

namespace engine {

JniHostChannel::JniHostChannel(void* javaVm, std::string classPath)
    : vm_(javaVm), classPath_(std::move(classPath)) {}

#ifdef NUMBREL_HAVE_JNI

namespace {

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

std::optional<HostValue> JniHostChannel::callStatic(const std::string& method, const std::string& signature,
                                                    const std::vector<HostValue>& args) {
    auto* vm = static_cast<JavaVM*>(vm_);
    if (!vm) return std::nullopt;
    JNIEnv* env = nullptr;
    if (vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6) != JNI_OK) {
        if (vm->AttachCurrentThread(reinterpret_cast<void**>(&env), nullptr) != JNI_OK || !env)
            return std::nullopt;
    }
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
    jclass cls = env->FindClass(classPath_.c_str());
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
        logAt(LogLevel::Warning, "host call %s threw; using the default", method.c_str());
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

std::optional<HostValue> JniHostChannel::callStatic(const std::string&, const std::string&,
                                                    const std::vector<HostValue>&) {
    return std::nullopt;
}

#endif

} // namespace engine
