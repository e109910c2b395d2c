// The host contract against a real JVM: the bridge calls the Java host class through the JNI
// channel, and the Java side calls the library's exported entry points from its own thread.
// A process can create one JVM only, so the suite shares one, made on first use (the JVM-free
// suites of this program never start it).

#ifdef NUMBREL_TEST_JVM

#include <dlfcn.h>
#include <jni.h>

#include <string>
#include <vector>

#include "BridgeFixture.h"
#include "engine/host/JniHostChannel.h"

// The VM lives until the process ends and is never destroyed: under LeakSanitizer, what the JVM
// itself allocated is not ours to report. Leaks of our own code still are.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libjvm.so\nleak:libjava.so\n";
}

namespace {

constexpr const char* fullHost = "com/duzezorizovareru/numbrel/AppActivity";
constexpr const char* partialHost = "com/duzezorizovareru/numbrel/partial/AppActivity";

JavaVM* startVm() {
    std::string classPath = std::string("-Djava.class.path=") + NUMBREL_HOST_CLASSES_DIR;
    JavaVMOption options[] = {
        {const_cast<char*>(classPath.c_str()), nullptr},
        {const_cast<char*>("-Xrs"), nullptr},             // leave the process's signals alone
        {const_cast<char*>("-XX:-UsePerfData"), nullptr}, // no files in /tmp
    };
    JavaVMInitArgs args{};
    args.version = JNI_VERSION_1_8;
    args.nOptions = static_cast<jint>(sizeof options / sizeof options[0]);
    args.options = options;
    args.ignoreUnrecognized = JNI_FALSE;
    JavaVM* vm = nullptr;
    JNIEnv* env = nullptr;
    if (JNI_CreateJavaVM(&vm, reinterpret_cast<void**>(&env), &args) != JNI_OK) return nullptr;

    // The natives resolve to the library's exported functions, found by their JNI names just as
    // the phone's runtime finds them in the loaded library.
    jclass host = env->FindClass(fullHost);
    if (!host) return nullptr;
    const char* prefix = "Java_com_duzezorizovareru_numbrel_AppActivity_";
    struct Native {
        const char* name;
        const char* signature;
    } natives[] = {{"passCalendarDate", "(III)V"}, {"failedPassCalendarDate", "()V"}, {"JNIQuit", "()V"}};
    std::vector<JNINativeMethod> methods;
    for (const Native& native : natives) {
        void* entry = dlsym(RTLD_DEFAULT, (std::string(prefix) + native.name).c_str());
        if (!entry) return nullptr;
        methods.push_back({const_cast<char*>(native.name), const_cast<char*>(native.signature), entry});
    }
    if (env->RegisterNatives(host, methods.data(), static_cast<jint>(methods.size())) != JNI_OK)
        return nullptr;
    env->DeleteLocalRef(host);
    return vm;
}

JavaVM* sharedVm() {
    static JavaVM* vm = startVm();
    return vm;
}

class JvmHost : public BridgeFixture {
protected:
    void SetUp() override {
        BridgeFixture::SetUp();
        vm = sharedVm();
        ASSERT_NE(vm, nullptr) << "the JVM did not start, or the entry points are not exported";
        ASSERT_EQ(vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_8), JNI_OK);
        takeJavaCalls(); // nothing left over from an earlier test
        callJava("setLanguage", "(Ljava/lang/String;)V", "en");
        callJava("setLevelPathValue", "(I)V", 1);
    }

    void useHost(const char* classPath) {
        engine::setHostChannel(std::make_unique<engine::JniHostChannel>(vm, classPath));
    }

    /// A static void method of the full host class, called with plain JNI (not the channel
    /// under test).
    template <class... Args> void callJava(const char* method, const char* signature, Args... args) {
        jclass cls = env->FindClass(fullHost);
        ASSERT_NE(cls, nullptr);
        jmethodID id = env->GetStaticMethodID(cls, method, signature);
        ASSERT_NE(id, nullptr) << method;
        env->CallStaticVoidMethod(cls, id, toJava(args)...);
        ASSERT_FALSE(env->ExceptionCheck()) << method;
        env->DeleteLocalRef(cls);
    }

