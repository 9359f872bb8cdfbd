// Natives of dravon.kelm.libvorla.editor.EditorHost: for the editor example
// only, the part that the rest of a Java binding plays around our libraries.
// It creates nodes, hosts a viewer with a window, a CameraHUD whose text lines
// Java sets, collects the keys pressed, and, for scripted runs, feeds pointer
// events, resizes the window and writes frames to PNG. The editing itself is
// Java's, through the manipulator bridge.

#include "ExceptionBoundary.h"
#include "Handles.h"
#include "JavaStrings.h"
#include "FlatQuad.h"
#include "LabelFont.h"
#include "Window.h"

#include <dravon_kelm_libvorla_editor_EditorHost.h>

#include <libvorlacore/CameraHUD>
#include <libvorlamanipulator/Manipulator>

#include <osg/AnimationPath>
#include <osg/Geode>
#include <osg/Geometry>
#include <osg/ShapeDrawable>
#include <osg/ComputeBoundsVisitor>
#include <osg/MatrixTransform>
#include <osgAnimation/RigGeometry>
#include <osgDB/FileNameUtils>
#include <osgDB/ReadFile>
#include <osgDB/WriteFile>
#include <osgDB/Registry>
#include <osgGA/TrackballManipulator>
#include <osgManipulator/Dragger>
#include <osgUtil/LineSegmentIntersector>
#include <osgText/Text>
#include <osgViewer/Viewer>

#include <malloc.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

using jnivorla::fromHandle;
using jnivorla::toHandle;

namespace {

constexpr int kLines = 4;
constexpr float kPanelLeft = 12, kPanelBottom = 12, kPanelWidth = 776, kPanelHeight = 112, kTextMargin = 14;

// The text size of a HUD line: the key line smaller.
float lineSize(int line) { return line == kLines - 1 ? 16.0f : 18.0f; }

// The camera follows right and middle drags (rotate and pan) and the wheel;
// the left button belongs to the draggers, whether the handler takes it or not.
class EditorCameraManipulator : public osgGA::TrackballManipulator
{
    protected:
        bool performMovementLeftMouseButton(const double, const double, const double) override { return false; }
        bool handleMousePush(const osgGA::GUIEventAdapter& ea, osgGA::GUIActionAdapter& us) override
        {
            return ea.getButton() == osgGA::GUIEventAdapter::LEFT_MOUSE_BUTTON ? false
                                                                                : TrackballManipulator::handleMousePush(ea, us);
        }
};

constexpr int kCtrl = 1 << 20, kShift = 1 << 21;

// Keeps the keys pressed since Java last asked.
class KeyCollector : public osgGA::GUIEventHandler
{
    public:
        bool handle(const osgGA::GUIEventAdapter& ea, osgGA::GUIActionAdapter&) override
        {
            if (ea.getEventType() != osgGA::GUIEventAdapter::KEYDOWN) return false;
            // With Ctrl the key's own symbol (a control code otherwise), and
            // the modifiers above it: Ctrl+Z is 'z' | kCtrl.
            const int mods = ea.getModKeyMask();
            if (mods & osgGA::GUIEventAdapter::MODKEY_CTRL)
            {
                const int own = ea.getUnmodifiedKey() ? ea.getUnmodifiedKey() : ea.getKey();
                keys.push_back((own < 128 ? std::tolower(own) : own) | kCtrl |
                               ((mods & osgGA::GUIEventAdapter::MODKEY_SHIFT) ? kShift : 0));
            }
            else
            {
                keys.push_back(ea.getKey());
            }
            return false;
        }
        std::vector<int> keys;
};

// Keeps the left-button clicks since Java last asked: a press and release
// within a few pixels (on a dragger too: one that has not moved has done
// nothing), where, in the window's normalised coordinates, and whether Shift
// was held.
class ClickCollector : public osgGA::GUIEventHandler
{
    public:
        struct Click
        {
            float x, y;
            bool shift;
        };

        bool handle(const osgGA::GUIEventAdapter& ea, osgGA::GUIActionAdapter&) override
        {
            if (ea.getButton() != osgGA::GUIEventAdapter::LEFT_MOUSE_BUTTON) return false;
            if (ea.getEventType() == osgGA::GUIEventAdapter::PUSH)
            {
                pressed = true;
                pressX = ea.getX();
                pressY = ea.getY();
            }
            else if (ea.getEventType() == osgGA::GUIEventAdapter::RELEASE && pressed)
            {
                pressed = false;
                ++releases;
                if (std::abs(ea.getX() - pressX) <= 4 && std::abs(ea.getY() - pressY) <= 4)
                {
                    clicks.push_back({ea.getXnormalized(), ea.getYnormalized(),
                                      (ea.getModKeyMask() & osgGA::GUIEventAdapter::MODKEY_SHIFT) != 0});
                }
            }
            return false;
        }

        std::vector<Click> clicks;
        int releases = 0;  // of the left button, since Java last asked

