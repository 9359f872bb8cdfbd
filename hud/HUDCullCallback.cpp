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

}

void HUDCullCallback::operator()(osg::Node* node, osg::NodeVisitor* nv)
{
    auto* cv = dynamic_cast<osgUtil::CullVisitor*>(nv);
    const osg::Viewport* viewport = cv ? cv->getViewport() : nullptr;
    if (!viewport)
    {
        traverse(node, nv);
        return;
    }

    const auto x = truncatedToInt32(viewport->x());
    const auto y = truncatedToInt32(viewport->y());
    const auto width = truncatedToInt32(viewport->width());
    const auto height = truncatedToInt32(viewport->height());
    auto* camera = static_cast<osg::Camera*>(node);
    if (x && y && width && height)
    {
        camera->setProjectionMatrixAsOrtho2D(*x, *width, *y, *height);
    }

    // The cull visitor pushed the camera's projection before calling us, so
    // on the first frame, after a resize, or in a second view of another size
    // the children would be drawn with the projection stored before. Draw
    // them with the one just stored instead, and leave the visitor as found;
    // popProjectionMatrix also clamps near and far as for the camera's own.
    const osg::RefMatrix* inForce = cv->getProjectionMatrix();
    const bool stale = camera->getReferenceFrame() == osg::Transform::ABSOLUTE_RF &&
                       inForce && *inForce != camera->getProjectionMatrix();
    if (!stale)
    {
        traverse(node, nv);
        return;
    }
    cv->pushProjectionMatrix(new osg::RefMatrix(camera->getProjectionMatrix()));
    traverse(node, nv);
    cv->popProjectionMatrix();
}
