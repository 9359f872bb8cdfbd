// Natives of dravon.kelm.libvorla.scenesupport.SceneNodes: scene nodes for
// the tests and examples of the manipulator bridge.

#include "Handles.h"

#include <dravon_kelm_libvorla_scenesupport_SceneNodes.h>

#include <osg/Geode>
#include <osg/MatrixTransform>
#include <osg/ShapeDrawable>

using jnivorla::fromHandle;
using jnivorla::toHandle;

namespace {

// Takes one reference for the Java side, so the node lives until SceneNodes.unref is called on the
// handle. Without it a new node would have a count of 0 and no owner.
jlong handOut(osg::Node* node)
{
    node->ref();
    return toHandle(node);
}

// Copies count doubles into a new Java array. When the allocation fails it returns null with the
// JVM's OutOfMemoryError pending, so nothing may be written to the array first.
jdoubleArray toJava(JNIEnv* env, const double* values, jsize count)
{
    jdoubleArray array = env->NewDoubleArray(count);
    if (array) env->SetDoubleArrayRegion(array, 0, count, values);
    return array;
}

}

extern "C" JNIEXPORT jlong JNICALL
Java_dravon_kelm_libvorla_scenesupport_SceneNodes_createBox(JNIEnv*, jclass, jdouble x, jdouble y, jdouble z,
                                                           jdouble size)
{
    osg::ref_ptr<osg::Geode> geode = new osg::Geode;
    geode->addDrawable(new osg::ShapeDrawable(new osg::Box(osg::Vec3(x, y, z), size)));
    // release() gives up the geode without deleting it, taking its count from 1 to 0; handOut then
    // brings it back to 1, the reference that Java holds.
    return handOut(geode.release());
}

extern "C" JNIEXPORT jlong JNICALL
Java_dravon_kelm_libvorla_scenesupport_SceneNodes_createGroup(JNIEnv*, jclass)
{
    return handOut(new osg::Group);
}

// The group takes its own reference to the child, so a box just created goes from a count of 1 to
// 2 and outlives an unref of its handle.
extern "C" JNIEXPORT void JNICALL
Java_dravon_kelm_libvorla_scenesupport_SceneNodes_addChild(JNIEnv*, jclass, jlong group, jlong node)
{
    fromHandle<osg::Group>(group)->addChild(fromHandle<osg::Node>(node));
}

extern "C" JNIEXPORT jint JNICALL
Java_dravon_kelm_libvorla_scenesupport_SceneNodes_getNumChildren(JNIEnv*, jclass, jlong group)
{
    return static_cast<jint>(fromHandle<osg::Group>(group)->getNumChildren());
}

// The handle is borrowed: no reference is added, so it must not be balanced with unref. A position
// outside the children, negative ones included, gives 0.
extern "C" JNIEXPORT jlong JNICALL
Java_dravon_kelm_libvorla_scenesupport_SceneNodes_getChild(JNIEnv*, jclass, jlong group, jint position)
{
    auto* g = fromHandle<osg::Group>(group);
    if (position < 0 || static_cast<unsigned int>(position) >= g->getNumChildren()) return 0;
    return toHandle(g->getChild(static_cast<unsigned int>(position)));
}

extern "C" JNIEXPORT jint JNICALL
Java_dravon_kelm_libvorla_scenesupport_SceneNodes_referenceCount(JNIEnv*, jclass, jlong node)
{
    return fromHandle<osg::Node>(node)->referenceCount();
}

extern "C" JNIEXPORT void JNICALL
Java_dravon_kelm_libvorla_scenesupport_SceneNodes_unref(JNIEnv*, jclass, jlong node)
{
    fromHandle<osg::Node>(node)->unref();
}

extern "C" JNIEXPORT jstring JNICALL
Java_dravon_kelm_libvorla_scenesupport_SceneNodes_className(JNIEnv* env, jclass, jlong node)
{
    return env->NewStringUTF(fromHandle<osg::Node>(node)->className());
}

// Returns null for a node that is not a MatrixTransform. The 16 values are in OSG's storage order,
// with a translation at indices 12 to 14.
extern "C" JNIEXPORT jdoubleArray JNICALL
Java_dravon_kelm_libvorla_scenesupport_SceneNodes_getMatrix(JNIEnv* env, jclass, jlong transform)
{
    auto* t = dynamic_cast<osg::MatrixTransform*>(fromHandle<osg::Node>(transform));
    if (!t) return nullptr;
    return toJava(env, t->getMatrix().ptr(), 16);
}

extern "C" JNIEXPORT jdoubleArray JNICALL
Java_dravon_kelm_libvorla_scenesupport_SceneNodes_boundCenter(JNIEnv* env, jclass, jlong node)
{
    const osg::BoundingSphere& bound = fromHandle<osg::Node>(node)->getBound();
    // Widens each component to double, whatever precision OSG's bounding spheres were built with,
    // since toJava reads doubles.
    const double centre[3] = {bound.center().x(), bound.center().y(), bound.center().z()};
    return toJava(env, centre, 3);
}
