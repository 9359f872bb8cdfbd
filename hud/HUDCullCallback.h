#ifndef LIBVORLACORE_HUDCULLCALLBACK_H
#define LIBVORLACORE_HUDCULLCALLBACK_H

#include <osg/NodeCallback>

/** Cull callback of CameraHUD (private to libvorlacore, not exported).
 *
 *  On a cull traversal it builds ortho2D(0, width, 0, height) of the cull
 *  stack's current viewport, width and height truncated toward zero to
 *  32-bit integers, stores it on the camera and draws the children with it;
 *  then it continues the traversal, whatever the visitor. On a CameraHUD it
 *  makes the store under the camera's lock, which the camera took as the
 *  cull entered it, and lets the lock go before the children are culled. It
 *  keeps no state and never reads the stored projection back, so one
 *  instance may serve any number of cameras, and each traversal draws with
 *  its own viewport's projection. */
class HUDCullCallback : public osg::NodeCallback
{
    public:

        HUDCullCallback() = default;

        void operator()(osg::Node* node, osg::NodeVisitor* nv) override;

    protected:

        ~HUDCullCallback() override = default;
};

#endif
