/*
 * Recounts the modified UTF-8 length of a Java string from its UTF-16 units, in blocks on the
 * stack, to tell a complete copy from a cut one.
 */
#include "JavaStrings.h"

#include <algorithm>
#include <cstdint>

namespace jnivorla {

void throwIfCut(JNIEnv* env, jstring string, std::size_t copied)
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
            // Zero takes two bytes in modified UTF-8, and each half of a surrogate pair three, so
            // U+1F600 counts 6.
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

}
