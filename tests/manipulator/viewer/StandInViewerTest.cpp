// Our libvorlamanipulator in a real viewer under X: synthetic pointer events
// pass through the viewer's event queue to the handler, which drags the
// dragger under the pointer and so moves the selection.

#include <libvorlamanipulator/EditionManager>
#include <libvorlamanipulator/Manipulator>
#include <libvorlamanipulator/ManipulatorHandler>

#include <gtest/gtest.h>

#include <osg/Geode>
#include <osg/MatrixTransform>
#include <osg/ShapeDrawable>
#include <osgViewer/Viewer>

#include <cstdlib>

using namespace kelm::libvorlamanipulator;

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;

// Builds one scene and one window per test: a unit box under a Manipulator, under an
// EditionManager, drawn by a viewer that also holds the handler. Tests queue pointer events on the
// window, call viewer.frame() to have them handled, then compare selectionMatrix() with the
// identity.
class StandInViewer : public ::testing::Test
{
    protected:
        // A failed ASSERT here returns early, and GoogleTest then skips the test body, so the
        // tests can use window without checking it for null.
        void SetUp() override
        {
            ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "this test needs an X server (run under Xvfb)";

            osg::ref_ptr<osg::Geode> box = new osg::Geode;
            box->addDrawable(new osg::ShapeDrawable(new osg::Box(osg::Vec3(), 1.0f)));
            manipulator = new Manipulator("TrackballDragger");
            manipulator->addNode(box.get());
            // This local reference ends with SetUp; the viewer keeps the scene alive through
            // setSceneData.
            osg::ref_ptr<EditionManager> manager = new EditionManager(new osg::Group);
            manager->addNode(manipulator.get());
            handler = new ManipulatorHandler;

            osg::ref_ptr<osg::GraphicsContext::Traits> traits = new osg::GraphicsContext::Traits;
            traits->readDISPLAY();
            traits->setUndefinedScreenDetailsToDefaultScreen();
            traits->width = kWidth;
            traits->height = kHeight;
            traits->windowDecoration = false;
            traits->doubleBuffer = true;
            osg::ref_ptr<osg::GraphicsContext> context = osg::GraphicsContext::createGraphicsContext(traits.get());
            ASSERT_NE(context, nullptr);
            window = dynamic_cast<osgViewer::GraphicsWindow*>(context.get());
            ASSERT_NE(window, nullptr);

            osg::Camera* camera = viewer.getCamera();
            camera->setGraphicsContext(context.get());
            camera->setViewport(new osg::Viewport(0, 0, kWidth, kHeight));
            // The eye is 10 units from the origin, on the negative y axis, so the middle pixel
            // looks straight at the centre of the box.
            camera->setProjectionMatrixAsPerspective(40.0, double(kWidth) / kHeight, 0.1, 100.0);
            camera->setViewMatrixAsLookAt(osg::Vec3d(0, -10, 0), osg::Vec3d(), osg::Vec3d(0, 0, 1));
            // With one thread, events, update, cull and draw have finished when frame() returns,
            // so a test can read the matrix right after it.
            viewer.setThreadingModel(osgViewer::ViewerBase::SingleThreaded);
            viewer.setSceneData(manager.get());
            viewer.addEventHandler(handler.get());
            viewer.realize();
            viewer.frame();
        }

        osg::Matrixd selectionMatrix()
        {
            // The cast is unchecked: the selection must be a non-null MatrixTransform.
            return static_cast<osg::MatrixTransform*>(manipulator->getSelection())->getMatrix();
        }

        // Presses on the middle of the window, where the trackball's sphere
        // is, drags sideways and releases, a frame per event. Window events
        // count y from the top, as X delivers them.
        void dragAcrossTheDragger()
        {
            osgGA::EventQueue* events = window->getEventQueue();
            const float x = kWidth / 2.0f, y = kHeight / 2.0f;
            events->mouseMotion(x, y);
            viewer.frame();
            events->mouseButtonPress(x, y, 1);
            viewer.frame();
            // The last step, 6, reaches x + 90, y - 30, or (410, 210) from the middle at (320,
            // 240). The release is at that same point, so it adds no movement of its own.
            for (int step = 1; step <= 6; ++step)
            {
                events->mouseMotion(x + 15.0f * step, y - 5.0f * step);
                viewer.frame();
            }
            events->mouseButtonRelease(x + 90.0f, y - 30.0f, 1);
            viewer.frame();
        }

        osgViewer::Viewer viewer;
        osg::ref_ptr<Manipulator> manipulator;
        osg::ref_ptr<ManipulatorHandler> handler;
        // Not owned: the camera's reference to its graphics context keeps the window alive.
        osgViewer::GraphicsWindow* window = nullptr;
};

TEST_F(StandInViewer, AnActiveHandlerLetsTheDraggerMoveTheSelection)
{
    ASSERT_TRUE(selectionMatrix().isIdentity());
    dragAcrossTheDragger();
    EXPECT_FALSE(selectionMatrix().isIdentity());
}

TEST_F(StandInViewer, AnInactiveHandlerLeavesTheSelectionWhereItIs)
{
    handler->setActive(false);
    dragAcrossTheDragger();
    EXPECT_TRUE(selectionMatrix().isIdentity());

    // The same drag now has to move the selection, which shows that the inactive handler, and not
    // a missed dragger, kept it still before.
    handler->setActive(true);
    dragAcrossTheDragger();
    EXPECT_FALSE(selectionMatrix().isIdentity());
}

TEST_F(StandInViewer, ADragThatMissesEveryDraggerMovesNothing)
{
    osgGA::EventQueue* events = window->getEventQueue();
    // Near the top-left corner, 315 pixels left of the middle and 235 above it, while the box
    // reaches only about 35 pixels from the middle.
    events->mouseButtonPress(5.0f, 5.0f, 1);
    viewer.frame();
    events->mouseMotion(100.0f, 100.0f);
    viewer.frame();
    events->mouseButtonRelease(100.0f, 100.0f, 1);
    viewer.frame();
    EXPECT_TRUE(selectionMatrix().isIdentity());
}

}
