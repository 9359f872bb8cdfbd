// HUD cameras culled and picked on several threads at once, as the viewers'
// multi-window threading models do. Run under ThreadSanitizer as well, where
// any race on what a camera stores fails the run.

#include "CullHarness.h"

#include <libvorlacore/CameraHUD>

#include <gtest/gtest.h>

#include <osg/Geode>
#include <osg/Geometry>
#include <osg/Viewport>
#include <osgUtil/IntersectionVisitor>
#include <osgUtil/LineSegmentIntersector>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <future>
#include <mutex>
#include <thread>

using kelm::libvorlacore::CameraHUD;
using vorlatest::CullHarness;

namespace {

// Checks, at each cull, that the projection in force is the pixel extent of
// the viewport in force; safe to call from several cull threads at once.
class ViewportMatchProbe : public osg::NodeCallback
{
    public:
        void operator()(osg::Node* node, osg::NodeVisitor* nv) override
        {
            auto* cv = static_cast<osgUtil::CullVisitor*>(nv);
            const osg::Viewport* v = cv->getViewport();
            if (*cv->getProjectionMatrix() != osg::Matrixd::ortho2D(0, v->width(), 0, v->height())) ++mismatches;
            ++culls;
            traverse(node, nv);
        }
        std::atomic<int> culls{0};
        std::atomic<int> mismatches{0};
};

// A panel of 100 x 50 pixels, 20 pixels from the bottom-left corner.
osg::ref_ptr<osg::Geode> panel()
{
    osg::ref_ptr<osg::Geode> geode = new osg::Geode;
    geode->addDrawable(osg::createTexturedQuadGeometry(osg::Vec3(20, 20, 0), osg::Vec3(100, 0, 0), osg::Vec3(0, 50, 0)));
    return geode;
}

// Whether a window-coordinate pick at that pixel of the view meets the panel.
bool picks(osg::Camera* view, double x, double y)
{
    osg::ref_ptr<osgUtil::LineSegmentIntersector> picker =
        new osgUtil::LineSegmentIntersector(osgUtil::Intersector::WINDOW, x, y);
    osgUtil::IntersectionVisitor visitor(picker.get());
    view->accept(visitor);
    return picker->containsIntersections();
}

// Runs the body on a thread of its own and ends the whole test program when
// it has not returned in time: a deadlocked thread can be neither joined nor
// left behind.
void finishesWithin(std::chrono::seconds limit, const char* what, std::function<void()> body)
{
    std::packaged_task<void()> task(std::move(body));
    std::future<void> done = task.get_future();
    std::thread runner(std::move(task));
    if (done.wait_for(limit) != std::future_status::ready)
    {
        std::fprintf(stderr, "%s did not return within %lld s: deadlocked\n", what,
                     static_cast<long long>(limit.count()));
        std::_Exit(1);
    }
    runner.join();
    done.get();
}

// A cull callback that runs an action on the child's cull, then culls on.
class OnCull : public osg::NodeCallback
{
    public:
        explicit OnCull(std::function<void()> action) : _action(std::move(action)) {}
        void operator()(osg::Node* node, osg::NodeVisitor* nv) override
        {
            _action();
            traverse(node, nv);
        }
    private:
        std::function<void()> _action;
};

}

TEST(SharedCallback, TwoCamerasCulledOnTwoThreadsAtOnceEachFollowTheirOwnViewport)
{
    osg::ref_ptr<CameraHUD> first = new CameraHUD;
    osg::ref_ptr<CameraHUD> second = new CameraHUD(*first);
    ASSERT_EQ(first->getCullCallback(), second->getCullCallback());

    auto cullMany = [](CameraHUD* hud, double width, double height) {
        osg::ref_ptr<osg::Group> root = new osg::Group;
        root->addChild(hud);
        CullHarness harness(root.get());
        for (int i = 0; i < 500; ++i)
        {
            harness.cull(0, 0, width + i % 7, height);
        }
    };
    std::thread a(cullMany, first.get(), 800, 600);
    std::thread b(cullMany, second.get(), 320, 240);
    a.join();
    b.join();

    EXPECT_EQ(first->getProjectionMatrix(), osg::Matrixd::ortho2D(0, 800 + 499 % 7, 0, 600));
    EXPECT_EQ(second->getProjectionMatrix(), osg::Matrixd::ortho2D(0, 320 + 499 % 7, 0, 240));
}

