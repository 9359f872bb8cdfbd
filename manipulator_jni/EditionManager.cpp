// Natives of dravon.kelm.libvorla.manipulator.EditionManager.

#include "ExceptionBoundary.h"
#include "Handles.h"
#include "JavaStrings.h"

#include <dravon_kelm_libvorla_manipulator_EditionManager.h>

#include <libvorlamanipulator/EditionManager>

using kelm::libvorlamanipulator::EditionManager;
using namespace jnivorla;

// A zero manager handle makes a call do nothing (and return 0): a Java
// object without its native half must not bring the process down.

extern "C" JNIEXPORT jlong JNICALL
Java_dravon_kelm_libvorla_manipulator_EditionManager_native_1createEditionManager(JNIEnv* env, jclass,
                                                                                jlong scene)
{
    // If the constructor throws, new frees the storage, ref() is not reached, and guarded returns
    // 0 with the Java exception pending, so no half-made manager gets a handle.
    return guarded(env, [&] {
        // Only the bits of the handle are reinterpreted, so it must have been made from an
        // osg::Node address; 0 reaches the constructor as null.
        auto* manager = new EditionManager(fromHandle<osg::Node>(scene));
        // An osg::Referenced starts with a count of zero, so without this the first ref_ptr to
        // take and drop the manager would delete it while Java still holds the handle.
        manager->ref();  // the Java side's reference
        return toHandle(manager);
    });
}

extern "C" JNIEXPORT jlong JNICALL
Java_dravon_kelm_libvorla_manipulator_EditionManager_native_1getScene(JNIEnv* env, jclass, jlong manager)
{
    return guarded(env, [&]() -> jlong {
        auto* m = fromHandle<EditionManager>(manager);
        // No reference is added here, unlike getSelection in Manipulator.cpp, so this handle alone
        // does not keep the scene alive. A null scene gives 0 too.
        return m ? toHandle(m->getScene()) : 0;
    });
}

extern "C" JNIEXPORT void JNICALL
Java_dravon_kelm_libvorla_manipulator_EditionManager_native_1setScene(JNIEnv* env, jclass, jlong manager,
                                                                    jlong scene)
{
    guarded(env, [&] {
        // Only the manager handle is tested; a scene handle of 0 goes on to setScene as null.
        if (auto* m = fromHandle<EditionManager>(manager)) m->setScene(fromHandle<osg::Node>(scene));
    });
}

extern "C" JNIEXPORT void JNICALL
Java_dravon_kelm_libvorla_manipulator_EditionManager_native_1addNode(JNIEnv* env, jclass, jlong manager,
                                                                   jlong group)
{
    guarded(env, [&] {
        // The cast has no type test, so the handle must belong to an osg::Group; a plain node
        // would be used as a group without any error here.
        if (auto* m = fromHandle<EditionManager>(manager)) m->addNode(fromHandle<osg::Group>(group));
    });
}

extern "C" JNIEXPORT void JNICALL
Java_dravon_kelm_libvorla_manipulator_EditionManager_native_1removeNode(JNIEnv* env, jclass, jlong manager,
                                                                      jlong node)
{
    guarded(env, [&] {
        if (auto* m = fromHandle<EditionManager>(manager)) m->removeNode(fromHandle<osg::Node>(node));
    });
}

extern "C" JNIEXPORT void JNICALL
Java_dravon_kelm_libvorla_manipulator_EditionManager_native_1removeAllNodes(JNIEnv* env, jclass,
                                                                          jlong manager)
{
    guarded(env, [&] {
        if (auto* m = fromHandle<EditionManager>(manager)) m->removeAllNodes();
    });
}

extern "C" JNIEXPORT void JNICALL
Java_dravon_kelm_libvorla_manipulator_EditionManager_native_1changeDragger(JNIEnv* env, jclass,
                                                                         jlong manager, jstring type)
{
    // A null type arrives as "". If the characters cannot be copied, toStdString throws first and
    // changeDragger is not called.
    guarded(env, [&] {
        // The characters are copied and released before changeDragger runs.
        if (auto* m = fromHandle<EditionManager>(manager)) m->changeDragger(toStdString(env, type));
    });
}

extern "C" JNIEXPORT void JNICALL
Java_dravon_kelm_libvorla_manipulator_EditionManager_native_1group(JNIEnv* env, jclass, jlong manager)
{
    // guarded translates an exception but undoes nothing: the manager stays as group() left it.
    guarded(env, [&] {
        if (auto* m = fromHandle<EditionManager>(manager)) m->group();
    });
}

extern "C" JNIEXPORT void JNICALL
Java_dravon_kelm_libvorla_manipulator_EditionManager_native_1ungroup(JNIEnv* env, jclass, jlong manager)
{
    guarded(env, [&] {
        if (auto* m = fromHandle<EditionManager>(manager)) m->ungroup();
    });
}

extern "C" JNIEXPORT jint JNICALL
Java_dravon_kelm_libvorla_manipulator_EditionManager_native_1getNumChildren(JNIEnv* env, jclass,
                                                                          jlong manager)
{
    // Java reads 0 for an empty manager, a zero handle or a failure; only the last leaves an
    // exception pending.
    return guarded(env, [&]() -> jint {
        auto* m = fromHandle<EditionManager>(manager);
        return m ? static_cast<jint>(m->getNumChildren()) : 0;
    });
}
