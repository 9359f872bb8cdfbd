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

namespace {

// Nodes each held by one reference taken with ref(), given back when the
// list goes (never under OpenSceneGraph's lock: the last reference deletes a
// group, which unlinks itself under that lock).
struct HeldNodes
{
    std::vector<const osg::Node*> nodes;
    HeldNodes() = default;
    HeldNodes(const HeldNodes&) = delete;
    HeldNodes& operator=(const HeldNodes&) = delete;
    ~HeldNodes() { release(); }
    void release()
    {
        for (const osg::Node* held : nodes)
        {
            if (held) held->unref();
        }
        nodes.clear();
    }
};

}

bool wouldMakeCycle(const osg::Node* node, const osg::Node& receiver)
{
    if (!node) return false;
    if (node == &receiver) return true;
    // Node::addParent and removeParent change a parent list under one lock,
    // OpenSceneGraph's one lock for every object of the process. The walk
    // holds it for one parent list at a time and does no more under it than
    // take a reference on each parent, so that another thread's links and
    // unlinks, in any graph, wait for one list's read at most.
    //
    // Every ancestor reached stays held until the walk ends, so none goes
    // away between two holds of the lock (nor is its address taken by a new
    // node while it is in the set of the reached). The receiver is the
    // caller's to hold, and may not be referenced yet (a manager checks its
    // scene in its constructor).
    HeldNodes reached;
    HeldNodes parents;
    std::unordered_set<const osg::Node*> seen{&receiver};
    // Whether the node is among the child's parents; the others not reached
    // before are appended to the reached.
    auto readParents = [&](const osg::Node& child) {
        {
            const osg::Node::ParentList& list = child.*Lists::parents;
            OpenThreads::ScopedPointerLock<OpenThreads::Mutex> lock(child.getRefMutex());
            reserveMore(parents.nodes, list.size());
            for (const osg::Group* parent : list)
            {
                if (parent == node) return true;
                // A parent still in the list is still in memory: a group that
                // goes away unlinks itself from its children, under this
                // lock, before it is freed. One that no reference holds is on
                // its way out (or was never held: then nothing holds it as a
                // child either, and it has no parents to walk); like
                // osg::ObserverSet::addRefLock, give the count back untouched.
                if (parent->ref() == 1)
                {
                    parent->unref_nodelete();
                    continue;
                }
                parents.nodes.push_back(parent);  // room made above: cannot throw
            }
        }
        for (const osg::Node*& parent : parents.nodes)
        {
            if (seen.insert(parent).second)
            {
                reached.nodes.push_back(parent);
                parent = nullptr;  // reached holds it now
            }
        }
        parents.release();
        return false;
    };
    if (readParents(receiver)) return true;
    for (std::size_t next = 0; next < reached.nodes.size(); ++next)
    {
        if (readParents(*reached.nodes[next])) return true;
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

Placement::Placement(const osg::Matrix& matrix, osg::Node& node)
    : osg::MatrixTransform(matrix)
{
    addChild(&node);
}

osg::Node* selectionChildFor(const osg::Group& selection, const osg::Node& node)
{
    if (holdsChild(selection, node)) return const_cast<osg::Node*>(&node);
    OpenThreads::ScopedPointerLock<OpenThreads::Mutex> lock(node.getRefMutex());
    for (osg::Group* parent : node.*Lists::parents)
    {
        auto* placement = dynamic_cast<Placement*>(parent);
        if (!placement) continue;
        const osg::Node::ParentList& above = placement->*Lists::parents;
        if (std::find(above.begin(), above.end(), &selection) != above.end()) return placement;
    }
    return nullptr;
}

void makeRoomForParents(osg::Node& node, std::size_t parents)
{
    OpenThreads::ScopedPointerLock<OpenThreads::Mutex> lock(node.getRefMutex());
    reserveMore(node.*Lists::parents, parents);
}

}
}
