// libnumbrel_test_gl.so: the JVM tests' stand-in for a surface view's GL thread, the natives
// of com.duzezorizovareru.numbrel.picture.TestGl. Test-only; the shipped library never has it.

#include <jni.h>

#include <string>
#include <vector>

#include "Pbuffer.h"

// Each native hands its call to a testgl function and converts arguments and results between Java
// and C++ types. The natives keep no state and pass no handle to Java, so whatever open sets up
// has to be held on the testgl side. Pixels cross the boundary as copied byte arrays, out through
// read and in through writePng.
extern "C" JNIEXPORT jstring JNICALL Java_com_duzezorizovareru_numbrel_picture_TestGl_open(JNIEnv* env,
                                                                                           jclass, jint width,
                                                                                           jint height) {
    std::string why;
    // Null means success here; a failure returns its reason as a Java string.
    if (testgl::open(width, height, why)) return nullptr;
    return env->NewStringUTF(why.c_str());
}

extern "C" JNIEXPORT void JNICALL Java_com_duzezorizovareru_numbrel_picture_TestGl_close(JNIEnv*, jclass) {
    testgl::close();
}

extern "C" JNIEXPORT void JNICALL Java_com_duzezorizovareru_numbrel_picture_TestGl_swap(JNIEnv*, jclass) {
    testgl::swap();
}

extern "C" JNIEXPORT jbyteArray JNICALL Java_com_duzezorizovareru_numbrel_picture_TestGl_read(JNIEnv* env,
                                                                                              jclass,
                                                                                              jint width,
                                                                                              jint height) {
    const std::vector<uint8_t> rgba = testgl::read(width, height);
    jbyteArray out = env->NewByteArray(static_cast<jsize>(rgba.size()));
    // A failed allocation gives null with an OutOfMemoryError pending, so the copy is skipped and
    // Java sees the error.
    if (out)
        env->SetByteArrayRegion(out, 0, static_cast<jsize>(rgba.size()),
                                reinterpret_cast<const jbyte*>(rgba.data()));
    return out;
}

extern "C" JNIEXPORT jboolean JNICALL Java_com_duzezorizovareru_numbrel_picture_TestGl_writePng(
    JNIEnv* env, jclass, jstring path, jint width, jint height, jbyteArray rgba) {
    const char* chars = env->GetStringUTFChars(path, nullptr);
    std::string file = chars ? chars : "";
    // The std::string holds its own copy by now, so the JNI characters can go before the file is
    // written.
    if (chars) env->ReleaseStringUTFChars(path, chars);
    // Sized from the array itself, not from width and height.
    std::vector<uint8_t> pixels(static_cast<size_t>(env->GetArrayLength(rgba)));
    env->GetByteArrayRegion(rgba, 0, static_cast<jsize>(pixels.size()),
                            reinterpret_cast<jbyte*>(pixels.data()));
    return testgl::writePng(file, width, height, pixels) ? JNI_TRUE : JNI_FALSE;
}
