// Renders the HUD example scene at 640x480, resizes the window to 1024x576,
// and writes one PNG of each size: the overlay keeps its pixel size and its
// corner. Usage: vorla_hud_example [output-directory]

#include "HudDemoScene.h"

#include <osgDB/WriteFile>
#include <osgViewer/Viewer>

#include <iostream>
#include <string>

namespace {

bool write(const huddemo::FrameCapture& capture, const std::string& path)
{
    osg::ref_ptr<osg::Image> image = capture.latest();
    if (!image || !osgDB::writeImageFile(*image, path))
    {
        std::cerr << "could not write " << path << "\n";
        return false;
    }
    std::cout << "wrote " << path << " (" << image->s() << "x" << image->t() << ")\n";
    return true;
}

}

int main(int argc, char** argv)
{
    const std::string outDir = argc > 1 ? argv[1] : ".";

    osgViewer::Viewer viewer;
    viewer.setThreadingModel(osgViewer::ViewerBase::SingleThreaded);
    viewer.setSceneData(huddemo::createScene().get());
    osg::ref_ptr<huddemo::FrameCapture> capture = huddemo::openWindow(viewer, 0, 0, 640, 480);
    if (!capture)
    {
        std::cerr << "no graphics context: is DISPLAY set to a running X server?\n";
        return 1;
    }
    viewer.realize();

    viewer.frame();
    if (!write(*capture, outDir + "/hud-640x480.png")) return 1;

    huddemo::resizeWindow(viewer, 1024, 576);
    viewer.frame();
    if (!write(*capture, outDir + "/hud-1024x576.png")) return 1;
    return 0;
}
