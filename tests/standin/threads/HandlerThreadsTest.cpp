// ManipulatorHandler::setActive() from one thread while another, the
// viewer's event thread, hands the handler a stream of drags: run under
// ThreadSanitizer, any unsynchronised access between the two is reported.
// The view is not realized: the drags are synthetic events handed straight
// to the handler, so no window is needed.

#include <libvorlamanipulator/EditionManager>
#include <libvorlamanipulator/Manipulator>
#include <libvorlamanipulator/ManipulatorHandler>

#include "BoxUnderTrackball.h"
#include "SyntheticDrags.h"

#include <gtest/gtest.h>

#include <osg/Geode>
#include <osg/MatrixTransform>
#include <osg/ShapeDrawable>

#include <atomic>
#include <thread>

using namespace kelm::libvorlamanipulator;

namespace {

class HandlerThreads : public ::testing::Test
{
    protected:
        void SetUp() override
        {
            osg::ref_ptr<EditionManager> manager = vorlascenesupport::boxUnderTrackball(manipulator);
            handler = new ManipulatorHandler;

            vorlascenesupport::setUpView(*view, manager.get());
        }

        void drag() { vorlascenesupport::dragAcrossTheMiddle(*handler, *view); }

        osg::Matrixd selectionMatrix()
        {
            return static_cast<osg::MatrixTransform*>(manipulator->getSelection())->getMatrix();
        }

        osg::ref_ptr<osgViewer::View> view = new osgViewer::View;
        osg::ref_ptr<Manipulator> manipulator;
        osg::ref_ptr<ManipulatorHandler> handler;
};

TEST_F(HandlerThreads, TheEventsDragTheSelectionWithoutAWindow)
{
    drag();
    EXPECT_FALSE(selectionMatrix().isIdentity());
}

// A user interface that flickers the switch: off and on again before the
// handler's next event still ends the drag in progress.
TEST_F(HandlerThreads, ASwitchOffAndOnBeforeTheNextEventEndsTheDragInProgress)
{
    using osgGA::GUIEventAdapter;
    using vorlascenesupport::pointerEvent;
    const float x = vorlascenesupport::kViewWidth / 2.0f, y = vorlascenesupport::kViewHeight / 2.0f;
    handler->handle(*pointerEvent(*view, GUIEventAdapter::PUSH, x, y), *view);
    handler->handle(*pointerEvent(*view, GUIEventAdapter::DRAG, x + 12, y + 4), *view);
    const osg::Matrixd dragged = selectionMatrix();
    ASSERT_FALSE(dragged.isIdentity());

    handler->setActive(false);
    handler->setActive(true);
    handler->handle(*pointerEvent(*view, GUIEventAdapter::FRAME, x + 12, y + 4), *view);
    EXPECT_FALSE(handler->handle(*pointerEvent(*view, GUIEventAdapter::DRAG, x + 60, y + 20), *view));
    EXPECT_EQ(selectionMatrix(), dragged) << "the part still follows the pointer without a press";
}

TEST_F(HandlerThreads, SetActiveFromAnotherThreadWhileTheEventThreadDrags)
{
    std::atomic<bool> dragging{true};
    std::thread userInterface([&] {
        for (unsigned int i = 0; dragging; ++i)
        {
            handler->setActive(i % 2 == 1);
            EXPECT_EQ(handler->isActive(), i % 2 == 1);
            std::this_thread::yield();
        }
    });
    std::thread events([&] {
        for (int i = 0; i < 300; ++i) drag();
        dragging = false;
    });
    events.join();
    userInterface.join();

    handler->setActive(true);
    const osg::Matrixd before = selectionMatrix();
    drag();
    EXPECT_NE(selectionMatrix(), before) << "the handler still drags once switched on";
}

}
