/*
 * Culls small scenes holding a CameraHUD and checks that its projection becomes an ortho2D over
 * the viewport's width and height in whole pixels. The result is read in two places after a cull:
 * the matrix the camera stores, and the matrices a ProjectionProbe on its child records while that
 * child is culled. The two can differ in what they show, since the camera keeps one matrix while
 * the probe keeps a list. The later tests run the cull callback directly with unusual visitors, or
 * check construction, cloning and copying.
 */
#include "CullHarness.h"

#include <libvorlacore/CameraHUD>

#include <gtest/gtest.h>

#include <osg/Geode>
#include <osg/NodeVisitor>
#include <osgUtil/CullVisitor>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <ostream>

using kelm::libvorlacore::CameraHUD;
using vorlatest::CullHarness;
using vorlatest::ProjectionProbe;

namespace {

// Both structs are filled by position from brace lists; Ortho follows the argument order of
// ortho2D.
struct Viewport { double x, y, width, height; };
struct Ortho { double left, right, bottom, top; };

// The very bits of OpenSceneGraph's own ortho2D, the sign of a zero included.
void expectOrtho(const osg::Matrixd& actual, const Ortho& o)
{
    const osg::Matrixd expected = osg::Matrixd::ortho2D(o.left, o.right, o.bottom, o.top);
    // Comparing bits tells 0.0 from -0.0, which == would call equal. EXPECT rather than ASSERT
    // lets one run report each element that differs.
    for (int i = 0; i < 16; ++i)
    {
        std::uint64_t got = 0;
        std::uint64_t wanted = 0;
        std::memcpy(&got, actual.ptr() + i, sizeof got);
        std::memcpy(&wanted, expected.ptr() + i, sizeof wanted);
        EXPECT_EQ(got, wanted) << "element " << i << ": " << actual.ptr()[i] << " instead of " << expected.ptr()[i];
    }
}

// A HUD under a plain group, with one probed child; culled for real.
class HUDCull : public ::testing::Test
{
    protected:

        // The child geode has nothing to draw; it is there to carry the probe, whose callback runs
        // below the HUD and so sees the projection in force there.
        HUDCull()
            : hud(new CameraHUD), probe(new ProjectionProbe), root(new osg::Group)
        {
            osg::ref_ptr<osg::Geode> child = new osg::Geode;
            child->setCullCallback(probe.get());
            hud->addChild(child.get());
            root->addChild(hud.get());
        }

