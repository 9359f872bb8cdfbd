#include "SceneGraphEdits.h"

#include <OpenThreads/ScopedLock>

#include <algorithm>
#include <unordered_set>
#include <vector>

namespace kelm {
namespace libvorlamanipulator {

namespace {

// OpenSceneGraph keeps both lists protected and has no call that reserves
// them; a derived class may name them, and the member pointers it forms work
// on any node.
struct Lists : osg::Group
{
    static constexpr osg::Node::ParentList osg::Node::*parents = &Lists::_parents;
    static constexpr osg::NodeList osg::Group::*children = &Lists::_children;
};

// Room for that many more, growing geometrically as push_back would, so that
// adding n nodes one at a time copies the list O(log n) times, not n times.
// The reserve is the only step that may throw, before anything is linked.
template <typename List>
void reserveMore(List& list, std::size_t more)
{
    if (list.capacity() - list.size() < more) list.reserve(std::max(list.size() + more, 2 * list.capacity()));
}

}

bool wouldMakeCycle(const osg::Node* node, const osg::Node& receiver)
{
    if (!node) return false;
    std::vector<const osg::Node*> pending{&receiver};
    std::unordered_set<const osg::Node*> seen;
    // Node::addParent and removeParent change a parent list under this lock;
    // holding it for the whole walk keeps every list read unchanged, and every
    // ancestor reached alive (a group that goes away unlinks itself from its
    // children first, under the same lock).
    OpenThreads::ScopedPointerLock<OpenThreads::Mutex> lock(receiver.getRefMutex());
    while (!pending.empty())
    {
        const osg::Node* current = pending.back();
        pending.pop_back();
        if (current == node) return true;
        if (!seen.insert(current).second) continue;
        for (const osg::Group* parent : current->*Lists::parents) pending.push_back(parent);
    }
    return false;
}

void makeRoomForChildren(osg::Group& group, std::size_t children)
{
    reserveMore(group.*Lists::children, children);
}

bool holdsChild(const osg::Group& group, const osg::Node& node)
{
    {
        // The node may be linked elsewhere by another thread meanwhile: its
        // parent list is read under the lock OpenSceneGraph changes it under.
        OpenThreads::ScopedPointerLock<OpenThreads::Mutex> lock(node.getRefMutex());
        const osg::Node::ParentList& parents = node.*Lists::parents;
        if (parents.size() < group.getNumChildren())
        {
            return std::find(parents.begin(), parents.end(), &group) != parents.end();
        }
    }
    return group.containsNode(&node);
}

void makeRoomForParents(osg::Node& node, std::size_t parents)
{
    OpenThreads::ScopedPointerLock<OpenThreads::Mutex> lock(node.getRefMutex());
    reserveMore(node.*Lists::parents, parents);
}

}
}
