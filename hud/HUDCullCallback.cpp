#include "HUDCullCallback.h"

#include "PixelProjection.h"

#include <osg/Camera>
#include <osg/Matrix>
#include <osg/Viewport>
#include <osgUtil/CullVisitor>

#include <cmath>

namespace {

// Whether two matrices hold the same values, inline and stopping at the first
// difference. The scale terms, the ones a new viewport changes, come first.
inline bool sameMatrix(const osg::Matrixd& a, const osg::Matrixd& b)
{
    const double* x = a.ptr();
    const double* y = b.ptr();
    if (x[0] != y[0] || x[5] != y[5]) return false;
    for (int i = 1; i < 16; ++i)
    {
        if (i != 5 && x[i] != y[i]) return false;
    }
    return true;
}

}

void HUDCullCallback::operator()(osg::Node* node, osg::NodeVisitor* nv)
{
    auto* cv = dynamic_cast<osgUtil::CullVisitor*>(nv);
    const osg::Viewport* viewport = cv ? cv->getViewport() : nullptr;
    // The origin is not used, but a viewport whose origin is not finite is no
    // viewport to lay pixels out in.
    const bool finiteOrigin = viewport && std::isfinite(viewport->x()) && std::isfinite(viewport->y());
    const auto pixels = finiteOrigin ? pixelProjection(viewport->width(), viewport->height()) : std::nullopt;
    if (!pixels)
    {
        traverse(node, nv);
        return;
    }

    // The pixels of the viewport in force, (0, 0) at its bottom-left corner,
    // whatever its origin in the window. A CameraHUD holds its own lock
    // around the whole cull of itself, so this store never races another
    // thread's cull of the same camera.
    const osg::Matrixd& projection = *pixels;
    auto* camera = static_cast<osg::Camera*>(node);
    camera->setProjectionMatrix(projection);

    // The cull visitor pushed the camera's stored projection before calling
    // us: the one stored before this cull, or, when another thread culls the
    // same camera for a view of another size, the one it has just stored.
    // Draw the children with this traversal's own projection instead, never
    // read back from the camera, and leave the visitor as found;
    // popProjectionMatrix also clamps near and far as for the camera's own.
    const osg::RefMatrix* inForce = cv->getProjectionMatrix();
    const bool stale = camera->getReferenceFrame() == osg::Transform::ABSOLUTE_RF && inForce &&
                       !sameMatrix(*inForce, projection);
    if (!stale)
    {
        traverse(node, nv);
        return;
    }
    cv->pushProjectionMatrix(new osg::RefMatrix(projection));
    traverse(node, nv);
    cv->popProjectionMatrix();
}