    private:
        bool pressed = false;
        float pressX = 0, pressY = 0;
};

// Reads the window back after the frame that asked for it.
class Capture : public osg::Camera::DrawCallback
{
    public:
        void operator()(osg::RenderInfo& renderInfo) const override
        {
            if (!wanted) return;
            const osg::GraphicsContext::Traits* window = renderInfo.getState()->getGraphicsContext()->getTraits();
            image = new osg::Image;
            image->readPixels(0, 0, window->width, window->height, GL_RGB, GL_UNSIGNED_BYTE);
            wanted = false;
        }
        mutable bool wanted = false;
        mutable osg::ref_ptr<osg::Image> image;
};

struct Editor
{
    osg::ref_ptr<osgViewer::Viewer> viewer = new osgViewer::Viewer;
    osgViewer::GraphicsWindow* window = nullptr;
    osg::ref_ptr<osgText::Text> lines[kLines];
    std::string shown[kLines];
    osg::ref_ptr<KeyCollector> keys = new KeyCollector;
    osg::ref_ptr<ClickCollector> clicks = new ClickCollector;
    osg::ref_ptr<Capture> capture = new Capture;
    osg::ref_ptr<kelm::libvorlacore::CameraHUD> hud = new kelm::libvorlacore::CameraHUD;
};

// The HUD panel: a frame, a dark fill and the text lines, coplanar, so drawn
// in order without depth testing and without lighting.
void buildHud(Editor& e)
{
    osg::ref_ptr<osg::Geode> panel = new osg::Geode;
    panel->addDrawable(vorlatesting::flatRectangle(kPanelLeft, kPanelBottom, kPanelWidth, kPanelHeight, {0.95f, 0.95f, 0.95f, 1}).get());
    panel->addDrawable(vorlatesting::flatRectangle(kPanelLeft + 3, kPanelBottom + 3, kPanelWidth - 6, kPanelHeight - 6,
                                 {0.08f, 0.10f, 0.18f, 1}).get());
    // The glyphs are drawn about the size they were rendered at, on a panel facing the
    // window: no mipmaps, whose making was 45 ms of the first frame in Mesa's software renderer.
    osg::ref_ptr<osgText::Font> font = osgText::readRefFontFile(vorlatesting::labelFont());
    if (font) font->setMinFilterHint(osg::Texture::LINEAR);
    for (int i = 0; i < kLines; ++i)
    {
        e.lines[i] = new osgText::Text;
        e.lines[i]->setFont(font);
        e.lines[i]->setCharacterSize(lineSize(i));
        e.lines[i]->setColor(i == kLines - 1 ? osg::Vec4(0.7f, 0.8f, 1, 1) : osg::Vec4(1, 1, 1, 1));
        e.lines[i]->setPosition(osg::Vec3(kPanelLeft + kTextMargin, kPanelBottom + kPanelHeight - 28 - 25.0f * i, 0));
        e.lines[i]->setDataVariance(osg::Object::DYNAMIC);
        panel->addDrawable(e.lines[i].get());
    }
    osg::StateSet* state = panel->getOrCreateStateSet();
    state->setMode(GL_LIGHTING, osg::StateAttribute::OFF);
    state->setMode(GL_DEPTH_TEST, osg::StateAttribute::OFF);
    e.hud->addChild(panel.get());
}

Editor* editorOf(jlong handle) { return fromHandle<Editor>(handle); }

// World space to the camera's window pixels (y from the bottom).
osg::Matrixd windowMatrix(const osg::Camera& camera)
{
    return camera.getViewMatrix() * camera.getProjectionMatrix() * camera.getViewport()->computeWindowMatrix();
}

}

extern "C" JNIEXPORT jlong JNICALL Java_dravon_kelm_libvorla_editor_EditorHost_createShape(
    JNIEnv*, jclass, jint kind, jdouble x, jdouble y, jdouble z, jdouble size, jfloat r, jfloat g, jfloat b)
{
    osg::ref_ptr<osg::Shape> shape;
    const osg::Vec3 at(x, y, z);
    const float s = static_cast<float>(size);
    switch (kind)
    {
        case dravon_kelm_libvorla_editor_EditorHost_SPHERE: shape = new osg::Sphere(at, s / 2); break;
        case dravon_kelm_libvorla_editor_EditorHost_CONE: shape = new osg::Cone(at, s / 2, s); break;
        case dravon_kelm_libvorla_editor_EditorHost_GROUND: shape = new osg::Box(at, s, s, s / 40); break;  // a thin slab
        default: shape = new osg::Box(at, s); break;
    }
    osg::ref_ptr<osg::ShapeDrawable> drawable = new osg::ShapeDrawable(shape.get());
    drawable->setColor(osg::Vec4(r, g, b, 1));
    auto* geode = new osg::Geode;
    geode->addDrawable(drawable.get());
    geode->ref();  // the Java side's
    return toHandle(static_cast<osg::Node*>(geode));
}

