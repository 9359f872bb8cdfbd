/*
 * Runs a Java virtual machine inside the test process and gives tests helpers for its strings and
 * exceptions. jniEnv creates the machine once, and the helpers work on the environment it returns.
 * An exception that a test expects is collected with takeJavaException; expectNoJavaException,
 * which the other helpers call after their own JNI steps, turns a pending one into a test failure.
 */
#include "JvmTest.h"

namespace vorlatest {

// A JNIEnv is valid only on its own thread, here the one that made the first call. A failed start
// is remembered too: later calls add a failure and return null without trying again.
JNIEnv* jniEnv()
{
    // The process's one virtual machine, checking every JNI call, with what
    // the check prints on standard error where the tests look for it.
    static JNIEnv* env = [] {
        JavaVMOption options[] = {{const_cast<char*>("-Xcheck:jni"), nullptr},
                                  {const_cast<char*>("-XX:+DisplayVMOutputToStderr"), nullptr}};
        JavaVMInitArgs args{};
        args.version = JNI_VERSION_10;
        args.nOptions = 2;
        args.options = options;
        // An option the machine does not know makes the start fail, rather than leaving the JNI
        // checks silently off.
        args.ignoreUnrecognized = JNI_FALSE;
        JavaVM* vm = nullptr;
        JNIEnv* created = nullptr;
        if (JNI_CreateJavaVM(&vm, reinterpret_cast<void**>(&created), &args) != JNI_OK) created = nullptr;
        return created;
    }();
    if (!env) ADD_FAILURE() << "the Java virtual machine did not start";
    return env;
}

void expectNoJavaException(JNIEnv* env)
{
    if (env->ExceptionCheck())
    {
        env->ExceptionDescribe();
        env->ExceptionClear();
        ADD_FAILURE() << "unexpected Java exception";
    }
}

std::string takeJavaException(JNIEnv* env)
{
    jthrowable thrown = env->ExceptionOccurred();
    if (!thrown) return "";
    // Cleared before the lookups below, which JNI does not allow while an exception is pending;
    // the local reference keeps the object.
    env->ExceptionClear();
    LocalFrame frame(env);
    jclass type = env->GetObjectClass(thrown);
    jclass classClass = env->FindClass("java/lang/Class");
    jmethodID getName = env->GetMethodID(classClass, "getName", "()Ljava/lang/String;");
    // Class.getName gives the dotted form, java.lang.OutOfMemoryError, not the slashed one that
    // FindClass takes.
    auto name = static_cast<jstring>(env->CallObjectMethod(type, getName));
    expectNoJavaException(env);
    const char* chars = env->GetStringUTFChars(name, nullptr);
    std::string result(chars);
    env->ReleaseStringUTFChars(name, chars);
    return result;
}

jstring javaString(JNIEnv* env, const std::u16string& units)
{
    // The length is passed along, so zero units inside the string are kept.
    jstring string = env->NewString(reinterpret_cast<const jchar*>(units.data()), static_cast<jsize>(units.size()));
    expectNoJavaException(env);
    return string;
}

std::string jdkModifiedUtf8(JNIEnv* env, jstring string)
{
    LocalFrame frame(env);
    jclass bytesClass = env->FindClass("java/io/ByteArrayOutputStream");
    jobject bytes = env->NewObject(bytesClass, env->GetMethodID(bytesClass, "<init>", "()V"));
    expectNoJavaException(env);
    jclass dataClass = env->FindClass("java/io/DataOutputStream");
    jobject data = env->NewObject(dataClass, env->GetMethodID(dataClass, "<init>", "(Ljava/io/OutputStream;)V"), bytes);
    expectNoJavaException(env);
    // writeUTF throws for strings of more than 65535 encoded bytes, so only shorter ones can be
    // compared.
    env->CallVoidMethod(data, env->GetMethodID(dataClass, "writeUTF", "(Ljava/lang/String;)V"), string);
    expectNoJavaException(env);
    auto array = static_cast<jbyteArray>(
        env->CallObjectMethod(bytes, env->GetMethodID(bytesClass, "toByteArray", "()[B")));
    expectNoJavaException(env);
    std::string result(static_cast<std::size_t>(env->GetArrayLength(array)), '\0');
    env->GetByteArrayRegion(array, 0, static_cast<jsize>(result.size()), reinterpret_cast<jbyte*>(result.data()));
    // For "A" the stream holds 00 01 41, of which 41 is returned.
    return result.substr(2);
}

}
