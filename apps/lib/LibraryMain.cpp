// The library's JNI face: JNI_OnLoad and the natives of the engine's Java contract
// (hosts/java, com.duzezorizovareru.numbrel.engine.GameRenderer). The host activity's own three
// entry points live with the game's bridge (src/host/CrossPlat). Only these names leave the
// library (exports.map).

#include <jni.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "LibraryGame.h"
#include "engine/backends/mixer/Mixer.h"
#include "engine/backends/surface/SurfaceDriver.h"
#include "engine/core/Log.h"
#include "engine/host/JniHostChannel.h"
#include "host/CrossPlat.h"

namespace {

// The text is taken as UTF-16 and converted here because JNI's own UTF-8 calls use a modified
// form, which writes characters beyond U+FFFF as two surrogates. A null string becomes an empty
// one.
std::string toText(JNIEnv* env, jstring text) {
    if (!text) return {};
    const jsize length = env->GetStringLength(text);
    std::u16string wide(static_cast<size_t>(length), u'\0');
    if (length > 0) env->GetStringRegion(text, 0, length, reinterpret_cast<jchar*>(wide.data()));
    // A pending Java exception must be cleared before further JNI calls are made, so a failed copy
    // ends as an empty text.
    if (env->ExceptionCheck()) {
        env->ExceptionClear();
        return {};
    }
    return engine::utf16ToUtf8(wide);
}

// The action number is cast straight to TouchPhase, so the enum's values 0 to 3 must keep matching
// the numbers Java sends. When known comes back false the returned phase must not be used.
engine::TouchPhase phaseFor(jint action, bool& known) {
    known = action >= 0 && action <= 3;
    return static_cast<engine::TouchPhase>(action);
}

} // namespace

// C linkage keeps the names unmangled, which is how the virtual machine finds a native method by
// its Java class and name.
#define NUMBREL_EXPORT extern "C" JNIEXPORT

NUMBREL_EXPORT jint JNI_OnLoad(JavaVM* vm, void*) {
    JNIEnv* env = nullptr;
    if (vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6) != JNI_OK) return JNI_ERR;
    // Found now, on the thread that loads us, whose class loader knows the app's classes.
    auto channel = std::make_unique<engine::JniHostChannel>(vm, CrossPlat::hostClassPath);
    if (!channel->pinClass())
        engine::logAt(engine::LogLevel::Warning,
                      "host: no class %s; calls to the host are skipped until it loads",
                      CrossPlat::hostClassPath);
    auto host = std::make_unique<library::HostWithLanguage>(std::move(channel));
    library::HostWithLanguage* hostRef = host.get();
    engine::setHostChannel(std::move(host));
    engine::SurfaceDriver::get().setGame(library::makeGame(hostRef));
    return JNI_VERSION_1_6;
}

// The strings are copied into start here because the jstring references are valid only during this
// call and on this thread, while the driver runs the game on a thread of its own.
NUMBREL_EXPORT jboolean JNICALL Java_com_duzezorizovareru_numbrel_engine_GameRenderer_start(
    JNIEnv* env, jclass, jint widthPixels, jint heightPixels, jstring assetFolder, jstring dataFolder,
    jstring language) {
    engine::SurfaceStart start;
    start.widthPixels = widthPixels;
    start.heightPixels = heightPixels;
    start.assetFolder = toText(env, assetFolder);
    start.dataFolder = toText(env, dataFolder);
    start.language = toText(env, language);
    return engine::SurfaceDriver::get().start(start) ? JNI_TRUE : JNI_FALSE;
}

NUMBREL_EXPORT jboolean JNICALL Java_com_duzezorizovareru_numbrel_engine_GameRenderer_frame(JNIEnv*, jclass,
                                                                                            jdouble seconds) {
    return engine::SurfaceDriver::get().frame(seconds) ? JNI_TRUE : JNI_FALSE;
}

NUMBREL_EXPORT void JNICALL Java_com_duzezorizovareru_numbrel_engine_GameRenderer_touch(JNIEnv*, jclass,
                                                                                        jint id, jfloat x,
                                                                                        jfloat y,
                                                                                        jint action) {
    bool known = false;
    const engine::TouchPhase phase = phaseFor(action, known);
    if (!known) {
        // Said once: a host sending a kind of event we do not know sends it with every touch.
        static std::atomic<bool> said{false};
        if (!said.exchange(true))
            engine::logAt(engine::LogLevel::Warning,
                          "touch: unknown action %d; ignored (and any others like it)",
                          static_cast<int>(action));
        return;
    }
    engine::SurfaceDriver::get().touch(id, x, y, phase);
}

NUMBREL_EXPORT void JNICALL Java_com_duzezorizovareru_numbrel_engine_GameRenderer_back(JNIEnv*, jclass) {
    engine::SurfaceDriver::get().back();
}

NUMBREL_EXPORT void JNICALL Java_com_duzezorizovareru_numbrel_engine_GameRenderer_pause(JNIEnv*, jclass) {
    // Silent at once, from any thread: the queued pause may wait for a frame that never comes.
    engine::Mixer::process().setHeld(true);
    engine::SurfaceDriver::get().pause();
}

NUMBREL_EXPORT void JNICALL Java_com_duzezorizovareru_numbrel_engine_GameRenderer_resume(JNIEnv*, jclass) {
    engine::Mixer::process().setHeld(false);
    engine::SurfaceDriver::get().resume();
}

// JNI_OnLoad does not run again for a later start in the same process, so that start relies on the
// channel and hooks set at load.
NUMBREL_EXPORT void JNICALL Java_com_duzezorizovareru_numbrel_engine_GameRenderer_end(JNIEnv*, jclass) {
    engine::SurfaceDriver::get().end();
}

NUMBREL_EXPORT void JNICALL Java_com_duzezorizovareru_numbrel_engine_GameRenderer_mix(JNIEnv* env, jclass,
                                                                                      jshortArray pcm,
                                                                                      jint sampleRate) {
    // The host's audio thread: the next stretch of interleaved stereo at its device's rate,
    // mixed a piece at a time on this stack, so a pull allocates nothing.
    if (!pcm) return;
    const jsize length = env->GetArrayLength(pcm);
    constexpr jsize kPiece = 1024; // frames
    int16_t piece[2 * kPiece];
    for (jsize done = 0; done + 1 < length;) {
        const jsize frames = std::min<jsize>(kPiece, (length - done) / 2);
        engine::Mixer::process().mix(piece, static_cast<size_t>(frames), sampleRate);
        env->SetShortArrayRegion(pcm, done, 2 * frames, reinterpret_cast<const jshort*>(piece));
        done += 2 * frames;
    }
    if (length % 2) {
        const jshort zero = 0; // half a frame: left silent
        env->SetShortArrayRegion(pcm, length - 1, 1, &zero);
    }
}