extern "C" JNIEXPORT jlong JNICALL Java_dravon_kelm_libvorla_editor_EditorHost_createGroup(JNIEnv*, jclass)
{
    auto* group = new osg::Group;
    group->ref();
    return toHandle(static_cast<osg::Node*>(group));
}

extern "C" JNIEXPORT void JNICALL Java_dravon_kelm_libvorla_editor_EditorHost_addChild(JNIEnv*, jclass, jlong group,
                                                                                    jlong node)
{
    fromHandle<osg::Group>(group)->addChild(fromHandle<osg::Node>(node));
}

namespace {

// The editor's own process reads no file that a model names (the loader read
// them all in its box, and the handover names none): only the file that
// readModel is asked for, as a node. Fonts and other objects of the editor's
// own still load.
class OnlyTheHandover : public osgDB::Registry::ReadFileCallback
{
    public:
        using ReadResult = osgDB::ReaderWriter::ReadResult;

        static OnlyTheHandover& installed()
        {
            static osg::ref_ptr<OnlyTheHandover> callback = [] {
                osg::ref_ptr<OnlyTheHandover> c = new OnlyTheHandover;
                osgDB::Registry::instance()->setReadFileCallback(c.get());
                return c;
            }();
            return *callback;
        }

        osg::ref_ptr<osg::Node> read(const std::string& path)
        {
            std::lock_guard<std::mutex> lock(_mutex);
            // OpenSceneGraph's binary format (the loader's handover) is parsed from memory: from
            // a file its reader asks the file for its place at every object, a system call each
            // (10,000 parts: 0.15 s from the file, 0.06 s from memory). Nothing it names is read.
            if (osgDB::getLowerCaseFileExtension(path) == "osgb") return fromMemory(path);
            _allowed = path;
            osg::ref_ptr<osg::Node> node = osgDB::readRefNodeFile(path);
            _allowed.clear();
            return node;
        }

        ReadResult readNode(const std::string& file, const osgDB::Options* options) override
        {
            if (file == _allowed) return ReadFileCallback::readNode(file, options);
            return refused(file);
        }
        ReadResult readImage(const std::string& file, const osgDB::Options*) override { return refused(file); }
        ReadResult readHeightField(const std::string& file, const osgDB::Options*) override { return refused(file); }
        ReadResult readShader(const std::string& file, const osgDB::Options*) override { return refused(file); }
        ReadResult openArchive(const std::string& file, osgDB::ReaderWriter::ArchiveStatus, unsigned int,
                               const osgDB::Options*) override
        {
            return refused(file);
        }

    private:
        static osg::ref_ptr<osg::Node> fromMemory(const std::string& path)
        {
            osgDB::ReaderWriter* osgb = osgDB::Registry::instance()->getReaderWriterForExtension("osgb");
            std::ifstream file(path, std::ios::binary);
            std::stringstream bytes;
            if (!osgb || !file || !(bytes << file.rdbuf())) return nullptr;
            return osgb->readNode(bytes, osgDB::Registry::instance()->getOptions()).getNode();
        }

        static ReadResult refused(const std::string& file)
        {
            return ReadResult("the editor reads no file that a model names (" + file + ")");
        }

        std::mutex _mutex;
        std::string _allowed;  // under _mutex, read on the reading thread only
};

}

// A window with no area (a minimised window has that on some window systems)
// is no size to lay the view out for: OpenSceneGraph would scale the
// projection by an aspect ratio of 0 or infinity and keep it NaN for good.
// The last real size stays until the window has one again.
struct IgnoreEmptySizes : osg::GraphicsContext::ResizedCallback
{
    void resizedImplementation(osg::GraphicsContext* gc, int x, int y, int width, int height) override
    {
        if (width <= 0 || height <= 0) return;
        gc->resizedImplementation(x, y, width, height);
    }
};

extern "C" JNIEXPORT jlong JNICALL Java_dravon_kelm_libvorla_editor_EditorHost_open(
    JNIEnv*, jclass, jlong sceneData, jlong hudParent, jlong handler, jint width, jint height)
{
    OnlyTheHandover::installed();
    // A software renderer allocates and frees tens of megabytes of vertex
    // storage each frame of a large model; with the C library's default
    // threshold the heap's top went back to the kernel each frame and was
    // faulted in again (a 1M-triangle mesh drew at 11 frames/s instead of
    // 18). Keep up to this much freed at the top of the heap instead.
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
    auto* e = new Editor;
    buildHud(*e);
    fromHandle<osg::Group>(hudParent)->addChild(e->hud.get());

    osg::Camera* camera = e->viewer->getCamera();
    e->window = vorlascenesupport::openWindow(*camera, 40, 40, width, height, "vorla editor", true);
    if (!e->window)
    {
        delete e;
        return 0;
    }
    e->window->setResizedCallback(new IgnoreEmptySizes);
    camera->setProjectionMatrixAsPerspective(35.0, double(width) / height, 0.1, 200.0);
    camera->setClearColor(osg::Vec4(0.16f, 0.18f, 0.24f, 1));
    camera->setFinalDrawCallback(e->capture.get());

    osg::ref_ptr<EditorCameraManipulator> orbit = new EditorCameraManipulator;
    orbit->setHomePosition(osg::Vec3d(0, -16, 9), osg::Vec3d(0, 0, 0.5), osg::Vec3d(0, 0, 1));
    orbit->setAllowThrow(false);
    e->viewer->setCameraManipulator(orbit.get());
    e->viewer->addEventHandler(fromHandle<osgGA::GUIEventHandler>(handler));
    e->viewer->addEventHandler(e->keys.get());
    e->viewer->addEventHandler(e->clicks.get());
    e->viewer->setKeyEventSetsDone(0);  // Escape is the application's
    e->viewer->setThreadingModel(osgViewer::ViewerBase::SingleThreaded);
    e->viewer->setSceneData(fromHandle<osg::Node>(sceneData));
    e->viewer->realize();
    return toHandle(e);
}

