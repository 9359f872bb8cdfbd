#include <libvorlacore/CameraHUD>

#include "HUDCullCallback.h"
#include "PixelProjection.h"

#include <osg/Transform>
#include <osgUtil/IntersectionVisitor>

namespace {

// IntersectionVisitor keeps the cloning of its intersector for a new frame of
// coordinates protected, for the camera and transform nodes it visits itself;
// the HUD visits itself with a projection of its own and needs the same step.
struct IntersectorFrames : osgUtil::IntersectionVisitor
{
    static void push(osgUtil::IntersectionVisitor& iv) { (iv.*(&IntersectorFrames::push_clone))(); }
    static void pop(osgUtil::IntersectionVisitor& iv) { (iv.*(&IntersectorFrames::pop_clone))(); }
};

}

namespace kelm {
namespace libvorlacore {

CameraHUD::CameraHUD()
{
    // The HUD's own view and projection replace those of the nodes above it.
    setReferenceFrame(osg::Transform::ABSOLUTE_RF);
    // A finite stand-in for the viewport-sized projection that the first cull
    // traversal stores.
    setProjectionMatrixAsOrtho2D(0.0, 640.0, 0.0, 480.0);
    setViewMatrix(osg::Matrixd::identity());
    // Clear depth only, so the overlay lands on the scene already drawn and
    // is not hidden by the scene's depths.
    setClearMask(GL_DEPTH_BUFFER_BIT);
    setCullCallback(new HUDCullCallback);
}

CameraHUD::CameraHUD(const CameraHUD& other)
    : osg::Camera(other)
{
}

CameraHUD::~CameraHUD() = default;

void CameraHUD::accept(osg::NodeVisitor& nv)
{
    if (!nv.validNodeMask(*this)) return;
    if (nv.getVisitorType() == osg::NodeVisitor::INTERSECTION_VISITOR)
    {
        auto* iv = dynamic_cast<osgUtil::IntersectionVisitor*>(&nv);
        if (iv && intersectInViewPixels(*iv)) return;
    }
    else if (nv.getVisitorType() != osg::NodeVisitor::CULL_VISITOR)
    {
        osg::Camera::accept(nv);
        return;
    }
    // A cull reads the stored projection (OpenSceneGraph's cull visitor, as
    // it enters the camera), writes it (the cull callback) and creates the
    // camera's render-stage cache; a pick without a window reads it. All of
    // it under the camera's lock, so that threads culling one HUD for views
    // of different sizes take turns at this camera and never see a torn
    // matrix. The lock is the camera's own: it is held for its subgraph only.
    std::lock_guard<std::mutex> lock(_projectionMutex);
    osg::Camera::accept(nv);
}

bool CameraHUD::intersectInViewPixels(osgUtil::IntersectionVisitor& iv)
{
    if (getReferenceFrame() != osg::Transform::ABSOLUTE_RF) return false;
    // The window matrix is the one of the viewport the pick is made in, the
    // camera's own when it has one, as for a cull: its scale is half the
    // viewport's size.
    osg::Viewport* own = getViewport();
    if (own) iv.pushWindowMatrix(own);
    const osg::RefMatrix* window = iv.getWindowMatrix();
    const auto pixels = window ? pixelProjection(2.0 * (*window)(0, 0), 2.0 * (*window)(1, 1)) : std::nullopt;
    if (!pixels)
    {
        if (own) iv.popWindowMatrix();
        return false;
    }

    iv.pushOntoNodePath(this);
    iv.pushProjectionMatrix(new osg::RefMatrix(*pixels));
    iv.pushViewMatrix(new osg::RefMatrix(getViewMatrix()));
    iv.pushModelMatrix(new osg::RefMatrix);
    IntersectorFrames::push(iv);
    traverse(iv);
    IntersectorFrames::pop(iv);
    iv.popModelMatrix();
    iv.popViewMatrix();
    iv.popProjectionMatrix();
    if (own) iv.popWindowMatrix();
    iv.popFromNodePath();
    return true;
}

}
}
