// The floor of the editor's scale benchmark: OpenSceneGraph drawing a model
// alone, in a window of the editor's size, with the same kind of camera.
//   floor_viewer <model> <frames>
// Prints when its first frame was drawn (opening is timed from the process's
// start to then, as the editor's is), then the frames drawn after it and their rate.

#include "Window.h"

#include <osg/ComputeBoundsVisitor>
#include <osgDB/ReadFile>
#include <osgGA/TrackballManipulator>
#include <osgViewer/Viewer>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf(stderr, "usage: %s <model> <frames>\n", argv[0]);
        return 2;
    }
    osg::ref_ptr<osg::Node> model = osgDB::readRefNodeFile(argv[1]);
    if (!model)
    {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    // The editor's window and view: 800 x 600, a 35 degree view from the
    // front and above that fits the model's box.
    osgViewer::Viewer viewer;
    osg::Camera* camera = viewer.getCamera();
    if (!vorlascenesupport::openWindow(*camera, 40, 40, 800, 600, "floor", true))
    {
        std::fprintf(stderr, "no window could be opened\n");
        return 1;
    }
    osg::ComputeBoundsVisitor bounds;
    model->accept(bounds);
    const osg::BoundingSphere sphere(bounds.getBoundingBox());
    const double r = sphere.radius() > 0 ? sphere.radius() : 1.0;
    const double distance = r / std::sin(osg::DegreesToRadians(35.0 / 2)) * 1.1;
    const osg::Vec3d centre = sphere.center();
    osg::ref_ptr<osgGA::TrackballManipulator> orbit = new osgGA::TrackballManipulator;
    orbit->setHomePosition(centre + osg::Vec3d(0, -0.87, 0.5) * distance, centre, osg::Vec3d(0, 0, 1));
    viewer.setCameraManipulator(orbit.get());
    camera->setProjectionMatrixAsPerspective(35.0, 800.0 / 600.0, r * 0.01, distance + r * 4);
    viewer.setThreadingModel(osgViewer::ViewerBase::SingleThreaded);
    viewer.setSceneData(model.get());
    viewer.realize();
    viewer.home();
    // The first frame, said with the clock's time as the editor says it, and a
    // few more as the editor draws before it is timed.
    viewer.frame();
    timespec drawn;
    clock_gettime(CLOCK_REALTIME, &drawn);
    std::printf("first frame drawn at %lld.%09ld s (since 1970)\n", static_cast<long long>(drawn.tv_sec), drawn.tv_nsec);
    std::fflush(stdout);
    for (int i = 0; i < 4; ++i) viewer.frame();
    const int frames = std::atoi(argv[2]);
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < frames && !viewer.done(); ++i) viewer.frame();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%d frames in %.2f s: %.1f frames per second\n", frames, seconds, frames / seconds);
    return 0;
}
