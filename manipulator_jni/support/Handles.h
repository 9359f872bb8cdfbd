#ifndef JNIVORLA_HANDLES_H
#define JNIVORLA_HANDLES_H

// Native objects as Java longs, both ways, through one pair of helpers.

#include <jni.h>

#include <cstdint>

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

}

#endif
