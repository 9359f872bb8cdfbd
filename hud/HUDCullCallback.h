#ifndef LIBVORLACORE_HUDCULLCALLBACK_H
#define LIBVORLACORE_HUDCULLCALLBACK_H

#include <osg/NodeCallback>

/** Cull callback of CameraHUD (private to libvorlacore, not exported).
 *
 *  On a cull traversal it sets the camera's projection to
 *  ortho2D(x, width, y, height) of the cull stack's current viewport, each
 *  value truncated toward zero to a 32-bit integer; then it continues the
 *  traversal, whatever the visitor. It keeps no state, so one instance may
 *  serve any number of cameras, on any number of threads, as long as each
 *  camera is culled by one traversal at a time. */
class HUDCullCallback : public osg::NodeCallback
{
    public:

        HUDCullCallback() = default;

        void operator()(osg::Node* node, osg::NodeVisitor* nv) override;

    protected:

        ~HUDCullCallback() override = default;
};

#endif
