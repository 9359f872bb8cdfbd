// Natives of dravon.kelm.libvorla.scenesupport.EventThread: a viewer's event
// thread for the tests, without a window, handing an event handler one drag
// after another until it is stopped.

#include "JniSupport.h"
#include "SyntheticDrags.h"

#include <dravon_kelm_libvorla_scenesupport_EventThread.h>

#include <atomic>
#include <thread>

namespace {

// Owns the dragging thread: the constructor starts it and stop() ends it. stop() must come before
// destruction, because destroying a std::thread that is still joinable terminates the process.
class EventThread
{
    public:
        EventThread(osgGA::GUIEventHandler* handler, osg::Node* scene) : _handler(handler)
        {
            // The view is set up before the thread starts, since the thread uses it without a
            // lock.
            vorlascenesupport::setUpView(*_view, scene);
            _thread = std::thread([this] {
                // _stop is tested only between drags, so a drag under way is finished and counted.
                for (; !_stop; ++_drags) vorlascenesupport::dragAcrossTheMiddle(*_handler, *_view);
            });
        }

        int stop()
        {
            _stop = true;
            // Once joined, the thread cannot raise the count any more, so the value returned is
            // final.
            _thread.join();
            return _drags;
        }

        int drags() const { return _drags; }

    private:
        osg::ref_ptr<osgGA::GUIEventHandler> _handler;
        osg::ref_ptr<osgViewer::View> _view = new osgViewer::View;
        std::atomic<bool> _stop{false};
        std::atomic<int> _drags{0};
        std::thread _thread;
};

}

extern "C" JNIEXPORT jlong JNICALL
Java_dravon_kelm_libvorla_scenesupport_EventThread_start(JNIEnv*, jclass, jlong handler, jlong scene)
{
    return jnivorla::toHandle(new EventThread(jnivorla::fromHandle<osgGA::GUIEventHandler>(handler),
                                              jnivorla::fromHandle<osg::Node>(scene)));
}

extern "C" JNIEXPORT jint JNICALL
Java_dravon_kelm_libvorla_scenesupport_EventThread_stop(JNIEnv*, jclass, jlong thread)
{
    auto* running = jnivorla::fromHandle<EventThread>(thread);
    const int drags = running->stop();
    // The handle dies here: Java must not pass it to stop or drags again.
    delete running;
    return drags;
}

extern "C" JNIEXPORT jint JNICALL
Java_dravon_kelm_libvorla_scenesupport_EventThread_drags(JNIEnv*, jclass, jlong thread)
{
    return jnivorla::fromHandle<EventThread>(thread)->drags();
}
