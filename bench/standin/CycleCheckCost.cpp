// What the stand-in's cycle check costs on graphs that real scenes have: a
// node deep under a long chain of groups, a node instanced under many
// parents (common in CAD scenes), and a layered graph where every group is
// shared by every group of the layer above. Each figure is the median time
// of one Manipulator::addNode over several runs, the check walking every
// ancestor of the selection.
//
//   standin_cycle_check [ancestors]     (default 100000)

#include "Chain.h"

#include <libvorlamanipulator/Manipulator>

#include <osg/Geode>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

using kelm::libvorlamanipulator::Manipulator;

namespace {

// The median time of adding a fresh node to the manipulator (and taking it
// out again, outside the timing).
double medianAddNodeMs(Manipulator& manipulator)
{
    std::vector<double> times;
    for (int run = 0; run < 7; ++run)
    {
        osg::ref_ptr<osg::Node> node = new osg::Geode;
        const auto start = std::chrono::steady_clock::now();
        manipulator.addNode(node.get());
        const auto stop = std::chrono::steady_clock::now();
        if (!manipulator.getSelection()->containsNode(node.get())) std::abort();
        manipulator.removeNode(node.get());
        times.push_back(std::chrono::duration<double, std::milli>(stop - start).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

}

int main(int argc, char** argv)
{
    const int n = argc > 1 ? std::atoi(argv[1]) : 100000;

    {
        // The manipulator at the bottom of a chain of n groups.
        osg::ref_ptr<Manipulator> manipulator = new Manipulator("NoSuchDragger");
        osg::ref_ptr<osg::Group> top = vorlabench::chainAbove(*manipulator, n);
        std::printf("chain\t%d ancestors\t%.3f ms\n", n, medianAddNodeMs(*manipulator));
    }
    {
        // The manipulator instanced under n groups of one root.
        osg::ref_ptr<Manipulator> manipulator = new Manipulator("NoSuchDragger");
        osg::ref_ptr<osg::Group> root = new osg::Group;
        for (int i = 0; i < n; ++i)
        {
            osg::ref_ptr<osg::Group> group = new osg::Group;
            group->addChild(manipulator.get());
            root->addChild(group.get());
        }
        std::printf("instanced\t%d parents\t%.3f ms\n", n, medianAddNodeMs(*manipulator));
    }
    {
        // 30 layers of 100 groups, each group a child of every group above.
        osg::ref_ptr<Manipulator> manipulator = new Manipulator("NoSuchDragger");
        std::vector<osg::ref_ptr<osg::Group>> layer(100);
        for (auto& group : layer) group = new osg::Group;
        const std::vector<osg::ref_ptr<osg::Group>> top = layer;
        for (int depth = 1; depth < 30; ++depth)
        {
            std::vector<osg::ref_ptr<osg::Group>> next(100);
            for (auto& group : next)
            {
                group = new osg::Group;
                for (auto& parent : layer) parent->addChild(group.get());
            }
            layer = next;
        }
        for (auto& parent : layer) parent->addChild(manipulator.get());
        std::printf("layered\t30 x 100 groups, %d links\t%.3f ms\n", 29 * 100 * 100 + 100,
                    medianAddNodeMs(*manipulator));
    }
    return 0;
}
