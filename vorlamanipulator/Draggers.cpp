/*
 * Turns a dragger class name into a new dragger that already has its default geometry. A constant
 * table pairs each name with a function stamped out from one template, and the lookup scans the
 * table and calls the function of the matching entry. Nothing is built until a name matches, and
 * no dragger is kept here, so each successful call hands the caller a separate object.
 */
#include "Draggers.h"

#include <osgManipulator/RotateCylinderDragger>
#include <osgManipulator/RotateSphereDragger>
#include <osgManipulator/Scale1DDragger>
#include <osgManipulator/Scale2DDragger>
#include <osgManipulator/ScaleAxisDragger>
#include <osgManipulator/TabBoxDragger>
#include <osgManipulator/TabBoxTrackballDragger>
#include <osgManipulator/TabPlaneDragger>
#include <osgManipulator/TabPlaneTrackballDragger>
#include <osgManipulator/TrackballDragger>
#include <osgManipulator/Translate1DDragger>
#include <osgManipulator/Translate2DDragger>
#include <osgManipulator/TranslateAxisDragger>
#include <osgManipulator/TranslatePlaneDragger>

namespace kelm {
namespace libvorlamanipulator {

namespace {

// Each instantiation has the same signature whatever D is, which lets one table hold them all.
template <class D>
osg::ref_ptr<osgManipulator::Dragger> make()
{
    osg::ref_ptr<D> dragger = new D;
    // Called through the concrete type, so D's own geometry is set up before the pointer is
    // converted to the base class.
    dragger->setupDefaultGeometry();
    return dragger;
}

struct Entry
{
    const char* name;
    osg::ref_ptr<osgManipulator::Dragger> (*create)();
};

const Entry kDraggers[] = {
    {"RotateCylinderDragger", make<osgManipulator::RotateCylinderDragger>},
    {"RotateSphereDragger", make<osgManipulator::RotateSphereDragger>},
    {"Scale1DDragger", make<osgManipulator::Scale1DDragger>},
    {"Scale2DDragger", make<osgManipulator::Scale2DDragger>},
    {"ScaleAxisDragger", make<osgManipulator::ScaleAxisDragger>},
    {"TabBoxDragger", make<osgManipulator::TabBoxDragger>},
    {"TabBoxTrackballDragger", make<osgManipulator::TabBoxTrackballDragger>},
    {"TabPlaneDragger", make<osgManipulator::TabPlaneDragger>},
    {"TabPlaneTrackballDragger", make<osgManipulator::TabPlaneTrackballDragger>},
    {"TrackballDragger", make<osgManipulator::TrackballDragger>},
    {"Translate1DDragger", make<osgManipulator::Translate1DDragger>},
    {"Translate2DDragger", make<osgManipulator::Translate2DDragger>},
    {"TranslateAxisDragger", make<osgManipulator::TranslateAxisDragger>},
    {"TranslatePlaneDragger", make<osgManipulator::TranslatePlaneDragger>},
};

}

osg::ref_ptr<osgManipulator::Dragger> createDragger(const std::string& type)
{
    // The match is exact and case-sensitive: "TrackballDragger" is found, "trackballdragger" is
    // not.
    for (const Entry& entry : kDraggers)
    {
        if (type == entry.name) return entry.create();
    }
    return nullptr;
}

}
}
