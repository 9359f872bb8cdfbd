#ifndef JNIVORLAMANIPULATOR_JNISUPPORT_H
#define JNIVORLAMANIPULATOR_JNISUPPORT_H

// How the natives move values across the JNI boundary: handles, strings, and
// C++ exceptions turned into pending Java exceptions. Private to the bridge.

#include <jni.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <exception>
#include <memory>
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

/** Thrown once a Java exception is pending: whatever the native was doing
 *  stops, calling nothing more, and it returns its neutral value for Java
 *  to throw the exception from. */
struct JavaExceptionPending
{
};

namespace detail {

constexpr const char* kUnknownException = "an unknown native exception occurred";

// Writes one UTF-16 unit as a three-byte sequence (modified UTF-8 writes
// each surrogate so).
inline char* putThreeBytes(char* out, unsigned int unit) noexcept
{
    out[0] = static_cast<char>(0xE0 | (unit >> 12));
    out[1] = static_cast<char>(0x80 | ((unit >> 6) & 0x3F));
    out[2] = static_cast<char>(0x80 | (unit & 0x3F));
    return out + 3;
}

// Copies a C++ exception's message into out as the modified UTF-8 that
// ThrowNew requires, allocating nothing (the boundary may be handling a
// failed allocation). Well-formed one-, two- and three-byte sequences pass,
// and so do C0 80 (U+0000) and three-byte surrogates, which modified UTF-8
// uses; a four-byte sequence becomes its surrogate pair, two three-byte
// sequences; any other byte becomes U+FFFD, one per byte. A message too long
// for out is cut at a boundary of what Java sees as a character (never
// between the halves of a surrogate pair) and ends with an ellipsis (U+2026).
template <std::size_t N>
void copyAsModifiedUtf8(const char* message, char (&out)[N]) noexcept
{
    static_assert(N >= 8, "room for a character and the ellipsis");
    static const char kEllipsis[] = "\xE2\x80\xA6";
    static const char kReplacement[] = "\xEF\xBF\xBD";
    // Each test of a continuation byte fails on the terminating zero, so
    // nothing past the message is read.
    auto continuation = [](unsigned char c) { return (c & 0xC0) == 0x80; };

    const auto* in = reinterpret_cast<const unsigned char*>(message ? message : kUnknownException);
    std::size_t o = 0;
    std::size_t cut = 0;  // the last character boundary that leaves room for the ellipsis
    while (*in)
    {
        char sequence[6];
        std::size_t length;  // bytes written
        std::size_t used;    // bytes read
        const unsigned char c = in[0];
        if (c < 0x80)
        {
            used = length = 1;
        }
        else if (((c >= 0xC2 && c <= 0xDF) || (c == 0xC0 && in[1] == 0x80)) && continuation(in[1]))
        {
            used = length = 2;
        }
        else if (c == 0xED && (in[1] & 0xF0) == 0xA0 && continuation(in[2]) && in[3] == 0xED &&
                 (in[4] & 0xF0) == 0xB0 && continuation(in[5]))
        {
            // A surrogate pair already in modified UTF-8: one character to
            // Java, so never cut between its halves.
            used = length = 6;
        }
        else if ((c & 0xF0) == 0xE0 && continuation(in[1]) && continuation(in[2]) && (c != 0xE0 || in[1] >= 0xA0))
        {
            used = length = 3;
        }
        else if (c >= 0xF0 && c <= 0xF4 && continuation(in[1]) && continuation(in[2]) && continuation(in[3]) &&
                 (c != 0xF0 || in[1] >= 0x90) && (c != 0xF4 || in[1] < 0x90))
        {
            const unsigned int point =
                ((c & 0x07u) << 18 | (in[1] & 0x3Fu) << 12 | (in[2] & 0x3Fu) << 6 | (in[3] & 0x3Fu)) - 0x10000;
            putThreeBytes(putThreeBytes(sequence, 0xD800 + (point >> 10)), 0xDC00 + (point & 0x3FF));
            used = 4;
            length = 6;
        }
        else
        {
            used = 1;
            length = 3;
        }
        if (used == length) std::memcpy(sequence, in, length);
        else if (used == 1) std::memcpy(sequence, kReplacement, 3);

        if (o + length > N - 1)
        {
            std::memcpy(out + cut, kEllipsis, 3);
            o = cut + 3;
            break;
        }
        std::memcpy(out + o, sequence, length);
        o += length;
        if (o + 3 <= N - 1) cut = o;
        in += used;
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
    char text[4096];
    copyAsModifiedUtf8(message, text);
    env->ThrowNew(type, text);
    env->DeleteLocalRef(type);
}

// HotSpot before JDK 24 copies at most 2^31 - 2 bytes of modified UTF-8 and
// cuts a longer string at a character boundary without a word, so a copy of
// fewer bytes than this was never cut.
constexpr std::size_t kLongestCopyNeverCut = 2147483646 - 6;

// Counts the string's modified UTF-8 bytes and, if the virtual machine's
// copy has fewer, leaves an IllegalArgumentException pending and throws
// JavaExceptionPending. Called only for copies near 2^31 bytes, so the count
// costs no more than the copy did.
inline void throwIfCut(JNIEnv* env, jstring string, std::size_t copied)
{
    const jsize length = env->GetStringLength(string);
    std::uint64_t bytes = 0;
    jchar units[2048];
    for (jsize at = 0; at < length;)
    {
        const jsize count = std::min<jsize>(length - at, 2048);
        env->GetStringRegion(string, at, count, units);
        for (jsize i = 0; i < count; ++i)
        {
            const jchar unit = units[i];
            bytes += unit != 0 && unit < 0x80 ? 1 : unit < 0x800 ? 2 : 3;
        }
        at += count;
    }
    if (bytes == copied) return;
    const std::string message = "a string of " + std::to_string(bytes) +
                                " bytes of modified UTF-8 is longer than this Java virtual machine can copy";
    throwNew(env, "java/lang/IllegalArgumentException", message.c_str());
    throw JavaExceptionPending{};
}

// Turns the exception being handled into a pending Java exception.
inline void throwCurrentAsJava(JNIEnv* env) noexcept
{
    try
    {
        throw;
    }
    catch (const JavaExceptionPending&)
    {
        // Already pending.
    }
    catch (const std::bad_alloc&)
    {
        throwNew(env, "java/lang/OutOfMemoryError", "native allocation failed");
    }
    catch (const std::exception& e)
    {
        throwNew(env, "java/lang/RuntimeException", e.what());  // a null what() gives kUnknownException
    }
    catch (...)
    {
        throwNew(env, "java/lang/RuntimeException", kUnknownException);
    }
}

// The same, kept out of the natives' own code: one copy for the library.
[[gnu::cold, gnu::noinline]] inline void throwCurrentAsJavaCold(JNIEnv* env) noexcept
{
    throwCurrentAsJava(env);
}

}

/** The modified UTF-8 characters of a Java string, held from construction
 *  to destruction: got with GetStringUTFChars (not asking whether the
 *  virtual machine copied), given back with ReleaseStringUTFChars, so that
 *  no path, a failed copy included, keeps them. Holds nothing for a null
 *  string or when the virtual machine cannot supply them; c_str() is then
 *  null and nothing is released. Move-only. */
class ScopedUtfChars
{
    public:
        ScopedUtfChars(JNIEnv* env, jstring string) noexcept
            : _env(env), _string(string), _chars(string ? env->GetStringUTFChars(string, nullptr) : nullptr)
        {
        }
        ScopedUtfChars(ScopedUtfChars&& other) noexcept
            : _env(other._env), _string(other._string), _chars(other._chars)
        {
            other._chars = nullptr;
        }
        ScopedUtfChars& operator=(ScopedUtfChars&& other) noexcept
        {
            if (this != &other)
            {
                release();
                _env = other._env;
                _string = other._string;
                _chars = other._chars;
                other._chars = nullptr;
            }
            return *this;
        }
        ScopedUtfChars(const ScopedUtfChars&) = delete;
        ScopedUtfChars& operator=(const ScopedUtfChars&) = delete;
        ~ScopedUtfChars() { release(); }

