#ifndef VORLA_EMBEDDEDJVM_H
#define VORLA_EMBEDDEDJVM_H

// A Java virtual machine started inside a C++ test or benchmark process, for
// calling the bridge's natives with a real JNIEnv.

#include <jni.h>

namespace vorlajvm {

/** Starts the process's one virtual machine on the first call, with
 *  -Xcheck:jni when asked (the tests) or without (the benchmarks, as
 *  applications run), and returns the calling thread's JNIEnv; null if it
 *  could not start. Later calls return the same JNIEnv, whatever they ask. */
JNIEnv* startJvm(bool checkJni);

}

#endif
