// Cost of a real cull traversal over a HUD: steady state (the projection in
// force is already right) and a viewport that changes every cull (the
// callback pushes the new projection for the children).

#include "CullHarness.h"

#include <libvorlacore/CameraHUD>

#include <benchmark/benchmark.h>

#include <osg/Geode>
#include <osg/ShapeDrawable>

namespace {

osg::ref_ptr<osg::Group> sceneWithHUD()
{
    osg::ref_ptr<osg::Group> root = new osg::Group;
    osg::ref_ptr<kelm::libvorlacore::CameraHUD> hud = new kelm::libvorlacore::CameraHUD;
    osg::ref_ptr<osg::Geode> panel = new osg::Geode;
    panel->addDrawable(new osg::ShapeDrawable(new osg::Box(osg::Vec3(100, 100, 0), 50)));
    hud->addChild(panel.get());
    root->addChild(hud.get());
    return root;
}

void SteadyViewport(benchmark::State& state)
{
    osg::ref_ptr<osg::Group> root = sceneWithHUD();
    vorlatest::CullHarness harness(root.get());
    for (auto _ : state) harness.cull(0, 0, 1280, 720);
}
BENCHMARK(SteadyViewport);

void ViewportChangingEveryCull(benchmark::State& state)
{
    osg::ref_ptr<osg::Group> root = sceneWithHUD();
    vorlatest::CullHarness harness(root.get());
    int i = 0;
    for (auto _ : state) harness.cull(0, 0, (++i & 1) ? 1280 : 640, 720);
}
BENCHMARK(ViewportChangingEveryCull);

}

BENCHMARK_MAIN();
