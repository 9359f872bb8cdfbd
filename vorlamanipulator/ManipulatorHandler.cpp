#include <libvorlamanipulator/ManipulatorHandler>

#include <osgManipulator/Dragger>
#include <osgViewer/View>

namespace kelm {
namespace libvorlamanipulator {

struct ManipulatorHandler::Private
{
    bool active = true;
    osgManipulator::PointerInfo pointer;
    osg::observer_ptr<osgManipulator::Dragger> dragger;  // the one being dragged

    void endDrag()
    {
        dragger = nullptr;
        pointer.reset();
    }
};

ManipulatorHandler::ManipulatorHandler()
    : _private(new Private)
{
}

ManipulatorHandler::~ManipulatorHandler() = default;

void ManipulatorHandler::setActive(bool active)
{
    _private->active = active;
    if (!active) _private->endDrag();
}

bool ManipulatorHandler::isActive() const
{
    return _private->active;
}

bool ManipulatorHandler::handle(const osgGA::GUIEventAdapter& ea, osgGA::GUIActionAdapter& aa)
{
    Private& p = *_private;
    auto* view = dynamic_cast<osgViewer::View*>(&aa);
    if (!p.active || !view) return false;

    switch (ea.getEventType())
    {
        case osgGA::GUIEventAdapter::PUSH:
        {
            p.endDrag();
            osgUtil::LineSegmentIntersector::Intersections hits;
            if (!view->computeIntersections(ea, hits)) return false;
            p.pointer.setCamera(view->getCamera());
            p.pointer.setMousePosition(ea.getX(), ea.getY());
            for (const auto& hit : hits)
            {
                p.pointer.addIntersection(hit.nodePath, hit.getLocalIntersectPoint());
            }
            // The outermost dragger on the nearest hit's path: a composite
            // dragger passes the events on to the part that was hit.
            for (osg::Node* node : p.pointer._hitList.front().first)
            {
                if (auto* dragger = dynamic_cast<osgManipulator::Dragger*>(node))
                {
                    dragger->handle(p.pointer, ea, aa);
                    p.dragger = dragger;
                    return true;
                }
            }
            p.pointer.reset();
            return false;
        }
        case osgGA::GUIEventAdapter::DRAG:
        case osgGA::GUIEventAdapter::RELEASE:
        {
            osg::ref_ptr<osgManipulator::Dragger> dragger;
            if (!p.dragger.lock(dragger)) return false;
            p.pointer._hitIter = p.pointer._hitList.begin();
            p.pointer.setCamera(view->getCamera());
            p.pointer.setMousePosition(ea.getX(), ea.getY());
            dragger->handle(p.pointer, ea, aa);
            if (ea.getEventType() == osgGA::GUIEventAdapter::RELEASE) p.endDrag();
            return true;
        }
        default:
            return false;
    }
}

}
}
