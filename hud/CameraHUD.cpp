#include <libvorlacore/CameraHUD>

#include "CullLock.h"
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

// A cull of a CameraHUD on this thread that holds the camera's lock, from
// the moment the cull visitor enters the camera until the cull callback has
// stored the projection (or, when the callback never runs, until the cull of
// the camera ends). Nested HUDs each have their own; the outer one has let
// go of its lock by the time its children, the inner HUD among them, are
// culled.
struct HeldCull
{
    HeldCull(const osg::Camera* camera, std::mutex& mutex)
        : camera(camera), mutex(mutex), slot(current), outer(slot)
    {
        mutex.lock();
        slot = this;
    }
    ~HeldCull()
    {
        if (held) mutex.unlock();
        slot = outer;
    }
    HeldCull(const HeldCull&) = delete;
    HeldCull& operator=(const HeldCull&) = delete;

    const osg::Camera* camera;
    std::mutex& mutex;
    HeldCull*& slot;  // this thread's, looked up once
    HeldCull* outer;
    bool held = true;

    static thread_local HeldCull* current;
};

thread_local HeldCull* HeldCull::current = nullptr;

}

void storeCullProjection(osg::Camera& camera, const osg::Matrixd* projection, bool stored)
{
    if (projection && !stored && !sameMatrix(camera.getProjectionMatrix(), *projection))
    {
        camera.setProjectionMatrix(*projection);
    }
    HeldCull* cull = HeldCull::current;
    if (cull && cull->camera == &camera && cull->held)
    {
        cull->held = false;
        cull->mutex.unlock();
    }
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
    if (nv.getVisitorType() != osg::NodeVisitor::CULL_VISITOR)
    {
        if (osgUtil::IntersectionVisitor* iv = nv.asIntersectionVisitor()) intersect(*iv);
        else osg::Camera::accept(nv);
        return;
    }
    // OpenSceneGraph's cull visitor reads the stored projection as it enters
    // the camera and may create the camera's render-stage cache; the cull
    // callback then writes the projection. Threads culling this camera for
    // views of different sizes take turns over these steps only: the
    // callback lets the lock go before the children are culled.
    HeldCull cull(this, _projectionMutex);
    osg::Camera::accept(nv);
}

void CameraHUD::intersect(osgUtil::IntersectionVisitor& iv)
{
    // The window matrix is the one of the viewport the pick is made in, the
    // camera's own when it has one, as for a cull: its scale is half the
    // viewport's size. A pick that has one meets the children in that
    // viewport's pixels; any other reads the stored projection, a whole
    // matrix taken under the lock.
    osg::Viewport* own = getViewport();
    if (own) iv.pushWindowMatrix(own);
    const osg::RefMatrix* window = iv.getWindowMatrix();
    const bool absolute = getReferenceFrame() == osg::Transform::ABSOLUTE_RF;
    const auto pixels =
        absolute && window ? pixelProjection(2.0 * (*window)(0, 0), 2.0 * (*window)(1, 1)) : std::nullopt;
    osg::Matrixd projection;
    if (pixels)
    {
        projection = *pixels;
    }
    else
    {
        std::lock_guard<std::mutex> lock(_projectionMutex);
        projection = getProjectionMatrix();
    }

    // From here on what osgUtil::IntersectionVisitor does for any camera,
    // with that projection.
    osg::ref_ptr<osg::RefMatrix> inner;
    osg::ref_ptr<osg::RefMatrix> view;
    osg::ref_ptr<osg::RefMatrix> model;
    if (!absolute && iv.getProjectionMatrix() && iv.getViewMatrix() && iv.getModelMatrix())
    {
        if (getTransformOrder() == osg::Camera::POST_MULTIPLY)
        {
            inner = new osg::RefMatrix(*iv.getProjectionMatrix() * projection);
            view = new osg::RefMatrix(*iv.getViewMatrix() * getViewMatrix());
            model = new osg::RefMatrix(*iv.getModelMatrix());
        }
        else
        {
            inner = new osg::RefMatrix(projection * *iv.getProjectionMatrix());
            view = new osg::RefMatrix(*iv.getViewMatrix());
            model = new osg::RefMatrix(getViewMatrix() * *iv.getModelMatrix());
        }
    }
    else
    {
        inner = new osg::RefMatrix(projection);
        view = new osg::RefMatrix(getViewMatrix());
        model = new osg::RefMatrix;
    }
    iv.pushOntoNodePath(this);
    iv.pushProjectionMatrix(inner.get());
    iv.pushViewMatrix(view.get());
    iv.pushModelMatrix(model.get());
    IntersectorFrames::push(iv);
    traverse(iv);
    IntersectorFrames::pop(iv);
    iv.popModelMatrix();
    iv.popViewMatrix();
    iv.popProjectionMatrix();
    if (own) iv.popWindowMatrix();
    iv.popFromNodePath();
}

}
}
