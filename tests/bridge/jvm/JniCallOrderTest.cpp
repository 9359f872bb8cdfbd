// The order of the JNI calls around a string, seen through a copy of the JNI
// function table whose GetStringUTFChars and ReleaseStringUTFChars record each
// call (-Xcheck:jni does not notice characters that are never released), and
// allocations that can be made to fail once.

#include "BridgeNatives.h"
#include "JvmTest.h"
#include "ReplacedAllocation.h"
#include "ExceptionBoundary.h"
#include "Handles.h"
#include "JavaStrings.h"

#include <dravon_kelm_libvorla_manipulator_EditionManager.h>
#include <dravon_kelm_libvorla_manipulator_Manipulator.h>

#include <libvorlamanipulator/EditionManager>
#include <libvorlamanipulator/Manipulator>

#include <gtest/gtest.h>

#include <atomic>
#include <new>
#include <string>
#include <vector>

using jnivorla::fromHandle;
using jnivorla::toHandle;

namespace {

std::atomic<bool> failNextAllocation{false};
std::atomic<long> allocations{0};
std::atomic<long> deallocations{0};

}

void vorlatest::beforeAllocation(std::size_t)
{
    if (failNextAllocation.exchange(false)) throw std::bad_alloc();
    ++allocations;
}

void vorlatest::afterDeallocation(void*) noexcept { ++deallocations; }

using kelm::libvorlamanipulator::EditionManager;
using kelm::libvorlamanipulator::Manipulator;

namespace {

struct Call
{
    enum Kind { Get, Release } kind;
    jstring string;
    const char* chars;
    bool askedIsCopy;
};

// Installs recording wrappers in the thread's JNIEnv for its lifetime.
class RecordingJni
{
    public:
        explicit RecordingJni(JNIEnv* env) : _env(env), _original(env->functions), _table(*env->functions)
        {
            current = this;
            calls.reserve(16);  // recording must not allocate while allocations are made to fail
            _table.GetStringUTFChars = &get;
            _table.ReleaseStringUTFChars = &release;
            _env->functions = &_table;
        }
        ~RecordingJni()
        {
            _env->functions = _original;
            current = nullptr;
        }
        RecordingJni(const RecordingJni&) = delete;
        RecordingJni& operator=(const RecordingJni&) = delete;

        std::vector<Call> calls;
        jstring refuseCharsOf = nullptr;      // the virtual machine cannot supply this string's characters
        const char* refuseRaising = nullptr;  // and raises this exception class as it refuses

    private:
        static const char* JNICALL get(JNIEnv* env, jstring s, jboolean* isCopy)
        {
            const bool refuse = s == current->refuseCharsOf;
            if (refuse && current->refuseRaising)
            {
                current->_original->ThrowNew(env, current->_original->FindClass(env, current->refuseRaising),
                                             "raised by the virtual machine");
            }
            const char* chars = refuse ? nullptr : current->_original->GetStringUTFChars(env, s, isCopy);
            current->calls.push_back({Call::Get, s, chars, isCopy != nullptr});
            return chars;
        }
        static void JNICALL release(JNIEnv* env, jstring s, const char* chars)
        {
            current->calls.push_back({Call::Release, s, chars, false});
            current->_original->ReleaseStringUTFChars(env, s, chars);
        }

