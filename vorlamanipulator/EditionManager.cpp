#include <libvorlamanipulator/EditionManager>
#include <libvorlamanipulator/Manipulator>

#include "Ancestry.h"

#include <osg/MatrixTransform>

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
    osg::ref_ptr<osg::MatrixTransform> placed = new osg::MatrixTransform(moved);
    placed->addChild(node);
    return placed;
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

void EditionManager::setScene(osg::Node* scene)
{
    Private& p = *_private;
    if (scene == p.scene || wouldMakeCycle(scene, *this)) return;
    if (p.scene)
    {
        removeChildren(0, 1);
    }
    p.scene = scene;
    if (scene)
    {
        // A node edited before may become the scene: it is then no longer edited.
        removeChild(scene);
        insertChild(0, scene);
    }
}

void EditionManager::addNode(osg::Group* group)
{
    if (!group || group == _private->scene || containsNode(group) || wouldMakeCycle(group, *this)) return;
    addChild(group);
}

void EditionManager::removeNode(osg::Node* node)
{
    if (!node || node == _private->scene) return;
    removeChild(node);
}

void EditionManager::removeAllNodes()
{
    const unsigned int first = _private->scene ? 1 : 0;
    if (getNumChildren() > first) removeChildren(first, getNumChildren() - first);
}

void EditionManager::changeDragger(const std::string& type)
{
    for (unsigned int i = 0; i < getNumChildren(); ++i)
    {
        if (auto* manipulator = editedManipulator(getChild(i), _private->scene.get()))
        {
            manipulator->setDraggerType(type);
        }
    }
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
    for (const osg::ref_ptr<Manipulator>& manipulator : edited)
    {
        osg::Group* selection = manipulator->getSelection();
        const osg::Matrix moved = matrixOf(selection);
        for (unsigned int n = 0; n < selection->getNumChildren(); ++n)
        {
            merged->addNode(asPlaced(selection->getChild(n), moved).get());
        }
        removeChild(manipulator.get());
    }
    insertChild(firstPosition, merged.get());
}

void EditionManager::ungroup()
{
    for (unsigned int i = 0; i < getNumChildren(); ++i)
    {
        osg::ref_ptr<Manipulator> grouped = editedManipulator(getChild(i), _private->scene.get());
        if (!grouped || grouped->getSelection()->getNumChildren() < 2) continue;

        auto* selection = grouped->getSelection();
        const osg::Matrix moved = matrixOf(selection);
        removeChildren(i, 1);
        for (unsigned int n = 0; n < selection->getNumChildren(); ++n)
        {
            osg::ref_ptr<Manipulator> single = new Manipulator(grouped->getDraggerType());
            if (auto* transform = dynamic_cast<osg::MatrixTransform*>(single->getSelection()))
            {
                transform->setMatrix(moved);
            }
            single->addNode(selection->getChild(n));
            insertChild(i + n, single.get());
        }
        i += selection->getNumChildren() - 1;
    }
}

}
}
