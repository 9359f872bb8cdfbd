#ifndef LIBVORLAMANIPULATOR_SCENEGRAPHEDITS_H
#define LIBVORLAMANIPULATOR_SCENEGRAPHEDITS_H

// What every edit of the library is built from, so that an edit either
// happens whole or changes nothing: the cycle check, and room made in the
// child and parent lists before a link is made.

#include <osg/Group>

#include <cstddef>

namespace kelm {
namespace libvorlamanipulator {

/** Whether putting node under receiver would make a cycle in the scene
 *  graph: node is the receiver itself or one of its ancestors. It walks the
 *  parent links up from the receiver, each ancestor once (a hash set of the
 *  visited), so it costs time and memory linear in the receiver's ancestors
 *  and their parent links, nothing below the receiver. The walk holds the
 *  lock OpenSceneGraph takes whenever it changes a parent list, so another
 *  thread that links or unlinks one of those ancestors meanwhile waits for
 *  it. May throw std::bad_alloc, before anything is changed. */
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

}
}

#endif
