// Natives of dravon.kelm.libvorla.editor.HostWindow: the editor's viewer and
// its window, the HUD's lines and frames, the view's home, pictures of frames.

#include "EditorWindow.h"
#include "JavaBytes.h"
#include "OnlyTheHandover.h"
#include "WorldSpace.h"

#include "ExceptionBoundary.h"
#include "Handles.h"
#include "JavaStrings.h"
#include "Window.h"

#include <dravon_kelm_libvorla_editor_HostWindow.h>

#include <osgDB/WriteFile>
#include <osgGA/TrackballManipulator>

#include <malloc.h>

#include <algorithm>
#include <cmath>
#include <string>

using jnivorla::fromHandle;
using jnivorla::toHandle;
using vorlaeditor::EditorWindow;
using vorlaeditor::windowOf;

namespace {

// The camera follows right and middle drags (rotate and pan) and the wheel;
// the left button belongs to the draggers, whether the handler takes it or not.
class EditorCameraManipulator : public osgGA::TrackballManipulator
{
    protected:
        bool performMovementLeftMouseButton(const double, const double, const double) override { return false; }
        bool handleMousePush(const osgGA::GUIEventAdapter& ea, osgGA::GUIActionAdapter& us) override
        {
            return ea.getButton() == osgGA::GUIEventAdapter::LEFT_MOUSE_BUTTON ? false
                                                                                : TrackballManipulator::handleMousePush(ea, us);
        }
};

// A window with no area (a minimised window has that on some window systems)
// is no size to lay the view out for: OpenSceneGraph would scale the
// projection by an aspect ratio of 0 or infinity and keep it NaN for good.
// The last real size stays until the window has one again.
struct IgnoreEmptySizes : osg::GraphicsContext::ResizedCallback
{
    void resizedImplementation(osg::GraphicsContext* gc, int x, int y, int width, int height) override
    {
        if (width <= 0 || height <= 0) return;
        gc->resizedImplementation(x, y, width, height);
    }
};

}

extern "C" JNIEXPORT jlong JNICALL Java_dravon_kelm_libvorla_editor_HostWindow_open(
    JNIEnv*, jclass, jlong sceneData, jlong hudParent, jlong handler, jint width, jint height)
{
    vorlaeditor::OnlyTheHandover::installed();
    // A software renderer allocates and frees tens of megabytes of vertex
    // storage each frame of a large model; with the C library's default
    // threshold the heap's top went back to the kernel each frame and was
    // faulted in again (a 1M-triangle mesh drew at 11 frames/s instead of
    // 18). Keep up to this much freed at the top of the heap instead.
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
    auto* e = new EditorWindow;
    {
        vorlaeditor::OnlyTheHandover::Trusted ownFont;
        e->panel.build(*e->hud);
    }
    fromHandle<osg::Group>(hudParent)->addChild(e->hud.get());

    osg::Camera* camera = e->viewer->getCamera();
    e->window = vorlascenesupport::openWindow(*camera, 40, 40, width, height, "vorla editor", true);
    if (!e->window)
    {
        delete e;
        return 0;
    }
    e->window->setResizedCallback(new IgnoreEmptySizes);
    camera->setProjectionMatrixAsPerspective(35.0, double(width) / height, 0.1, 200.0);
    camera->setClearColor(osg::Vec4(0.16f, 0.18f, 0.24f, 1));
    camera->setFinalDrawCallback(e->capture.get());

    osg::ref_ptr<EditorCameraManipulator> orbit = new EditorCameraManipulator;
    orbit->setHomePosition(osg::Vec3d(0, -16, 9), osg::Vec3d(0, 0, 0.5), osg::Vec3d(0, 0, 1));
    orbit->setAllowThrow(false);
    e->viewer->setCameraManipulator(orbit.get());
    e->viewer->addEventHandler(fromHandle<osgGA::GUIEventHandler>(handler));
    e->viewer->addEventHandler(e->keys.get());
    e->viewer->addEventHandler(e->clicks.get());
    e->viewer->setKeyEventSetsDone(0);  // Escape is the application's
    e->viewer->setThreadingModel(osgViewer::ViewerBase::SingleThreaded);
    e->viewer->setSceneData(fromHandle<osg::Node>(sceneData));
    e->viewer->realize();
    return toHandle(e);
}

