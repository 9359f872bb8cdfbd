#include <libvorlacore/CameraHUD>

#include "HUDCullCallback.h"

#include <osg/Transform>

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

}
}
