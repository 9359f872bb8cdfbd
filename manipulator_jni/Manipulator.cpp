// Natives of dravon.kelm.libvorla.manipulator.Manipulator.

#include "ExceptionBoundary.h"
#include "Handles.h"
#include "JavaStrings.h"

#include <dravon_kelm_libvorla_manipulator_Manipulator.h>

#include <libvorlamanipulator/Manipulator>

using kelm::libvorlamanipulator::Manipulator;
using namespace jnivorla;

// A zero manipulator handle makes a call do nothing (and return 0 or null):
// a Java object without its native half must not bring the process down.

extern "C" JNIEXPORT jlong JNICALL
Java_dravon_kelm_libvorla_manipulator_Manipulator_native_1createManipulator(JNIEnv* env, jclass,
                                                                          jstring draggerType)
{
    return guarded(env, [&] {
        // The storage is allocated before the argument is evaluated (C++17),
        // so a failed allocation never reads the Java string; the characters
        // are released before the constructor runs, and the temporary string
        // is gone before ref().
        auto* manipulator = new Manipulator(toStdString(env, draggerType));
        manipulator->ref();  // the Java side's reference
        return toHandle(manipulator);
    });
}

extern "C" JNIEXPORT void JNICALL
Java_dravon_kelm_libvorla_manipulator_Manipulator_native_1addNode(JNIEnv* env, jclass, jlong manipulator,
                                                                jlong node)
{
    guarded(env, [&] {
        if (auto* m = fromHandle<Manipulator>(manipulator)) m->addNode(fromHandle<osg::Node>(node));
    });
}

extern "C" JNIEXPORT void JNICALL
Java_dravon_kelm_libvorla_manipulator_Manipulator_native_1setDraggerType(JNIEnv* env, jclass,
                                                                       jlong manipulator, jstring type)
{
    guarded(env, [&] {
        if (auto* m = fromHandle<Manipulator>(manipulator)) m->setDraggerType(toStdString(env, type));
    });
}

extern "C" JNIEXPORT jstring JNICALL
Java_dravon_kelm_libvorla_manipulator_Manipulator_native_1getDraggerType(JNIEnv* env, jclass,
                                                                       jlong manipulator)
{
    return guarded(env, [&]() -> jstring {
        auto* m = fromHandle<Manipulator>(manipulator);
        if (!m) return nullptr;
        // Our own copy, on the stack for ordinary lengths: nothing refers to
        // the manipulator's string afterwards.
        const StringCopy type(m->getDraggerType());
        return toJavaString(env, type.c_str());
    });
}

extern "C" JNIEXPORT void JNICALL
Java_dravon_kelm_libvorla_manipulator_Manipulator_native_1removeNode(JNIEnv* env, jclass,
                                                                   jlong manipulator, jlong node)
{
    guarded(env, [&] {
        if (auto* m = fromHandle<Manipulator>(manipulator)) m->removeNode(fromHandle<osg::Node>(node));
    });
}

extern "C" JNIEXPORT void JNICALL
Java_dravon_kelm_libvorla_manipulator_Manipulator_native_1removeNodeAtPosition(JNIEnv* env, jclass,
                                                                             jlong manipulator,
                                                                             jint position)
{
    guarded(env, [&] {
        if (auto* m = fromHandle<Manipulator>(manipulator)) m->removeNodeAtPosition(position);
    });
}

extern "C" JNIEXPORT void JNICALL
Java_dravon_kelm_libvorla_manipulator_Manipulator_native_1setChild(JNIEnv* env, jclass, jlong manipulator,
                                                                 jint position, jlong node)
{
    guarded(env, [&] {
        if (auto* m = fromHandle<Manipulator>(manipulator)) m->setChild(position, fromHandle<osg::Node>(node));
    });
}

extern "C" JNIEXPORT jint JNICALL
Java_dravon_kelm_libvorla_manipulator_Manipulator_native_1getNumChildren(JNIEnv* env, jclass,
                                                                       jlong manipulator)
{
    return guarded(env, [&]() -> jint {
        auto* m = fromHandle<Manipulator>(manipulator);
        return m ? static_cast<jint>(m->getNumChildren()) : 0;
    });
}

extern "C" JNIEXPORT jlong JNICALL
Java_dravon_kelm_libvorla_manipulator_Manipulator_native_1getSelection(JNIEnv* env, jclass,
                                                                     jlong manipulator)
{
    return guarded(env, [&]() -> jlong {
        auto* m = fromHandle<Manipulator>(manipulator);
        osg::Group* selection = m ? m->getSelection() : nullptr;
        if (!selection) return 0;
        selection->ref();  // one reference for the caller, at each call
        return toHandle(selection);
    });
}