extern "C" JNIEXPORT jboolean JNICALL Java_dravon_kelm_libvorla_editor_HostWindow_frame(JNIEnv* env, jclass,
                                                                                     jlong editor,
                                                                                     jobjectArray lines)
{
    return jnivorla::guarded(env, [&]() -> jboolean {
    EditorWindow* e = windowOf(editor);
    if (e->viewer->done()) return JNI_FALSE;
    const jsize count = std::min<jsize>(env->GetArrayLength(lines), vorlaeditor::HudPanel::kLines);
    for (jsize i = 0; i < count; ++i)
    {
        auto line = static_cast<jstring>(env->GetObjectArrayElement(lines, i));
        e->panel.show(i, jnivorla::toStdString(env, line));
        env->DeleteLocalRef(line);
    }
    e->viewer->frame();
    return e->viewer->done() ? JNI_FALSE : JNI_TRUE;
    });
}

// Moves the keys pressed since the last call into the array, as many as fit;
extern "C" JNIEXPORT void JNICALL Java_dravon_kelm_libvorla_editor_HostWindow_resize(JNIEnv*, jclass, jlong editor,
                                                                                  jint width, jint height)
{
    osgViewer::GraphicsWindow* window = windowOf(editor)->window;
    const osg::GraphicsContext::Traits* traits = window->getTraits();
    if (width <= 0 || height <= 0)
    {
        // X refuses such a window: what the window system reports for a
        // minimised window instead, as its own event would.
        window->resized(traits->x, traits->y, width, height);
        window->getEventQueue()->windowResize(traits->x, traits->y, width, height);
        return;
    }
    window->setWindowRectangle(traits->x, traits->y, width, height);
}

extern "C" JNIEXPORT jboolean JNICALL Java_dravon_kelm_libvorla_editor_HostWindow_writeFrame(JNIEnv* env, jclass,
                                                                                          jlong editor,
                                                                                          jbyteArray path)
{
    return jnivorla::guarded(env, [&]() -> jboolean {
        EditorWindow* e = windowOf(editor);
        e->capture->wanted = true;
        e->viewer->frame();
        // The name as the file system's bytes, as Java made its folder.
        return e->capture->image && osgDB::writeImageFile(*e->capture->image, vorlaeditor::bytesOf(env, path)) ? JNI_TRUE
                                                                                                           : JNI_FALSE;
    });
}

// A world point's window pixel, counted from the top-left corner.
extern "C" JNIEXPORT jdoubleArray JNICALL Java_dravon_kelm_libvorla_editor_HostWindow_windowPoint(
    JNIEnv* env, jclass, jlong editor, jdouble x, jdouble y, jdouble z)
{
    osg::Camera* camera = windowOf(editor)->viewer->getCamera();
    const osg::Matrixd toWindow = vorlaeditor::windowMatrix(*camera);
    const osg::Vec3d p = osg::Vec3d(x, y, z) * toWindow;
    const double out[2] = {p.x(), camera->getViewport()->height() - p.y()};
    jdoubleArray array = env->NewDoubleArray(2);
    if (array) env->SetDoubleArrayRegion(array, 0, 2, out);
    return array;
}

extern "C" JNIEXPORT void JNICALL Java_dravon_kelm_libvorla_editor_HostWindow_close(JNIEnv*, jclass, jlong editor)
{
    delete windowOf(editor);
}

// The camera's home position fits a sphere (the parts of the models), and
// the view goes there.
extern "C" JNIEXPORT void JNICALL Java_dravon_kelm_libvorla_editor_HostWindow_homeOn(JNIEnv*, jclass, jlong editor,
                                                                                 jdouble x, jdouble y, jdouble z,
                                                                                 jdouble radius)
{
    EditorWindow* e = windowOf(editor);
    const osg::Vec3d centre(x, y, z);
    const double r = radius > 0 ? radius : 1.0;
    // Far enough that the sphere fills most of the 35 degree view.
    const double distance = r / std::sin(osg::DegreesToRadians(35.0 / 2)) * 1.1;
    const osg::Vec3d eye = centre + osg::Vec3d(0, -0.87, 0.5) * distance;
    if (auto* orbit = dynamic_cast<osgGA::StandardManipulator*>(e->viewer->getCameraManipulator()))
    {
        orbit->setHomePosition(eye, centre, osg::Vec3d(0, 0, 1));
    }
    e->viewer->getCamera()->setProjectionMatrixAsPerspective(
        35.0, e->window->getTraits()->width / double(std::max(1, e->window->getTraits()->height)), r * 0.01, distance + r * 4);
    e->viewer->home();
}
