#include "HUDCullCallback.h"

#include <osg/Camera>
#include <osg/Matrix>
#include <osg/Viewport>
#include <osgUtil/CullVisitor>

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

namespace {

// Truncates a viewport value toward zero into the 32-bit integer range and
// gives it back as a double. Out-of-range values saturate; a value that is
// not finite gives nothing, and the projection is then left as it is.
std::optional<double> truncatedToInt32(double value)
{
    if (!std::isfinite(value)) return std::nullopt;
    constexpr double lowest = std::numeric_limits<std::int32_t>::min();
    constexpr double highest = std::numeric_limits<std::int32_t>::max();
    if (value <= lowest) return lowest;
    if (value >= highest) return highest;
    return static_cast<double>(static_cast<std::int32_t>(value));
}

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
    const auto width = viewport ? truncatedToInt32(viewport->width()) : std::nullopt;
    const auto height = viewport ? truncatedToInt32(viewport->height()) : std::nullopt;
    // The origin is not used, but a viewport whose origin is not finite is no
    // viewport to lay pixels out in.
    const bool finiteOrigin = viewport && std::isfinite(viewport->x()) && std::isfinite(viewport->y());
    if (!width || !height || !finiteOrigin)
    {
        traverse(node, nv);
        return;
    }

    // The pixels of the viewport in force, (0, 0) at its bottom-left corner,
    // whatever its origin in the window.
    const osg::Matrixd projection = osg::Matrixd::ortho2D(0.0, *width, 0.0, *height);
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
