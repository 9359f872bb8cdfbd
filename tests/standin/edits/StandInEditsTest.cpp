// The stand-in's edits: each either happens whole or, when an allocation
// fails, changes nothing (every allocation of each edit is failed in turn,
// through the replaced operator new), and the scene and the nodes are
// found by identity, never by position; a dragger goes around what the
// nodes draw.

#include "ReplacedAllocation.h"

#include <libvorlamanipulator/EditionManager>
#include <libvorlamanipulator/Manipulator>

#include <gtest/gtest.h>

#include <osg/Geode>
#include <osg/LightSource>
#include <osg/PositionAttitudeTransform>
#include <osg/MatrixTransform>
#include <osg/io_utils>
#include <osg/ShapeDrawable>
#include <osgManipulator/Dragger>

#include <atomic>
#include <cmath>
#include <functional>
#include <new>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The allocation that fails: the N-th from arming, counted down to 0.
std::atomic<long> allocationsBeforeFailure{-1};
std::atomic<bool> failed{false};

}

void vorlatest::beforeAllocation(std::size_t)
{
    if (allocationsBeforeFailure.load() >= 0 && allocationsBeforeFailure.fetch_sub(1) == 0)
    {
        failed = true;
        throw std::bad_alloc();
    }
}

void vorlatest::afterDeallocation(void*) noexcept {}

using namespace kelm::libvorlamanipulator;

namespace {

osg::ref_ptr<osg::Geode> shape(const std::string& name, float x)
{
    osg::ref_ptr<osg::Geode> geode = new osg::Geode;
    geode->setName(name);
    geode->addDrawable(new osg::ShapeDrawable(new osg::Box(osg::Vec3(x, 0, 0), 1.0f)));
    return geode;
}

osg::MatrixTransform& selectionOf(Manipulator& m) { return static_cast<osg::MatrixTransform&>(*m.getSelection()); }

// An editing session: a scene, three manipulators of two shapes each, two
// of them moved, and the nodes an edit may be given.
struct Session
{
    osg::ref_ptr<osg::Group> scene = new osg::Group;
    osg::ref_ptr<EditionManager> manager;
    std::vector<osg::ref_ptr<Manipulator>> manipulators;
    std::vector<osg::ref_ptr<osg::Node>> shapes;
    osg::ref_ptr<osg::Node> spareShape = shape("spare", 9);
    osg::ref_ptr<osg::Group> spareScene = new osg::Group;
    osg::ref_ptr<Manipulator> spareManipulator = new Manipulator("Translate1DDragger");