// One HUD shared by views of different sizes, culled on a thread per view
// from its very first cull, and picked in a third thread meanwhile: each
// cull draws with its own view's projection, each pick meets the panel in
// its view's pixels, and what the camera stores is one whole view's matrix.
TEST(HUDThreads, OneCameraCulledByTwoThreadsAndPickedByAThirdIsRightForEveryView)
{
    osg::ref_ptr<CameraHUD> hud = new CameraHUD;
    osg::ref_ptr<ViewportMatchProbe> probe = new ViewportMatchProbe;
    osg::ref_ptr<osg::Geode> child = panel();
    child->setCullCallback(probe.get());
    hud->addChild(child.get());
    osg::ref_ptr<osg::Group> root = new osg::Group;
    root->addChild(hud.get());

    // The picking view: a camera of a 420 x 300 window above the same scene.
    osg::ref_ptr<osg::Camera> pickView = new osg::Camera;
    pickView->setViewport(new osg::Viewport(0, 0, 420, 300));
    pickView->addChild(root.get());

    CullHarness large(root.get());
    CullHarness small(root.get());
    constexpr int kCulls = 2000;
    std::atomic<bool> culling{true};
    std::atomic<int> wrongPicks{0};
    std::atomic<int> pickCount{0};
    std::thread a([&] { for (int i = 0; i < kCulls; ++i) large.cull(0, 0, 900, 640); });
    std::thread b([&] { for (int i = 0; i < kCulls; ++i) small.cull(0, 0, 420, 300); });
    std::thread c([&] {
        while (culling)
        {
            // Inside the panel's corners, and just outside them.
            if (!picks(pickView.get(), 20.5, 20.5) || !picks(pickView.get(), 119.5, 69.5)) ++wrongPicks;
            if (picks(pickView.get(), 19.5, 20.5) || picks(pickView.get(), 120.5, 69.5)) ++wrongPicks;
            ++pickCount;
        }
    });
    a.join();
    b.join();
    culling = false;
    c.join();

    EXPECT_EQ(probe->culls, 2 * kCulls);
    EXPECT_EQ(probe->mismatches, 0);
    EXPECT_GT(pickCount, 0);
    EXPECT_EQ(wrongPicks, 0);
    const osg::Matrixd stored = hud->getProjectionMatrix();
    EXPECT_TRUE(stored == osg::Matrixd::ortho2D(0, 900, 0, 640) || stored == osg::Matrixd::ortho2D(0, 420, 0, 300));
}

// Picks in any frame go through while the HUD's children are culled: from a
// child's own cull callback on the culling thread, and from another thread
// that holds a lock the child's cull is waiting for.
TEST(HUDThreads, APickDuringTheCullOfTheHUDsChildrenReturns)
{
    osg::ref_ptr<CameraHUD> hud = new CameraHUD;
    osg::ref_ptr<osg::Geode> child = panel();
    hud->addChild(child.get());
    osg::ref_ptr<osg::Group> root = new osg::Group;
    root->addChild(hud.get());
    // A pick in MODEL coordinates, a LineSegmentIntersector's default: it
    // meets the panel (pixels 20..120 x 20..70) at the panel's own x and y.
    CullHarness harness(root.get());
    harness.cull(0, 0, 200, 100);
    const osg::Vec3d start(50, 40, -1);
    const osg::Vec3d end(50, 40, 1);
    auto pickFromRoot = [&] {
        osg::ref_ptr<osgUtil::LineSegmentIntersector> picker = new osgUtil::LineSegmentIntersector(start, end);
        osgUtil::IntersectionVisitor visitor(picker.get());
        root->accept(visitor);
        return picker->containsIntersections();
    };
    ASSERT_TRUE(pickFromRoot());

    bool pickedInOwnCull = false;
    child->setCullCallback(new OnCull([&] { pickedInOwnCull = pickFromRoot(); }));
    finishesWithin(std::chrono::seconds(20), "a pick from the child's own cull callback",
                   [&] { harness.cull(0, 0, 200, 100); });
    EXPECT_TRUE(pickedInOwnCull);

    // The other thread holds the application's lock and picks once the cull
    // waits for that lock inside the child's cull.
    std::mutex application;
    std::mutex stateMutex;
    std::condition_variable changed;
    bool cullWaits = false;
    child->setCullCallback(new OnCull([&] {
        {
            std::lock_guard<std::mutex> lock(stateMutex);
            cullWaits = true;
        }
        changed.notify_all();
        std::lock_guard<std::mutex> lock(application);
    }));
    bool pickedMeanwhile = false;
    finishesWithin(std::chrono::seconds(20), "a cull and a pick of another thread holding the application's lock", [&] {
        std::unique_lock<std::mutex> held(application);
        std::thread culling([&] { harness.cull(0, 0, 200, 100); });
        {
            std::unique_lock<std::mutex> lock(stateMutex);
            changed.wait(lock, [&] { return cullWaits; });
        }
        pickedMeanwhile = pickFromRoot();
        held.unlock();
        culling.join();
    });
    EXPECT_TRUE(pickedMeanwhile);
}