        // GoogleTest builds a new fixture for each test, so no projection or probe record carries
        // over from one test to another.
        osg::ref_ptr<CameraHUD> hud;
        osg::ref_ptr<ProjectionProbe> probe;
        osg::ref_ptr<osg::Group> root;
};

struct ViewportCase { Viewport viewport; Ortho ortho; };

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ViewportCase; without it a failing case would be printed as raw bytes.
void PrintTo(const ViewportCase& c, std::ostream* os)
{
    *os << "viewport(" << c.viewport.x << ", " << c.viewport.y << ", " << c.viewport.width << ", "
        << c.viewport.height << ") -> ortho2D(" << c.ortho.left << ", " << c.ortho.right << ", "
        << c.ortho.bottom << ", " << c.ortho.top << ")";
}

class HUDCullViewport : public HUDCull, public ::testing::WithParamInterface<ViewportCase> {};

TEST_P(HUDCullViewport, StoresAndDrawsWithTheTruncatedViewportExtent)
{
    const ViewportCase& c = GetParam();
    CullHarness harness(root.get());
    harness.cull(c.viewport.x, c.viewport.y, c.viewport.width, c.viewport.height);

    expectOrtho(hud->getProjectionMatrix(), c.ortho);
    // ASSERT, because back() on an empty list is undefined. The count also shows that one cull
    // reaches the child once.
    ASSERT_EQ(probe->seen.size(), 1u);
    expectOrtho(probe->seen.back(), c.ortho);
}

// A double holds each 32-bit integer exactly, so these limits are not rounded.
constexpr double int32Max = std::numeric_limits<std::int32_t>::max();
constexpr double int32Min = std::numeric_limits<std::int32_t>::min();

// Width and height alone decide the result: 640.9 becomes 640, -320.7 becomes -320 where flooring
// would give -321, and 5e9 becomes 2147483647. The x of -1e12 in the fifth case changes nothing.
INSTANTIATE_TEST_SUITE_P(Viewports, HUDCullViewport, ::testing::Values(
    ViewportCase{{0, 0, 800, 600}, {0, 800, 0, 600}},
    // The viewport's own pixels, whatever its origin in the window.
    ViewportCase{{10, 20, 800, 600}, {0, 800, 0, 600}},
    ViewportCase{{0, 0, 640.9, 480.5}, {0, 640, 0, 480}},
    // Truncation toward zero, not flooring.
    ViewportCase{{-0.7, -1.5, -320.7, 240.2}, {0, -320, 0, 240}},
    // Values past the 32-bit range saturate.
    ViewportCase{{-1e12, 0, 1e12, 5e9}, {0, int32Max, 0, int32Max}},
    ViewportCase{{0, 0, -1e12, 240}, {0, int32Min, 0, 240}}));

// The stored matrix shows just the latest cull, so the probe's list is what proves the timing: a
// HUD one cull behind would still record 1280 x 1024 in seen[1].
TEST_F(HUDCull, FollowsAViewportChangeOnTheVeryNextCull)
{
    CullHarness harness(root.get());
    harness.cull(0, 0, 1280, 1024);
    harness.cull(0, 0, 640, 480);

    expectOrtho(hud->getProjectionMatrix(), {0, 640, 0, 480});
    ASSERT_EQ(probe->seen.size(), 2u);
    expectOrtho(probe->seen[0], {0, 1280, 0, 1024});
    expectOrtho(probe->seen[1], {0, 640, 0, 480});
}

TEST_F(HUDCull, ZeroWidthViewportFailsNothingAndIsReplacedByTheNextProperOne)
{
    CullHarness harness(root.get());
    harness.cull(0, 0, 0, 600);
    // A viewport of no width lays out no pixels: ortho2D over zero width, whose scale is
    // infinite. Nothing fails, and the next proper viewport replaces it.
    EXPECT_FALSE(std::isfinite(hud->getProjectionMatrix()(0, 0)));

    harness.cull(0, 0, 800, 600);
    expectOrtho(hud->getProjectionMatrix(), {0, 800, 0, 600});
    expectOrtho(probe->seen.back(), {0, 800, 0, 600});
}

// Unlike 5e9, which saturates, NaN and infinity are not turned into an extent: the 800 x 600
// matrix stays. The three probe records show that the children are still culled each time.
TEST_F(HUDCull, NonFiniteViewportValueLeavesTheProjectionAsItWas)
{
    CullHarness harness(root.get());
    harness.cull(0, 0, 800, 600);
    harness.cull(0, 0, std::numeric_limits<double>::quiet_NaN(), 600);
    expectOrtho(hud->getProjectionMatrix(), {0, 800, 0, 600});
    harness.cull(0, 0, 800, std::numeric_limits<double>::infinity());
    expectOrtho(hud->getProjectionMatrix(), {0, 800, 0, 600});
    EXPECT_EQ(probe->seen.size(), 3u);
}

TEST_F(HUDCull, TwoViewsOfDifferentSizesEachDrawWithTheirOwnExtent)
{
    CullHarness wide(root.get());
    CullHarness narrow(root.get());
    // Alternating the views makes each cull follow one of the other size, so a matrix left over
    // from the other view would show. The checks read the probe, as both views share the camera's
    // one stored matrix.
    for (int frame = 0; frame < 3; ++frame)
    {
        wide.cull(0, 0, 1024, 576);
        expectOrtho(probe->seen.back(), {0, 1024, 0, 576});
        narrow.cull(0, 0, 320, 200);
        expectOrtho(probe->seen.back(), {0, 320, 0, 200});
    }
}

TEST_F(HUDCull, LeavesTheVisitorAsFoundForTheNodesAfterIt)
{
    osg::ref_ptr<ProjectionProbe> after = new ProjectionProbe;
    osg::ref_ptr<osg::Geode> sibling = new osg::Geode;
    sibling->setCullCallback(after.get());
    // A group traverses its children in order, so the sibling must be added after the HUD to be
    // culled once the HUD is done.
    root->addChild(sibling.get());

    CullHarness harness(root.get());
    harness.cull(0, 0, 800, 600);
    ASSERT_EQ(after->seen.size(), 1u);
    // The sibling sees the view's own projection again, so the HUD's has been taken off the
    // visitor.
    EXPECT_EQ(after->seen[0], harness.view()->getProjectionMatrix());
}

// Counts the children that a traversal reaches.
class CountingVisitor : public osg::NodeVisitor
{
    public:
        CountingVisitor() : osg::NodeVisitor(TRAVERSE_ALL_CHILDREN) {}
        // Does not traverse further, which is enough here as the geode is a leaf.
        void apply(osg::Geode&) override { ++reached; }
        int reached = 0;
};

TEST_F(HUDCull, AnotherVisitorLeavesTheProjectionAloneAndStillReachesTheChildren)
{
    const osg::Matrixd before = hud->getProjectionMatrix();
    CountingVisitor visitor;
    // Running the callback by hand puts a visitor that is no CullVisitor through it; the count of
    // 1 below shows that it still passes the traversal on, and just once.
    hud->getCullCallback()->run(hud.get(), &visitor);

    EXPECT_EQ(hud->getProjectionMatrix(), before);
    EXPECT_EQ(visitor.reached, 1);
}

TEST(CameraHUD, ACullVisitorWithoutViewportLeavesTheProjectionAlone)
{
    osg::ref_ptr<CameraHUD> hud = new CameraHUD;
    const osg::Matrixd before = hud->getProjectionMatrix();
    osg::ref_ptr<osgUtil::CullVisitor> cv = new osgUtil::CullVisitor;
    // Confirms the precondition: a new CullVisitor has had no viewport pushed.
    ASSERT_EQ(cv->getViewport(), nullptr);
    hud->getCullCallback()->run(hud.get(), cv.get());

    EXPECT_EQ(hud->getProjectionMatrix(), before);
}

TEST(CameraHUD, IsBuiltReadyForUse)
{
    osg::ref_ptr<CameraHUD> hud = new CameraHUD;
    EXPECT_EQ(hud->getReferenceFrame(), osg::Transform::ABSOLUTE_RF);
    EXPECT_EQ(hud->getViewMatrix(), osg::Matrixd::identity());
    EXPECT_EQ(hud->getClearMask(), static_cast<GLbitfield>(GL_DEPTH_BUFFER_BIT));
    EXPECT_NE(hud->getCullCallback(), nullptr);
    // The stored projection is finite before any cull.
    for (int i = 0; i < 16; ++i) EXPECT_TRUE(std::isfinite(hud->getProjectionMatrix().ptr()[i]));
    // Until the first cull the projection stands for 640 x 480 pixels.
    expectOrtho(hud->getProjectionMatrix(), {0, 640, 0, 480});
    // Every other setting stays osg::Camera's.
    osg::ref_ptr<osg::Camera> plain = new osg::Camera;
    EXPECT_EQ(hud->getRenderOrder(), plain->getRenderOrder());
    EXPECT_EQ(hud->getViewport(), nullptr);
    EXPECT_EQ(hud->getClearColor(), plain->getClearColor());
}

TEST(CameraHUD, KeepsTheIdentityOfAnOsgCamera)
{
    osg::ref_ptr<CameraHUD> hud = new CameraHUD;
    osg::ref_ptr<osg::Camera> plain = new osg::Camera;
    EXPECT_STREQ(hud->className(), plain->className());
    EXPECT_STREQ(hud->libraryName(), plain->libraryName());

    osg::ref_ptr<osg::Object> clone = hud->clone(osg::CopyOp::SHALLOW_COPY);
    EXPECT_NE(dynamic_cast<osg::Camera*>(clone.get()), nullptr);
    // Cloning yields a plain osg::Camera; a copy that is still a CameraHUD comes from the copy
    // constructor, as in the next test.
    EXPECT_EQ(dynamic_cast<CameraHUD*>(clone.get()), nullptr);
}

TEST(CameraHUD, CopySharesTheCallbackAndCopiesTheSettings)
{
    osg::ref_ptr<CameraHUD> hud = new CameraHUD;
    osg::ref_ptr<osg::Group> root = new osg::Group;
    root->addChild(hud.get());
    // The cull moves the projection off its initial 640 x 480, so a copy that merely started
    // afresh would fail the comparison below.
    CullHarness(root.get()).cull(5, 6, 300, 200);

    osg::ref_ptr<CameraHUD> copy = new CameraHUD(*hud);
    EXPECT_EQ(copy->getReferenceFrame(), osg::Transform::ABSOLUTE_RF);
    EXPECT_EQ(copy->getProjectionMatrix(), hud->getProjectionMatrix());
    EXPECT_EQ(copy->getViewMatrix(), hud->getViewMatrix());
    EXPECT_EQ(copy->getClearMask(), static_cast<GLbitfield>(GL_DEPTH_BUFFER_BIT));
    EXPECT_EQ(copy->getCullCallback(), hud->getCullCallback());

    // The shared callback outlives the original.
    osg::observer_ptr<osg::Callback> callback = hud->getCullCallback();
    // The root goes first because it also holds the HUD; clearing hud alone would not destroy the
    // camera. The observer_ptr owns nothing, so the callback lives exactly as long as the copy
    // still refers to it.
    root = nullptr;
    hud = nullptr;
    ASSERT_TRUE(callback.valid());
    copy = nullptr;
    EXPECT_FALSE(callback.valid());
}

}
