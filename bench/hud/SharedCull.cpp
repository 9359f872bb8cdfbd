// What sharing one HUD between views costs when their culls run at once:
// 4 threads, each culling its own view (its own scene view, a viewport size
// of its own) 2,000 times, of one camera shared by all views, and of one
// camera per view, for a CameraHUD and for a plain osg::Camera of fixed
// projection. Each camera holds 1,000 drawables. Prints, per kind of camera,
// the median wall time of 5 runs each way and their ratio (shared / own).
//
//   hud_shared_cull [threads] [culls]

#include "OverlayCameras.h"

#include <osgUtil/SceneView>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

namespace {

osg::ref_ptr<osg::Group> sceneWith(bool hud)
{
    osg::ref_ptr<osg::Camera> camera = vorlabench::overlayCamera(hud, 1000);
    osg::ref_ptr<osg::Group> root = new osg::Group;
    root->addChild(camera.get());
    return root;
}

// The wall time, in ms, of every thread culling its view of its scene.
double cullAll(const std::vector<osg::ref_ptr<osg::Group>>& scenes, int culls)
{
    std::vector<osg::ref_ptr<osgUtil::SceneView>> views;
    for (std::size_t i = 0; i < scenes.size(); ++i)
    {
        osg::ref_ptr<osgUtil::SceneView> view = new osgUtil::SceneView;
        view->setDefaults();
        view->setState(new osg::State);
        view->setSceneData(scenes[i].get());
        view->setViewport(0, 0, 640 + 64 * static_cast<int>(i), 480 + 48 * static_cast<int>(i));
        for (int c = 0; c < 20; ++c) view->cull();  // caches and render stages in place
        views.push_back(view);
    }
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::thread> threads;
    for (auto& view : views)
    {
        threads.emplace_back([&view, culls] {
            for (int c = 0; c < culls; ++c) view->cull();
        });
    }
    for (auto& thread : threads) thread.join();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}

int main(int argc, char** argv)
{
    const int threads = argc > 1 ? std::atoi(argv[1]) : 4;
    const int culls = argc > 2 ? std::atoi(argv[2]) : 2000;
    for (const bool hud : {false, true})
    {
        std::vector<osg::ref_ptr<osg::Group>> shared(static_cast<std::size_t>(threads), sceneWith(hud));
        std::vector<osg::ref_ptr<osg::Group>> own;
        for (int i = 0; i < threads; ++i) own.push_back(sceneWith(hud));
        std::vector<double> sharedMs;
        std::vector<double> ownMs;
        for (int run = 0; run < 5; ++run)
        {
            sharedMs.push_back(cullAll(shared, culls));
            ownMs.push_back(cullAll(own, culls));
        }
        const double a = median(sharedMs);
        const double b = median(ownMs);
        std::printf("%s\t%.1f\t%.1f\t%.2f\n", hud ? "CameraHUD" : "osg::Camera", a, b, a / b);
    }
    return 0;
}
