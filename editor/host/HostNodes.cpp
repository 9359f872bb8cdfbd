// Natives of dravon.kelm.libvorla.editor.HostNodes: what the rest of a Java
// binding would offer around the manipulator classes: shapes and groups,
// a selection's matrix, a node's name, parts and bound, references given back.

#include "WorldSpace.h"

#include "ExceptionBoundary.h"
#include "Handles.h"

#include <dravon_kelm_libvorla_editor_HostNodes.h>

#include <libvorlamanipulator/Manipulator>

#include <osg/Geode>
#include <osg/MatrixTransform>
#include <osg/ShapeDrawable>

#include <cstring>
#include <string>
#include <vector>

using jnivorla::fromHandle;
using jnivorla::toHandle;

extern "C" JNIEXPORT jlong JNICALL Java_dravon_kelm_libvorla_editor_HostNodes_createShape(
    JNIEnv*, jclass, jint kind, jdouble x, jdouble y, jdouble z, jdouble size, jfloat r, jfloat g, jfloat b)
{
    osg::ref_ptr<osg::Shape> shape;
    const osg::Vec3 at(x, y, z);
    const float s = static_cast<float>(size);
    switch (kind)
    {
        case dravon_kelm_libvorla_editor_HostNodes_SPHERE: shape = new osg::Sphere(at, s / 2); break;
        case dravon_kelm_libvorla_editor_HostNodes_CONE: shape = new osg::Cone(at, s / 2, s); break;
        case dravon_kelm_libvorla_editor_HostNodes_GROUND: shape = new osg::Box(at, s, s, s / 40); break;  // a thin slab
        default: shape = new osg::Box(at, s); break;
    }
    osg::ref_ptr<osg::ShapeDrawable> drawable = new osg::ShapeDrawable(shape.get());
    drawable->setColor(osg::Vec4(r, g, b, 1));
    auto* geode = new osg::Geode;
    geode->addDrawable(drawable.get());
    geode->ref();  // the Java side's
    return toHandle(static_cast<osg::Node*>(geode));
}

extern "C" JNIEXPORT jlong JNICALL Java_dravon_kelm_libvorla_editor_HostNodes_createGroup(JNIEnv*, jclass)
{
    auto* group = new osg::Group;
    group->ref();
    return toHandle(static_cast<osg::Node*>(group));
}

extern "C" JNIEXPORT void JNICALL Java_dravon_kelm_libvorla_editor_HostNodes_addChild(JNIEnv*, jclass, jlong group,
                                                                                    jlong node)
{
    fromHandle<osg::Group>(group)->addChild(fromHandle<osg::Node>(node));
}


// The group's children, one reference each.
extern "C" JNIEXPORT jlongArray JNICALL Java_dravon_kelm_libvorla_editor_HostNodes_children(JNIEnv* env, jclass,
                                                                                         jlong group)
{
    return jnivorla::guarded(env, [&]() -> jlongArray {
        osg::Group* g = fromHandle<osg::Group>(group);
        std::vector<jlong> children;
        for (unsigned int i = 0; i < g->getNumChildren(); ++i) children.push_back(toHandle(g->getChild(i)));
        jlongArray array = env->NewLongArray(static_cast<jsize>(children.size()));
        if (!array) return nullptr;
        env->SetLongArrayRegion(array, 0, static_cast<jsize>(children.size()), children.data());
        for (jlong child : children) fromHandle<osg::Node>(child)->ref();
        return array;
    });
}

// The node where a selection has moved it: under a transform of the
// selection's matrix, or the node itself where it has not moved; one
// reference.
extern "C" JNIEXPORT jlong JNICALL Java_dravon_kelm_libvorla_editor_HostNodes_placed(JNIEnv* env, jclass, jlong node,
                                                                                  jlong selection)
{
    return jnivorla::guarded(env, [&]() -> jlong {
        osg::Node* n = fromHandle<osg::Node>(node);
        auto* moved = dynamic_cast<osg::MatrixTransform*>(fromHandle<osg::Node>(selection));
        if (!moved || moved->getMatrix().isIdentity())
        {
            n->ref();  // the caller's
            return toHandle(n);
        }
        osg::ref_ptr<osg::MatrixTransform> placed = new osg::MatrixTransform(moved->getMatrix());
        placed->addChild(n);
        osg::Node* handedOut = placed.get();
        handedOut->ref();  // the caller's
        return toHandle(handedOut);
    });
}

// A selection's matrix, 16 numbers in OpenSceneGraph's order.
extern "C" JNIEXPORT jdoubleArray JNICALL Java_dravon_kelm_libvorla_editor_HostNodes_matrix(JNIEnv* env, jclass,
                                                                                         jlong transform)
{
    auto* t = dynamic_cast<osg::MatrixTransform*>(fromHandle<osg::Node>(transform));
    const osg::Matrixd m = t ? t->getMatrix() : osg::Matrixd();
    jdoubleArray array = env->NewDoubleArray(16);
    if (array) env->SetDoubleArrayRegion(array, 0, 16, m.ptr());
    return array;
}