extern "C" JNIEXPORT jboolean JNICALL Java_dravon_kelm_libvorla_editor_EditorHost_frame(JNIEnv* env, jclass,
                                                                                     jlong editor,
                                                                                     jobjectArray lines)
{
    return jnivorla::guarded(env, [&]() -> jboolean {
    Editor* e = editorOf(editor);
    if (e->viewer->done()) return JNI_FALSE;
    const jsize count = std::min<jsize>(env->GetArrayLength(lines), kLines);
    for (jsize i = 0; i < count; ++i)
    {
        auto line = static_cast<jstring>(env->GetObjectArrayElement(lines, i));
        std::string text = jnivorla::toStdString(env, line);
        env->DeleteLocalRef(line);
        if (text != e->shown[i])
        {
            // A line too long for the panel is drawn smaller, to fit it.
            const float size = lineSize(i);
            e->lines[i]->setCharacterSize(size);
            e->lines[i]->setText(text, osgText::String::ENCODING_UTF8);
            const osg::BoundingBox box = e->lines[i]->computeBoundingBox();
            const float width = box.valid() ? box.xMax() - box.xMin() : 0;
            const float room = kPanelWidth - 2 * kTextMargin;
            if (width > room) e->lines[i]->setCharacterSize(size * room / width);
            e->shown[i] = text;
        }
    }
    e->viewer->frame();
    return e->viewer->done() ? JNI_FALSE : JNI_TRUE;
    });
}

// Moves the keys pressed since the last call into the array, as many as fit;
// returns how many. (No allocation per frame on the Java side.)
extern "C" JNIEXPORT jint JNICALL Java_dravon_kelm_libvorla_editor_EditorHost_takeKeys(JNIEnv* env, jclass,
                                                                                    jlong editor, jintArray into)
{
    std::vector<int>& keys = editorOf(editor)->keys->keys;
    const jsize count = std::min<jsize>(static_cast<jsize>(keys.size()), env->GetArrayLength(into));
    if (count > 0) env->SetIntArrayRegion(into, 0, count, keys.data());
    keys.erase(keys.begin(), keys.begin() + count);
    return count;
}

extern "C" JNIEXPORT void JNICALL Java_dravon_kelm_libvorla_editor_EditorHost_pointer(JNIEnv*, jclass, jlong editor,
                                                                                   jint kind, jfloat x, jfloat y)
{
    osgGA::EventQueue* events = editorOf(editor)->window->getEventQueue();
    if (kind == dravon_kelm_libvorla_editor_EditorHost_PUSH) events->mouseButtonPress(x, y, 1);
    else if (kind == dravon_kelm_libvorla_editor_EditorHost_MOVE) events->mouseMotion(x, y);
    else events->mouseButtonRelease(x, y, 1);
}

// Ctrl and Shift held or released for the pointer and key events that follow.
extern "C" JNIEXPORT void JNICALL Java_dravon_kelm_libvorla_editor_EditorHost_modifiers(JNIEnv*, jclass, jlong editor,
                                                                                     jboolean ctrl, jboolean shift)
{
    osgGA::GUIEventAdapter* state = editorOf(editor)->window->getEventQueue()->getCurrentEventState();
    const int others = state->getModKeyMask() & ~(osgGA::GUIEventAdapter::MODKEY_SHIFT | osgGA::GUIEventAdapter::MODKEY_CTRL);
    state->setModKeyMask(others | (shift ? osgGA::GUIEventAdapter::MODKEY_LEFT_SHIFT : 0) |
                         (ctrl ? osgGA::GUIEventAdapter::MODKEY_LEFT_CTRL : 0));
}

extern "C" JNIEXPORT void JNICALL Java_dravon_kelm_libvorla_editor_EditorHost_key(JNIEnv*, jclass, jlong editor,
                                                                               jint key)
{
    osgGA::EventQueue* events = editorOf(editor)->window->getEventQueue();
    events->keyPress(key, key);
    events->keyRelease(key, key);
}

