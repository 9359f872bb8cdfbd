#ifndef LIBVORLAMANIPULATOR_SCENEGRAPHEDITS_H
#define LIBVORLAMANIPULATOR_SCENEGRAPHEDITS_H

// What every edit of the library is built from, so that an edit either
// happens whole or changes nothing: the cycle check, and room made in the
// child and parent lists before a link is made.

#include <osg/Group>
#include <osg/MatrixTransform>

#include <cstddef>

namespace kelm {
namespace libvorlamanipulator {

/** Whether putting node under receiver would make a cycle in the scene
 *  graph: node is the receiver itself or one of its ancestors. It walks the
 *  parent links up from the receiver, each ancestor once (a hash set of the
 *  visited), so it costs time and memory linear in the receiver's ancestors
 *  and their parent links, nothing below the receiver. Each parent list is
 *  read under the lock OpenSceneGraph changes parent lists under (one lock
 *  for the whole process), held for that one list only, and each ancestor
 *  reached is held by a reference until the walk ends: other threads'
 *  links and unlinks, in this graph or any other, wait for one list's read
 *  at most, and an ancestor unlinked meanwhile stays valid memory. An
 *  ancestor linked or unlinked by another thread during the walk may or may
 *  not be seen, as with any read racing an edit. May throw std::bad_alloc,
 *  before anything is changed. */
bool wouldMakeCycle(const osg::Node* node, const osg::Node& receiver);

/** Makes room for `children` more children in the group's child list and
 *  for `parents` more parents in the node's parent list. osg::Group links a
 *  child by appending to both lists, one after the other, and an allocation
 *  failing between the two would leave them disagreeing; with the room made
 *  first, the linking steps (insertChild, setChild, addChild) allocate
 *  nothing and cannot fail. May throw std::bad_alloc, changing nothing that
 *  anyone can see. */
void makeRoomForChildren(osg::Group& group, std::size_t children);
/** Whether the node is a child of the group, looked up in the shorter of the
 *  group's child list and the node's parent list (read under the lock, as
 *  the cycle check reads it): adding n nodes one at a time to one group then
 *  costs time linear in n, not quadratic. */
bool holdsChild(const osg::Group& group, const osg::Node& node);
void makeRoomForParents(osg::Node& node, std::size_t parents);

/** The transform group() puts a moved node under, to keep it where its
 *  manipulator had moved it; it holds that one node. A class of its own, so
 *  that the library tells its placements from the caller's transforms. */
class Placement : public osg::MatrixTransform
{
    public:
        Placement(const osg::Matrix& matrix, osg::Node& node);

    protected:
        ~Placement() override = default;
};

/** The child of the selection that holds the node: the node itself, or the
 *  library's placement of it; null when the node is not in the selection.
 *  So addNode, removeNode and setChild take the very node a caller gave,
 *  after a group() too. Reads the node's parents under the lock, as
 *  holdsChild() does. */
osg::Node* selectionChildFor(const osg::Group& selection, const osg::Node& node);

}
}

#endif
