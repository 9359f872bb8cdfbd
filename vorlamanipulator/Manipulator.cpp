#include <libvorlamanipulator/Manipulator>

#include "Ancestry.h"
#include "Draggers.h"

#include <osgManipulator/Selection>

namespace kelm {
namespace libvorlamanipulator {

struct Manipulator::Private
{
    std::string draggerType;
    osg::ref_ptr<osgManipulator::Selection> selection = new osgManipulator::Selection;
    osg::ref_ptr<osgManipulator::Dragger> dragger;
};

namespace {

bool validPosition(osg::Group& group, int position)
{
    return position >= 0 && static_cast<unsigned int>(position) < group.getNumChildren();
}

// Places the dragger around the selected nodes, where the selection has
// moved them, scaled to their size (as osgManipulator's own examples do).
void fitDragger(osgManipulator::Dragger& dragger, osgManipulator::Selection& selection)
{
    osg::BoundingSphere bound;
    for (unsigned int i = 0; i < selection.getNumChildren(); ++i)
    {
        bound.expandBy(selection.getChild(i)->getBound());
    }
    const double radius = bound.valid() && bound.radius() > 0.0 ? bound.radius() : 1.0;
    const osg::Vec3d centre = bound.valid() ? osg::Vec3d(bound.center()) : osg::Vec3d();
    const double scale = radius * 1.6;
    dragger.setMatrix(osg::Matrix::scale(scale, scale, scale) * osg::Matrix::translate(centre) *
                      selection.getMatrix());
}

}

Manipulator::Manipulator(const std::string& draggerType)
    : _private(new Private)
{
    addChild(_private->selection.get());
    setDraggerType(draggerType);
}

Manipulator::~Manipulator() = default;

void Manipulator::addNode(osg::Node* node)
{
    osgManipulator::Selection& selection = *_private->selection;
    if (!node || selection.containsNode(node) || wouldMakeCycle(node, selection)) return;
    selection.addChild(node);
    if (_private->dragger) fitDragger(*_private->dragger, selection);
}

void Manipulator::removeNode(osg::Node* node)
{
    if (!node) return;
    _private->selection->removeChild(node);
    if (_private->dragger) fitDragger(*_private->dragger, *_private->selection);
}

void Manipulator::removeNodeAtPosition(int position)
{
    osgManipulator::Selection& selection = *_private->selection;
    if (!validPosition(selection, position)) return;
    selection.removeChildren(static_cast<unsigned int>(position), 1);
    if (_private->dragger) fitDragger(*_private->dragger, selection);
}

void Manipulator::setChild(int position, osg::Node* node)
{
    osgManipulator::Selection& selection = *_private->selection;
    if (!node || !validPosition(selection, position) || wouldMakeCycle(node, selection)) return;
    selection.setChild(static_cast<unsigned int>(position), node);
    if (_private->dragger) fitDragger(*_private->dragger, selection);
}

void Manipulator::setDraggerType(const std::string& type)
{
    Private& p = *_private;
    p.draggerType = type;
    if (p.dragger)
    {
        p.dragger->removeTransformUpdating(p.selection.get());
        removeChild(p.dragger.get());
    }
    p.dragger = createDragger(type);
    if (!p.dragger) return;
    // The dragger moves the selection; events reach it through ManipulatorHandler.
    p.dragger->addTransformUpdating(p.selection.get());
    p.dragger->setHandleEvents(false);
    fitDragger(*p.dragger, *p.selection);
    addChild(p.dragger.get());
}

const std::string& Manipulator::getDraggerType()
{
    return _private->draggerType;
}

osg::Group* Manipulator::getSelection()
{
    return _private->selection.get();
}

}
}
