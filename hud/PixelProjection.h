#ifndef LIBVORLACORE_PIXELPROJECTION_H
#define LIBVORLACORE_PIXELPROJECTION_H

// The HUD's projection for a viewport size, shared by the cull callback
// (which draws with it) and the camera's picks (which must see the same),
// and the compare both use. Inline: the cull callback runs at every cull.

#include <osg/Matrixd>

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

/** Truncates a viewport value toward zero into the 32-bit integer range and
 *  gives it back as a double. Out-of-range values saturate; a value that is
 *  not finite gives nothing. */
inline std::optional<double> truncatedToInt32(double value)
{
    if (!std::isfinite(value)) return std::nullopt;
    constexpr double lowest = std::numeric_limits<std::int32_t>::min();
    constexpr double highest = std::numeric_limits<std::int32_t>::max();
    if (value <= lowest) return lowest;
    if (value >= highest) return highest;
    return static_cast<double>(static_cast<std::int32_t>(value));
}

/** ortho2D(0, width, 0, height) of a viewport's size, width and height
 *  truncated toward zero to 32-bit integers (out-of-range values saturate);
 *  nothing when either is not finite. The terms are computed as
 *  osg::Matrixd::makeOrtho computes them for near -1 and far 1, so the
 *  result is that matrix to the bit. */
inline std::optional<osg::Matrixd> pixelProjection(double width, double height)
{
    const auto w = truncatedToInt32(width);
    const auto h = truncatedToInt32(height);
    if (!w || !h) return std::nullopt;
    const double right = *w;
    const double top = *h;
    const double terms[16] = {2.0 / right, 0.0, 0.0, 0.0,
                              0.0, 2.0 / top, 0.0, 0.0,
                              0.0, 0.0, -2.0 / 2.0, 0.0,
                              -right / right, -top / top, -(1.0 + -1.0) / 2.0, 1.0};
    return osg::Matrixd(terms);
}

/** Whether two matrices hold the same values, inline and stopping at the
 *  first difference; the scale terms, the ones a new viewport changes, first. */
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

#endif
