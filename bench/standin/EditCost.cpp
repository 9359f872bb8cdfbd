// What the stand-in's edits cost as a model grows, beside OpenSceneGraph's
// own addChild of as many nodes (the floor): many nodes added to one
// manipulator one at a time, and group() of many parts, each under its own
// manipulator with a dragger, as the editor opens a model. Each figure is
// the median of 5 runs, in ms.
//
//   standin_edit_cost

#include <libvorlamanipulator/EditionManager>
#include <libvorlamanipulator/Manipulator>

#include <osg/Geode>
#include <osg/Geometry>
#include <osg/ShapeDrawable>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

using kelm::libvorlamanipulator::EditionManager;
using kelm::libvorlamanipulator::Manipulator;

namespace {

// A small part with something to draw, at its own place.
osg::ref_ptr<osg::Node> part(int i)
{
    osg::ref_ptr<osg::Geode> geode = new osg::Geode;
    geode->addDrawable(new osg::ShapeDrawable(new osg::Box(osg::Vec3(float(i % 100), float(i / 100), 0.f), 0.5f)));
    return geode;
}

// The median of 5 runs of work(), each after its own untimed prepare().
double medianMs(const std::function<void()>& prepare, const std::function<void()>& work)
{
    std::vector<double> times;
    for (int run = 0; run < 5; ++run)
    {
        prepare();
        const auto start = std::chrono::steady_clock::now();
        work();
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

}

int main()
{
    std::vector<osg::ref_ptr<osg::Node>> parts;
    for (int i = 0; i < 16000; ++i) parts.push_back(part(i));

    osg::ref_ptr<osg::Group> floor;
    const double floorAdds = medianMs([&] { floor = new osg::Group; }, [&] {
        for (auto& p : parts) floor->addChild(p.get());
    });
    floor = nullptr;
    std::printf("16,000 nodes added one at a time to one group\tosg::Group::addChild\t%.2f\n", floorAdds);
    osg::ref_ptr<Manipulator> one;
    const auto adds = [&](const char* type, bool typeAfter) {
        return medianMs([&] { one = new Manipulator(typeAfter ? "" : type); }, [&] {
            for (auto& p : parts) one->addNode(p.get());
            if (typeAfter) one->setDraggerType(type);
        });
    };
    std::printf("the same to one manipulator without a dragger\tManipulator::addNode\t%.2f\n", adds("", false));
    std::printf("the same, then a dragger\tManipulator::addNode, setDraggerType\t%.2f\n",
                adds("TranslateAxisDragger", true));
    std::printf("the same with a dragger, refitted at each add\tManipulator::addNode\t%.2f\n",
                adds("TranslateAxisDragger", false));
    one = nullptr;

    const std::size_t n = 10000;
    const double floorGroup = medianMs([&] { floor = new osg::Group; }, [&] {
        for (std::size_t i = 0; i < n; ++i) floor->addChild(parts[i].get());
    });
    floor = nullptr;
    std::printf("10,000 nodes added to one group\tosg::Group::addChild\t%.2f\n", floorGroup);
    osg::ref_ptr<EditionManager> manager;
    const double grouping = medianMs([&] {
        manager = new EditionManager(nullptr);
        for (std::size_t i = 0; i < n; ++i)
        {
            osg::ref_ptr<Manipulator> m = new Manipulator("TranslateAxisDragger");
            m->addNode(parts[i].get());
            manager->addNode(m.get());
        }
    }, [&] { manager->group(); });
    std::printf("10,000 parts, each under a manipulator with a dragger, grouped into one\tEditionManager::group\t%.2f\n",
                grouping);
    return 0;
}
