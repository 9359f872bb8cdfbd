#ifndef VORLA_TESTS_CULLHARNESS_H
#define VORLA_TESTS_CULLHARNESS_H

// Drives real cull traversals the way OpenSceneGraph's renderer does: a scene
// view with its cull visitor, render stage and state graph, and a master
// camera that pushes the viewport. No OpenGL context is needed to cull.

#include <osg/Group>
#include <osg/NodeCallback>
#include <osg/State>
#include <osg/Viewport>
#include <osgUtil/CullVisitor>
#include <osgUtil/SceneView>

#include <vector>

namespace vorlatest {

class CullHarness
{
    public:

        explicit CullHarness(osg::Node* scene)
            : _view(new osgUtil::SceneView)
        {
            _view->setDefaults();
            _view->setState(new osg::State);
            _view->setSceneData(scene);
        }

        void cull(double x, double y, double width, double height)
        {
            _view->setViewport(new osg::Viewport(x, y, width, height));
            _view->cull();
        }

        osgUtil::SceneView* view() { return _view.get(); }

    private:

        osg::ref_ptr<osgUtil::SceneView> _view;
};

// A node whose cull callback records the projection in force when the cull
// traversal reaches it, i.e. the one its drawables would be drawn with.
class ProjectionProbe : public osg::NodeCallback
{
    public:

        void operator()(osg::Node* node, osg::NodeVisitor* nv) override
        {
            if (auto* cv = dynamic_cast<osgUtil::CullVisitor*>(nv))
            {
                seen.push_back(*cv->getProjectionMatrix());
            }
            traverse(node, nv);
        }

        std::vector<osg::Matrixd> seen;
};

}

#endif
