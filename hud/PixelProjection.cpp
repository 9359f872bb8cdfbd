#include "PixelProjection.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace {

// Truncates a viewport value toward zero into the 32-bit integer range and
// gives it back as a double. Out-of-range values saturate; a value that is
// not finite gives nothing.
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

std::optional<osg::Matrixd> pixelProjection(double width, double height)
{
    const auto w = truncatedToInt32(width);
    const auto h = truncatedToInt32(height);
    if (!w || !h) return std::nullopt;
    return osg::Matrixd::ortho2D(0.0, *w, 0.0, *h);
}

