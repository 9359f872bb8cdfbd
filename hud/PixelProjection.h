#ifndef LIBVORLACORE_PIXELPROJECTION_H
#define LIBVORLACORE_PIXELPROJECTION_H

// The HUD's projection for a viewport size, shared by the cull callback
// (which draws with it) and the camera's picks (which must see the same).

#include <osg/Matrixd>

#include <optional>

/** ortho2D(0, width, 0, height) of a viewport's size, width and height
 *  truncated toward zero to 32-bit integers (out-of-range values saturate);
 *  nothing when either is not finite. */
std::optional<osg::Matrixd> pixelProjection(double width, double height);

#endif
