#include "ExceptionBoundary.h"

#include <cstddef>
#include <cstring>
#include <exception>
#include <new>

namespace jnivorla {

namespace {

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

}

void throwNew(JNIEnv* env, const char* className, const char* message) noexcept
{
    if (env->ExceptionCheck()) return;
    jclass type = env->FindClass(className);
    if (!type) return;  // FindClass left its own exception pending
    char text[4096];
    copyAsModifiedUtf8(message, text);
    env->ThrowNew(type, text);
    env->DeleteLocalRef(type);
}

void throwCurrentAsJava(JNIEnv* env) noexcept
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

}