    Session()
    {
        scene->setName("scene");
        manager = new EditionManager(scene.get());
        const char* types[] = {"TranslateAxisDragger", "TrackballDragger", "NoSuchDragger"};
        for (int i = 0; i < 3; ++i)
        {
            osg::ref_ptr<Manipulator> m = new Manipulator(types[i]);
            for (int j = 0; j < 2; ++j)
            {
                shapes.push_back(shape("shape" + std::to_string(2 * i + j), float(2 * i + j)));
                m->addNode(shapes.back().get());
            }
            if (i > 0) selectionOf(*m).setMatrix(osg::Matrix::translate(i, 2.0 * i, 0));
            manager->addNode(m.get());
            manipulators.push_back(m);
        }
    }
};

// What can be seen of a node and everything below it, without addresses:
// classes, names, dragger types, matrices, and how many parents each has.
void describe(const osg::Node& node, std::ostream& out)
{
    out << node.className() << " '" << node.getName() << "' " << node.getNumParents() << " parents";
    if (auto* m = dynamic_cast<const Manipulator*>(&node))
    {
        out << " type '" << const_cast<Manipulator*>(m)->getDraggerType() << "'";
    }
    if (auto* t = dynamic_cast<const osg::MatrixTransform*>(&node)) out << " matrix " << t->getMatrix();
    out << "\n";
    if (const osg::Group* group = node.asGroup())
    {
        out << "{\n";
        for (unsigned int i = 0; i < group->getNumChildren(); ++i) describe(*group->getChild(i), out);
        out << "}\n";
    }
}

// The session as it can be seen, and the identities of what is in it.
struct Picture
{
    std::string seen;
    std::vector<const osg::Node*> identities;
    bool operator==(const Picture& o) const { return seen == o.seen && identities == o.identities; }
};

void collect(const osg::Node& node, std::vector<const osg::Node*>& out)
{
    out.push_back(&node);
    if (const osg::Group* group = node.asGroup())
    {
        for (unsigned int i = 0; i < group->getNumChildren(); ++i) collect(*group->getChild(i), out);
    }
}

Picture picture(const Session& s)
{
    std::ostringstream out;
    describe(*s.manager, out);
    // What the caller still holds, in the scene or not.
    for (const auto& m : s.manipulators) describe(*m, out);
    for (const auto& n : s.shapes) out << n->getName() << " " << n->getNumParents() << " parents\n";
    describe(*s.spareManipulator, out);
    out << "spare shape " << s.spareShape->getNumParents() << ", spare scene " << s.spareScene->getNumParents();
    Picture p{out.str(), {}};
    collect(*s.manager, p.identities);
    return p;
}

struct EditCase
{
    const char* name;
    std::function<void(Session&)> prepare;  // brings the session to where the edit starts
    std::function<void(Session&)> edit;
};

void PrintTo(const EditCase& c, std::ostream* os) { *os << c.name; }

class EveryFailedAllocation : public ::testing::TestWithParam<EditCase> {};

TEST_P(EveryFailedAllocation, LeavesTheSessionAsItWasOrTheEditWhole)
{
    const EditCase& c = GetParam();
    std::string whole;
    {
        Session s;
        c.prepare(s);
        const Picture before = picture(s);
        c.edit(s);
        whole = picture(s).seen;
        ASSERT_NE(whole, before.seen) << "the edit changes nothing even when nothing fails";
    }
    long failures = 0;
    for (long n = 0;; ++n)
    {
        Session s;
        c.prepare(s);
        const Picture before = picture(s);
        failed = false;
        bool threw = false;
        allocationsBeforeFailure = n;
        try
        {
            c.edit(s);
        }
        catch (const std::bad_alloc&)
        {
            threw = true;
        }
        allocationsBeforeFailure = -1;
        if (!failed) break;  // the edit made fewer than n + 1 allocations
        ++failures;
        if (threw)
        {
            ASSERT_EQ(picture(s), before) << "allocation " << n << " failed and the session changed";
        }
        else
        {
            ASSERT_EQ(picture(s).seen, whole) << "allocation " << n << " failed and the edit was made in part";
        }
    }
    EXPECT_GT(failures, 0);
}

auto nothing = [](Session&) {};

INSTANTIATE_TEST_SUITE_P(Edits, EveryFailedAllocation, ::testing::Values(
    EditCase{"setDraggerType", nothing, [](Session& s) { s.manipulators[0]->setDraggerType("TabBoxDragger"); }},
    EditCase{"setDraggerType_from_none", nothing, [](Session& s) { s.manipulators[2]->setDraggerType("TrackballDragger"); }},
    EditCase{"changeDragger", nothing, [](Session& s) { s.manager->changeDragger("TabPlaneTrackballDragger"); }},
    EditCase{"group", nothing, [](Session& s) { s.manager->group(); }},
    EditCase{"ungroup", [](Session& s) { s.manager->group(); s.manipulators.push_back(static_cast<Manipulator*>(s.manager->getChild(1))); },
             [](Session& s) { s.manager->ungroup(); }},
    EditCase{"manipulator_addNode", nothing, [](Session& s) { s.manipulators[1]->addNode(s.spareShape.get()); }},
    EditCase{"manipulator_setChild", nothing, [](Session& s) { s.manipulators[1]->setChild(1, s.spareShape.get()); }},
    EditCase{"manager_addNode", nothing, [](Session& s) { s.manager->addNode(s.spareManipulator.get()); }},
    EditCase{"setScene", nothing, [](Session& s) { s.manager->setScene(s.spareScene.get()); }},
    EditCase{"setScene_to_an_edited_group", nothing, [](Session& s) { s.manager->setScene(s.manipulators[1].get()); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Identity, TheSceneIsFoundWhereverItSits)
{
    Session s;
    osg::ref_ptr<osg::Group> first = new osg::Group;
    s.manager->insertChild(0, first.get());  // a C++ user's own child, before the scene
    s.manager->setScene(s.spareScene.get());
    EXPECT_TRUE(s.manager->containsNode(first.get())) << "setScene removed another child than the scene";
    EXPECT_FALSE(s.manager->containsNode(s.scene.get())) << "setScene kept the old scene";
    EXPECT_EQ(s.manager->getScene(), s.spareScene.get());

    s.manager->insertChild(0, new osg::Group);
    s.manager->removeAllNodes();
    ASSERT_EQ(s.manager->getNumChildren(), 1u);
    EXPECT_EQ(s.manager->getChild(0), s.spareScene.get()) << "removeAllNodes removed the scene";
}

TEST(Identity, SetChildRefusesANodeAlreadyInTheSelection)
{
    Session s;
    Manipulator& m = *s.manipulators[0];
    m.setChild(1, s.shapes[0].get());
    ASSERT_EQ(m.getSelection()->getNumChildren(), 2u);
    EXPECT_EQ(m.getSelection()->getChild(0), s.shapes[0].get());
    EXPECT_EQ(m.getSelection()->getChild(1), s.shapes[1].get());
}

TEST(Identity, GroupAndUngroupMoveTheNodesOutOfTheOldManipulators)
{
    Session s;
    s.manager->group();
    for (const auto& m : s.manipulators) EXPECT_EQ(m->getSelection()->getNumChildren(), 0u);
    for (const auto& shape : s.shapes) EXPECT_EQ(shape->getNumParents(), 1u) << shape->getName();

    osg::ref_ptr<Manipulator> grouped = static_cast<Manipulator*>(s.manager->getChild(1));
    s.manager->ungroup();
    EXPECT_EQ(grouped->getSelection()->getNumChildren(), 0u);
    EXPECT_EQ(s.manager->getNumChildren(), 1u + 6u);
    for (const auto& shape : s.shapes) EXPECT_EQ(shape->getNumParents(), 1u) << shape->getName();
}

// After a group, and after the ungroup that follows, the merged and split
// manipulators take the very nodes the caller gave, moved ones included
// (which the merged selection holds under a transform of their move).
TEST(Identity, TheNodesGivenAnswerAsThemselvesAfterGroupAndUngroup)
{
    Session s;
    s.manager->group();
    osg::ref_ptr<Manipulator> grouped = static_cast<Manipulator*>(s.manager->getChild(1));
    osg::Group& merged = *grouped->getSelection();
    ASSERT_EQ(merged.getNumChildren(), 6u);
    // shape2 was moved by its manipulator: it sits under its placement.
    EXPECT_FALSE(merged.containsNode(s.shapes[2].get()));

    grouped->addNode(s.shapes[2].get());  // already there: nothing added
    EXPECT_EQ(merged.getNumChildren(), 6u);
    grouped->setChild(0, s.shapes[3].get());  // already there: refused
    EXPECT_EQ(merged.getChild(0), s.shapes[0].get());
    grouped->removeNode(s.shapes[2].get());
    grouped->removeNode(s.shapes[0].get());
    EXPECT_EQ(merged.getNumChildren(), 4u);
    EXPECT_EQ(s.shapes[2]->getNumParents(), 0u);
    EXPECT_EQ(s.shapes[0]->getNumParents(), 0u);
    grouped->addNode(s.shapes[2].get());  // back, where the merged selection puts it
    EXPECT_EQ(merged.getChild(4), s.shapes[2].get());

    // Grouped again, each node in one placement of its moves, not nested.
    selectionOf(*grouped).setMatrix(osg::Matrix::translate(0, 0, 5));
    osg::ref_ptr<Manipulator> other = new Manipulator("NoSuchDragger");
    other->addNode(s.spareShape.get());
    s.manager->addNode(other.get());
    s.manager->group();
    grouped = static_cast<Manipulator*>(s.manager->getChild(1));
    const osg::Node* placed = s.shapes[4]->getParent(0);
    EXPECT_EQ(placed->getParent(0), grouped->getSelection());
    EXPECT_EQ(static_cast<const osg::MatrixTransform*>(placed)->getMatrix(),
              osg::Matrix::translate(2, 4, 0) * osg::Matrix::translate(0, 0, 5));

    s.manager->ungroup();
    ASSERT_EQ(s.manager->getNumChildren(), 1u + 6u);
    std::vector<osg::ref_ptr<osg::Node>> given = s.shapes;
    given.push_back(s.spareShape);
    for (unsigned int i = 1; i < s.manager->getNumChildren(); ++i)
    {
        auto* single = static_cast<Manipulator*>(s.manager->getChild(i));
        for (const auto& node : given) single->removeNode(node.get());
        EXPECT_EQ(single->getSelection()->getNumChildren(), 0u);
    }
    for (const auto& node : given) EXPECT_EQ(node->getNumParents(), 0u) << node->getName();
}

// The dragger of a manipulator, beside its selection.
osgManipulator::Dragger* draggerOf(Manipulator& m)
{
    for (unsigned int i = 0; i < m.getNumChildren(); ++i)
    {
        if (auto* dragger = dynamic_cast<osgManipulator::Dragger*>(m.getChild(i))) return dragger;
    }
    return nullptr;
}

// A model as readers make them: the geometry under a transform, and a light
// far off (a point light's bound is its position).
TEST(Fit, TheDraggerGoesAroundWhatTheNodesDrawNotTheirLights)
{
    osg::ref_ptr<osg::PositionAttitudeTransform> placed = new osg::PositionAttitudeTransform;
    placed->setPosition(osg::Vec3d(10, 0, 0));
    osg::ref_ptr<osg::Geode> box = new osg::Geode;
    box->addDrawable(new osg::ShapeDrawable(new osg::Box(osg::Vec3(), 2)));
    placed->addChild(box.get());
    osg::ref_ptr<osg::LightSource> lamp = new osg::LightSource;
    lamp->getLight()->setPosition(osg::Vec4(1000, 500, 0, 1));
    osg::ref_ptr<osg::Group> model = new osg::Group;
    model->addChild(placed.get());
    model->addChild(lamp.get());

    osg::ref_ptr<Manipulator> m = new Manipulator("TabBoxDragger");
    m->addNode(model.get());
    const osg::Matrix fitted = draggerOf(*m)->getMatrix();
    const double radius = std::sqrt(3.0);  // the 2-unit box's half diagonal
    EXPECT_NEAR((fitted.getTrans() - osg::Vec3d(10, 0, 0)).length(), 0, 1e-6) << fitted.getTrans();
    EXPECT_NEAR(fitted.getScale().x(), 1.6 * radius, 1e-6);

    // Only a light: its bound, as before.
    osg::ref_ptr<Manipulator> lit = new Manipulator("TabBoxDragger");
    lit->addNode(lamp.get());
    EXPECT_NEAR((draggerOf(*lit)->getMatrix().getTrans() - osg::Vec3d(1000, 500, 0)).length(), 0, 1e-3);
}

}
