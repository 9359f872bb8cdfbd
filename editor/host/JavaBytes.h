// Byte arrays to and from Java: the file system's names travel as bytes, so
// that no charset of Java's or locale of the machine can change them.
#pragma once

#include <jni.h>

#include <cstddef>
#include <string>

namespace vorlaeditor {

inline std::string bytesOf(JNIEnv* env, jbyteArray array)
{
    std::string bytes(static_cast<std::size_t>(env->GetArrayLength(array)), '\0');
    env->GetByteArrayRegion(array, 0, static_cast<jsize>(bytes.size()), reinterpret_cast<jbyte*>(&bytes[0]));
    return bytes;
}

// A message for Java as UTF-8 bytes: names in it are the file system's own
// bytes, which Java shows escaped where they are no UTF-8.
inline jbyteArray toJavaBytes(JNIEnv* env, const std::string& text)
{
    jbyteArray array = env->NewByteArray(static_cast<jsize>(text.size()));
    if (array) env->SetByteArrayRegion(array, 0, static_cast<jsize>(text.size()), reinterpret_cast<const jbyte*>(text.data()));
    return array;
}

}
