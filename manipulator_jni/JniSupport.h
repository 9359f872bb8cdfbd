#ifndef JNIVORLAMANIPULATOR_JNISUPPORT_H
#define JNIVORLAMANIPULATOR_JNISUPPORT_H

// How the natives move values across the JNI boundary: handles, strings, and
// C++ exceptions turned into pending Java exceptions. Private to the bridge.

#include <jni.h>

#include <cstddef>
#include <cstdint>
#include <exception>
#include <new>
#include <string>
#include <type_traits>

namespace jnivorla {

/** A native object's address as a Java long. The pointer is widened through
 *  a signed integer, so on a 32-bit target an address at or above 2^31
 *  becomes a negative handle with its upper 32 bits set. Null gives 0. */
template <typename T>
jlong toHandle(T* pointer) noexcept
{
    return static_cast<jlong>(reinterpret_cast<std::intptr_t>(pointer));
}

/** The pointer that a handle carries: its low pointer-width bits, taken as
 *  exactly T* (no adjustment, no type test). 0 gives null. */
template <typename T>
T* fromHandle(jlong handle) noexcept
{
    return reinterpret_cast<T*>(static_cast<std::uintptr_t>(handle));
}

/** Gives a string's characters back to the virtual machine when it goes out
 *  of scope, so that no path, a failed copy included, keeps them. */
class ScopedUtfChars
{
    public:
        ScopedUtfChars(JNIEnv* env, jstring string, const char* chars) noexcept
            : _env(env), _string(string), _chars(chars) {}
        ~ScopedUtfChars() { _env->ReleaseStringUTFChars(_string, _chars); }
        ScopedUtfChars(const ScopedUtfChars&) = delete;
        ScopedUtfChars& operator=(const ScopedUtfChars&) = delete;

    private:
        JNIEnv* _env;
        jstring _string;
        const char* _chars;
};

/** A copy of a Java string's modified UTF-8 bytes. A null string, or one
 *  whose characters the virtual machine cannot supply, gives "". The
 *  characters are released before this returns. */
inline std::string toStdString(JNIEnv* env, jstring string)
{
    if (!string) return std::string();
    const char* chars = env->GetStringUTFChars(string, nullptr);
    if (!chars) return std::string();
    ScopedUtfChars release(env, string, chars);
    return std::string(chars);
}

/** A new Java string of the bytes up to the first zero, read as modified
 *  UTF-8; null, with the virtual machine's exception pending, if it fails. */
inline jstring toJavaString(JNIEnv* env, const std::string& value)
{
    return env->NewStringUTF(value.c_str());
}

namespace detail {

// Copies a message into a buffer as modified UTF-8 that ThrowNew accepts:
// ASCII and well-formed two- and three-byte sequences pass, any other byte
// becomes '?'. Cut at a character boundary; allocates nothing.
template <std::size_t N>
void copyAsModifiedUtf8(const char* message, char (&out)[N]) noexcept
{
    const auto* in = reinterpret_cast<const unsigned char*>(message);
    std::size_t o = 0;
    while (*in && o + 1 < N)
    {
        const unsigned char c = in[0];
        std::size_t length = 0;
        if (c < 0x80) length = 1;
        else if (c >= 0xC2 && c <= 0xDF && (in[1] & 0xC0) == 0x80) length = 2;
        else if ((c & 0xF0) == 0xE0 && (in[1] & 0xC0) == 0x80 && (in[2] & 0xC0) == 0x80 &&
                 (c != 0xE0 || in[1] >= 0xA0)) length = 3;
        if (length == 0)
        {
            out[o++] = '?';
            ++in;
            continue;
        }
        if (o + length >= N) break;
        for (std::size_t i = 0; i < length; ++i) out[o++] = static_cast<char>(in[i]);
        in += length;
    }
    out[o] = '\0';
}

// Leaves a new exception of that class pending, unless one already is (the
// virtual machine's own comes first, and JNI allows no second).
inline void throwNew(JNIEnv* env, const char* className, const char* message) noexcept
{
    if (env->ExceptionCheck()) return;
    jclass type = env->FindClass(className);
    if (!type) return;  // FindClass left its own exception pending
    char text[1024];
    copyAsModifiedUtf8(message, text);
    env->ThrowNew(type, text);
    env->DeleteLocalRef(type);
}

// Turns the exception being handled into a pending Java exception.
inline void throwCurrentAsJava(JNIEnv* env) noexcept
{
    try
    {
        throw;
    }
    catch (const std::bad_alloc&)
    {
        throwNew(env, "java/lang/OutOfMemoryError", "native allocation failed");
    }
    catch (const std::exception& e)
    {
        throwNew(env, "java/lang/RuntimeException", e.what());
    }
    catch (...)
    {
        throwNew(env, "java/lang/RuntimeException", "an unknown native exception occurred");
    }
}

}

/** Runs the body of a native method. A C++ exception must not unwind into
 *  the virtual machine's frames (it would end the Java process): whatever
 *  the body throws becomes a pending Java exception, and the native returns
 *  a neutral value (0, null or nothing) for Java to throw it from. */
template <typename Body>
auto guarded(JNIEnv* env, Body&& body) noexcept -> decltype(body())
{
    using Result = decltype(body());
    try
    {
        return body();
    }
    catch (...)
    {
        detail::throwCurrentAsJava(env);
    }
    if constexpr (!std::is_void_v<Result>) return Result{};
}

}

#endif