        static inline RecordingJni* current = nullptr;
        JNIEnv* _env;
        const JNINativeInterface_* _original;
        JNINativeInterface_ _table;
};

class JniCallOrder : public vorlatest::JvmTest
{
    protected:
        // Exactly one get and then one release of the same characters.
        static void expectGotThenReleased(const std::vector<Call>& calls, jstring string)
        {
            ASSERT_EQ(calls.size(), 2u);
            EXPECT_EQ(calls[0].kind, Call::Get);
            EXPECT_EQ(calls[0].string, string);
            EXPECT_FALSE(calls[0].askedIsCopy);
            EXPECT_EQ(calls[1].kind, Call::Release);
            EXPECT_EQ(calls[1].string, string);
            EXPECT_EQ(calls[1].chars, calls[0].chars);
        }
};

TEST_F(JniCallOrder, CharactersAreReleasedBeforeToStdStringReturns)
{
    jstring s = env->NewStringUTF("TranslateAxisDragger");
    RecordingJni jni(env);
    const std::string copy = jnivorla::toStdString(env, s);
    EXPECT_EQ(copy, "TranslateAxisDragger");
    expectGotThenReleased(jni.calls, s);
}

TEST_F(JniCallOrder, ANullStringAsksTheVirtualMachineNothing)
{
    RecordingJni jni(env);
    EXPECT_EQ(jnivorla::toStdString(env, nullptr), "");
    EXPECT_TRUE(jni.calls.empty());
}

// Characters the virtual machine cannot supply: nothing is released, an
// OutOfMemoryError is pending (or the virtual machine's own exception, kept),
// and the library is not called.
TEST_F(JniCallOrder, CharactersTheVirtualMachineCannotSupplyRaiseOutOfMemoryErrorAndReleaseNothing)
{
    jstring s = env->NewStringUTF("TrackballDragger");
    RecordingJni jni(env);
    jni.refuseCharsOf = s;
    EXPECT_THROW(jnivorla::toStdString(env, s), jnivorla::JavaExceptionPending);
    ASSERT_EQ(jni.calls.size(), 1u);
    EXPECT_EQ(jni.calls[0].kind, Call::Get);
    EXPECT_EQ(jni.calls[0].string, s);
    EXPECT_EQ(vorlatest::takeJavaException(env), "java.lang.OutOfMemoryError");

    jni.refuseRaising = "java/lang/InternalError";
    EXPECT_THROW(jnivorla::toStdString(env, s), jnivorla::JavaExceptionPending);
    EXPECT_EQ(vorlatest::takeJavaException(env), "java.lang.InternalError");
}

TEST_F(JniCallOrder, NativesGivenCharactersTheVirtualMachineCannotSupplyCallNothing)
{
    jstring type = env->NewStringUTF("TabBoxDragger");
    osg::ref_ptr<Manipulator> manipulator = new Manipulator("TrackballDragger");
    osg::ref_ptr<EditionManager> manager = new EditionManager(nullptr);
    manager->addNode(manipulator.get());
    const auto handle = toHandle(manipulator.get());
    RecordingJni jni(env);
    jni.refuseCharsOf = type;

    const long allocated = allocations, freed = deallocations;
    EXPECT_EQ(BRIDGE(Java_dravon_kelm_libvorla_manipulator_Manipulator_native_1createManipulator)(env, cls, type), 0);
    EXPECT_EQ(vorlatest::takeJavaException(env), "java.lang.OutOfMemoryError");
    EXPECT_GE(allocations - allocated, 1) << "the storage is allocated first";
    EXPECT_EQ(allocations - allocated, deallocations - freed) << "and freed again";

    BRIDGE(Java_dravon_kelm_libvorla_manipulator_Manipulator_native_1setDraggerType)(env, cls, handle, type);
    EXPECT_EQ(vorlatest::takeJavaException(env), "java.lang.OutOfMemoryError");
    BRIDGE(Java_dravon_kelm_libvorla_manipulator_EditionManager_native_1changeDragger)(
        env, cls, toHandle(manager.get()), type);
    EXPECT_EQ(vorlatest::takeJavaException(env), "java.lang.OutOfMemoryError");

    EXPECT_EQ(manipulator->getDraggerType(), "TrackballDragger");
    EXPECT_EQ(manipulator->getNumChildren(), 2u) << "the dragger stays";
    for (const Call& call : jni.calls)
    {
        if (call.string == type)
        {
            EXPECT_EQ(call.kind, Call::Get) << "nothing released";
        }
    }
}

TEST_F(JniCallOrder, AFailedCopyStillReleasesTheCharacters)
{
    // Longer than any short-string buffer, so the copy allocates.
    jstring s = env->NewStringUTF("a dragger type name long enough to need the heap");
    RecordingJni jni(env);
    failNextAllocation = true;
    EXPECT_THROW(jnivorla::toStdString(env, s), std::bad_alloc);
    failNextAllocation = false;
    expectGotThenReleased(jni.calls, s);
}

TEST_F(JniCallOrder, NativesReleaseTheCharactersOfEveryStringTheyRead)
{
    jstring type = env->NewStringUTF("a dragger type name long enough to need the heap");
    RecordingJni jni(env);
    const jlong handle = BRIDGE(Java_dravon_kelm_libvorla_manipulator_Manipulator_native_1createManipulator)(env, cls, type);
    expectGotThenReleased(jni.calls, type);

    jni.calls.clear();
    BRIDGE(Java_dravon_kelm_libvorla_manipulator_Manipulator_native_1setDraggerType)(env, cls, handle, type);
    expectGotThenReleased(jni.calls, type);

    osg::ref_ptr<EditionManager> manager = new EditionManager(nullptr);
    jni.calls.clear();
    BRIDGE(Java_dravon_kelm_libvorla_manipulator_EditionManager_native_1changeDragger)(
        env, cls, toHandle(manager.get()), type);
    expectGotThenReleased(jni.calls, type);

    fromHandle<Manipulator>(handle)->unref();
}

TEST_F(JniCallOrder, AFailedAllocationNeverReadsTheStringAndRaisesOutOfMemoryError)
{
    jstring type = env->NewStringUTF("TrackballDragger");
    RecordingJni jni(env);
    failNextAllocation = true;
    const jlong handle = BRIDGE(Java_dravon_kelm_libvorla_manipulator_Manipulator_native_1createManipulator)(env, cls, type);
    failNextAllocation = false;
    EXPECT_EQ(handle, 0);
    EXPECT_TRUE(jni.calls.empty());
    EXPECT_EQ(vorlatest::takeJavaException(env), "java.lang.OutOfMemoryError");
}

}