    /// What the Java host logged since the last take: one call a line, ASCII only (characters
    /// outside printable ASCII are written as \u{code point} by the Java side).
    std::vector<std::string> takeJavaCalls() {
        jclass cls = env->FindClass(fullHost);
        jmethodID id = env->GetStaticMethodID(cls, "takeCalls", "()Ljava/lang/String;");
        auto text = static_cast<jstring>(env->CallStaticObjectMethod(cls, id));
        const char* chars = env->GetStringUTFChars(text, nullptr);
        std::string all(chars);
        env->ReleaseStringUTFChars(text, chars);
        env->DeleteLocalRef(text);
        env->DeleteLocalRef(cls);
        std::vector<std::string> lines;
        for (size_t start = 0; !all.empty() && start <= all.size();) {
            size_t end = all.find('\n', start);
            if (end == std::string::npos) end = all.size();
            lines.push_back(all.substr(start, end - start));
            start = end + 1;
        }
        return lines;
    }

    JavaVM* vm = nullptr;
    JNIEnv* env = nullptr;

private:
    jint toJava(int value) { return value; }
    jstring toJava(const char* text) { return env->NewStringUTF(text); }
};

// "H\u00e9llo \U0001F600 \U0001D11E \u65e5\u672c" in UTF-8, spelled out byte by byte so the
// expectation does not depend on the converter under test.
const std::string greetingUtf8 = "H\xC3\xA9llo \xF0\x9F\x98\x80 \xF0\x9D\x84\x9E \xE6\x97\xA5\xE6\x9C\xAC";

TEST_F(JvmHost, EveryBridgeCallReachesTheJavaHostWithItsArguments) {
    useHost(fullHost);
    callJava("setLanguage", "(Ljava/lang/String;)V", "zh-CN");
    callJava("setLevelPathValue", "(I)V", 7);
    runTitleScene();
    app->dailyProgress.calendarDateReady = true;
    app->levelPathCode = 5;
    CrossPlat& bridge = *app->crossPlat;

    EXPECT_EQ(bridge.getLang(), "zh-CN");
    EXPECT_EQ(bridge.getLocalisedString("GREETING"), greetingUtf8);
    // Game to Java and back: the key crosses as text, and the host echoes its tail.
    const std::string sent = "\xF0\x9F\x98\x80 \xF0\x9D\x84\x9E caf\xC3\xA9";
    EXPECT_EQ(bridge.getLocalisedString("ECHO:" + sent), sent);
    EXPECT_EQ(bridge.getLocalisedString("NO_SUCH_KEY"), "");
    bridge.playLightHaptic();
    bridge.playMediumHaptic();
    bridge.checkCalendarDate();
    EXPECT_FALSE(app->dailyProgress.calendarDateReady);
    EXPECT_NE(app->hourglassOverlay, nullptr) << "a date check the host took shows the waiting overlay";
    bridge.showNoInternetToast();
    EXPECT_EQ(bridge.getLevelPathInt(), 7);
    EXPECT_EQ(app->levelPathCode, 1) << "the value went on to chooseABLevelPath";
    EXPECT_TRUE(logContains("level result is 7"));
    bridge.levelStart(CrossPlat::levelName(6));
    bridge.levelFailed(CrossPlat::levelName(6), 1234);
    bridge.levelComplete(CrossPlat::levelName(98), 2147483647);
    bridge.showRatingPopup();
    bridge.alertviewQuitting();
    EXPECT_FALSE(env->ExceptionCheck());

    std::vector<std::string> expected = {
        "getLang()",
        R"(getLocalisedString("GREETING"))",
        R"(getLocalisedString("ECHO:\u{1F600} \u{1D11E} caf\u{E9}"))",
        R"(getLocalisedString("NO_SUCH_KEY"))",
        "playLightHaptic()",
        "playMediumHaptic()",
        "calendarCheck()",
        "showNoInternetToast()",
        "getLevelPathValue()",
        R"(levelStart("LEVEL_007_A"))",
        R"(levelFail("LEVEL_007_A", 1234))",
        R"(levelComplete("LEVEL_099_A", 2147483647))",
        "showRatingAlert()",
        "showQuitAlert()",
    };
    EXPECT_EQ(takeJavaCalls(), expected);
}

