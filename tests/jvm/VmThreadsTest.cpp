// The JNI channel and the threads of a real VM: threads it attached are detached when they
// exit, threads the VM already knows are used as they are, and the VM then shuts down. This
// program makes its own VM and destroys it, so it holds this one test (a process makes one VM).

#ifdef NUMBREL_TEST_JVM

#include <gtest/gtest.h>
#include <jni.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/host/JniHostChannel.h"

// What the JVM allocates for itself is not ours to report; leaks of our own code still are.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libjvm.so\nleak:libjava.so\n";
}

namespace {

constexpr const char* kHostClass = "com/duzezorizovareru/numbrel/threads/HostCalls";

engine::JniHostChannel* channel = nullptr;

void ping() {
    EXPECT_TRUE(channel->callStatic("ping", "()V", {}).has_value());
}

// HostCalls.callThroughChannel: the native end that Java threads call.
void JNICALL callThroughChannel(JNIEnv*, jclass, jint times) {
    for (jint i = 0; i < times; ++i) ping();
}

struct Vm {
    JavaVM* vm = nullptr;
    JNIEnv* env = nullptr;
    jclass host = nullptr;

    bool start() {
        const std::string classPath = std::string("-Djava.class.path=") + NUMBREL_THREADS_CLASSES_DIR;
        JavaVMOption options[] = {
            {const_cast<char*>(classPath.c_str()), nullptr},
            {const_cast<char*>("-Xrs"), nullptr},
            {const_cast<char*>("-XX:-UsePerfData"), nullptr},
        };
        JavaVMInitArgs args{};
        args.version = JNI_VERSION_1_8;
        args.nOptions = static_cast<jint>(sizeof options / sizeof options[0]);
        args.options = options;
        if (JNI_CreateJavaVM(&vm, reinterpret_cast<void**>(&env), &args) != JNI_OK) return false;
        jclass local = env->FindClass(kHostClass);
        if (!local) return false;
        host = static_cast<jclass>(env->NewGlobalRef(local));
        env->DeleteLocalRef(local);
        JNINativeMethod natives[] = {
            {const_cast<char*>("callThroughChannel"), const_cast<char*>("(I)V"),
             reinterpret_cast<void*>(&callThroughChannel)},
        };
        return env->RegisterNatives(host, natives, 1) == JNI_OK;
    }

    int staticInt(const char* method) {
        jmethodID id = env->GetStaticMethodID(host, method, "()I");
        return id ? env->CallStaticIntMethod(host, id) : -1;
    }
    std::string callers() {
        jmethodID id = env->GetStaticMethodID(host, "callers", "()Ljava/lang/String;");
        auto text = static_cast<jstring>(env->CallStaticObjectMethod(host, id));
        const char* chars = env->GetStringUTFChars(text, nullptr);
        std::string out(chars);
        env->ReleaseStringUTFChars(text, chars);
        env->DeleteLocalRef(text);
        return out;
    }
    int liveThreadsNamed(const char* name) {
        jmethodID id = env->GetStaticMethodID(host, "liveThreadsNamed", "(Ljava/lang/String;)I");
        jstring text = env->NewStringUTF(name);
        const int count = env->CallStaticIntMethod(host, id, text);
        env->DeleteLocalRef(text);
        return count;
    }
};

TEST(JvmThreads, ThreadsTheChannelAttachedAreDetachedAtTheirEndAndTheVmShutsDown) {
    Vm java;
    ASSERT_TRUE(java.start()) << "the JVM did not start with the test's classes";
    auto owned = std::make_unique<engine::JniHostChannel>(java.vm, kHostClass);
    channel = owned.get();

    // Eight native threads the VM has never seen: each is attached for its calls and must be
    // gone from the VM once it has exited.
    constexpr int nativeThreads = 8;
    constexpr int callsEach = 5;
    std::vector<std::thread> threads;
    for (int t = 0; t < nativeThreads; ++t)
        threads.emplace_back([] {
            for (int i = 0; i < callsEach; ++i) ping();
        });
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(java.staticInt("pings"), nativeThreads * callsEach);
    EXPECT_EQ(java.callers(), "numbrel-host") << "the attached threads carry the channel's name";
    ASSERT_EQ(java.liveThreadsNamed("numbrel-host"), 0) << "threads that exited are still attached";

    // Java threads calling down into native code and through the channel: the VM's own threads,
    // neither attached again nor detached under them (each pings once more from Java after).
    jmethodID fromJava = java.env->GetStaticMethodID(java.host, "callFromJavaThreads", "(II)V");
    ASSERT_NE(fromJava, nullptr);
    java.env->CallStaticVoidMethod(java.host, fromJava, 4, callsEach);
    ASSERT_FALSE(java.env->ExceptionCheck()) << "a Java thread lost its VM state";
    EXPECT_EQ(java.staticInt("pings"), nativeThreads * callsEach + 4 * (callsEach + 1));

    // A native thread its owner attached: the channel uses the attachment it finds and leaves
    // it to the owner, who detaches it.
    jint ownerDetach = JNI_ERR;
    bool stillAttached = false;
    std::thread owner([&] {
        JNIEnv* env = nullptr;
        JavaVMAttachArgs args{JNI_VERSION_1_8, const_cast<char*>("owner"), nullptr};
        if (java.vm->AttachCurrentThread(reinterpret_cast<void**>(&env), &args) != JNI_OK) return;
        ping();
        stillAttached = java.vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_8) == JNI_OK;
        ownerDetach = java.vm->DetachCurrentThread();
    });
    owner.join();
    EXPECT_TRUE(stillAttached);
    EXPECT_EQ(ownerDetach, JNI_OK);
    EXPECT_EQ(java.callers(), "java-0,java-1,java-2,java-3,numbrel-host,owner");
    EXPECT_EQ(java.liveThreadsNamed("numbrel-host"), 0);
    EXPECT_EQ(java.liveThreadsNamed("owner"), 0);

    // The main thread is the only one left of ours: the VM shuts down rather than waiting.
    channel = nullptr;
    owned.reset();
    java.env->DeleteGlobalRef(java.host);
    EXPECT_EQ(java.vm->DestroyJavaVM(), JNI_OK);
}

} // namespace

#else

#include <gtest/gtest.h>

#endif // NUMBREL_TEST_JVM
