// The editor's window as its natives share it: the viewer and its window,
// the HUD panel's lines, and what its event handlers collect for Java.
#pragma once

#include "HudPanel.h"

#include "Handles.h"

#include <libvorlacore/CameraHUD>

#include <osg/Camera>
#include <osg/Image>
#include <osgGA/GUIEventHandler>
#include <osgViewer/Viewer>

#include <jni.h>

#include <cctype>
#include <cmath>
#include <vector>

namespace vorlaeditor {

// The bits above a key's own symbol for Ctrl and Shift: Ctrl+Z is 'z' | kCtrl.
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

struct EditorWindow
{
    osg::ref_ptr<osgViewer::Viewer> viewer = new osgViewer::Viewer;
    osgViewer::GraphicsWindow* window = nullptr;
    HudPanel panel;
    osg::ref_ptr<KeyCollector> keys = new KeyCollector;
    osg::ref_ptr<ClickCollector> clicks = new ClickCollector;
    osg::ref_ptr<Capture> capture = new Capture;
    osg::ref_ptr<kelm::libvorlacore::CameraHUD> hud = new kelm::libvorlacore::CameraHUD;
};

inline EditorWindow* windowOf(jlong handle) { return jnivorla::fromHandle<EditorWindow>(handle); }

}
