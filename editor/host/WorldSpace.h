// Where things are: a node's box in world space, the camera's window matrix,
// and the dragger beside a manipulator's selection.
#pragma once

#include <osg/BoundingBox>
#include <osg/Camera>
#include <osg/Node>
#include <osgManipulator/Dragger>

namespace vorlaeditor {

// What a node draws, as a box in world space: its own transform under those
// on its first path from the root.
osg::BoundingBoxd worldBox(osg::Node& node);

// World space to the camera's window pixels (y from the bottom).
osg::Matrixd windowMatrix(const osg::Camera& camera);

// The dragger a manipulator holds beside its selection, if any.
osgManipulator::Dragger* draggerBeside(osg::Node& selection);

}
