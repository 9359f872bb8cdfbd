#ifndef VORLASCENESUPPORT_BOXUNDERTRACKBALL_H
#define VORLASCENESUPPORT_BOXUNDERTRACKBALL_H

// The scene the drag tests drag in: a unit box at the origin under a
// trackball dragger, in an edition manager of an empty scene. Seen from the
// view of SyntheticDrags.h, the box fills the middle.

#include <libvorlamanipulator/EditionManager>
#include <libvorlamanipulator/Manipulator>

#include <osg/Geode>
#include <osg/ShapeDrawable>

namespace vorlascenesupport {

/** Returns the manager; the manipulator, which the manager holds, in `manipulator`. */
inline osg::ref_ptr<kelm::libvorlamanipulator::EditionManager> boxUnderTrackball(
    osg::ref_ptr<kelm::libvorlamanipulator::Manipulator>& manipulator)
{
    osg::ref_ptr<osg::Geode> box = new osg::Geode;
    box->addDrawable(new osg::ShapeDrawable(new osg::Box(osg::Vec3(), 1.0f)));
    manipulator = new kelm::libvorlamanipulator::Manipulator("TrackballDragger");
    manipulator->addNode(box.get());
    osg::ref_ptr<kelm::libvorlamanipulator::EditionManager> manager =
        new kelm::libvorlamanipulator::EditionManager(new osg::Group);
    manager->addNode(manipulator.get());
    return manager;
}

}

#endif
