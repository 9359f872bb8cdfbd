// A program built against the installed packages alone: a CameraHUD panel in
// a real window, read back after a frame, must sit at its pixels.

#include <libvorlacore/CameraHUD>
#include <libvorlamanipulator/Manipulator>

#include <osg/Geometry>
#include <osgViewer/Viewer>

#include <cstdio>

namespace {

// Attached as the camera's final draw callback, this runs in each frame after the scene is drawn,
// while the graphics context is still current, which the pixel read needs.
struct ReadBack : osg::Camera::DrawCallback
{
    void operator()(osg::RenderInfo&) const override
    {
        image = new osg::Image;
        // OpenGL numbers rows from the bottom, so data(x, y) later uses the same bottom-left
        // origin as the panel.
        image->readPixels(0, 0, 320, 240, GL_RGB, GL_UNSIGNED_BYTE);
    }
    // Mutable because the callback operator is const; it stays null until a frame has been drawn.
    mutable osg::ref_ptr<osg::Image> image;
};

bool isColour(const osg::Image& image, int x, int y, int r, int g, int b)
{
    const unsigned char* p = image.data(x, y);
    std::printf("pixel %d,%d: %d %d %d\n", x, y, p[0], p[1], p[2]);
    return p[0] == r && p[1] == g && p[2] == b;
}

}

int main()
{
    // The panel: 50 x 30 pixels, 10 pixels from the bottom-left corner.
    osg::ref_ptr<osg::Geometry> panel = osg::createTexturedQuadGeometry(osg::Vec3(10, 10, 0), osg::Vec3(50, 0, 0),
                                                                        osg::Vec3(0, 30, 0));
    osg::ref_ptr<osg::Vec4Array> red = new osg::Vec4Array;
    red->push_back(osg::Vec4(1, 0, 0, 1));
    panel->setColorArray(red.get(), osg::Array::BIND_OVERALL);
    // Lighting would shade the panel, and the exact comparison with 255, 0, 0 would fail.
    panel->getOrCreateStateSet()->setMode(GL_LIGHTING, osg::StateAttribute::OFF);
    osg::ref_ptr<kelm::libvorlacore::CameraHUD> hud = new kelm::libvorlacore::CameraHUD;
    hud->addChild(panel.get());
    osg::ref_ptr<osg::Group> root = new osg::Group;
    root->addChild(hud.get());
    // The manipulator library links and runs too.
    osg::ref_ptr<kelm::libvorlamanipulator::Manipulator> manipulator =
        new kelm::libvorlamanipulator::Manipulator("TrackballDragger");
    // One child is the selection and the other the dragger; an unknown dragger name would leave
    // only the selection.
    if (manipulator->getNumChildren() != 2) return 1;

    osgViewer::Viewer viewer;
    // Drawing then happens inside frame(), so the image is complete when the loop ends.
    viewer.setThreadingModel(osgViewer::ViewerBase::SingleThreaded);
    viewer.setUpViewInWindow(0, 0, 320, 240);
    viewer.getCamera()->setClearColor(osg::Vec4(0, 0, 1, 1));
    osg::ref_ptr<ReadBack> readBack = new ReadBack;
    viewer.getCamera()->setFinalDrawCallback(readBack.get());
    viewer.setSceneData(root.get());
    viewer.realize();
    if (!viewer.isRealized()) return 1;
    for (int i = 0; i < 3; ++i) viewer.frame();
    if (!readBack->image) return 1;
    const osg::Image& image = *readBack->image;
    // From 10, a width of 50 covers x 10 to 59 and a height of 30 covers y 10 to 39. Two opposite
    // corners must be red, and the pixels just past the left, right and top edges must show the
    // blue background.
    const bool right = isColour(image, 10, 10, 255, 0, 0) && isColour(image, 59, 39, 255, 0, 0) &&
                       isColour(image, 9, 10, 0, 0, 255) && isColour(image, 60, 39, 0, 0, 255) &&
                       isColour(image, 10, 40, 0, 0, 255);
    std::printf(right ? "the panel is at its pixels\n" : "the panel is not at its pixels\n");
    return right ? 0 : 1;
}