TEST_F(JvmHost, AnswersFromAJavaThreadReachTheMainThreadOnTheNextTick) {
    useHost(fullHost);
    // Each helper starts a Java thread that calls the native method and waits for it to end.
    callJava("answerDateFromThread", "(III)V", 2025, 3, 14);
    EXPECT_EQ(app->dailyProgress.calendarYear, -1) << "nothing is stored on the host's thread";
    EXPECT_FALSE(app->dailyProgress.calendarDateReady);
    tick();
    EXPECT_EQ(app->dailyProgress.calendarYear, 2025);
    EXPECT_EQ(app->dailyProgress.calendarMonth, 3);
    EXPECT_EQ(app->dailyProgress.calendarDay, 14);
    EXPECT_TRUE(app->dailyProgress.calendarDateReady) << "the date was processed";

    callJava("failDateFromThread", "()V");
    EXPECT_TRUE(app->dailyProgress.calendarDateReady);
    tick();
    EXPECT_FALSE(app->dailyProgress.calendarDateReady);

    // The quit request needs no tick: a stopped frame loop (app in the background) must still end.
    engine::Director::get().stopAnimation();
    callJava("quitFromThread", "()V");
    EXPECT_TRUE(engine::Director::get().isEndRequested());
}

TEST_F(JvmHost, AHostShortOfTheContractLeavesEveryDefaultAndNoPendingException) {
    // The partial class lacks methods, has wrong signatures, instance methods and throwing ones;
    // the other path names no class at all.
    for (const char* classPath : {partialHost, "com/duzezorizovareru/numbrel/NoSuchActivity"}) {
        SCOPED_TRACE(classPath);
        useHost(classPath);
        runTitleScene();
        app->dailyProgress.calendarDateReady = true;
        app->levelPathCode = 5;
        logLines.clear();
        CrossPlat& bridge = *app->crossPlat;
        auto noPendingException = [&](const char* call) { EXPECT_FALSE(env->ExceptionCheck()) << call; };

        EXPECT_EQ(bridge.getLang(), "");
        noPendingException("getLang");
        EXPECT_EQ(bridge.getLocalisedString("START"), "");
        noPendingException("getLocalisedString");
        bridge.playLightHaptic();
        noPendingException("playLightHaptic");
        bridge.playMediumHaptic();
        noPendingException("playMediumHaptic");
        bridge.checkCalendarDate();
        noPendingException("checkCalendarDate");
        EXPECT_FALSE(app->dailyProgress.calendarDateReady);
        EXPECT_EQ(app->hourglassOverlay, nullptr) << "no host to answer: no overlay";
        bridge.showNoInternetToast();
        noPendingException("showNoInternetToast");
        EXPECT_EQ(bridge.getLevelPathInt(), 0);
        noPendingException("getLevelPathInt");
        EXPECT_EQ(app->levelPathCode, 5) << "no chooseABLevelPath without an answer";
        EXPECT_FALSE(logContains("level result")) << "and no log line";
        bridge.levelStart("LEVEL_001_A");
        bridge.levelFailed("LEVEL_001_A", 10);
        bridge.levelComplete("LEVEL_001_A", 10);
        bridge.showRatingPopup();
        bridge.alertviewQuitting();
        noPendingException("the rest");
        engine::Director::reset();
    }
    EXPECT_EQ(takeJavaCalls(), std::vector<std::string>{}) << "nothing reached the full host";
}

TEST_F(JvmHost, AHostMethodThatThrowsOnEveryCallIsLoggedOnceWithACount) {
    useHost(partialHost);
    runTitleScene();
    logLines.clear();
    for (int i = 0; i < 250; ++i) app->crossPlat->playLightHaptic();
    EXPECT_FALSE(env->ExceptionCheck());
    auto linesNaming = [&](const std::string& text) {
        std::vector<std::string> found;
        for (const std::string& line : logLines)
            if (line.find(text) != std::string::npos) found.push_back(line);
        return found;
    };
    // The first throw, then the tenth and the hundredth: not one line a call.
    EXPECT_EQ(linesNaming("playLightHaptic").size(), 3u);
    EXPECT_TRUE(logContains("has thrown 100 times"));
    engine::Director::reset();
    engine::setHostChannel(nullptr);
    EXPECT_TRUE(logContains("host call playLightHaptic threw 250 times in all"));
}

} // namespace

#endif // NUMBREL_TEST_JVM
