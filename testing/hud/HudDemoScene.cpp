/*
 * Builds a lit model with a pixel-placed overlay, opens a window for it and reads the drawn frames
 * back. createScene puts the model and, under a CameraHUD, the overlay into one group; openWindow
 * prepares the view's camera and hangs a FrameCapture on it, but leaves setting the scene to the
 * caller. Each drawn frame then replaces the capture's image, which latest() hands out under the
 * same mutex and pixel() samples.
 */
#include "HudDemoScene.h"

#include "FlatQuad.h"
#include "LabelFont.h"
#include "Window.h"

#include <libvorlacore/CameraHUD>

#include <osg/Geode>
#include <osg/Geometry>
#include <osg/Material>
#include <osg/ShapeDrawable>
#include <osgText/Text>
#include <osgViewer/GraphicsWindow>

#include <OpenThreads/ScopedLock>

namespace huddemo {

namespace {

// Scales each channel from 0..255 to 0..1: kPanelFill's 230, 120, 20, 255 become about 0.90, 0.47,
// 0.08, 1.
osg::Vec4 toVec4(const osg::Vec4ub& c)
{
    return osg::Vec4(c.r() / 255.0f, c.g() / 255.0f, c.b() / 255.0f, c.a() / 255.0f);
}

}

osg::ref_ptr<osg::Node> createModel()
{
    osg::ref_ptr<osg::Geode> geode = new osg::Geode;
    // The box spans x from -1.9 to -0.5 and the sphere from 0.4 to 2.0, so they stand apart on
    // either side of the origin, where openWindow aims the camera.
    osg::ref_ptr<osg::ShapeDrawable> box = new osg::ShapeDrawable(new osg::Box(osg::Vec3(-1.2f, 0, 0), 1.4f));
    box->setColor(osg::Vec4(0.3f, 0.7f, 0.9f, 1.0f));
    osg::ref_ptr<osg::ShapeDrawable> sphere = new osg::ShapeDrawable(new osg::Sphere(osg::Vec3(1.2f, 0, 0), 0.8f));
    sphere->setColor(osg::Vec4(0.4f, 0.85f, 0.4f, 1.0f));
    geode->addDrawable(box.get());
    geode->addDrawable(sphere.get());
    return geode;
}

osg::ref_ptr<osg::Node> createOverlay()
{
    osg::ref_ptr<osg::Geode> geode = new osg::Geode;
    geode->addDrawable(
        vorlatesting::flatRectangle(kPanelLeft, kPanelBottom, kPanelWidth, kPanelHeight, toVec4(kPanelFrame)).get());
    // Inset by the frame on both sides, so each dimension loses twice its width: 240 x 96 leaves
    // 232 x 88, starting at (20, 20).
    geode->addDrawable(vorlatesting::flatRectangle(kPanelLeft + kFrameWidth, kPanelBottom + kFrameWidth,
                                                   kPanelWidth - 2 * kFrameWidth, kPanelHeight - 2 * kFrameWidth,
                                                   toVec4(kPanelFill))
                           .get());

    osg::ref_ptr<osgText::Text> label = new osgText::Text;
    label->setFont(vorlatesting::labelFont());
    label->setCharacterSize(18.0f);
    label->setColor(osg::Vec4(1, 1, 1, 1));
    label->setAlignment(osgText::Text::LEFT_TOP);
    // LEFT_TOP makes this the text's upper left corner: (28, 100), 12 pixels in from the panel's
    // left and top edges.
    label->setPosition(osg::Vec3(kPanelLeft + 12, kPanelBottom + kPanelHeight - 12, 0.0f));
    label->setText("HUD 240 x 96 px");
    geode->addDrawable(label.get());

    // The HUD camera draws after the scene on its own: the overlay needs no
    // render bin to land on top. Its layers (frame, fill, label) lie in one
    // plane, so depth testing would hide each behind the one drawn before;
    // off, they stack in drawing order. Flat colours want no lighting.
    osg::StateSet* state = geode->getOrCreateStateSet();
    state->setMode(GL_LIGHTING, osg::StateAttribute::OFF);
    state->setMode(GL_DEPTH_TEST, osg::StateAttribute::OFF);
    return geode;
}

osg::ref_ptr<osg::Group> createScene()
{
    osg::ref_ptr<osg::Group> root = new osg::Group;
    root->addChild(createModel().get());

    osg::ref_ptr<kelm::libvorlacore::CameraHUD> hud = new kelm::libvorlacore::CameraHUD;
    hud->addChild(createOverlay().get());
    root->addChild(hud.get());
    return root;
}

void FrameCapture::operator()(osg::RenderInfo& renderInfo) const
{
    // The whole window, which several cameras' viewports may share.
    const osg::GraphicsContext::Traits* window = renderInfo.getState()->getGraphicsContext()->getTraits();
    // A new image for each frame, so a caller still holding an earlier one keeps its pixels
    // unchanged.
    osg::ref_ptr<osg::Image> image = new osg::Image;
    image->readPixels(0, 0, window->width, window->height, GL_RGBA, GL_UNSIGNED_BYTE);
    // Locked only to swap the pointer: the slow read-back above does not hold up latest().
    OpenThreads::ScopedLock<OpenThreads::Mutex> lock(_mutex);
    _image = image;
}

// Null until a first frame has been drawn. The image is shared with the capture, and the returned
// reference keeps it alive after the next frame replaces it.
osg::ref_ptr<osg::Image> FrameCapture::latest() const
{
    OpenThreads::ScopedLock<OpenThreads::Mutex> lock(_mutex);
    return _image;
}

osg::ref_ptr<FrameCapture> openWindow(osgViewer::View& view, int x, int y, int width, int height)
{
    osg::Camera* camera = view.getCamera();
    if (!vorlascenesupport::openWindow(*camera, x, y, width, height, "vorla HUD example")) return nullptr;
    camera->setClearColor(toVec4(kBackground));
    // The cast avoids integer division: 400 by 300 gives a ratio of 1.333, not 1.
    camera->setProjectionMatrixAsPerspective(40.0, static_cast<double>(width) / height, 0.1, 100.0);
    camera->setViewMatrixAsLookAt(osg::Vec3d(0, -8, 2.5), osg::Vec3d(0, 0, 0), osg::Vec3d(0, 0, 1));

    osg::ref_ptr<FrameCapture> capture = new FrameCapture;
    camera->setFinalDrawCallback(capture.get());
    return capture;
}

void resizeWindow(osgViewer::View& view, int width, int height)
{
    // Also null when the camera has no graphics context yet; the call then does nothing.
    auto* window = dynamic_cast<osgViewer::GraphicsWindow*>(view.getCamera()->getGraphicsContext());
    if (!window) return;
    const osg::GraphicsContext::Traits* traits = window->getTraits();
    window->setWindowRectangle(traits->x, traits->y, width, height);
}

osg::Vec4ub pixel(const osg::Image& image, int x, int y)
{
    // Relies on four unsigned bytes per pixel, as FrameCapture reads them, and on (x, y) lying
    // inside the image.
    const unsigned char* p = image.data(x, y);
    return osg::Vec4ub(p[0], p[1], p[2], p[3]);
}

}
