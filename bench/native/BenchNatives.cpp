// Natives of dravon.kelm.libvorla.bench.Floor: the least a JNI call costs
// (empty natives of the bridge's parameter types), each library call alone
// timed in C++ inside one native loop, and the reference bookkeeping that the
// harness keeps outside its timed regions.

#include "ExceptionBoundary.h"
#include "Handles.h"
#include "JavaStrings.h"

#include <dravon_kelm_libvorla_bench_Floor.h>

#include <libvorlamanipulator/EditionManager>
#include <libvorlamanipulator/Manipulator>
#include <libvorlamanipulator/ManipulatorHandler>

#include <chrono>
#include <string>
#include <vector>

using namespace kelm::libvorlamanipulator;
using jnivorla::fromHandle;

// The three empty natives differ only in their parameters, so the gap between two of their timings
// is what passing the extra arguments costs.
extern "C" JNIEXPORT void JNICALL Java_dravon_kelm_libvorla_bench_Floor_none(JNIEnv*, jclass) {}
extern "C" JNIEXPORT void JNICALL Java_dravon_kelm_libvorla_bench_Floor_handle(JNIEnv*, jclass, jlong) {}
// The string is never read, so this covers handing over the reference and not converting the
// characters.
extern "C" JNIEXPORT void JNICALL Java_dravon_kelm_libvorla_bench_Floor_handleAndString(JNIEnv*, jclass, jlong, jstring) {}

extern "C" JNIEXPORT jint JNICALL Java_dravon_kelm_libvorla_bench_Floor_referenceCount(JNIEnv*, jclass, jlong object)
{
    return fromHandle<osg::Referenced>(object)->referenceCount();
}

// The caller must hold at least as many references as it gives back here: the unref that takes the
// count to 0 deletes the object, and one more would touch freed memory. With times at 0 nothing
// happens.
extern "C" JNIEXPORT void JNICALL Java_dravon_kelm_libvorla_bench_Floor_unref(JNIEnv*, jclass, jlong object, jint times)
{
    auto* referenced = fromHandle<osg::Referenced>(object);
    for (jint i = 0; i < times; ++i) referenced->unref();
}

// A handle is a bare number that carries no type, so a handler is read back as ManipulatorHandler
// and the compiler finds its reference count from there, instead of the number being taken for an
// osg::Referenced.
extern "C" JNIEXPORT void JNICALL Java_dravon_kelm_libvorla_bench_Floor_unrefHandler(JNIEnv*, jclass, jlong handler)
{
    fromHandle<ManipulatorHandler>(handler)->unref();
}

extern "C" JNIEXPORT jint JNICALL Java_dravon_kelm_libvorla_bench_Floor_handlerReferenceCount(JNIEnv*, jclass,
                                                                                          jlong handler)
{
    return fromHandle<ManipulatorHandler>(handler)->referenceCount();
}

// The group leaves with a count of 1, which the caller owes back through unref. At a count of 0,
// the first ref_ptr to take it and let go would delete it while Java still held the handle.
extern "C" JNIEXPORT jlong JNICALL Java_dravon_kelm_libvorla_bench_Floor_newGroup(JNIEnv*, jclass)
{
    auto* group = new osg::Group;
    group->ref();
    return jnivorla::toHandle(group);
}

namespace {

// Keeps results alive, so the compiler cannot drop the calls.
template <typename T>
void keep(T&& value)
{
    // The statement emits no instruction. The operand makes the compiler produce the value, and
    // the memory clobber stops it from assuming that memory is unchanged from one iteration to the
    // next.
    asm volatile("" : : "g"(value) : "memory");
}

// Returns the total for the whole loop, loop overhead included, not the time of one call. The
// callable is a template parameter so that it can be inlined, without an indirect call added to
// each iteration.
template <typename Call>
jlong timed(jint iterations, Call&& call)
{
    const auto start = std::chrono::steady_clock::now();
    for (jint i = 0; i < iterations; ++i) call();
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start).count();
}

