// Instructions per cull traversal, counted by callgrind: a scene of a lit
// model and either a CameraHUD or a plain osg::Camera of fixed projection and
// no callback, each holding the same drawables, culled through
// osgUtil::SceneView as the renderer does. Collection is switched on for the
// measured culls only (run under valgrind --tool=callgrind --collect-atstart=no).
//
//   hud_cull_instructions <hud|plain> <drawables> <steady|changing> <culls>
//
// With "changing" the viewport changes at every cull; the plain camera's
// projection is then set to match by the application, outside the count, so
// that only the HUD's callback differs.

#include "OverlayCameras.h"

#include <osg/Geode>
#include <osgUtil/SceneView>

#include <valgrind/callgrind.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv)
{
    if (argc != 5)
    {
        std::fprintf(stderr, "usage: %s <hud|plain> <drawables> <steady|changing> <culls>\n", argv[0]);
        return 2;
    }
    const bool hud = std::strcmp(argv[1], "hud") == 0;
    const int drawables = std::atoi(argv[2]);
    const bool changing = std::strcmp(argv[3], "changing") == 0;
    const int culls = std::atoi(argv[4]);

    osg::ref_ptr<osg::Camera> camera = vorlabench::overlayCamera(hud, drawables);
    osg::ref_ptr<osg::Group> root = new osg::Group;
    root->addChild(new osg::Geode);
    root->addChild(camera.get());

    osg::ref_ptr<osgUtil::SceneView> view = new osgUtil::SceneView;
    view->setDefaults();
    view->setState(new osg::State);
    view->setSceneData(root.get());
    const int sizes[2][2] = {{800, 600}, {1024, 576}};
    auto cull = [&](int i, bool counted) {
        const int* size = sizes[changing ? i & 1 : 0];
        view->setViewport(0, 0, size[0], size[1]);
        if (!hud) camera->setProjectionMatrixAsOrtho2D(0, size[0], 0, size[1]);
        if (counted) CALLGRIND_TOGGLE_COLLECT;
        view->cull();
        if (counted) CALLGRIND_TOGGLE_COLLECT;
    };
    for (int i = 0; i < 20; ++i) cull(i, false);  // caches and render stages in place
    for (int i = 0; i < culls; ++i) cull(i, true);
    std::printf("%s %d drawables, %s viewport: %d culls counted\n", argv[1], drawables, argv[3], culls);
    return 0;
}
