#include <libvorlamanipulator/EditionManager>
#include <libvorlamanipulator/Manipulator>

#include "ManipulatorEdits.h"
#include "SceneGraphEdits.h"

#include <osg/MatrixTransform>

#include <algorithm>
#include <utility>
#include <vector>

namespace kelm {
namespace libvorlamanipulator {

struct EditionManager::Private
{
    osg::ref_ptr<osg::Node> scene;
};

namespace {

// The node as it looks under its manipulator: wrapped in a transform when
// the manipulator has moved it, so it stays put under another manipulator.
osg::ref_ptr<osg::Node> asPlaced(osg::Node* node, const osg::Matrix& moved)
{
    if (moved.isIdentity()) return node;
    // A node placed by an earlier group gets one placement of both moves,
    // not a placement inside a placement.
    auto* earlier = dynamic_cast<Placement*>(node);
    if (earlier && earlier->getNumChildren() == 1)
    {
        return new Placement(earlier->getMatrix() * moved, *earlier->getChild(0));
    }
    return new Placement(moved, *node);
}

// The child as an edited Manipulator, or null: the scene is never edited,
// whatever its class.
Manipulator* editedManipulator(osg::Node* child, const osg::Node* scene)
{
    return child == scene ? nullptr : dynamic_cast<Manipulator*>(child);
}

osg::Matrix matrixOf(osg::Group* selection)
{
    auto* transform = dynamic_cast<osg::MatrixTransform*>(selection);
    return transform ? transform->getMatrix() : osg::Matrix::identity();
}

}

EditionManager::EditionManager(osg::Node* scene)
    : _private(new Private)
{
    setScene(scene);
}

EditionManager::~EditionManager() = default;

osg::Node* EditionManager::getScene()
{
    return _private->scene.get();
}

// Each edit makes its checks, builds what is new and makes the room it needs
// first (the steps that may throw), then links and unlinks with steps that
// cannot fail: a call that throws has changed nothing. The scene is found by
// identity, wherever it sits among the children.

void EditionManager::setScene(osg::Node* scene)
{
    Private& p = *_private;
    if (scene == p.scene || wouldMakeCycle(scene, *this)) return;
    if (scene)
    {
        makeRoomForChildren(*this, 1);
        makeRoomForParents(*scene, 1);
    }
    if (p.scene) removeChild(p.scene.get());
    if (scene)
    {
        // A node edited before may become the scene: it is then no longer edited.
        removeChild(scene);
        insertChild(0, scene);
    }
    p.scene = scene;
}

void EditionManager::addNode(osg::Group* group)
{
    if (!group || group == _private->scene || holdsChild(*this, *group) || wouldMakeCycle(group, *this)) return;
    makeRoomForChildren(*this, 1);
    makeRoomForParents(*group, 1);
    addChild(group);
}

void EditionManager::removeNode(osg::Node* node)
{
    if (!node || node == _private->scene) return;
    removeChild(node);
}

void EditionManager::removeAllNodes()
{
    // The scene's place among the children (past the last when there is none): all but it go.
    const unsigned int sceneAt = _private->scene ? getChildIndex(_private->scene.get()) : getNumChildren();
    if (sceneAt + 1 < getNumChildren()) removeChildren(sceneAt + 1, getNumChildren() - sceneAt - 1);
    if (sceneAt > 0) removeChildren(0, std::min(sceneAt, getNumChildren()));
}

void EditionManager::changeDragger(const std::string& type)
{
    std::vector<std::pair<Manipulator*, ManipulatorEdits::Dragger>> changes;
    changes.reserve(getNumChildren());
    for (unsigned int i = 0; i < getNumChildren(); ++i)
    {
        if (auto* manipulator = editedManipulator(getChild(i), _private->scene.get()))
        {
            changes.emplace_back(manipulator, ManipulatorEdits::prepare(*manipulator, type));
        }
    }
    for (auto& [manipulator, dragger] : changes) ManipulatorEdits::commit(*manipulator, dragger);
}

void EditionManager::group()
{
    std::vector<osg::ref_ptr<Manipulator>> edited;
    unsigned int firstPosition = 0;
    for (unsigned int i = 0; i < getNumChildren(); ++i)
    {
        if (auto* manipulator = editedManipulator(getChild(i), _private->scene.get()))
        {
            if (edited.empty()) firstPosition = i;
            edited.push_back(manipulator);
        }
    }
    if (edited.size() < 2) return;

    osg::ref_ptr<Manipulator> merged = new Manipulator(edited.front()->getDraggerType());
    std::vector<osg::ref_ptr<osg::Node>> placed;
    std::size_t count = 0;
    for (const osg::ref_ptr<Manipulator>& manipulator : edited) count += manipulator->getSelection()->getNumChildren();
    placed.reserve(count);
    for (const osg::ref_ptr<Manipulator>& manipulator : edited)
    {
        osg::Group* selection = manipulator->getSelection();
        const osg::Matrix moved = matrixOf(selection);
        for (unsigned int n = 0; n < selection->getNumChildren(); ++n) placed.push_back(asPlaced(selection->getChild(n), moved));
    }
    ManipulatorEdits::addNodesToNew(*merged, placed);
    makeRoomForParents(*merged, 1);

    // The nodes move: the old manipulators, which a caller may still hold,
    // are left empty. Their places free the room the merged one takes.
    for (const osg::ref_ptr<Manipulator>& manipulator : edited) ManipulatorEdits::clearSelection(*manipulator);
    // Out in runs of neighbours, from the last: one removeChildren() for the
    // usual layout, where removing them one by one would shift the list each time.
    for (unsigned int i = getNumChildren(); i > 0;)
    {
        if (!editedManipulator(getChild(--i), _private->scene.get())) continue;
        const unsigned int end = i + 1;
        while (i > 0 && editedManipulator(getChild(i - 1), _private->scene.get())) --i;
        removeChildren(i, end - i);
    }
    insertChild(firstPosition, merged.get());
}

void EditionManager::ungroup()
{
    struct Split
    {
        osg::ref_ptr<Manipulator> grouped;
        std::vector<osg::ref_ptr<Manipulator>> singles;
    };
    std::vector<Split> splits;
    std::size_t added = 0;
    for (unsigned int i = 0; i < getNumChildren(); ++i)
    {
        Manipulator* grouped = editedManipulator(getChild(i), _private->scene.get());
        if (!grouped || grouped->getSelection()->getNumChildren() < 2) continue;

        Split split{grouped, {}};
        osg::Group* selection = grouped->getSelection();
        const osg::Matrix moved = matrixOf(selection);
        split.singles.reserve(selection->getNumChildren());
        for (unsigned int n = 0; n < selection->getNumChildren(); ++n)
        {
            osg::ref_ptr<Manipulator> single = new Manipulator(grouped->getDraggerType());
            if (auto* transform = dynamic_cast<osg::MatrixTransform*>(single->getSelection()))
            {
                transform->setMatrix(moved);
            }
            single->addNode(selection->getChild(n));
            makeRoomForParents(*single, 1);
            split.singles.push_back(single);
        }
        added += split.singles.size() - 1;
        splits.push_back(std::move(split));
    }
    if (splits.empty()) return;
    makeRoomForChildren(*this, added);

    // The nodes move: each old manipulator, which a caller may still hold, is
    // left empty.
    for (Split& split : splits)
    {
        const unsigned int at = getChildIndex(split.grouped.get());
        removeChildren(at, 1);
        for (std::size_t n = 0; n < split.singles.size(); ++n)
        {
            insertChild(at + static_cast<unsigned int>(n), split.singles[n].get());
        }
        ManipulatorEdits::clearSelection(*split.grouped);
    }
}

}
}
