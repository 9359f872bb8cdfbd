// Cost of the bridge's natives called with a real JNIEnv (an embedded JVM,
// without -Xcheck:jni, as applications run): string marshalling both ways,
// object creation and a plain handle call.

#include "EmbeddedJvm.h"
#include "JniSupport.h"

#include <dravon_kelm_libvorla_manipulator_Manipulator.h>

#include <libvorlamanipulator/Manipulator>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

namespace {

// Each benchmark calls this before its loop, so starting the virtual machine is never timed.
// Without one there is nothing to measure, hence the abort.
JNIEnv* env()
{
    JNIEnv* e = vorlajvm::startJvm(false);
    if (!e) std::abort();
    return e;
}

using kelm::libvorlamanipulator::Manipulator;

void SetDraggerType(benchmark::State& state)
{
    JNIEnv* e = env();
    // The ref_ptr owns the manipulator and the handle only borrows it, so it has to outlive the
    // loop.
    osg::ref_ptr<Manipulator> m = new Manipulator("");
    const jlong handle = jnivorla::toHandle(m.get());
    jstring type = e->NewStringUTF(std::string(static_cast<std::size_t>(state.range(0)), 'x').c_str());
    for (auto _ : state)
    {
        // Called as a plain C++ function with a null class, so the figure holds the native's own
        // work and not the JVM's transition from Java.
        Java_dravon_kelm_libvorla_manipulator_Manipulator_native_1setDraggerType(e, nullptr, handle, type);
    }
    e->DeleteLocalRef(type);
}
BENCHMARK(SetDraggerType)->Arg(16)->Arg(256);

void GetDraggerType(benchmark::State& state)
{
    JNIEnv* e = env();
    osg::ref_ptr<Manipulator> m = new Manipulator(std::string(static_cast<std::size_t>(state.range(0)), 'x'));
    const jlong handle = jnivorla::toHandle(m.get());
    for (auto _ : state)
    {
        jstring back = Java_dravon_kelm_libvorla_manipulator_Manipulator_native_1getDraggerType(e, nullptr, handle);
        // No return to Java frees local references here, so without this they would pile up with
        // every iteration. Its cost is part of the figure.
        e->DeleteLocalRef(back);
    }
}
BENCHMARK(GetDraggerType)->Arg(16)->Arg(256);

void CreateManipulator(benchmark::State& state)
{
    JNIEnv* e = env();
    jstring type = e->NewStringUTF("TranslateAxisDragger");
    for (auto _ : state)
    {
        const jlong handle = Java_dravon_kelm_libvorla_manipulator_Manipulator_native_1createManipulator(e, nullptr, type);
        // Gives back the reference that the native took for its caller, so each iteration times
        // creation and release together.
        jnivorla::fromHandle<Manipulator>(handle)->unref();
    }
    e->DeleteLocalRef(type);
}
BENCHMARK(CreateManipulator);

void GetNumChildren(benchmark::State& state)
{
    JNIEnv* e = env();
    osg::ref_ptr<Manipulator> m = new Manipulator("");
    const jlong handle = jnivorla::toHandle(m.get());
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(Java_dravon_kelm_libvorla_manipulator_Manipulator_native_1getNumChildren(e, nullptr, handle));
    }
}
BENCHMARK(GetNumChildren);

}

BENCHMARK_MAIN();
