/*
 * Groups a selection of nodes with a dragger that moves it, both linked as children of one
 * Manipulator. Edits to the selection first turn away null nodes, bad positions, duplicates and
 * cycles, then link or unlink, then refit the dragger, if there is one, around what is left. A
 * change of dragger type goes through prepare(), which may throw, and then commit(), which swaps
 * the new dragger in. Commit relies on the room prepare() made, so the two must run in that order
 * with no other change of dragger between them.
 */
#include <libvorlamanipulator/Manipulator>

#include "Draggers.h"
#include "ManipulatorEdits.h"
#include "SceneGraphEdits.h"

#include <osg/Drawable>
#include <osg/Transform>
#include <osgManipulator/Selection>

namespace kelm {
namespace libvorlamanipulator {

// The selection is made with this struct and stays the same object, while draggerType and dragger
// are replaced together in commit(). A null dragger means that the type is unknown, so each use of
// it checks first.
struct Manipulator::Private
{
    std::string draggerType;
    osg::ref_ptr<osgManipulator::Selection> selection = new osgManipulator::Selection;
    osg::ref_ptr<osgManipulator::Dragger> dragger;
};

namespace {

// With three children, positions 0 to 2 pass while -1 and 3 do not; an empty group accepts none.
bool validPosition(osg::Group& group, int position)
{
    return position >= 0 && static_cast<unsigned int>(position) < group.getNumChildren();
}

// Declared ahead because the two functions call each other down the graph. A null toSelection
// stands for the identity, which spares the multiplication until a transform is met.
void expandByGeometry(const osg::Node& node, const osg::Matrixd* toSelection, osg::BoundingBox& box) noexcept;

// A transform's subgraph, under that transform's matrix too. Apart, so that
// only transforms hold a matrix on the stack.
__attribute__((noinline)) void expandByTransformed(const osg::Transform& transform, const osg::Matrixd* toSelection,
                                                   osg::BoundingBox& box) noexcept
{
    osg::Matrixd matrix = toSelection ? *toSelection : osg::Matrixd();
    // A relative transform puts its own matrix in front of the one gathered so far; an absolute
    // one replaces it.
    transform.computeLocalToWorldMatrix(matrix, nullptr);
    for (unsigned int i = 0; i < transform.getNumChildren(); ++i)
    {
        expandByGeometry(*transform.getChild(i), &matrix, box);
    }
}

// The box of the drawables below a node, in the selection's coordinates
// (without allocating, since edits call it after their last step that may
// fail). Lights, cameras' views and empty groups take no room in it.
void expandByGeometry(const osg::Node& node, const osg::Matrixd* toSelection, osg::BoundingBox& box) noexcept
{
    if (const osg::Drawable* drawable = node.asDrawable())
    {
        const osg::BoundingBox& own = drawable->getBoundingBox();
        if (!own.valid()) return;
        // All eight corners are needed, since a rotated box no longer lines up with the axes: a
        // square from -1 to 1, turned 45 degrees about z, reaches about 1.41 in x and y.
        for (unsigned int c = 0; c < 8; ++c) box.expandBy(toSelection ? own.corner(c) * *toSelection : own.corner(c));
    }
    else if (const osg::Transform* transform = node.asTransform())
    {
        expandByTransformed(*transform, toSelection, box);
    }
    else if (const osg::Group* group = node.asGroup())
    {
        for (unsigned int i = 0; i < group->getNumChildren(); ++i)
        {
            expandByGeometry(*group->getChild(i), toSelection, box);
        }
    }
}

// Places the dragger around what the selected nodes draw, where the selection
// has moved them, scaled to its size (as osgManipulator's own examples do).
// A selection that draws nothing (only lights, say) takes its nodes' bound.
void fitDragger(osgManipulator::Dragger& dragger, osgManipulator::Selection& selection) noexcept
{
    osg::BoundingBox box;
    for (unsigned int i = 0; i < selection.getNumChildren(); ++i)
    {
        expandByGeometry(*selection.getChild(i), nullptr, box);
    }
    osg::BoundingSphere bound(box);
    if (!box.valid())
    {
        for (unsigned int i = 0; i < selection.getNumChildren(); ++i) bound.expandBy(selection.getChild(i)->getBound());
    }
    // A single point has radius 0, and scaling by that would flatten the dragger to nothing, so 1
    // is used. A 2 by 2 by 2 box has radius 1.73 and gives a scale of about 2.77.
    const double radius = bound.valid() && bound.radius() > 0.0 ? bound.radius() : 1.0;
    const osg::Vec3d centre = bound.valid() ? osg::Vec3d(bound.center()) : osg::Vec3d();
    const double scale = radius * 1.6;
    // OSG matrices apply from left to right: the dragger is sized, moved to the centre in the
    // selection's coordinates, then carried along by the selection's own matrix.
    dragger.setMatrix(osg::Matrix::scale(scale, scale, scale) * osg::Matrix::translate(centre) *
                      selection.getMatrix());
}

}

ManipulatorEdits::Dragger ManipulatorEdits::prepare(Manipulator& manipulator, const std::string& type)
{
    auto& p = stateOf(manipulator);
    Dragger next{type, createDragger(type)};
    if (next.dragger)
    {
        // The dragger moves the selection; events reach it through ManipulatorHandler.
        next.dragger->addTransformUpdating(p.selection.get());
        next.dragger->setHandleEvents(false);
        makeRoomForParents(*next.dragger, 1);
        // A current dragger is replaced in its slot, so the child list grows only when there is
        // none.
        if (!p.dragger) makeRoomForChildren(manipulator, 1);
    }
    return next;
}

void ManipulatorEdits::commit(Manipulator& manipulator, Dragger& next) noexcept
{
    auto& p = stateOf(manipulator);
    // Fitted before it is linked, so the new dragger enters the graph already in place.
    if (next.dragger) fitDragger(*next.dragger, *p.selection);
    if (p.dragger)
    {
        p.dragger->removeTransformUpdating(p.selection.get());
        if (next.dragger)
        {
            // Qualified because Manipulator::setChild() hides the group's own and works on the
            // selection's children instead.
            manipulator.osg::Group::setChild(manipulator.getChildIndex(p.dragger.get()), next.dragger.get());
        }
        else
        {
            manipulator.removeChild(p.dragger.get());
        }
    }
    else if (next.dragger)
    {
        manipulator.addChild(next.dragger.get());
    }
    // The swaps leave the old type and dragger in next, so the caller's object lets go of them
    // after the commit.
    p.draggerType.swap(next.type);
    p.dragger.swap(next.dragger);
}

void ManipulatorEdits::addNodesToNew(Manipulator& manipulator, const std::vector<osg::ref_ptr<osg::Node>>& nodes)
{
    auto& p = stateOf(manipulator);
    osgManipulator::Selection& selection = *p.selection;
    makeRoomForChildren(selection, nodes.size());
    for (const osg::ref_ptr<osg::Node>& node : nodes)
    {
        // A node listed twice is linked once: by its second turn the selection already holds it.
        if (!node || holdsChild(selection, *node) || wouldMakeCycle(node.get(), selection)) continue;
        makeRoomForParents(*node, 1);
        selection.addChild(node.get());
    }
    if (p.dragger) fitDragger(*p.dragger, selection);
}

void ManipulatorEdits::clearSelection(Manipulator& manipulator) noexcept
{
    auto& p = stateOf(manipulator);
    // The selection keeps its matrix, so the dragger goes to the selection's moved origin, at
    // scale 1.6.
    p.selection->removeChildren(0, p.selection->getNumChildren());
    if (p.dragger) fitDragger(*p.dragger, *p.selection);
}

Manipulator::Manipulator(const std::string& draggerType)
    : _private(new Private)
{
    // The selection is linked before any dragger, which makes it child 0.
    addChild(_private->selection.get());
    setDraggerType(draggerType);
}

Manipulator::~Manipulator() = default;

// Each edit makes its checks and the room it needs first (the steps that may
// throw), then links or unlinks with steps that cannot fail.

void Manipulator::addNode(osg::Node* node)
{
    osgManipulator::Selection& selection = *_private->selection;
    if (!node || selectionChildFor(selection, *node) || wouldMakeCycle(node, selection)) return;
    makeRoomForChildren(selection, 1);
    makeRoomForParents(*node, 1);
    selection.addChild(node);
    if (_private->dragger) fitDragger(*_private->dragger, selection);
}

void Manipulator::removeNode(osg::Node* node)
{
    osg::Node* child = node ? selectionChildFor(*_private->selection, *node) : nullptr;
    if (!child) return;
    // This may be the node's placement rather than the node, in which case both leave the
    // selection together.
    _private->selection->removeChild(child);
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
    if (!node || !validPosition(selection, position) || selectionChildFor(selection, *node) ||
        wouldMakeCycle(node, selection))
    {
        return;
    }
    // Replacing a child leaves the child list at its length, so only the parent list needs room.
    makeRoomForParents(*node, 1);
    selection.setChild(static_cast<unsigned int>(position), node);
    if (_private->dragger) fitDragger(*_private->dragger, selection);
}

// Asking for the current type again still builds a fresh dragger. If prepare() throws, the current
// one stays in use.
void Manipulator::setDraggerType(const std::string& type)
{
    ManipulatorEdits::Dragger next = ManipulatorEdits::prepare(*this, type);
    ManipulatorEdits::commit(*this, next);
}

// Returns the type last committed, even an unknown one that gave no dragger. The reference follows
// later changes, so copy it to keep a value.
const std::string& Manipulator::getDraggerType()
{
    return _private->draggerType;
}

// The manipulator keeps ownership. Children changed directly through this pointer do not refit the
// dragger.
osg::Group* Manipulator::getSelection()
{
    return _private->selection.get();
}

}
}
