// Two HUD cameras that share one cull callback (through the copy constructor),
// culled on two threads at once. Run under ThreadSanitizer as well.

#include "CullHarness.h"

#include <libvorlacore/CameraHUD>

#include <gtest/gtest.h>

#include <thread>

using kelm::libvorlacore::CameraHUD;

TEST(SharedCallback, TwoCamerasCulledOnTwoThreadsAtOnceEachFollowTheirOwnViewport)
{
    osg::ref_ptr<CameraHUD> first = new CameraHUD;
    osg::ref_ptr<CameraHUD> second = new CameraHUD(*first);
    ASSERT_EQ(first->getCullCallback(), second->getCullCallback());

    auto cullMany = [](CameraHUD* hud, double width, double height) {
        osg::ref_ptr<osg::Group> root = new osg::Group;
        root->addChild(hud);
        vorlatest::CullHarness harness(root.get());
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
