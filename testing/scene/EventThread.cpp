// Natives of dravon.kelm.libvorla.scenesupport.EventThread: a viewer's event
// thread for the tests, without a window, handing an event handler one drag
// after another until it is stopped.

#include "Handles.h"
#include "SyntheticDrags.h"

#include <dravon_kelm_libvorla_scenesupport_EventThread.h>

#include <osg/MatrixTransform>

#include <atomic>
#include <mutex>
#include <thread>

namespace {

class EventThread
{
    public:
        EventThread(osgGA::GUIEventHandler* handler, osg::Node* scene, osg::Transform* watched)
            : _handler(handler), _watched(dynamic_cast<osg::MatrixTransform*>(watched))
        {
            vorlascenesupport::setUpView(*_view, scene);
            record();
            _thread = std::thread([this] {
                for (; !_stop; ++_drags)
                {
                    vorlascenesupport::dragAcrossTheMiddle(*_handler, *_view);
                    record();
                }
            });
        }

        // The watched transform's matrix as the event thread left it after
        // its latest drag: read there, handed over under the lock, so that
        // no other thread reads the scene while this one changes it.
        osg::Matrixd matrix()
        {
            std::lock_guard<std::mutex> lock(_mutex);
            return _matrix;
        }

        int stop()
        {
            _stop = true;
            _thread.join();
            return _drags;
        }

        int drags() const { return _drags; }

    private:
        void record()
        {
            if (!_watched) return;
            const osg::Matrixd now = _watched->getMatrix();
            std::lock_guard<std::mutex> lock(_mutex);
            _matrix = now;
        }

        osg::ref_ptr<osgGA::GUIEventHandler> _handler;
        osg::ref_ptr<osg::MatrixTransform> _watched;
        std::mutex _mutex;
        osg::Matrixd _matrix;
        osg::ref_ptr<osgViewer::View> _view = new osgViewer::View;
        std::atomic<bool> _stop{false};
        std::atomic<int> _drags{0};
        std::thread _thread;
};

}

extern "C" JNIEXPORT jlong JNICALL
Java_dravon_kelm_libvorla_scenesupport_EventThread_start(JNIEnv*, jclass, jlong handler, jlong scene, jlong watched)
{
    return jnivorla::toHandle(new EventThread(jnivorla::fromHandle<osgGA::GUIEventHandler>(handler),
                                              jnivorla::fromHandle<osg::Node>(scene),
                                              jnivorla::fromHandle<osg::Transform>(watched)));
}

extern "C" JNIEXPORT jdoubleArray JNICALL
Java_dravon_kelm_libvorla_scenesupport_EventThread_matrix(JNIEnv* env, jclass, jlong thread)
{
    const osg::Matrixd m = jnivorla::fromHandle<EventThread>(thread)->matrix();
    jdoubleArray values = env->NewDoubleArray(16);
    if (values) env->SetDoubleArrayRegion(values, 0, 16, m.ptr());
    return values;
}

extern "C" JNIEXPORT jint JNICALL
Java_dravon_kelm_libvorla_scenesupport_EventThread_stop(JNIEnv*, jclass, jlong thread)
{
    auto* running = jnivorla::fromHandle<EventThread>(thread);
    const int drags = running->stop();
    delete running;
    return drags;
}

extern "C" JNIEXPORT jint JNICALL
Java_dravon_kelm_libvorla_scenesupport_EventThread_drags(JNIEnv*, jclass, jlong thread)
{
    return jnivorla::fromHandle<EventThread>(thread)->drags();
}
