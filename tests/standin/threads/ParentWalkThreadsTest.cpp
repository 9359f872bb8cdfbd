// Threads on distinct objects that share ancestors: one edits a manipulator
// (each edit walks the manipulator's ancestors looking for a cycle) while
// another links and unlinks that manipulator's manager in managers of its
// own, changing the very parent lists the walk reads. Run under
// ThreadSanitizer and AddressSanitizer as well.

#include <libvorlamanipulator/EditionManager>
#include <libvorlamanipulator/Manipulator>

#include <gtest/gtest.h>

#include <osg/Geode>

#include <atomic>
#include <thread>
#include <vector>

using namespace kelm::libvorlamanipulator;

TEST(ParentWalkThreads, EditsWhileAnotherThreadRelinksTheAncestorsStayRight)
{
    osg::ref_ptr<Manipulator> manipulator = new Manipulator("NoSuchDragger");
    osg::ref_ptr<EditionManager> manager = new EditionManager(nullptr);
    manager->addNode(manipulator.get());
    std::vector<osg::ref_ptr<osg::Node>> nodes;
    for (int i = 0; i < 4; ++i) nodes.push_back(new osg::Geode);

    std::atomic<bool> editing{true};
    std::thread relinker([&] {
        while (editing)
        {
            // Managers of its own, each holding the manager for a moment;
            // the last one goes away with the manager still in it.
            osg::ref_ptr<EditionManager> outer = new EditionManager(nullptr);
            osg::ref_ptr<EditionManager> other = new EditionManager(nullptr);
            outer->addNode(manager.get());
            other->addNode(manager.get());
            outer->removeNode(manager.get());
        }
    });
    int cyclesRefused = 0;
    for (int round = 0; round < 3000; ++round)
    {
        for (const auto& node : nodes) manipulator->addNode(node.get());
        // The manager is above the manipulator: a cycle, refused.
        manipulator->addNode(manager.get());
        if (!manipulator->getSelection()->containsNode(manager.get())) ++cyclesRefused;
        for (const auto& node : nodes) manipulator->removeNode(node.get());
    }
    editing = false;
    relinker.join();

    EXPECT_EQ(cyclesRefused, 3000);
    EXPECT_EQ(manipulator->getSelection()->getNumChildren(), 0u);
    EXPECT_EQ(manager->getNumParents(), 0u);
}
