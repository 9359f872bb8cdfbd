#ifndef LIBVORLAMANIPULATOR_ANCESTRY_H
#define LIBVORLAMANIPULATOR_ANCESTRY_H

#include <osg/Node>

namespace kelm {
namespace libvorlamanipulator {

/** Whether putting node under receiver would make a cycle in the scene
 *  graph: node is the receiver itself or one of its ancestors. It walks the
 *  parent paths up from the receiver and expands each ancestor once; nothing
 *  below the receiver is looked at, so the cost is that of the receiver's
 *  ancestors (a handful in an editing session), not of the scene. */
bool wouldMakeCycle(const osg::Node* node, const osg::Node& receiver);

}
}

#endif