        /** The characters, zero-terminated; null when none are held. */
        const char* c_str() const noexcept { return _chars; }

    private:
        void release() noexcept
        {
            if (_chars) _env->ReleaseStringUTFChars(_string, _chars);
            _chars = nullptr;
        }

        JNIEnv* _env;
        jstring _string;
        const char* _chars;
};

/** A copy of a Java string's modified UTF-8 bytes; a null string gives "".
 *  The characters are released before this returns.
 *
 *  The library is never handed a string other than the caller's. When the
 *  virtual machine cannot supply the characters (it returns null, and
 *  HotSpot raises nothing), an OutOfMemoryError is left pending, or the
 *  exception already pending kept; when it supplies a cut copy of a string
 *  too long for it, an IllegalArgumentException. Either way this throws
 *  JavaExceptionPending. */
inline std::string toStdString(JNIEnv* env, jstring string)
{
    if (!string) return std::string();
    // The copy is constructed straight from the characters (cheaper than
    // assigning to an empty string), and they are released as the lambda's
    // guard goes, before anything else happens to the copy.
    std::string copy = [env, string] {
        ScopedUtfChars chars(env, string);
        if (!chars.c_str())
        {
            detail::throwNew(env, "java/lang/OutOfMemoryError", "no memory to copy a Java string's characters");
            throw JavaExceptionPending{};
        }
        return std::string(chars.c_str());
    }();
    if (copy.size() > detail::kLongestCopyNeverCut) detail::throwIfCut(env, string, copy.size());
    return copy;
}

/** A new Java string of the bytes up to the first zero, read as modified
 *  UTF-8; null, with the virtual machine's exception pending, if it fails. */
inline jstring toJavaString(JNIEnv* env, const char* value)
{
    return env->NewStringUTF(value);
}

inline jstring toJavaString(JNIEnv* env, const std::string& value)
{
    return toJavaString(env, value.c_str());
}

/** A private copy of a string's bytes, zero-terminated: on the stack for
 *  ordinary lengths, on the heap beyond (which may throw std::bad_alloc). */
class StringCopy
{
    public:
        explicit StringCopy(const std::string& value)
            : _data(value.size() < sizeof(_small) ? _small : (_large.reset(new char[value.size() + 1]), _large.get()))
        {
            std::memcpy(_data, value.data(), value.size());
            _data[value.size()] = '\0';
        }
        StringCopy(const StringCopy&) = delete;
        StringCopy& operator=(const StringCopy&) = delete;

        const char* c_str() const noexcept { return _data; }

    private:
        char _small[256];
        std::unique_ptr<char[]> _large;
        char* _data;
};

/** Runs the body of a native method. A C++ exception must not unwind into
 *  the virtual machine's frames (it would end the Java process): whatever
 *  the body throws becomes a pending Java exception, and the native returns
 *  a neutral value (0, null or nothing) for Java to throw it from. The
 *  handler is out of line and cold, so the path that does not throw carries
 *  nothing of it but the landing pad's jump. */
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
        detail::throwCurrentAsJavaCold(env);
    }
    if constexpr (!std::is_void_v<Result>) return Result{};
}

}

#endif