// Creations, each taking the one reference the native takes; the objects are
// given back after the timing.
template <typename Make>
jlong timedCreations(jint iterations, Make&& make)
{
    // Sized before the clock starts, so that storing a pointer never allocates inside the timed
    // loop. The count must not be negative, as the cast would turn it into a huge size.
    std::vector<decltype(make())> made(static_cast<std::size_t>(iterations));
    std::size_t i = 0;
    const jlong ns = timed(iterations, [&] {
        made[i] = make();
        // The index moves on only after the reference is taken: with 3 iterations slots 0, 1 and 2
        // are filled and i ends at 3.
        made[i++]->ref();
    });
    // Drops the reference taken in the loop, so destruction stays out of the figure.
    for (auto* object : made) object->unref();
    return ns;
}

}

// The library call of an operation alone, iterations times, in nanoseconds.
// The arguments are those the Java benchmark of the operation passes (other:
// the second scene that setScene alternates with).
extern "C" JNIEXPORT jlong JNICALL Java_dravon_kelm_libvorla_bench_Floor_libraryCall(
    JNIEnv* env, jclass, jstring operation, jlong target, jlong node, jlong other, jstring text, jint iterations)
{
    // The strings are converted inside the boundary: a string the virtual machine cannot
    // copy leaves its exception pending and returns, as in the natives measured.
    return jnivorla::guarded(env, [&]() -> jlong {
        const std::string op = jnivorla::toStdString(env, operation);
        const std::string s = jnivorla::toStdString(env, text);
        auto* manager = fromHandle<EditionManager>(target);
        auto* manipulator = fromHandle<Manipulator>(target);
        auto* handler = fromHandle<ManipulatorHandler>(target);
        if (op == "EditionManager.getScene") return timed(iterations, [&] { keep(manager->getScene()); });
        if (op == "EditionManager.setScene")
        {
            osg::Node* scenes[2] = {fromHandle<osg::Node>(node), fromHandle<osg::Node>(other)};
            jint i = 0;
            return timed(iterations, [&] { manager->setScene(scenes[++i & 1]); });
        }
        if (op == "EditionManager.addNode") return timed(iterations, [&] { manager->addNode(fromHandle<osg::Group>(node)); });
        if (op == "EditionManager.removeNode") return timed(iterations, [&] { manager->removeNode(fromHandle<osg::Node>(node)); });
        if (op == "EditionManager.removeAllNodes") return timed(iterations, [&] { manager->removeAllNodes(); });
        if (op == "EditionManager.changeDragger") return timed(iterations, [&] { manager->changeDragger(s); });
        if (op == "EditionManager.group") return timed(iterations, [&] { manager->group(); });
        if (op == "EditionManager.ungroup") return timed(iterations, [&] { manager->ungroup(); });
        if (op == "EditionManager.getNumChildren") return timed(iterations, [&] { keep(manager->getNumChildren()); });
        if (op == "Manipulator.addNode") return timed(iterations, [&] { manipulator->addNode(fromHandle<osg::Node>(node)); });
        if (op == "Manipulator.setDraggerType") return timed(iterations, [&] { manipulator->setDraggerType(s); });
        if (op == "Manipulator.getDraggerType") return timed(iterations, [&] { keep(manipulator->getDraggerType().data()); });
        if (op == "Manipulator.removeNode") return timed(iterations, [&] { manipulator->removeNode(fromHandle<osg::Node>(node)); });
        if (op == "Manipulator.removeNodeAtPosition") return timed(iterations, [&] { manipulator->removeNodeAtPosition(-1); });
        if (op == "Manipulator.setChild") return timed(iterations, [&] { manipulator->setChild(0, fromHandle<osg::Node>(node)); });
        if (op == "Manipulator.getNumChildren") return timed(iterations, [&] { keep(manipulator->getNumChildren()); });
        if (op == "Manipulator.getSelection")
        {
            // A reference for each call, as the native takes; given back untimed.
            const jlong ns = timed(iterations, [&] { manipulator->getSelection()->ref(); });
            for (jint i = 0; i < iterations; ++i) manipulator->getSelection()->unref();
            return ns;
        }
        if (op == "ManipulatorHandler.setActive") return timed(iterations, [&] { handler->setActive(true); });
        if (op == "Manipulator.create") return timedCreations(iterations, [&] { return new Manipulator(s); });
        if (op == "EditionManager.create")
        {
            return timedCreations(iterations, [&] { return new EditionManager(fromHandle<osg::Node>(node)); });
        }
        if (op == "ManipulatorHandler.create") return timedCreations(iterations, [] { return new ManipulatorHandler; });
        return -1;
    });
}
