#include "Ancestry.h"

#include <osg/Group>

#include <algorithm>
#include <vector>

namespace kelm {
namespace libvorlamanipulator {

bool wouldMakeCycle(const osg::Node* node, const osg::Node& receiver)
{
    if (!node) return false;
    // A depth-first walk up the parent links. A node reached along two paths
    // (a shared group) is expanded once, so no path is walked twice.
    std::vector<const osg::Node*> pending{&receiver};
    std::vector<const osg::Node*> seen;
    while (!pending.empty())
    {
        const osg::Node* current = pending.back();
        pending.pop_back();
        if (current == node) return true;
        if (std::find(seen.begin(), seen.end(), current) != seen.end()) continue;
        seen.push_back(current);
        for (const osg::Group* parent : current->getParents()) pending.push_back(parent);
    }
    return false;
}

}
}
