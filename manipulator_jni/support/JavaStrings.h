#ifndef JNIVORLA_JAVASTRINGS_H
#define JNIVORLA_JAVASTRINGS_H

// Java strings as the bytes of their modified UTF-8, both ways.

#include "ExceptionBoundary.h"

#include <jni.h>

#include <cstddef>
#include <cstring>
#include <memory>
#include <string>

namespace jnivorla {

// HotSpot before JDK 24 copies at most 2^31 - 2 bytes of modified UTF-8 and
// cuts a longer string at a character boundary without a word, so a copy of
// fewer bytes than this was never cut.
constexpr std::size_t kLongestCopyNeverCut = 2147483646 - 6;

/** Counts the string's modified UTF-8 bytes and, if the virtual machine's
 *  copy has fewer, leaves an IllegalArgumentException pending and throws
 *  JavaExceptionPending. Called only for copies near 2^31 bytes, so the count
 *  costs no more than the copy did. */
[[gnu::cold]] void throwIfCut(JNIEnv* env, jstring string, std::size_t copied);

/** The modified UTF-8 characters of a Java string, held from construction
 *  to destruction: got with GetStringUTFChars (not asking whether the
 *  virtual machine copied), given back with ReleaseStringUTFChars, so that
 *  no path, a failed copy included, keeps them. Holds nothing for a null
 *  string or when the virtual machine cannot supply them; c_str() is then
 *  null and nothing is released. Neither copied nor moved. */
class ScopedUtfChars
{
    public:
        ScopedUtfChars(JNIEnv* env, jstring string) noexcept
            : _env(env), _string(string), _chars(string ? env->GetStringUTFChars(string, nullptr) : nullptr)
        {
        }
        ScopedUtfChars(const ScopedUtfChars&) = delete;
        ScopedUtfChars& operator=(const ScopedUtfChars&) = delete;
        ~ScopedUtfChars()
        {
            if (_chars) _env->ReleaseStringUTFChars(_string, _chars);
        }

        /** The characters, zero-terminated; null when none are held. */
        const char* c_str() const noexcept { return _chars; }

    private:
        JNIEnv* const _env;
        const jstring _string;
        const char* const _chars;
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
            throwNew(env, "java/lang/OutOfMemoryError", "no memory to copy a Java string's characters");
            throw JavaExceptionPending{};
        }
        return std::string(chars.c_str());
    }();
    if (copy.size() > kLongestCopyNeverCut) throwIfCut(env, string, copy.size());
    return copy;
}

/** A new Java string of the bytes up to the first zero, read as modified
 *  UTF-8; null, with the virtual machine's exception pending, if it fails. */
inline jstring toJavaString(JNIEnv* env, const char* value)
{
    return env->NewStringUTF(value);
}

/** A private copy of a string's bytes, zero-terminated: on the stack for
 *  ordinary lengths, on the heap beyond (which may throw std::bad_alloc).
 *  Kept over a plain std::string, which allocates above 15 bytes: measured,
 *  the getter was 1.06-1.19x SWIG with it and is 1.03-1.06x with this. */
class StringCopy
{
    public:
        explicit StringCopy(const std::string& value)
        {
            if (value.size() >= sizeof(_small))
            {
                _large.reset(new char[value.size() + 1]);
                _data = _large.get();
            }
            std::memcpy(_data, value.data(), value.size());
            _data[value.size()] = '\0';
        }
        StringCopy(const StringCopy&) = delete;
        StringCopy& operator=(const StringCopy&) = delete;

        const char* c_str() const noexcept { return _data; }

    private:
        char _small[256];
        std::unique_ptr<char[]> _large;
        char* _data = _small;
};

}

#endif
