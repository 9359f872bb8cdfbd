#ifndef VORLA_TESTING_JVMTEST_H
#define VORLA_TESTING_JVMTEST_H

// A real Java virtual machine inside the test process, started once with
// -Xcheck:jni, for tests that must see what Java cannot: bytes, reference
// counts, addresses and the order of JNI calls.

#include <jni.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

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
        explicit LocalFrame(JNIEnv* env, jint capacity = 64) : _env(env), _pushed(_env->PushLocalFrame(capacity) == 0)
        {
            // The virtual machine could not make the frame: its OutOfMemoryError is pending.
            if (!_pushed) ADD_FAILURE() << "no local frame of " << capacity << " references could be made";
        }
        ~LocalFrame()
        {
            if (_pushed) _env->PopLocalFrame(nullptr);
        }
        LocalFrame(const LocalFrame&) = delete;
        LocalFrame& operator=(const LocalFrame&) = delete;

    private:
        JNIEnv* _env;
        bool _pushed;
};

/** A test in the virtual machine: its own local frame, a class to pass to
 *  the natives (they ignore it), and no Java exception left at the end. */
class JvmTest : public ::testing::Test
{
    protected:
        void SetUp() override
        {
            env = jniEnv();
            ASSERT_NE(env, nullptr);
            _frame.reset(new LocalFrame(env));
            cls = env->FindClass("java/lang/Object");
        }
        void TearDown() override
        {
            if (env) expectNoJavaException(env);
            _frame.reset();
        }

        JNIEnv* env = nullptr;
        jclass cls = nullptr;

    private:
        std::unique_ptr<LocalFrame> _frame;
};

}

#endif
