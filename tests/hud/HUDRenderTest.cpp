// Renders HUD scenes with OpenGL (under Xvfb when headless), reads the pixels
// back and checks where the overlay panel lands: in windows that are resized,
// in viewports that share a window, under each threading model of the
// viewers, with default settings over near geometry, and where picks land.

#include "FlatQuad.h"
#include "HudDemoScene.h"

#include <libvorlacore/CameraHUD>

#include <gtest/gtest.h>

#include <osg/Geode>
#include <osg/Geometry>
#include <osgUtil/LineSegmentIntersector>
#include <osgViewer/CompositeViewer>
#include <osgViewer/Viewer>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <functional>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

using namespace huddemo;
using kelm::libvorlacore::CameraHUD;

namespace {

struct Size { int width, height; };
struct Box { int x, y, width, height; };

std::string rgb(const osg::Vec4ub& c)
{
    return "rgb(" + std::to_string(c[0]) + "," + std::to_string(c[1]) + "," + std::to_string(c[2]) + ")";
}

bool near(const osg::Vec4ub& actual, const osg::Vec4ub& expected)
{
    for (int i = 0; i < 3; ++i)
    {
        if (std::abs(int(actual[i]) - int(expected[i])) > 3) return false;
    }
    return true;
}

// The colour at a window pixel, counted from the bottom-left corner.
using Sampler = std::function<osg::Vec4ub(int x, int y)>;

// What is wrong with the panel of a viewport whose bottom-left corner is at
// (originX, originY) of the window, or "" when nothing is: the panel sits
// kPanelLeft, kPanelBottom pixels from that corner and is exactly
// kPanelWidth x kPanelHeight pixels, whatever the window or viewport size.
std::string panelProblem(const Sampler& at, int originX, int originY)
{
    const int left = originX + kPanelLeft, bottom = originY + kPanelBottom;
    const int right = left + kPanelWidth - 1, top = bottom + kPanelHeight - 1;
    const int inset = kFrameWidth + 2;
    const struct
    {
        int x, y;
        osg::Vec4ub colour;
        const char* where;
    } spots[] = {
        {left, bottom, kPanelFrame, "bottom-left frame"},
        {right, bottom, kPanelFrame, "bottom-right frame"},
        {left, top, kPanelFrame, "top-left frame"},
        {right, top, kPanelFrame, "top-right frame"},
        {left + inset, bottom + inset, kPanelFill, "fill, left"},
        {right - inset, bottom + inset, kPanelFill, "fill, right"},
        {left - 2, bottom + 10, kBackground, "left of the panel"},
        {right + 2, bottom + 10, kBackground, "right of the panel"},
        {left + 10, bottom - 2, kBackground, "below the panel"},
        {left + 10, top + 2, kBackground, "above the panel"},
    };
    for (const auto& spot : spots)
    {
        const osg::Vec4ub seen = at(spot.x, spot.y);
        if (!near(seen, spot.colour))
        {
            std::ostringstream out;
            out << spot.where << " at (" << spot.x << ", " << spot.y << ") is " << rgb(seen);
            return out.str();
        }
    }
    return "";
}

Sampler from(const osg::Image& image)
{
    return [&image](int x, int y) { return pixel(image, x, y); };
}

class HUDRender : public ::testing::Test
{
    protected:
        void SetUp() override
        {
            ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "these tests need an X server (run under Xvfb)";
        }
};

// One window, resized between frames.

struct WindowCase
{
    const char* name;
    std::vector<Size> frames;  // the window size of each frame
};

void PrintTo(const WindowCase& c, std::ostream* os) { *os << c.name; }

class HUDRenderWindow : public HUDRender, public ::testing::WithParamInterface<WindowCase> {};

TEST_P(HUDRenderWindow, PanelIsInTheCornerAtItsPixelSizeOnEveryFrame)
{
    const std::vector<Size>& frames = GetParam().frames;
    osgViewer::Viewer viewer;
    viewer.setThreadingModel(osgViewer::ViewerBase::SingleThreaded);
    viewer.setSceneData(createScene().get());
    osg::ref_ptr<FrameCapture> capture = openWindow(viewer, 0, 0, frames[0].width, frames[0].height);
    ASSERT_NE(capture, nullptr);
    viewer.realize();

    for (std::size_t i = 0; i < frames.size(); ++i)
    {
        if (i > 0) resizeWindow(viewer, frames[i].width, frames[i].height);
        viewer.frame();
        osg::ref_ptr<osg::Image> image = capture->latest();
        ASSERT_EQ(image->s(), frames[i].width) << "frame " << i;
        EXPECT_EQ(panelProblem(from(*image), 0, 0), "")
            << "frame " << i << ", " << frames[i].width << "x" << frames[i].height;
    }
}

std::vector<Size> aResizeAtEveryFrame()
{
    std::vector<Size> sizes;
    for (int i = 0; i < 40; ++i) sizes.push_back({300 + 17 * i, 200 + 11 * (i % 13)});
    return sizes;
}

INSTANTIATE_TEST_SUITE_P(Windows, HUDRenderWindow, ::testing::Values(
    // Not the size of the camera's initial projection, so a frame drawn with
    // a stale projection shows.
    WindowCase{"first_frame_and_the_first_frame_after_each_resize", {{800, 600}, {1024, 576}, {500, 700}}},
    WindowCase{"a_resize_at_every_frame", aResizeAtEveryFrame()}),
    [](const auto& info) { return std::string(info.param.name); });

// Several viewports in one window, each a slave camera of one viewer.

struct ViewportCase
{
    const char* name;
    std::vector<Box> viewports;  // in a 640x480 window
};

void PrintTo(const ViewportCase& c, std::ostream* os) { *os << c.name; }

class HUDRenderViewports : public HUDRender, public ::testing::WithParamInterface<ViewportCase> {};

// Adds a slave camera to the viewer that draws into the window of a camera
// set up by openWindow, in that viewport, with the same clear colour.
osg::Camera* addSlaveInWindowOf(osgViewer::Viewer& viewer, osg::Camera* opened, const Box& viewport)
{
    osg::ref_ptr<osg::Camera> slave = new osg::Camera;
    slave->setGraphicsContext(opened->getGraphicsContext());
    slave->setViewport(new osg::Viewport(viewport.x, viewport.y, viewport.width, viewport.height));
    slave->setClearColor(opened->getClearColor());
    slave->setDrawBuffer(GL_BACK);
    slave->setReadBuffer(GL_BACK);
    viewer.addSlave(slave.get(), osg::Matrixd(), osg::Matrixd());
    return slave.get();
}

TEST_P(HUDRenderViewports, PanelIsAtEachViewportsCornerAtItsPixelSize)
{
    const std::vector<Box>& viewports = GetParam().viewports;
    osgViewer::Viewer viewer;
    viewer.setThreadingModel(osgViewer::ViewerBase::SingleThreaded);
    viewer.setSceneData(createScene().get());
    // The window and the master's eye point; the slaves take its viewport away.
    osg::ref_ptr<FrameCapture> capture = openWindow(viewer, 0, 0, 640, 480);
    ASSERT_NE(capture, nullptr);
    osg::Camera* master = viewer.getCamera();
    osg::Camera* last = nullptr;
    for (const Box& v : viewports) last = addSlaveInWindowOf(viewer, master, v);
    last->setFinalDrawCallback(capture.get());
    master->setFinalDrawCallback(nullptr);
    master->setGraphicsContext(nullptr);
    viewer.realize();

    for (int frame = 1; frame <= 2; ++frame)
    {
        viewer.frame();
        osg::ref_ptr<osg::Image> image = capture->latest();
        for (const Box& v : viewports)
        {
            EXPECT_EQ(panelProblem(from(*image), v.x, v.y), "")
                << "viewport (" << v.x << ", " << v.y << ", " << v.width << ", " << v.height << "), frame " << frame;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(SplitScreens, HUDRenderViewports, ::testing::Values(
    ViewportCase{"two_views_side_by_side", {{0, 0, 320, 480}, {320, 0, 320, 480}}},
    ViewportCase{"a_strip_on_the_right", {{360, 0, 280, 480}}},
    ViewportCase{"an_offset_in_x_and_y", {{100, 50, 400, 300}}}),
    [](const auto& info) { return std::string(info.param.name); });

// One HUD shared by two windows of different sizes, under each threading
// model, checked on every frame by the draw thread itself.

// A final draw callback that reads the panel's corner of its window back at
// every frame and counts the frames whose panel is wrong.
class PanelCheck : public osg::Camera::DrawCallback
{
    public:
        void operator()(osg::RenderInfo&) const override
        {
            constexpr int margin = 4;
            osg::ref_ptr<osg::Image> block = new osg::Image;
            block->readPixels(kPanelLeft - margin, kPanelBottom - margin, kPanelWidth + 2 * margin,
                              kPanelHeight + 2 * margin, GL_RGBA, GL_UNSIGNED_BYTE);
            const Sampler at = [&](int x, int y) {
                return pixel(*block, x - (kPanelLeft - margin), y - (kPanelBottom - margin));
            };
            ++frames;
            if (!panelProblem(at, 0, 0).empty()) ++wrong;
        }

        mutable std::atomic<int> frames{0};
        mutable std::atomic<int> wrong{0};
};

enum class Setup { CompositeViewerTwoWindows, ViewerWithTwoSlaveWindows };

struct ThreadingCase
{
    Setup setup;
    osgViewer::ViewerBase::ThreadingModel model;
};

std::string nameOf(const ThreadingCase& c)
{
    std::string name = c.setup == Setup::CompositeViewerTwoWindows ? "composite_viewer_" : "slave_windows_";
    switch (c.model)
    {
        case osgViewer::ViewerBase::SingleThreaded: return name + "SingleThreaded";
        case osgViewer::ViewerBase::CullDrawThreadPerContext: return name + "CullDrawThreadPerContext";
        case osgViewer::ViewerBase::DrawThreadPerContext: return name + "DrawThreadPerContext";
        case osgViewer::ViewerBase::CullThreadPerCameraDrawThreadPerContext:
            return name + "CullThreadPerCameraDrawThreadPerContext";
        default: return name + "AutomaticSelection";
    }
}

void PrintTo(const ThreadingCase& c, std::ostream* os) { *os << nameOf(c); }

class HUDRenderThreads : public HUDRender, public ::testing::WithParamInterface<ThreadingCase> {};

TEST_P(HUDRenderThreads, EveryViewDrawsTheSharedHUDRightOnEveryFrame)
{
    constexpr int kFrames = 400;
    const Size large[] = {{900, 640}, {700, 520}};
    const Size small[] = {{420, 300}, {360, 260}};
    osg::ref_ptr<osg::Group> scene = createScene();  // one CameraHUD, in both views
    osg::ref_ptr<PanelCheck> checks[2] = {new PanelCheck, new PanelCheck};

    std::unique_ptr<osgViewer::ViewerBase> viewer;
    if (GetParam().setup == Setup::CompositeViewerTwoWindows)
    {
        auto* composite = new osgViewer::CompositeViewer;
        viewer.reset(composite);
        for (int i = 0; i < 2; ++i)
        {
            osg::ref_ptr<osgViewer::View> view = new osgViewer::View;
            view->setSceneData(scene.get());
            const Size size = i == 0 ? large[0] : small[0];
            ASSERT_NE(openWindow(*view, i * 920, 0, size.width, size.height), nullptr);
            view->getCamera()->setFinalDrawCallback(checks[i].get());
            composite->addView(view.get());
        }
    }
    else
    {
        // A helper view opens each window; the viewer takes its camera as a slave.
        auto* single = new osgViewer::Viewer;
        viewer.reset(single);
        single->setSceneData(scene.get());
        single->getCamera()->setProjectionMatrixAsPerspective(40.0, 1.4, 0.1, 100.0);
        single->getCamera()->setViewMatrixAsLookAt(osg::Vec3d(0, -8, 2.5), osg::Vec3d(), osg::Vec3d(0, 0, 1));
        for (int i = 0; i < 2; ++i)
        {
            osg::ref_ptr<osgViewer::View> opener = new osgViewer::View;
            const Size size = i == 0 ? large[0] : small[0];
            ASSERT_NE(openWindow(*opener, i * 920, 0, size.width, size.height), nullptr);
            addSlaveInWindowOf(*single, opener->getCamera(), {0, 0, size.width, size.height})
                ->setFinalDrawCallback(checks[i].get());
            opener->getCamera()->setGraphicsContext(nullptr);
        }
    }
    viewer->setThreadingModel(GetParam().model);
    viewer->realize();

    osgViewer::ViewerBase::Contexts contexts;
    viewer->getContexts(contexts);
    ASSERT_EQ(contexts.size(), 2u);
    for (int frame = 1; frame <= kFrames; ++frame)
    {
        if (frame % 50 == 0)
        {
            // The viewer's threads stop while the windows are resized, so
            // that no window changes under a draw in flight.
            viewer->stopThreading();
            const int phase = (frame / 50) % 2;
            for (osg::GraphicsContext* context : contexts)
            {
                auto* window = static_cast<osgViewer::GraphicsWindow*>(context);
                const bool isLarge = window->getTraits()->x == 0;
                const Size size = isLarge ? large[phase] : small[phase];
                window->setWindowRectangle(window->getTraits()->x, window->getTraits()->y, size.width, size.height);
            }
            viewer->startThreading();
        }
        viewer->frame();
    }
    viewer->stopThreading();

    for (int i = 0; i < 2; ++i)
    {
        EXPECT_EQ(checks[i]->frames, kFrames) << (i == 0 ? "large" : "small") << " window";
        EXPECT_EQ(checks[i]->wrong, 0) << (i == 0 ? "large" : "small") << " window";
    }
}

std::vector<ThreadingCase> threadingCases()
{
    std::vector<ThreadingCase> cases;
    for (Setup setup : {Setup::CompositeViewerTwoWindows, Setup::ViewerWithTwoSlaveWindows})
    {
        for (auto model : {osgViewer::ViewerBase::SingleThreaded, osgViewer::ViewerBase::CullDrawThreadPerContext,
                           osgViewer::ViewerBase::DrawThreadPerContext,
                           osgViewer::ViewerBase::CullThreadPerCameraDrawThreadPerContext,
                           osgViewer::ViewerBase::AutomaticSelection})
        {
            cases.push_back({setup, model});
        }
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(ThreadingModels, HUDRenderThreads, ::testing::ValuesIn(threadingCases()),
                         [](const auto& info) { return nameOf(info.param); });

// The defaults as they are: render order POST_RENDER and a depth-only clear
// put a plain HUD over everything the scene drew.

TEST_F(HUDRender, APlainHUDWithDefaultSettingsIsDrawnOverGeometryNearerTheEyeThanAnythingElse)
{
    osgViewer::Viewer viewer;
    viewer.setThreadingModel(osgViewer::ViewerBase::SingleThreaded);
    osg::ref_ptr<FrameCapture> capture = openWindow(viewer, 0, 0, 640, 480);
    ASSERT_NE(capture, nullptr);
    // A wall just past the near plane, filling the view (the eye is at
    // (0, -8, 2.5) looking at the origin; 0.1 is the near plane).
    const osg::Vec3 eye(0, -8, 2.5f);
    const osg::Vec3 forward = osg::Vec3(0, 8, -2.5f) / osg::Vec3(0, 8, -2.5f).length();
    const osg::Vec3 side(1, 0, 0);
    const osg::Vec3 up = side ^ forward;
    osg::ref_ptr<osg::Geode> wall = new osg::Geode;
    wall->addDrawable(vorlatesting::flatQuad(eye + forward * 0.2f - side - up, side * 2, up * 2, osg::Vec4(0, 1, 0, 1)).get());

    osg::ref_ptr<CameraHUD> hud = new CameraHUD;  // nothing changed, nothing on its children
    osg::ref_ptr<osg::Geode> panel = new osg::Geode;
    panel->addDrawable(vorlatesting::flatQuad(osg::Vec3(kPanelLeft, kPanelBottom, 0), osg::Vec3(kPanelWidth, 0, 0),
                            osg::Vec3(0, kPanelHeight, 0), osg::Vec4(1, 0, 0, 1)).get());
    hud->addChild(panel.get());
    osg::ref_ptr<osg::Group> root = new osg::Group;
    root->addChild(wall.get());
    root->addChild(hud.get());
    viewer.setSceneData(root.get());
    viewer.realize();
    viewer.frame();

    osg::ref_ptr<osg::Image> image = capture->latest();
    // Lit by the viewer's default headlight, so darker than the pure colours.
    auto reddish = [](const osg::Vec4ub& c) { return c.r() >= 50 && c.g() <= 20 && c.b() <= 20; };
    auto greenish = [](const osg::Vec4ub& c) { return c.g() >= 50 && c.r() <= 20 && c.b() <= 20; };
    const int left = kPanelLeft, bottom = kPanelBottom;
    const int right = left + kPanelWidth - 1, top = bottom + kPanelHeight - 1;
    for (int y = bottom; y <= top; y += 5)
    {
        for (int x = left; x <= right; x += 5)
        {
            ASSERT_TRUE(reddish(pixel(*image, x, y))) << "panel at " << x << ", " << y << ": " << rgb(pixel(*image, x, y));
        }
    }
    for (int x : {left, right}) EXPECT_TRUE(reddish(pixel(*image, x, top))) << "top corner at " << x;
    EXPECT_TRUE(greenish(pixel(*image, right + 2, bottom + 10))) << "the wall beside the panel: "
                                                                 << rgb(pixel(*image, right + 2, bottom + 10));
    EXPECT_TRUE(greenish(pixel(*image, 320, 400))) << "the wall away from the panel: " << rgb(pixel(*image, 320, 400));
}

// Window-coordinate picks through the HUD, as osgViewer::View's
// computeIntersections makes them once it has found the camera under the
// pointer: they must meet what that camera's viewport shows, whatever was
// culled last.

// Whether a pick at that window pixel of the camera's view hits the HUD.
bool picksTheHUD(osg::Camera* camera, const osg::Node* hud, int x, int y)
{
    osg::ref_ptr<osgUtil::LineSegmentIntersector> picker =
        new osgUtil::LineSegmentIntersector(osgUtil::Intersector::WINDOW, x + 0.5, y + 0.5);
    osgUtil::IntersectionVisitor visitor(picker.get());
    camera->accept(visitor);
    for (const auto& hit : picker->getIntersections())
    {
        if (std::find(hit.nodePath.begin(), hit.nodePath.end(), hud) != hit.nodePath.end()) return true;
    }
    return false;
}

// Picks at the panel's corner pixels hit; picks one pixel outside miss. The
// panel is at its place in the viewport whose bottom-left corner is at
// (originX, originY) of the window.
void expectPicksOnThePanelOnly(osg::Camera* camera, const osg::Node* hud, const std::string& what,
                               int originX = 0, int originY = 0)
{
    SCOPED_TRACE(what);
    const int left = originX + kPanelLeft, bottom = originY + kPanelBottom;
    const int right = left + kPanelWidth - 1, top = bottom + kPanelHeight - 1;
    for (auto [x, y] : {std::pair{left, bottom}, {right, bottom}, {left, top}, {right, top}})
    {
        EXPECT_TRUE(picksTheHUD(camera, hud, x, y)) << "on the panel at " << x << ", " << y;
    }
    for (auto [x, y] : {std::pair{left - 1, bottom + 10}, {right + 1, bottom + 10}, {left + 10, bottom - 1},
                        {left + 10, top + 1}})
    {
        EXPECT_FALSE(picksTheHUD(camera, hud, x, y)) << "beside the panel at " << x << ", " << y;
    }
}

osg::ref_ptr<osg::Group> sceneWith(CameraHUD* hud)
{
    osg::ref_ptr<osg::Group> root = new osg::Group;
    root->addChild(createModel().get());
    root->addChild(hud);
    return root;
}

TEST_F(HUDRender, PicksHitThePanelBeforeTheFirstFrameRightAfterAResizeAndAfterFrames)
{
    osg::ref_ptr<CameraHUD> hud = new CameraHUD;
    hud->addChild(createOverlay().get());
    osgViewer::Viewer viewer;
    viewer.setThreadingModel(osgViewer::ViewerBase::SingleThreaded);
    viewer.setSceneData(sceneWith(hud.get()).get());
    ASSERT_NE(openWindow(viewer, 0, 0, 800, 600), nullptr);
    viewer.realize();

    expectPicksOnThePanelOnly(viewer.getCamera(), hud.get(), "800x600, before its first frame");
    viewer.frame();
    expectPicksOnThePanelOnly(viewer.getCamera(), hud.get(), "800x600, after its first frame");
    resizeWindow(viewer, 1024, 576);
    expectPicksOnThePanelOnly(viewer.getCamera(), hud.get(), "1024x576, right after the resize");
    viewer.frame();
    expectPicksOnThePanelOnly(viewer.getCamera(), hud.get(), "1024x576, after the frame that follows the resize");
}

TEST_F(HUDRender, PicksInEachHalfOfASplitScreenHitThatHalfsPanel)
{
    osg::ref_ptr<CameraHUD> hud = new CameraHUD;
    hud->addChild(createOverlay().get());
    osgViewer::Viewer viewer;
    viewer.setThreadingModel(osgViewer::ViewerBase::SingleThreaded);
    viewer.setSceneData(sceneWith(hud.get()).get());
    ASSERT_NE(openWindow(viewer, 0, 0, 640, 480), nullptr);
    osg::Camera* master = viewer.getCamera();
    const Box halves[] = {{0, 0, 400, 480}, {400, 0, 240, 480}};
    osg::Camera* slaves[2];
    for (int i = 0; i < 2; ++i) slaves[i] = addSlaveInWindowOf(viewer, master, halves[i]);
    master->setFinalDrawCallback(nullptr);
    master->setGraphicsContext(nullptr);
    viewer.realize();

    for (int frame = 0; frame <= 2; ++frame)
    {
        if (frame > 0) viewer.frame();
        for (int i = 0; i < 2; ++i)
        {
            expectPicksOnThePanelOnly(slaves[i], hud.get(),
                                      "viewport of width " + std::to_string(halves[i].width) + ", after " +
                                          std::to_string(frame) + " frames",
                                      halves[i].x, halves[i].y);
        }
    }
}

TEST_F(HUDRender, TwoWindowsSharingOneHUDPickRightBeforeAndAfterFrames)
{
    osg::ref_ptr<CameraHUD> hud = new CameraHUD;
    hud->addChild(createOverlay().get());
    osg::ref_ptr<osg::Group> scene = sceneWith(hud.get());
    osgViewer::CompositeViewer viewer;
    viewer.setThreadingModel(osgViewer::ViewerBase::SingleThreaded);
    osg::ref_ptr<osgViewer::View> views[2] = {new osgViewer::View, new osgViewer::View};
    const Size sizes[2] = {{900, 640}, {420, 300}};
    for (int i = 0; i < 2; ++i)
    {
        views[i]->setSceneData(scene.get());
        ASSERT_NE(openWindow(*views[i], i * 920, 0, sizes[i].width, sizes[i].height), nullptr);
        viewer.addView(views[i].get());
    }
    viewer.realize();

    for (int frame = 0; frame <= 2; ++frame)
    {
        if (frame > 0) viewer.frame();
        for (int i = 0; i < 2; ++i)
        {
            expectPicksOnThePanelOnly(views[i]->getCamera(), hud.get(),
                                      std::to_string(sizes[i].width) + "x" + std::to_string(sizes[i].height) +
                                          " view, after " + std::to_string(frame) + " frames");
        }
    }
}

}
