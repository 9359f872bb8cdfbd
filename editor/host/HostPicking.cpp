// Natives of dravon.kelm.libvorla.editor.HostPicking: what a click picks, and
// where a person aims to pick a part or take its dragger.

#include "EditorWindow.h"
#include "WorldSpace.h"

#include "ExceptionBoundary.h"
#include "Handles.h"

#include <dravon_kelm_libvorla_editor_HostPicking.h>

#include <libvorlamanipulator/Manipulator>

#include <osg/Geometry>
#include <osgUtil/IntersectionVisitor>
#include <osgUtil/LineSegmentIntersector>

#include <algorithm>
#include <cmath>
#include <vector>

using jnivorla::fromHandle;
using jnivorla::toHandle;
using vorlaeditor::draggerBeside;
using vorlaeditor::EditorWindow;
using vorlaeditor::windowMatrix;
using vorlaeditor::windowOf;
using vorlaeditor::worldBox;

namespace {

// The index among the manipulators of the one whose part the nearest hit at
// that point (normalised window coordinates) is on, past the HUD and the
// draggers; -1 where that hit is on no part (the ground, say) or there is none.
jint pickedAt(EditorWindow& e, double x, double y, const std::vector<jlong>& manipulators)
{
    osg::ref_ptr<osgUtil::LineSegmentIntersector> ray =
        new osgUtil::LineSegmentIntersector(osgUtil::Intersector::PROJECTION, x, y);
    osgUtil::IntersectionVisitor visitor(ray.get());
    e.viewer->getCamera()->accept(visitor);
    for (const auto& hit : ray->getIntersections())
    {
        bool seen = true;
        jint on = -1;
        for (osg::Node* node : hit.nodePath)
        {
            if (node == e.hud.get() || dynamic_cast<osgManipulator::Dragger*>(node)) seen = false;
            for (std::size_t i = 0; i < manipulators.size() && on < 0; ++i)
            {
                if (toHandle(node) == manipulators[i]) on = static_cast<jint>(i);
            }
        }
        if (seen) return on;
    }
    return -1;
}

}

// Where a press aimed at a part takes a dragger, and whose: a window pixel
// (x, y from the top) over the part's footprint on the screen (its dragger's,
// or what it draws when it has none) where the nearest hit is on a dragger,
// as the handler picks, and the index among the selections of the
// manipulator that dragger moves. The part's own dragger where a pixel takes
// it, searched from the centre outwards; else the first pixel that takes
// another's (a dragger wholly inside another's is out of reach from any
// view). Null when no pixel of it reaches a dragger.
extern "C" JNIEXPORT jdoubleArray JNICALL Java_dravon_kelm_libvorla_editor_HostPicking_grabPoint(
    JNIEnv* env, jclass, jlong editor, jlong part, jlongArray selections)
{
    return jnivorla::guarded(env, [&]() -> jdoubleArray {
        EditorWindow* e = windowOf(editor);
        osg::Camera* camera = e->viewer->getCamera();
        osg::Node* selected = fromHandle<osg::Node>(part);
        osgManipulator::Dragger* own = draggerBeside(*selected);
        const osg::BoundingBoxd box = own ? worldBox(*own) : worldBox(*selected);
        if (!box.valid()) return nullptr;
        const osg::Matrixd toWindow = windowMatrix(*camera);
        osg::BoundingBoxd footprint;
        for (unsigned int c = 0; c < 8; ++c) footprint.expandBy(box.corner(c) * toWindow);
        const osg::Viewport* viewport = camera->getViewport();
        const double left = std::max(footprint.xMin(), viewport->x());
        const double right = std::min(footprint.xMax(), viewport->x() + viewport->width());
        const double bottom = std::max(footprint.yMin(), viewport->y());
        const double top = std::min(footprint.yMax(), viewport->y() + viewport->height());
        if (left > right || bottom > top) return nullptr;

        const jsize count = env->GetArrayLength(selections);
        std::vector<jlong> handles(static_cast<std::size_t>(count));
        env->GetLongArrayRegion(selections, 0, count, handles.data());
        // The manipulator whose dragger the nearest hit there is on, -1 if none.
        auto takenAt = [&](double x, double y) -> int {
            osgUtil::LineSegmentIntersector::Intersections hits;
            if (!e->viewer->computeIntersections(camera, osgUtil::Intersector::WINDOW, x, y, hits)) return -1;
            for (osg::Node* node : hits.begin()->nodePath)
            {
                if (!dynamic_cast<osgManipulator::Dragger*>(node)) continue;
                for (jsize i = 0; i < count; ++i)
                {
                    if (draggerBeside(*fromHandle<osg::Node>(handles[static_cast<std::size_t>(i)])) == node) return i;
                }
                return -1;
            }
            return -1;
        };
        auto found = [&](double x, double y, int taken) -> jdoubleArray {
            const double out[3] = {x, viewport->height() - y, double(taken)};
            jdoubleArray array = env->NewDoubleArray(3);
            if (array) env->SetDoubleArrayRegion(array, 0, 3, out);
            return array;
        };
        // The first pixel that takes another part's dragger.
        double otherX = 0, otherY = 0;
        int other = -1;
        // Rings of a 9 by 9 grid over the footprint, the centre first.
        constexpr int kHalf = 4;
        for (int ring = 0; ring <= kHalf; ++ring)
        {
            for (int i = -ring; i <= ring; ++i)
            {
                for (int j = -ring; j <= ring; ++j)
                {
                    if (std::max(std::abs(i), std::abs(j)) != ring) continue;
                    const double x = (left + right) / 2 + (right - left) / 2 * i / (kHalf + 1);
                    const double y = (bottom + top) / 2 + (top - bottom) / 2 * j / (kHalf + 1);
                    const int taken = takenAt(x, y);
                    if (taken >= 0 && handles[static_cast<std::size_t>(taken)] == part) return found(x, y, taken);
                    if (taken >= 0 && other < 0)
                    {
                        otherX = x;
                        otherY = y;
                        other = taken;
                    }
                }
            }
        }
        return other < 0 ? nullptr : found(otherX, otherY, other);
    });
}


