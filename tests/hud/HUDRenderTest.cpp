// Renders the HUD example scene with OpenGL (under Xvfb when headless), reads
// the pixels back and checks where the overlay panel lands.

#include "HudDemoScene.h"

#include <gtest/gtest.h>

#include <osgViewer/CompositeViewer>
#include <osgViewer/Viewer>

#include <cstdlib>
#include <string>

using namespace huddemo;

namespace {

::testing::AssertionResult near(const osg::Vec4ub& actual, const osg::Vec4ub& expected)
{
    for (int i = 0; i < 3; ++i)
    {
        if (std::abs(int(actual[i]) - int(expected[i])) > 3)
        {
            return ::testing::AssertionFailure()
                   << "rgb(" << int(actual[0]) << "," << int(actual[1]) << "," << int(actual[2])
                   << ") instead of rgb(" << int(expected[0]) << "," << int(expected[1]) << ","
                   << int(expected[2]) << ")";
        }
    }
    return ::testing::AssertionSuccess();
}

// The panel sits kPanelLeft, kPanelBottom pixels from the bottom-left corner
// and is exactly kPanelWidth x kPanelHeight pixels, whatever the window size.
void expectPanelInTheCorner(const osg::Image* image, const std::string& what)
{
    SCOPED_TRACE(what);
    ASSERT_NE(image, nullptr);
    const int left = kPanelLeft, bottom = kPanelBottom;
    const int right = kPanelLeft + kPanelWidth - 1, top = kPanelBottom + kPanelHeight - 1;
    const int inset = kFrameWidth + 2;
    // Outermost pixels of the frame, at all four corners.
    EXPECT_TRUE(near(pixel(*image, left, bottom), kPanelFrame)) << "bottom-left frame";
    EXPECT_TRUE(near(pixel(*image, right, bottom), kPanelFrame)) << "bottom-right frame";
    EXPECT_TRUE(near(pixel(*image, left, top), kPanelFrame)) << "top-left frame";
    EXPECT_TRUE(near(pixel(*image, right, top), kPanelFrame)) << "top-right frame";
    // The fill, near the bottom corners (the label is in the top part).
    EXPECT_TRUE(near(pixel(*image, left + inset, bottom + inset), kPanelFill)) << "fill, left";
    EXPECT_TRUE(near(pixel(*image, right - inset, bottom + inset), kPanelFill)) << "fill, right";
    // The background just outside the panel, on each side.
    EXPECT_TRUE(near(pixel(*image, left - 2, bottom + 10), kBackground)) << "left of the panel";
    EXPECT_TRUE(near(pixel(*image, right + 2, bottom + 10), kBackground)) << "right of the panel";
    EXPECT_TRUE(near(pixel(*image, left + 10, bottom - 2), kBackground)) << "below the panel";
    EXPECT_TRUE(near(pixel(*image, left + 10, top + 2), kBackground)) << "above the panel";
}

class HUDRender : public ::testing::Test
{
    protected:
        void SetUp() override
        {
            ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "these tests need an X server (run under Xvfb)";
        }
};

TEST_F(HUDRender, PanelIsInPlaceOnTheFirstFrameAndRightAfterAResize)
{
    osgViewer::Viewer viewer;
    viewer.setThreadingModel(osgViewer::ViewerBase::SingleThreaded);
    viewer.setSceneData(createScene().get());
    // Not the size of the camera's initial projection, so a frame drawn with
    // a stale projection shows.
    osg::ref_ptr<FrameCapture> capture = openWindow(viewer, 0, 0, 800, 600);
    ASSERT_NE(capture, nullptr);
    viewer.realize();

    viewer.frame();
    expectPanelInTheCorner(capture->latest().get(), "first frame, 800x600");

    resizeWindow(viewer, 1024, 576);
    viewer.frame();
    ASSERT_EQ(capture->latest()->s(), 1024);
    expectPanelInTheCorner(capture->latest().get(), "first frame after resizing to 1024x576");

    resizeWindow(viewer, 500, 700);
    viewer.frame();
    ASSERT_EQ(capture->latest()->s(), 500);
    expectPanelInTheCorner(capture->latest().get(), "first frame after resizing to 500x700");
}

TEST_F(HUDRender, TwoViewsOfDifferentSizesShareOneHUDAndEachDrawsItRight)
{
    osg::ref_ptr<osg::Group> scene = createScene();
    osgViewer::CompositeViewer viewer;
    viewer.setThreadingModel(osgViewer::ViewerBase::SingleThreaded);
    osg::ref_ptr<osgViewer::View> large = new osgViewer::View;
    osg::ref_ptr<osgViewer::View> small = new osgViewer::View;
    large->setSceneData(scene.get());
    small->setSceneData(scene.get());
    osg::ref_ptr<FrameCapture> largeCapture = openWindow(*large, 0, 0, 900, 640);
    osg::ref_ptr<FrameCapture> smallCapture = openWindow(*small, 920, 0, 420, 300);
    ASSERT_NE(largeCapture, nullptr);
    ASSERT_NE(smallCapture, nullptr);
    viewer.addView(large.get());
    viewer.addView(small.get());
    viewer.realize();

    for (int frame = 1; frame <= 2; ++frame)
    {
        viewer.frame();
        const std::string n = " view, frame " + std::to_string(frame);
        expectPanelInTheCorner(largeCapture->latest().get(), "900x640" + n);
        expectPanelInTheCorner(smallCapture->latest().get(), "420x300" + n);
    }
}

}
