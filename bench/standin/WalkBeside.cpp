// What the stand-in's cycle check does to a thread that has nothing to do
// with it: that thread edits a graph of its own for a second (an operation:
// a new node linked, given a state set and unlinked, three steps that take
// OpenSceneGraph's one lock for parent lists), alone, then while another
// thread adds nodes to a manipulator at the bottom of a chain of 100,000
// groups without pause (each add walks every ancestor). Prints, for each,
// the unrelated thread's operations per second and its slowest operation.
//
//   standin_walk_beside [ancestors]     (default 100000)

#include "Chain.h"

#include <libvorlamanipulator/Manipulator>

#include <osg/Geode>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

using kelm::libvorlamanipulator::Manipulator;
using Clock = std::chrono::steady_clock;

namespace {

struct Figures
{
    double opsPerSecond;
    double slowestMs;
};

// One second of links and unlinks of a node under a group of the thread's own.
Figures unrelatedSecond()
{
    osg::ref_ptr<osg::Group> own = new osg::Group;
    long operations = 0;
    Clock::duration slowest{};
    const auto start = Clock::now();
    auto now = start;
    while (now - start < std::chrono::seconds(1))
    {
        osg::ref_ptr<osg::Geode> fresh = new osg::Geode;
        own->addChild(fresh.get());
        fresh->getOrCreateStateSet();
        own->removeChild(fresh.get());
        const auto after = Clock::now();
        slowest = std::max(slowest, after - now);
        now = after;
        ++operations;
    }
    const double seconds = std::chrono::duration<double>(now - start).count();
    return {operations / seconds, std::chrono::duration<double, std::milli>(slowest).count()};
}

}

int main(int argc, char** argv)
{
    const int n = argc > 1 ? std::atoi(argv[1]) : 100000;
    osg::ref_ptr<Manipulator> manipulator = new Manipulator("NoSuchDragger");
    osg::ref_ptr<osg::Group> top = vorlabench::chainAbove(*manipulator, n);

    const Figures alone = unrelatedSecond();
    std::atomic<bool> walking{true};
    std::atomic<long> walks{0};
    std::thread walker([&] {
        osg::ref_ptr<osg::Node> node = new osg::Geode;
        while (walking)
        {
            manipulator->addNode(node.get());
            manipulator->removeNode(node.get());
            ++walks;
        }
    });
    const Figures beside = unrelatedSecond();
    walking = false;
    walker.join();
    std::printf("alone\t%.2f M ops/s\t%.3f ms\n", alone.opsPerSecond / 1e6, alone.slowestMs);
    std::printf("beside walks of %d ancestors (%ld walks)\t%.2f M ops/s\t%.3f ms\n", n, walks.load(),
                beside.opsPerSecond / 1e6, beside.slowestMs);
    return 0;
}
