#include <libvorlamanipulator/ManipulatorHandler>

#include <osgManipulator/Dragger>
#include <osgViewer/View>

#include <atomic>

namespace kelm {
namespace libvorlamanipulator {

struct ManipulatorHandler::Private
{
    // What setActive() asked for last, from whichever thread, and how many
    // times it was asked to switch off; the event thread alone reads them
    // and acts on them. The count lets a switch-off end the drag even when a
    // switch-on follows before the next event.
    std::atomic<bool> requested{true};
    std::atomic<unsigned int> switchOffs{0};

    // Event-thread state only.
    unsigned int switchOffsSeen = 0;
    osgManipulator::PointerInfo pointer;
    osg::observer_ptr<osgManipulator::Dragger> dragger;  // the one being dragged

    // Points the pointer at the event's position, with the hits of the push
    // that started the drag, as the dragger expects for each event.
    // The view is the action adapter as a view, found once an event (null if it is none).
    void aim(const osgGA::GUIEventAdapter& ea, osgViewer::View* view)
    {
        pointer._hitIter = pointer._hitList.begin();
        if (view) pointer.setCamera(view->getCamera());
        pointer.setMousePosition(ea.getX(), ea.getY());
    }

    // Forgets the drag once the dragger has had its release.
    void forgetDrag()
    {
        dragger = nullptr;
        pointer.reset();
    }

    // Ends the drag in progress as the user's letting go would: the dragger
    // gets a release at the event's position, so it leaves its pick colour
    // and finishes its motion (its callbacks see the motion's last stage).
    void endDrag(const osgGA::GUIEventAdapter& ea, osgGA::GUIActionAdapter& aa, osgViewer::View* view)
    {
        osg::ref_ptr<osgManipulator::Dragger> dragged;
        if (dragger.lock(dragged))
        {
            osg::ref_ptr<osgGA::GUIEventAdapter> release = new osgGA::GUIEventAdapter(ea);
            release->setEventType(osgGA::GUIEventAdapter::RELEASE);
            aim(*release, view);
            dragged->handle(pointer, *release, aa);
        }
        forgetDrag();
    }
};

ManipulatorHandler::ManipulatorHandler()
    : _private(new Private)
{
}

ManipulatorHandler::~ManipulatorHandler() = default;

void ManipulatorHandler::setActive(bool active)
{
    if (!active) _private->switchOffs.fetch_add(1, std::memory_order_relaxed);
    _private->requested.store(active, std::memory_order_release);
}

bool ManipulatorHandler::isActive() const
{
    return _private->requested.load(std::memory_order_acquire);
}

bool ManipulatorHandler::handle(const osgGA::GUIEventAdapter& ea, osgGA::GUIActionAdapter& aa)
{
    Private& p = *_private;
    // The request first: a switch-off it shows was counted before it.
    const bool active = p.requested.load(std::memory_order_acquire);
    const unsigned int switchOffs = p.switchOffs.load(std::memory_order_relaxed);
    auto* view = dynamic_cast<osgViewer::View*>(&aa);
    if (switchOffs != p.switchOffsSeen)
    {
        p.switchOffsSeen = switchOffs;
        p.endDrag(ea, aa, view);
    }
    if (!active || !view) return false;

    switch (ea.getEventType())
    {
        case osgGA::GUIEventAdapter::PUSH:
        {
            // A press during a drag ends that drag first.
            p.endDrag(ea, aa, view);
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
            p.aim(ea, view);
            dragger->handle(p.pointer, ea, aa);
            if (ea.getEventType() == osgGA::GUIEventAdapter::RELEASE) p.forgetDrag();
            return true;
        }
        default:
            return false;
    }
}

}
}
