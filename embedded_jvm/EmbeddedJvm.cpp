/*
 * Creates the virtual machine inside the initialiser of a function-local static, so the attempt
 * runs once per process and a failed start stays null instead of being retried.
 */
#include "EmbeddedJvm.h"

#include <vector>

namespace vorlajvm {

JNIEnv* startJvm(bool checkJni)
{
    static JNIEnv* env = [checkJni] {
        std::vector<JavaVMOption> options;
        if (checkJni)
        {
            options.push_back({const_cast<char*>("-Xcheck:jni"), nullptr});
            options.push_back({const_cast<char*>("-XX:+DisplayVMOutputToStderr"), nullptr});
        }
        JavaVMInitArgs args{};
        args.version = JNI_VERSION_10;
        args.nOptions = static_cast<jint>(options.size());
        args.options = options.data();
        // An option that the virtual machine does not recognise makes the start fail.
        args.ignoreUnrecognized = JNI_FALSE;
        JavaVM* vm = nullptr;
        JNIEnv* created = nullptr;
        if (JNI_CreateJavaVM(&vm, reinterpret_cast<void**>(&created), &args) != JNI_OK) created = nullptr;
        return created;
    }();
    return env;
}

}
