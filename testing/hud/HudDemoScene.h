#ifndef VORLA_EXAMPLES_HUDDEMOSCENE_H
#define VORLA_EXAMPLES_HUDDEMOSCENE_H

// The HUD example's scene and the small viewer plumbing around it, shared by
// the example program and the rendering test.

#include <osg/Camera>
#include <osg/Group>
#include <osg/Image>
#include <osg/Vec4ub>
#include <osgViewer/View>

#include <OpenThreads/Mutex>

#include <string>

namespace huddemo {

// The overlay panel, in HUD pixels from the bottom-left corner of the
// viewport: a frame of kFrameWidth pixels around a filled inner rectangle.
constexpr int kPanelLeft = 16;
constexpr int kPanelBottom = 16;
constexpr int kPanelWidth = 240;
constexpr int kPanelHeight = 96;
constexpr int kFrameWidth = 4;
const osg::Vec4ub kPanelFill(230, 120, 20, 255);
const osg::Vec4ub kPanelFrame(255, 255, 255, 255);
const osg::Vec4ub kBackground(25, 30, 60, 255);

/** The example scene: a lit 3D model, and a CameraHUD whose children draw the
 *  framed panel and a text label at fixed pixel positions. */
osg::ref_ptr<osg::Group> createScene();

/** The HUD's children alone: the framed panel and its label. */
osg::ref_ptr<osg::Node> createOverlay();

/** The lit 3D model alone. */
osg::ref_ptr<osg::Node> createModel();

/** Reads the whole window back after each frame that the camera draws. */
class FrameCapture : public osg::Camera::DrawCallback
{
    public:

        void operator()(osg::RenderInfo& renderInfo) const override;

        /** A copy of the latest frame, RGBA, bottom row first. */
        osg::ref_ptr<osg::Image> latest() const;

    private:

        mutable OpenThreads::Mutex _mutex;
        mutable osg::ref_ptr<osg::Image> _image;
};

/** Gives the view's camera a window of its own at (x, y) of the given size,
 *  a fixed eye point on the model, and a FrameCapture; returns the capture. */
osg::ref_ptr<FrameCapture> openWindow(osgViewer::View& view, int x, int y, int width, int height);

/** Resizes the window of the view's camera; the camera's viewport follows. */
void resizeWindow(osgViewer::View& view, int width, int height);

/** The colour of pixel (x, y), counted from the bottom-left corner. */
osg::Vec4ub pixel(const osg::Image& image, int x, int y);

}

#endif
