#include "HUDCullCallback.h"

#include "CullLock.h"
#include "PixelProjection.h"

#include <osg/Camera>
#include <osg/Matrix>
#include <osg/Viewport>
#include <osgUtil/CullVisitor>

#include <cmath>

void HUDCullCallback::operator()(osg::Node* node, osg::NodeVisitor* nv)
{
    osgUtil::CullVisitor* cv = nv->asCullVisitor();
    const osg::Viewport* viewport = cv ? cv->getViewport() : nullptr;
    // The origin is not used, but a viewport whose origin is not finite is no
    // viewport to lay pixels out in.
    const bool finiteOrigin = viewport && std::isfinite(viewport->x()) && std::isfinite(viewport->y());
    const auto pixels = finiteOrigin ? pixelProjection(viewport->width(), viewport->height()) : std::nullopt;
    osg::Camera* camera = node->asCamera();
    if (!camera)
    {
        // Only a CameraHUD installs this callback; on any other node it lays out nothing.
        traverse(node, nv);
        return;
    }
    if (!pixels)
    {
        // Nothing to store; a CameraHUD's lock is let go all the same.
        storeCullProjection(*camera, nullptr, false);
        traverse(node, nv);
        return;
    }

    // The pixels of the viewport in force, (0, 0) at its bottom-left corner,
    // whatever its origin in the window. The cull visitor pushed the camera's
    // stored projection before calling us, read under the camera's lock: the
    // one stored before this cull, or, when another thread culls the same
    // camera for a view of another size, the one it has just stored. Draw
    // the children with this traversal's own projection, never read back from
    // the camera, and leave the visitor as found; popProjectionMatrix also
    // clamps near and far as for the camera's own. In the camera's absolute
    // frame what the visitor pushed is the stored projection itself, so when
    // it is this one already nothing is stored.
    const osg::Matrixd& projection = *pixels;
    const osg::RefMatrix* inForce = cv->getProjectionMatrix();
    const bool absolute = camera->getReferenceFrame() == osg::Transform::ABSOLUTE_RF && inForce;
    const bool stale = absolute && !sameMatrix(*inForce, projection);
    storeCullProjection(*camera, &projection, absolute && !stale);
    if (!stale)
    {
        traverse(node, nv);
        return;
    }
    cv->pushProjectionMatrix(new osg::RefMatrix(projection));
    traverse(node, nv);
    cv->popProjectionMatrix();
}
