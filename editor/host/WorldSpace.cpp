// Where things are, in world space and in the window.

#include "WorldSpace.h"

#include <osg/ComputeBoundsVisitor>
#include <osg/Group>
#include <osg/Transform>

namespace vorlaeditor {

osg::BoundingBoxd worldBox(osg::Node& node)
{
    osg::ComputeBoundsVisitor bounds;
    node.accept(bounds);
    const osg::BoundingBox& box = bounds.getBoundingBox();
    if (!box.valid()) return osg::BoundingBoxd();
    const osg::NodePathList paths = node.getParentalNodePaths();
    osg::Matrixd toWorld;
    if (!paths.empty() && paths.front().size() > 1)
    {
        // The visitor has already applied the node's own transform, so the path stops one short of
        // the node; with it, that transform would count twice.
        toWorld = osg::computeLocalToWorld(osg::NodePath(paths.front().begin(), paths.front().end() - 1));
    }
    osg::BoundingBoxd world;
    // A rotation tilts the box, so its corners are moved one by one: a cube 2 wide, turned 45
    // degrees about z, gives a box about 2.83 wide.
    for (unsigned int c = 0; c < 8; ++c) world.expandBy(osg::Vec3d(box.corner(c)) * toWorld);
    return world;
}

osg::Matrixd windowMatrix(const osg::Camera& camera)
{
    // OpenSceneGraph multiplies row vectors, so the first step stands leftmost and a point goes
    // left of the result.
    return camera.getViewMatrix() * camera.getProjectionMatrix() * camera.getViewport()->computeWindowMatrix();
}

osgManipulator::Dragger* draggerBeside(osg::Node& selection)
{
    if (selection.getNumParents() == 0) return nullptr;
    // Only the first parent is searched, even where the selection has several.
    osg::Group* manipulator = selection.getParent(0);
    for (unsigned int i = 0; i < manipulator->getNumChildren(); ++i)
    {
        if (auto* dragger = dynamic_cast<osgManipulator::Dragger*>(manipulator->getChild(i))) return dragger;
    }
    return nullptr;
}

}
