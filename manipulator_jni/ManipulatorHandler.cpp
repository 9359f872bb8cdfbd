// Natives of dravon.kelm.libvorla.manipulator.ManipulatorHandler.

#include "ExceptionBoundary.h"
#include "Handles.h"

#include <dravon_kelm_libvorla_manipulator_ManipulatorHandler.h>

#include <libvorlamanipulator/ManipulatorHandler>

using kelm::libvorlamanipulator::ManipulatorHandler;
using namespace jnivorla;

extern "C" JNIEXPORT jlong JNICALL
Java_dravon_kelm_libvorla_manipulator_ManipulatorHandler_native_1createManipulatorHandler(JNIEnv* env, jclass)
{
    return guarded(env, [&] {
        auto* handler = new ManipulatorHandler;
        // The reference count lives in the osg::Referenced of the virtual
        // osg::Object base; the handle is the ManipulatorHandler itself.
        handler->ref();
        return toHandle(handler);
    });
}

extern "C" JNIEXPORT void JNICALL
Java_dravon_kelm_libvorla_manipulator_ManipulatorHandler_native_1setActive(JNIEnv* env, jclass,
                                                                         jlong handler, jboolean active)
{
    guarded(env, [&] {
        // Any non-zero jboolean counts as true.
        if (auto* h = fromHandle<ManipulatorHandler>(handler)) h->setActive(active != JNI_FALSE);
    });
}
