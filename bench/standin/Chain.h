#ifndef VORLA_BENCH_CHAIN_H
#define VORLA_BENCH_CHAIN_H

// The deep graph of the cycle check's benchmarks: a node at the bottom of a
// chain of groups, each the only child of the one above.

#include <osg/Group>

namespace vorlabench {

/** Puts the node under a chain of that many groups; returns the top one. */
inline osg::ref_ptr<osg::Group> chainAbove(osg::Node& bottom, int groups)
{
    osg::ref_ptr<osg::Group> top = new osg::Group;
    osg::Group* below = top.get();
    for (int i = 1; i < groups; ++i)
    {
        osg::ref_ptr<osg::Group> group = new osg::Group;
        below->addChild(group.get());
        below = group.get();
    }
    below->addChild(&bottom);
    return top;
}

}

#endif