extern "C" JNIEXPORT void JNICALL Java_dravon_kelm_libvorla_editor_EditorHost_resize(JNIEnv*, jclass, jlong editor,
                                                                                  jint width, jint height)
{
    osgViewer::GraphicsWindow* window = editorOf(editor)->window;
    const osg::GraphicsContext::Traits* traits = window->getTraits();
    if (width <= 0 || height <= 0)
    {
        // X refuses such a window: what the window system reports for a
        // minimised window instead, as its own event would.
        window->resized(traits->x, traits->y, width, height);
        window->getEventQueue()->windowResize(traits->x, traits->y, width, height);
        return;
    }
    window->setWindowRectangle(traits->x, traits->y, width, height);
}

extern "C" JNIEXPORT jboolean JNICALL Java_dravon_kelm_libvorla_editor_EditorHost_writeFrame(JNIEnv* env, jclass,
                                                                                          jlong editor,
                                                                                          jbyteArray path)
{
    return jnivorla::guarded(env, [&]() -> jboolean {
        Editor* e = editorOf(editor);
        e->capture->wanted = true;
        e->viewer->frame();
        // The name as the file system's bytes, as Java made its folder.
        std::string name(static_cast<std::size_t>(env->GetArrayLength(path)), '\0');
        env->GetByteArrayRegion(path, 0, static_cast<jsize>(name.size()), reinterpret_cast<jbyte*>(&name[0]));
        return e->capture->image && osgDB::writeImageFile(*e->capture->image, name) ? JNI_TRUE : JNI_FALSE;
    });
}

// A world point's window pixel, counted from the top-left corner.
extern "C" JNIEXPORT jdoubleArray JNICALL Java_dravon_kelm_libvorla_editor_EditorHost_windowPoint(
    JNIEnv* env, jclass, jlong editor, jdouble x, jdouble y, jdouble z)
{
    osg::Camera* camera = editorOf(editor)->viewer->getCamera();
    const osg::Matrixd toWindow = windowMatrix(*camera);
    const osg::Vec3d p = osg::Vec3d(x, y, z) * toWindow;
    const double out[2] = {p.x(), camera->getViewport()->height() - p.y()};
    jdoubleArray array = env->NewDoubleArray(2);
    if (array) env->SetDoubleArrayRegion(array, 0, 2, out);
    return array;
}

