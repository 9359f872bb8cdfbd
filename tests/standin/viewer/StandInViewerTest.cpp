// Our libvorlamanipulator in a real viewer under X: synthetic pointer events
// pass through the viewer's event queue to the handler, which drags the
// dragger under the pointer and so moves the selection, and ends every drag
// with a release for the dragger.

#include <libvorlamanipulator/EditionManager>
#include <libvorlamanipulator/Manipulator>
#include <libvorlamanipulator/ManipulatorHandler>

#include "BoxUnderTrackball.h"
#include "Window.h"

#include <gtest/gtest.h>

#include <osg/Geode>
#include <osg/Material>
#include <osg/MatrixTransform>
#include <osg/ShapeDrawable>
#include <osgManipulator/Dragger>
#include <osgViewer/Viewer>

#include <cstdlib>
#include <vector>

using namespace kelm::libvorlamanipulator;

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;

// Counts the motions a dragger starts and finishes, as a callback waiting for
// the end of a motion would see them.
struct MotionStages : osgManipulator::DraggerCallback
{
    int started = 0;
    int finished = 0;
    bool receive(const osgManipulator::MotionCommand& command) override
    {
        if (command.getStage() == osgManipulator::MotionCommand::START) ++started;
        if (command.getStage() == osgManipulator::MotionCommand::FINISH) ++finished;
        return true;
    }
};

// The diffuse colour of every material under a node: a dragger being dragged
// shows its pick colour there.
std::vector<osg::Vec4> materialColours(osg::Node& root)
{
    struct Collect : osg::NodeVisitor
    {
        Collect() : osg::NodeVisitor(TRAVERSE_ALL_CHILDREN) {}
        void apply(osg::Node& node) override
        {
            if (osg::StateSet* state = node.getStateSet())
            {
                if (auto* material = dynamic_cast<osg::Material*>(state->getAttribute(osg::StateAttribute::MATERIAL)))
                {
                    colours.push_back(material->getDiffuse(osg::Material::FRONT));
                }
            }
            traverse(node);
        }
        std::vector<osg::Vec4> colours;
    } collect;
    root.accept(collect);
    return collect.colours;
}

class StandInViewer : public ::testing::Test
{
    protected:
        void SetUp() override
        {
            ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "this test needs an X server (run under Xvfb)";

            osg::ref_ptr<EditionManager> manager = vorlascenesupport::boxUnderTrackball(manipulator);
            handler = new ManipulatorHandler;

            osg::Camera* camera = viewer.getCamera();
            window = vorlascenesupport::openWindow(*camera, 0, 0, kWidth, kHeight, "stand-in viewer test");
            ASSERT_NE(window, nullptr);
            camera->setProjectionMatrixAsPerspective(40.0, double(kWidth) / kHeight, 0.1, 100.0);
            camera->setViewMatrixAsLookAt(osg::Vec3d(0, -10, 0), osg::Vec3d(), osg::Vec3d(0, 0, 1));
            viewer.setThreadingModel(osgViewer::ViewerBase::SingleThreaded);
            viewer.setSceneData(manager.get());
            viewer.addEventHandler(handler.get());
            viewer.realize();
            viewer.frame();
        }

        osgManipulator::Dragger& dragger()
        {
            return *dynamic_cast<osgManipulator::Dragger*>(manipulator->getChild(1));
        }

        osg::Matrixd selectionMatrix()
        {
            return static_cast<osg::MatrixTransform*>(manipulator->getSelection())->getMatrix();
        }

        // Presses on the middle of the window, where the trackball's sphere
        // is, and drags sideways without letting go, a frame per event.
        // Window events count y from the top, as X delivers them.
        void pressAndDrag(int steps = 3)
        {
            osgGA::EventQueue* events = window->getEventQueue();
            const float x = kWidth / 2.0f, y = kHeight / 2.0f;
            events->mouseMotion(x, y);
            viewer.frame();
            events->mouseButtonPress(x, y, 1);
            viewer.frame();
            for (int step = 1; step <= steps; ++step)
            {
                events->mouseMotion(x + 15.0f * step, y - 5.0f * step);
                viewer.frame();
            }
        }

        // The same drag, six moves long, and the release.
        void dragAcrossTheDragger()
        {
            pressAndDrag(6);
            window->getEventQueue()->mouseButtonRelease(kWidth / 2.0f + 90.0f, kHeight / 2.0f - 30.0f, 1);
            viewer.frame();
        }

        osgViewer::Viewer viewer;
        osg::ref_ptr<Manipulator> manipulator;
        osg::ref_ptr<ManipulatorHandler> handler;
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

    handler->setActive(true);
    dragAcrossTheDragger();
    EXPECT_FALSE(selectionMatrix().isIdentity());
}

TEST_F(StandInViewer, ADragThatMissesEveryDraggerMovesNothing)
{
    osgGA::EventQueue* events = window->getEventQueue();
    events->mouseButtonPress(5.0f, 5.0f, 1);
    viewer.frame();
    events->mouseMotion(100.0f, 100.0f);
    viewer.frame();
    events->mouseButtonRelease(100.0f, 100.0f, 1);
    viewer.frame();
    EXPECT_TRUE(selectionMatrix().isIdentity());
}

// Ending a drag the user did not end: the dragger gets its release all the same.
TEST_F(StandInViewer, SwitchingTheHandlerOffMidDragReleasesTheDragger)
{
    osg::ref_ptr<MotionStages> stages = new MotionStages;
    dragger().addDraggerCallback(stages.get());
    const std::vector<osg::Vec4> idle = materialColours(dragger());

    pressAndDrag();
    ASSERT_EQ(stages->started, 1);
    ASSERT_NE(materialColours(dragger()), idle) << "the dragged part shows its pick colour";

    handler->setActive(false);
    viewer.frame();  // the next event applies the switch
    EXPECT_EQ(stages->finished, 1) << "the motion finished";
    EXPECT_EQ(materialColours(dragger()), idle) << "the pick colour is gone";

    const osg::Matrixd moved = selectionMatrix();
    window->getEventQueue()->mouseMotion(kWidth / 2.0f + 100.0f, kHeight / 2.0f);
    viewer.frame();
    window->getEventQueue()->mouseButtonRelease(kWidth / 2.0f + 100.0f, kHeight / 2.0f, 1);
    viewer.frame();
    EXPECT_EQ(selectionMatrix(), moved) << "the rest of the user's drag moves nothing";
    EXPECT_EQ(stages->finished, 1);

    handler->setActive(true);
    dragAcrossTheDragger();
    EXPECT_EQ(stages->finished, 2) << "dragging works again";
}

TEST_F(StandInViewer, ASecondPressDuringADragReleasesTheFirst)
{
    osg::ref_ptr<MotionStages> stages = new MotionStages;
    dragger().addDraggerCallback(stages.get());
    const std::vector<osg::Vec4> idle = materialColours(dragger());

    pressAndDrag();
    window->getEventQueue()->mouseButtonPress(5.0f, 5.0f, 3);  // another button, away from the dragger
    viewer.frame();
    EXPECT_EQ(stages->started, 1);
    EXPECT_EQ(stages->finished, 1);
    EXPECT_EQ(materialColours(dragger()), idle);
}

}
