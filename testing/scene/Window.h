#ifndef VORLASCENESUPPORT_WINDOW_H
#define VORLASCENESUPPORT_WINDOW_H

// Opens a window for a camera, the way the examples and tests all need one:
// on the DISPLAY's default screen, double-buffered, the camera drawing into
// and reading from its back buffer over the whole window.

#include <osg/Camera>
#include <osgViewer/GraphicsWindow>

#include <chrono>
#include <thread>

namespace vorlascenesupport {

/** Gives the camera a window of its own at (x, y) of the given size and a
 *  viewport over all of it; returns the window, or null when none can be
 *  opened (no X server). */
inline osgViewer::GraphicsWindow* openWindow(osg::Camera& camera, int x, int y, int width, int height,
                                             const char* title, bool decorated = false)
{
    osg::ref_ptr<osg::GraphicsContext::Traits> traits = new osg::GraphicsContext::Traits;
    traits->readDISPLAY();
    traits->setUndefinedScreenDetailsToDefaultScreen();
    traits->x = x;
    traits->y = y;
    traits->width = width;
    traits->height = height;
    traits->windowDecoration = decorated;
    traits->doubleBuffer = true;
    traits->windowName = title;
    // A connection the X server refuses is tried again twice, a moment
    // apart: under CI's load a test's first window was refused now and then
    // ("Unable to open display") by a server that served the next one.
    osg::ref_ptr<osg::GraphicsContext> context;
    for (int attempt = 0; attempt < 3 && !context; ++attempt)
    {
        if (attempt > 0) std::this_thread::sleep_for(std::chrono::milliseconds(250));
        context = osg::GraphicsContext::createGraphicsContext(traits.get());
    }
    auto* window = dynamic_cast<osgViewer::GraphicsWindow*>(context.get());
    if (!window) return nullptr;
    camera.setGraphicsContext(window);
    camera.setViewport(new osg::Viewport(0, 0, width, height));
    camera.setDrawBuffer(GL_BACK);
    camera.setReadBuffer(GL_BACK);
    return window;
}

}

#endif
