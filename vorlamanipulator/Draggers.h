#ifndef LIBVORLAMANIPULATOR_DRAGGERS_H
#define LIBVORLAMANIPULATOR_DRAGGERS_H

#include <osgManipulator/Dragger>

#include <string>

namespace kelm {
namespace libvorlamanipulator {

/** A new dragger of osgManipulator's class of that name, with its default
 *  geometry; null for a name that is not one of them. */
osg::ref_ptr<osgManipulator::Dragger> createDragger(const std::string& type);

}
}

#endif
