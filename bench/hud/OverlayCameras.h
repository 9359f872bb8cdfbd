#ifndef VORLA_BENCH_OVERLAYCAMERAS_H
#define VORLA_BENCH_OVERLAYCAMERAS_H

// The cameras the HUD benchmarks set side by side: a CameraHUD, or a plain
// osg::Camera set up as a HUD by hand (absolute frame, fixed 800 x 600
// projection, identity view, depth-only clear) with no callback; each holds
// the same boxes as its overlay.

#include <libvorlacore/CameraHUD>

#include <osg/Geode>
#include <osg/ShapeDrawable>

namespace vorlabench {

inline osg::ref_ptr<osg::Camera> overlayCamera(bool hud, int drawables)
{
    osg::ref_ptr<osg::Camera> camera;
    if (hud)
    {
        camera = new kelm::libvorlacore::CameraHUD;
    }
    else
    {
        camera = new osg::Camera;
        camera->setReferenceFrame(osg::Transform::ABSOLUTE_RF);
        camera->setProjectionMatrixAsOrtho2D(0, 800, 0, 600);
        camera->setViewMatrix(osg::Matrixd::identity());
        camera->setClearMask(GL_DEPTH_BUFFER_BIT);
    }
    osg::ref_ptr<osg::Geode> overlay = new osg::Geode;
    for (int i = 0; i < drawables; ++i)
    {
        overlay->addDrawable(new osg::ShapeDrawable(new osg::Box(osg::Vec3(10.0f + i % 700, 10.0f + i / 700, 0), 4)));
    }
    camera->addChild(overlay.get());
    return camera;
}

}

#endif