// Where a click picks that part: a window pixel (x, y from the top) over
// what it draws where the nearest hit is on it (tried at points of its
// surface, each nudged towards its centre, which a thin part's box would
// mostly miss); its box's centre when no pixel shows it.
extern "C" JNIEXPORT jdoubleArray JNICALL Java_dravon_kelm_libvorla_editor_HostPicking_pickPoint(
    JNIEnv* env, jclass, jlong editor, jint part, jlongArray manipulators)
{
    return jnivorla::guarded(env, [&]() -> jdoubleArray {
        EditorWindow* e = windowOf(editor);
        const jsize count = env->GetArrayLength(manipulators);
        std::vector<jlong> handles(static_cast<std::size_t>(count));
        env->GetLongArrayRegion(manipulators, 0, count, handles.data());
        if (part < 0 || part >= count) return nullptr;
        osg::Group* selection = fromHandle<kelm::libvorlamanipulator::Manipulator>(handles[static_cast<std::size_t>(part)])->getSelection();
        const osg::BoundingBoxd box = worldBox(*selection);
        if (!box.valid()) return nullptr;

        // Up to 256 points of the part's surface, in world space.
        struct Surface : osg::NodeVisitor
        {
            Surface() : osg::NodeVisitor(TRAVERSE_ALL_CHILDREN) {}
            void apply(osg::Drawable& d) override
            {
                const osg::Geometry* g = d.asGeometry();
                const auto* v = g ? dynamic_cast<const osg::Vec3Array*>(g->getVertexArray()) : nullptr;
                if (!v || v->empty()) return;
                const osg::Matrixd toWorld = osg::computeLocalToWorld(getNodePath()) * above;
                const std::size_t step = std::max<std::size_t>(1, v->size() / 64);
                for (std::size_t i = 0; i < v->size() && points.size() < 256; i += step)
                {
                    points.push_back(osg::Vec3d((*v)[i]) * toWorld);
                }
            }
            osg::Matrixd above;
            std::vector<osg::Vec3d> points;
        } surface;
        const osg::NodePathList paths = selection->getParentalNodePaths();
        if (!paths.empty() && paths.front().size() > 1)
        {
            surface.above = osg::computeLocalToWorld(osg::NodePath(paths.front().begin(), paths.front().end() - 1));
        }
        selection->accept(surface);

        osg::Camera* camera = e->viewer->getCamera();
        const osg::Viewport* viewport = camera->getViewport();
        const osg::Matrixd toWindow = windowMatrix(*camera);
        const osg::Vec3d centre = box.center();
        osg::Vec3d at = centre * toWindow;
        for (const osg::Vec3d& point : surface.points)
        {
            const osg::Vec3d p = (point * 0.9 + centre * 0.1) * toWindow;
            const double nx = (p.x() - viewport->x()) / viewport->width() * 2 - 1;
            const double ny = (p.y() - viewport->y()) / viewport->height() * 2 - 1;
            if (std::abs(nx) >= 1 || std::abs(ny) >= 1 || pickedAt(*e, nx, ny, handles) != part) continue;
            at = p;
            break;
        }
        const double out[2] = {at.x(), viewport->height() - at.y()};
        jdoubleArray array = env->NewDoubleArray(2);
        if (array) env->SetDoubleArrayRegion(array, 0, 2, out);
        return array;
    });
}

// The clicks since the last call, each as what it picked and whether Shift
// was held: a pair of ints, the index among the manipulators of the one
// whose part the nearest hit is on (-1 for none), then 1 or 0. A click picks
// what is seen: the nearest hit on a part, past the HUD and the draggers.
extern "C" JNIEXPORT jintArray JNICALL Java_dravon_kelm_libvorla_editor_HostPicking_takeClicks(
    JNIEnv* env, jclass, jlong editor, jlongArray manipulators)
{
    return jnivorla::guarded(env, [&]() -> jintArray {
        EditorWindow* e = windowOf(editor);
        std::vector<jint> picked;
        if (e->clicks->clicks.empty()) return env->NewIntArray(0);
        const jsize count = env->GetArrayLength(manipulators);
        std::vector<jlong> handles(static_cast<std::size_t>(count));
        env->GetLongArrayRegion(manipulators, 0, count, handles.data());
        for (const vorlaeditor::ClickCollector::Click& click : e->clicks->clicks)
        {
            picked.push_back(pickedAt(*e, click.x, click.y, handles));
            picked.push_back(click.shift ? 1 : 0);
        }
        e->clicks->clicks.clear();
        jintArray array = env->NewIntArray(static_cast<jsize>(picked.size()));
        if (array) env->SetIntArrayRegion(array, 0, static_cast<jsize>(picked.size()), picked.data());
        return array;
    });
}