extern "C" JNIEXPORT void JNICALL Java_dravon_kelm_libvorla_editor_HostNodes_setMatrix(JNIEnv* env, jclass,
                                                                                    jlong transform, jdoubleArray values)
{
    auto* t = dynamic_cast<osg::MatrixTransform*>(fromHandle<osg::Node>(transform));
    if (!t || env->GetArrayLength(values) != 16) return;
    double m[16];
    env->GetDoubleArrayRegion(values, 0, 16, m);
    t->setMatrix(osg::Matrixd(m));
}

// One selection's matrix given to another.
extern "C" JNIEXPORT void JNICALL Java_dravon_kelm_libvorla_editor_HostNodes_copyMatrix(JNIEnv*, jclass, jlong from,
                                                                                     jlong to)
{
    auto* source = dynamic_cast<osg::MatrixTransform*>(fromHandle<osg::Node>(from));
    auto* target = dynamic_cast<osg::MatrixTransform*>(fromHandle<osg::Node>(to));
    if (source && target) target->setMatrix(source->getMatrix());
}

// The node's name, its bytes as they stand.
extern "C" JNIEXPORT jbyteArray JNICALL Java_dravon_kelm_libvorla_editor_HostNodes_nodeName(JNIEnv* env, jclass,
                                                                                         jlong node)
{
    const std::string& name = fromHandle<osg::Node>(node)->getName();
    jbyteArray array = env->NewByteArray(static_cast<jsize>(name.size()));
    if (array) env->SetByteArrayRegion(array, 0, static_cast<jsize>(name.size()), reinterpret_cast<const jbyte*>(name.data()));
    return array;
}

extern "C" JNIEXPORT jlongArray JNICALL Java_dravon_kelm_libvorla_editor_HostNodes_parts(JNIEnv* env, jclass,
                                                                                      jlong model)
{
    return jnivorla::guarded(env, [&]() -> jlongArray {
        // The top-level parts: the children of a plain group at the root (a
        // transform or any other node at the root is the one part).
        osg::Node* node = fromHandle<osg::Node>(model);
        std::vector<jlong> parts;
        osg::Group* group = node->asGroup();
        if (group && std::strcmp(group->className(), "Group") == 0 && group->getNumChildren() > 0)
        {
            for (unsigned int i = 0; i < group->getNumChildren(); ++i) parts.push_back(toHandle(group->getChild(i)));
        }
        else
        {
            parts.push_back(model);
        }
        jlongArray array = env->NewLongArray(static_cast<jsize>(parts.size()));
        if (array) env->SetLongArrayRegion(array, 0, static_cast<jsize>(parts.size()), parts.data());
        return array;
    });
}

extern "C" JNIEXPORT void JNICALL Java_dravon_kelm_libvorla_editor_HostNodes_unref(JNIEnv*, jclass, jlong node)
{
    if (node) fromHandle<osg::Referenced>(node)->unref();
}

// What the node draws, in world space: the centre x, y, z and radius of its
// box's sphere (radius 0 when it draws nothing).
extern "C" JNIEXPORT jdoubleArray JNICALL Java_dravon_kelm_libvorla_editor_HostNodes_worldBound(JNIEnv* env, jclass,
                                                                                            jlong node)
{
    return jnivorla::guarded(env, [&]() -> jdoubleArray {
        const osg::BoundingBoxd box = vorlaeditor::worldBox(*fromHandle<osg::Node>(node));
        const osg::BoundingSphered sphere(box);
        const double out[4] = {sphere.center().x(), sphere.center().y(), sphere.center().z(),
                               sphere.valid() ? sphere.radius() : 0.0};
        jdoubleArray array = env->NewDoubleArray(4);
        if (array) env->SetDoubleArrayRegion(array, 0, 4, out);
        return array;
    });
}


// The selection of each manipulator that the manager edits now, one
// reference each: what grouping and ungrouping made, not what the editor
// made at the start.
extern "C" JNIEXPORT jlongArray JNICALL Java_dravon_kelm_libvorla_editor_HostNodes_editedSelections(JNIEnv* env,
                                                                                                jclass,
                                                                                                jlong manager)
{
    return jnivorla::guarded(env, [&]() -> jlongArray {
        auto* edited = fromHandle<osg::Group>(manager);
        std::vector<jlong> selections;
        selections.reserve(edited->getNumChildren());  // no allocation once a reference is taken
        for (unsigned int i = 0; i < edited->getNumChildren(); ++i)
        {
            auto* m = dynamic_cast<kelm::libvorlamanipulator::Manipulator*>(edited->getChild(i));
            if (!m) continue;
            osg::Group* selection = m->getSelection();
            selection->ref();
            selections.push_back(toHandle(selection));
        }
        jlongArray array = env->NewLongArray(static_cast<jsize>(selections.size()));
        if (!array)
        {
            for (jlong handle : selections) fromHandle<osg::Group>(handle)->unref();
            return nullptr;
        }
        env->SetLongArrayRegion(array, 0, static_cast<jsize>(selections.size()), selections.data());
        return array;
    });
}
