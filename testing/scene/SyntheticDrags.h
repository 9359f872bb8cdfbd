#ifndef VORLASCENESUPPORT_SYNTHETICDRAGS_H
#define VORLASCENESUPPORT_SYNTHETICDRAGS_H

// Drags made of synthetic events, handed straight to an event handler as a
// viewer's event traversal would hand them, for tests that need no window:
// each event carries the view's camera as its pointer data, through which
// the view picks. Shared by the tests' event thread and the C++ tests.

#include <osgGA/GUIEventHandler>
#include <osgViewer/View>

namespace vorlascenesupport {

constexpr int kViewWidth = 640;
constexpr int kViewHeight = 480;

/** A view of 640x480 pixels looking at the origin from 10 units along -y,
 *  where a unit box under a trackball dragger fills the middle. */
inline void setUpView(osgViewer::View& view, osg::Node* scene)
{
    osg::Camera* camera = view.getCamera();
    camera->setViewport(new osg::Viewport(0, 0, kViewWidth, kViewHeight));
    camera->setProjectionMatrixAsPerspective(40.0, double(kViewWidth) / kViewHeight, 0.1, 100.0);
    camera->setViewMatrixAsLookAt(osg::Vec3d(0, -10, 0), osg::Vec3d(), osg::Vec3d(0, 0, 1));
    view.setSceneData(scene);
}

/** A left-button pointer event at a window pixel (y up). */
inline osg::ref_ptr<osgGA::GUIEventAdapter> pointerEvent(osgViewer::View& view, osgGA::GUIEventAdapter::EventType type,
                                                        float x, float y)
{
    osg::ref_ptr<osgGA::GUIEventAdapter> ea = new osgGA::GUIEventAdapter;
    ea->setEventType(type);
    ea->setMouseYOrientation(osgGA::GUIEventAdapter::Y_INCREASING_UPWARDS);
    ea->setInputRange(0, 0, kViewWidth, kViewHeight);
    ea->setX(x);
    ea->setY(y);
    ea->setButton(osgGA::GUIEventAdapter::LEFT_MOUSE_BUTTON);
    ea->addPointerData(new osgGA::PointerData(view.getCamera(), 2.0f * x / kViewWidth - 1.0f, -1.0f, 1.0f,
                                              2.0f * y / kViewHeight - 1.0f, -1.0f, 1.0f));
    return ea;
}

/** One drag from the middle of the view, a press, four moves each after a
 *  frame event, and a release, as a viewer sends them. */
inline void dragAcrossTheMiddle(osgGA::GUIEventHandler& handler, osgViewer::View& view)
{
    const float x = kViewWidth / 2.0f, y = kViewHeight / 2.0f;
    handler.handle(*pointerEvent(view, osgGA::GUIEventAdapter::PUSH, x, y), view);
    for (int step = 1; step <= 4; ++step)
    {
        handler.handle(*pointerEvent(view, osgGA::GUIEventAdapter::FRAME, x, y), view);
        handler.handle(*pointerEvent(view, osgGA::GUIEventAdapter::DRAG, x + 12.0f * step, y + 4.0f * step), view);
    }
    handler.handle(*pointerEvent(view, osgGA::GUIEventAdapter::RELEASE, x + 60.0f, y + 20.0f), view);
}

}

#endif