namespace {

// What a node draws, as a box in world space: its own transform (the visitor
// applies it) under those on its first path from the root.
osg::BoundingBoxd worldBox(osg::Node& node)
{
    osg::ComputeBoundsVisitor bounds;
    node.accept(bounds);
    const osg::BoundingBox& box = bounds.getBoundingBox();
    if (!box.valid()) return osg::BoundingBoxd();
    const osg::NodePathList paths = node.getParentalNodePaths();
    osg::Matrixd toWorld;
    if (!paths.empty() && paths.front().size() > 1)
    {
        toWorld = osg::computeLocalToWorld(osg::NodePath(paths.front().begin(), paths.front().end() - 1));
    }
    osg::BoundingBoxd world;
    for (unsigned int c = 0; c < 8; ++c) world.expandBy(osg::Vec3d(box.corner(c)) * toWorld);
    return world;
}

// The dragger a manipulator holds beside its selection, if any.
osgManipulator::Dragger* draggerBeside(osg::Node& selection)
{
    if (selection.getNumParents() == 0) return nullptr;
    osg::Group* manipulator = selection.getParent(0);
    for (unsigned int i = 0; i < manipulator->getNumChildren(); ++i)
    {
        if (auto* dragger = dynamic_cast<osgManipulator::Dragger*>(manipulator->getChild(i))) return dragger;
    }
    return nullptr;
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
extern "C" JNIEXPORT jdoubleArray JNICALL Java_dravon_kelm_libvorla_editor_EditorHost_grabPoint(
    JNIEnv* env, jclass, jlong editor, jlong part, jlongArray selections)
{
    return jnivorla::guarded(env, [&]() -> jdoubleArray {
        Editor* e = editorOf(editor);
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

namespace {

// The index among the manipulators of the one whose part the nearest hit at
// that point (normalised window coordinates) is on, past the HUD and the
// draggers; -1 where that hit is on no part (the ground, say) or there is none.
jint pickedAt(Editor& e, double x, double y, const std::vector<jlong>& manipulators)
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

// Where a click picks that part: a window pixel (x, y from the top) over
// what it draws where the nearest hit is on it (tried at points of its
// surface, each nudged towards its centre, which a thin part's box would
// mostly miss); its box's centre when no pixel shows it.
extern "C" JNIEXPORT jdoubleArray JNICALL Java_dravon_kelm_libvorla_editor_EditorHost_pickPoint(
    JNIEnv* env, jclass, jlong editor, jint part, jlongArray manipulators)
{
    return jnivorla::guarded(env, [&]() -> jdoubleArray {
        Editor* e = editorOf(editor);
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
extern "C" JNIEXPORT jintArray JNICALL Java_dravon_kelm_libvorla_editor_EditorHost_takeClicks(
    JNIEnv* env, jclass, jlong editor, jlongArray manipulators)
{
    return jnivorla::guarded(env, [&]() -> jintArray {
        Editor* e = editorOf(editor);
        std::vector<jint> picked;
        if (e->clicks->clicks.empty()) return env->NewIntArray(0);
        const jsize count = env->GetArrayLength(manipulators);
        std::vector<jlong> handles(static_cast<std::size_t>(count));
        env->GetLongArrayRegion(manipulators, 0, count, handles.data());
        for (const ClickCollector::Click& click : e->clicks->clicks)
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

// How many times the left button was released since the last call.
extern "C" JNIEXPORT jint JNICALL Java_dravon_kelm_libvorla_editor_EditorHost_takeReleases(JNIEnv*, jclass, jlong editor)
{
    ClickCollector& clicks = *editorOf(editor)->clicks;
    const int released = clicks.releases;
    clicks.releases = 0;
    return released;
}

// The group's children, one reference each.
extern "C" JNIEXPORT jlongArray JNICALL Java_dravon_kelm_libvorla_editor_EditorHost_children(JNIEnv* env, jclass,
                                                                                         jlong group)
{
    return jnivorla::guarded(env, [&]() -> jlongArray {
        osg::Group* g = fromHandle<osg::Group>(group);
        std::vector<jlong> children;
        for (unsigned int i = 0; i < g->getNumChildren(); ++i) children.push_back(toHandle(g->getChild(i)));
        jlongArray array = env->NewLongArray(static_cast<jsize>(children.size()));
        if (!array) return nullptr;
        env->SetLongArrayRegion(array, 0, static_cast<jsize>(children.size()), children.data());
        for (jlong child : children) fromHandle<osg::Node>(child)->ref();
        return array;
    });
}

// The node where a selection has moved it: under a transform of the
// selection's matrix, or the node itself where it has not moved; one
// reference.
extern "C" JNIEXPORT jlong JNICALL Java_dravon_kelm_libvorla_editor_EditorHost_placed(JNIEnv* env, jclass, jlong node,
                                                                                  jlong selection)
{
    return jnivorla::guarded(env, [&]() -> jlong {
        osg::Node* n = fromHandle<osg::Node>(node);
        auto* moved = dynamic_cast<osg::MatrixTransform*>(fromHandle<osg::Node>(selection));
        if (!moved || moved->getMatrix().isIdentity())
        {
            n->ref();  // the caller's
            return toHandle(n);
        }
        osg::ref_ptr<osg::MatrixTransform> placed = new osg::MatrixTransform(moved->getMatrix());
        placed->addChild(n);
        osg::Node* handedOut = placed.get();
        handedOut->ref();  // the caller's
        return toHandle(handedOut);
    });
}

// A selection's matrix, 16 numbers in OpenSceneGraph's order.
extern "C" JNIEXPORT jdoubleArray JNICALL Java_dravon_kelm_libvorla_editor_EditorHost_matrix(JNIEnv* env, jclass,
                                                                                         jlong transform)
{
    auto* t = dynamic_cast<osg::MatrixTransform*>(fromHandle<osg::Node>(transform));
    const osg::Matrixd m = t ? t->getMatrix() : osg::Matrixd();
    jdoubleArray array = env->NewDoubleArray(16);
    if (array) env->SetDoubleArrayRegion(array, 0, 16, m.ptr());
    return array;
}

extern "C" JNIEXPORT void JNICALL Java_dravon_kelm_libvorla_editor_EditorHost_setMatrix(JNIEnv* env, jclass,
                                                                                    jlong transform, jdoubleArray values)
{
    auto* t = dynamic_cast<osg::MatrixTransform*>(fromHandle<osg::Node>(transform));
    if (!t || env->GetArrayLength(values) != 16) return;
    double m[16];
    env->GetDoubleArrayRegion(values, 0, 16, m);
    t->setMatrix(osg::Matrixd(m));
}

// One selection's matrix given to another.
extern "C" JNIEXPORT void JNICALL Java_dravon_kelm_libvorla_editor_EditorHost_copyMatrix(JNIEnv*, jclass, jlong from,
                                                                                     jlong to)
{
    auto* source = dynamic_cast<osg::MatrixTransform*>(fromHandle<osg::Node>(from));
    auto* target = dynamic_cast<osg::MatrixTransform*>(fromHandle<osg::Node>(to));
    if (source && target) target->setMatrix(source->getMatrix());
}

// The node's name, its bytes as they stand.
extern "C" JNIEXPORT jbyteArray JNICALL Java_dravon_kelm_libvorla_editor_EditorHost_nodeName(JNIEnv* env, jclass,
                                                                                         jlong node)
{
    const std::string& name = fromHandle<osg::Node>(node)->getName();
    jbyteArray array = env->NewByteArray(static_cast<jsize>(name.size()));
    if (array) env->SetByteArrayRegion(array, 0, static_cast<jsize>(name.size()), reinterpret_cast<const jbyte*>(name.data()));
    return array;
}

extern "C" JNIEXPORT void JNICALL Java_dravon_kelm_libvorla_editor_EditorHost_close(JNIEnv*, jclass, jlong editor)
{
    delete editorOf(editor);
}

// Models: the .osgb that the loader process wrote, read back here; the parts
// the editor puts under manipulators; the edited scene saved as plain nodes.

extern "C" JNIEXPORT jlong JNICALL Java_dravon_kelm_libvorla_editor_EditorHost_readModel(JNIEnv* env, jclass,
                                                                                     jstring path)
{
    return jnivorla::guarded(env, [&]() -> jlong {
        osg::ref_ptr<osg::Node> node = OnlyTheHandover::installed().read(jnivorla::toStdString(env, path));
        if (!node) return jlong{0};
        node->ref();  // the caller's (ref_ptr::release() would give none: it unrefs)
        return toHandle(node.get());
    });
}

extern "C" JNIEXPORT jlongArray JNICALL Java_dravon_kelm_libvorla_editor_EditorHost_parts(JNIEnv* env, jclass,
                                                                                      jlong model)
{
    return jnivorla::guarded(env, [&]() -> jlongArray {
        // The top-level parts: the children of a plain group at the root (a
        // transform or any other node at the root is the one part).
        osg::Node* node = fromHandle<osg::Node>(model);
        std::vector<jlong> parts;
        osg::Group* group = node->asGroup();
        if (group && std::strcmp(group->className(), "Group") == 0 && group->getNumChildren() > 0)
        {
            for (unsigned int i = 0; i < group->getNumChildren(); ++i) parts.push_back(toHandle(group->getChild(i)));
        }
        else
        {
            parts.push_back(model);
        }
        jlongArray array = env->NewLongArray(static_cast<jsize>(parts.size()));
        if (array) env->SetLongArrayRegion(array, 0, static_cast<jsize>(parts.size()), parts.data());
        return array;
    });
}

extern "C" JNIEXPORT void JNICALL Java_dravon_kelm_libvorla_editor_EditorHost_unref(JNIEnv*, jclass, jlong node)
{
    if (node) fromHandle<osg::Referenced>(node)->unref();
}

// What the node draws, in world space: the centre x, y, z and radius of its
// box's sphere (radius 0 when it draws nothing).
extern "C" JNIEXPORT jdoubleArray JNICALL Java_dravon_kelm_libvorla_editor_EditorHost_worldBound(JNIEnv* env, jclass,
                                                                                            jlong node)
{
    return jnivorla::guarded(env, [&]() -> jdoubleArray {
        const osg::BoundingBoxd box = worldBox(*fromHandle<osg::Node>(node));
        const osg::BoundingSphered sphere(box);
        const double out[4] = {sphere.center().x(), sphere.center().y(), sphere.center().z(),
                               sphere.valid() ? sphere.radius() : 0.0};
        jdoubleArray array = env->NewDoubleArray(4);
        if (array) env->SetDoubleArrayRegion(array, 0, 4, out);
        return array;
    });
}

// The camera's home position fits a sphere (the parts of the models), and
// the view goes there.
extern "C" JNIEXPORT void JNICALL Java_dravon_kelm_libvorla_editor_EditorHost_homeOn(JNIEnv*, jclass, jlong editor,
                                                                                 jdouble x, jdouble y, jdouble z,
                                                                                 jdouble radius)
{
    Editor* e = editorOf(editor);
    const osg::Vec3d centre(x, y, z);
    const double r = radius > 0 ? radius : 1.0;
    // Far enough that the sphere fills most of the 35 degree view.
    const double distance = r / std::sin(osg::DegreesToRadians(35.0 / 2)) * 1.1;
    const osg::Vec3d eye = centre + osg::Vec3d(0, -0.87, 0.5) * distance;
    if (auto* orbit = dynamic_cast<osgGA::StandardManipulator*>(e->viewer->getCameraManipulator()))
    {
        orbit->setHomePosition(eye, centre, osg::Vec3d(0, 0, 1));
    }
    e->viewer->getCamera()->setProjectionMatrixAsPerspective(
        35.0, e->window->getTraits()->width / double(std::max(1, e->window->getTraits()->height)), r * 0.01, distance + r * 4);
    e->viewer->home();
}

// The selection of each manipulator that the manager edits now, one
// reference each: what grouping and ungrouping made, not what the editor
// made at the start.
extern "C" JNIEXPORT jlongArray JNICALL Java_dravon_kelm_libvorla_editor_EditorHost_editedSelections(JNIEnv* env,
                                                                                                jclass,
                                                                                                jlong manager)
{
    return jnivorla::guarded(env, [&]() -> jlongArray {
        auto* edited = fromHandle<osg::Group>(manager);
        std::vector<jlong> selections;
        selections.reserve(edited->getNumChildren());  // no allocation once a reference is taken
        for (unsigned int i = 0; i < edited->getNumChildren(); ++i)
        {
            auto* m = dynamic_cast<kelm::libvorlamanipulator::Manipulator*>(edited->getChild(i));
            if (!m) continue;
            osg::Group* selection = m->getSelection();
            selection->ref();
            selections.push_back(toHandle(selection));
        }
        jlongArray array = env->NewLongArray(static_cast<jsize>(selections.size()));
        if (!array)
        {
            for (jlong handle : selections) fromHandle<osg::Group>(handle)->unref();
            return nullptr;
        }
        env->SetLongArrayRegion(array, 0, static_cast<jsize>(selections.size()), selections.data());
        return array;
    });
}

// What a saved or read model holds, for the tests: geometries, drawables,
// vertices, draggers, cameras, and drawables that an animation reshapes and
// nodes that an animation path moves.
// (Manipulators and managers report osg::Group's class and are written as
// plain groups; their draggers are what would give them away.)
extern "C" JNIEXPORT jintArray JNICALL Java_dravon_kelm_libvorla_editor_EditorHost_census(JNIEnv* env, jclass,
                                                                                     jlong node)
{
    return jnivorla::guarded(env, [&]() -> jintArray {
        struct Census : osg::NodeVisitor
        {
            Census() : osg::NodeVisitor(TRAVERSE_ALL_CHILDREN) {}
            void apply(osg::Node& n) override
            {
                if (std::string(n.className()).find("Dragger") != std::string::npos) ++editorNodes;
                // A transform an animation path moves (a LightWave scene's) counts as animated too.
                if (dynamic_cast<osg::AnimationPathCallback*>(n.getUpdateCallback())) ++animated;
                traverse(n);
            }
            void apply(osg::Camera& c) override
            {
                ++cameras;
                traverse(c);
            }
            void apply(osg::Drawable& d) override
            {
                ++drawables;
                if (std::strcmp(d.libraryName(), "osgAnimation") == 0) ++animated;
                if (osg::Geometry* g = d.asGeometry())
                {
                    ++geometries;
                    if (g->getVertexArray()) vertices += static_cast<int>(g->getVertexArray()->getNumElements());
                }
            }
            int geometries = 0, drawables = 0, vertices = 0, editorNodes = 0, cameras = 0, animated = 0;
        } census;
        fromHandle<osg::Node>(node)->accept(census);
        const jint out[6] = {census.geometries, census.drawables, census.vertices,
                             census.editorNodes, census.cameras, census.animated};
        jintArray array = env->NewIntArray(6);
        if (array) env->SetIntArrayRegion(array, 0, 6, out);
        return array;
    });
}

// For the tests: every geometry's own vertex coordinates, in traversal order,
// x, y, z (0 where an array has fewer components); a skinned geometry's are
// those of the mesh it is skinned from.
extern "C" JNIEXPORT jdoubleArray JNICALL Java_dravon_kelm_libvorla_editor_EditorHost_vertices(JNIEnv* env, jclass,
                                                                                          jlong node)
{
    return jnivorla::guarded(env, [&]() -> jdoubleArray {
        struct Vertices : osg::NodeVisitor
        {
            Vertices() : osg::NodeVisitor(TRAVERSE_ALL_CHILDREN) {}
            void apply(osg::Drawable& d) override
            {
                osg::Geometry* g = d.asGeometry();
                // A skinned geometry's own array is the animation's last pose; its vertices are its source's.
                auto* rig = dynamic_cast<osgAnimation::RigGeometry*>(g);
                if (rig && rig->getSourceGeometry()) g = rig->getSourceGeometry();
                const osg::Array* array = g ? g->getVertexArray() : nullptr;
                if (!array) return;
                const unsigned int size = array->getDataSize();
                for (unsigned int i = 0; i < array->getNumElements(); ++i)
                {
                    for (unsigned int c = 0; c < 3; ++c)
                    {
                        double v = 0;
                        if (c < size && array->getDataType() == GL_FLOAT)
                            v = static_cast<const float*>(array->getDataPointer())[i * size + c];
                        else if (c < size && array->getDataType() == GL_DOUBLE)
                            v = static_cast<const double*>(array->getDataPointer())[i * size + c];
                        coordinates.push_back(v);
                    }
                }
            }
            std::vector<double> coordinates;
        } vertices;
        fromHandle<osg::Node>(node)->accept(vertices);
        const jsize count = static_cast<jsize>(vertices.coordinates.size());
        jdoubleArray array = env->NewDoubleArray(count);
        if (array) env->SetDoubleArrayRegion(array, 0, count, vertices.coordinates.data());
        return array;
    });
}
