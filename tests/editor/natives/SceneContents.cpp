// Natives of the tests' dravon.kelm.libvorla.editor.SceneContents: what a
// saved or read model holds, counted and listed, for the editor's tests.

#include "ExceptionBoundary.h"
#include "Handles.h"

#include <dravon_kelm_libvorla_editor_SceneContents.h>

#include <osg/AnimationPath>
#include <osg/Camera>
#include <osg/Geometry>
#include <osg/NodeVisitor>
#include <osgAnimation/RigGeometry>

#include <cstring>
#include <string>
#include <vector>

using jnivorla::fromHandle;


// What a saved or read model holds, for the tests: geometries, drawables,
// vertices, draggers, cameras, and drawables that an animation reshapes and
// nodes that an animation path moves.
// (Manipulators and managers report osg::Group's class and are written as
// plain groups; their draggers are what would give them away.)
extern "C" JNIEXPORT jintArray JNICALL Java_dravon_kelm_libvorla_editor_SceneContents_census(JNIEnv* env, jclass,
                                                                                     jlong node)
{
    return jnivorla::guarded(env, [&]() -> jintArray {
        struct Census : osg::NodeVisitor
        {
            Census() : osg::NodeVisitor(TRAVERSE_ALL_CHILDREN) {}
            void apply(osg::Node& n) override
            {
                if (std::string(n.className()).find("Dragger") != std::string::npos) ++editorNodes;
                // A transform an animation path moves (a LightWave scene's) counts as animated too.
                if (dynamic_cast<osg::AnimationPathCallback*>(n.getUpdateCallback())) ++animated;
                traverse(n);
            }
            void apply(osg::Camera& c) override
            {
                ++cameras;
                traverse(c);
            }
            void apply(osg::Drawable& d) override
            {
                ++drawables;
                if (std::strcmp(d.libraryName(), "osgAnimation") == 0) ++animated;
                if (osg::Geometry* g = d.asGeometry())
                {
                    ++geometries;
                    if (g->getVertexArray()) vertices += static_cast<int>(g->getVertexArray()->getNumElements());
                }
            }
            int geometries = 0, drawables = 0, vertices = 0, editorNodes = 0, cameras = 0, animated = 0;
        } census;
        fromHandle<osg::Node>(node)->accept(census);
        const jint out[6] = {census.geometries, census.drawables, census.vertices,
                             census.editorNodes, census.cameras, census.animated};
        jintArray array = env->NewIntArray(6);
        if (array) env->SetIntArrayRegion(array, 0, 6, out);
        return array;
    });
}

// For the tests: every geometry's own vertex coordinates, in traversal order,
// x, y, z (0 where an array has fewer components); a skinned geometry's are
// those of the mesh it is skinned from.
extern "C" JNIEXPORT jdoubleArray JNICALL Java_dravon_kelm_libvorla_editor_SceneContents_vertices(JNIEnv* env, jclass,
                                                                                          jlong node)
{
    return jnivorla::guarded(env, [&]() -> jdoubleArray {
        struct Vertices : osg::NodeVisitor
        {
            Vertices() : osg::NodeVisitor(TRAVERSE_ALL_CHILDREN) {}
            void apply(osg::Drawable& d) override
            {
                osg::Geometry* g = d.asGeometry();
                // A skinned geometry's own array is the animation's last pose; its vertices are its source's.
                auto* rig = dynamic_cast<osgAnimation::RigGeometry*>(g);
                if (rig && rig->getSourceGeometry()) g = rig->getSourceGeometry();
                const osg::Array* array = g ? g->getVertexArray() : nullptr;
                if (!array) return;
                const unsigned int size = array->getDataSize();
                for (unsigned int i = 0; i < array->getNumElements(); ++i)
                {
                    for (unsigned int c = 0; c < 3; ++c)
                    {
                        double v = 0;
                        if (c < size && array->getDataType() == GL_FLOAT)
                            v = static_cast<const float*>(array->getDataPointer())[i * size + c];
                        else if (c < size && array->getDataType() == GL_DOUBLE)
                            v = static_cast<const double*>(array->getDataPointer())[i * size + c];
                        coordinates.push_back(v);
                    }
                }
            }
            std::vector<double> coordinates;
        } vertices;
        fromHandle<osg::Node>(node)->accept(vertices);
        const jsize count = static_cast<jsize>(vertices.coordinates.size());
        jdoubleArray array = env->NewDoubleArray(count);
        if (array) env->SetDoubleArrayRegion(array, 0, count, vertices.coordinates.data());
        return array;
    });
}
