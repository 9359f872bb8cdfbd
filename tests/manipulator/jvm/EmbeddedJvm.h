#ifndef VORLA_TESTS_EMBEDDEDJVM_H
#define VORLA_TESTS_EMBEDDEDJVM_H

// A real Java virtual machine inside the test process, started once with
// -Xcheck:jni, for tests that must see what Java cannot: bytes, reference
// counts, addresses and the order of JNI calls.

#include <jni.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vorlatest {

/** The JNIEnv of the main thread; the virtual machine starts on first use. */
JNIEnv* jniEnv();

/** Fails the current test if a Java exception is pending, and clears it. */
void expectNoJavaException(JNIEnv* env);

/** The class name of the pending Java exception ("" if none), cleared. */
std::string takeJavaException(JNIEnv* env);

/** A Java string of these UTF-16 code units. */
jstring javaString(JNIEnv* env, const std::u16string& units);

/** The bytes that java.io.DataOutputStream.writeUTF writes for the string,
 *  without the two-byte length: the JDK's own modified UTF-8. */
std::string jdkModifiedUtf8(JNIEnv* env, jstring string);

/** Local references made inside its scope are freed when it ends. */
class LocalFrame
{
    public:
        explicit LocalFrame(JNIEnv* env, jint capacity = 64) : _env(env) { _env->PushLocalFrame(capacity); }
        ~LocalFrame() { _env->PopLocalFrame(nullptr); }
        LocalFrame(const LocalFrame&) = delete;
        LocalFrame& operator=(const LocalFrame&) = delete;

    private:
        JNIEnv* _env;
};

}

#endif
