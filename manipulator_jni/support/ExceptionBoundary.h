#ifndef JNIVORLA_EXCEPTIONBOUNDARY_H
#define JNIVORLA_EXCEPTIONBOUNDARY_H

// C++ exceptions stop at the JNI boundary and go on as pending Java
// exceptions; the handling itself is out of line and cold
// (ExceptionBoundary.cpp).

#include <jni.h>

#include <type_traits>

namespace jnivorla {

/** Thrown once a Java exception is pending: whatever the native was doing
 *  stops, calling nothing more, and it returns its neutral value for Java
 *  to throw the exception from. */
struct JavaExceptionPending
{
};

/** Leaves a new exception of that class pending, with the message carried
 *  as faithfully as modified UTF-8 allows (see the .cpp), unless one already
 *  is pending: the virtual machine's own comes first, and JNI allows no
 *  second. Allocates nothing. */
void throwNew(JNIEnv* env, const char* className, const char* message) noexcept;

/** Turns the exception being handled into a pending Java exception:
 *  std::bad_alloc an OutOfMemoryError, another std::exception a
 *  RuntimeException with its what(), anything else a RuntimeException
 *  saying that an unknown native exception occurred. Only from a handler. */
[[gnu::cold, gnu::noinline]] void throwCurrentAsJava(JNIEnv* env) noexcept;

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
        throwCurrentAsJava(env);
    }
    if constexpr (!std::is_void_v<Result>) return Result{};
}

}

#endif
