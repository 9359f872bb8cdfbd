// The bridge's natives called with a real JNIEnv, checked from the native side.

#include "BridgeNatives.h"
#include "JvmTest.h"
#include "Handles.h"

#include <dravon_kelm_libvorla_manipulator_EditionManager.h>
#include <dravon_kelm_libvorla_manipulator_Manipulator.h>
#include <dravon_kelm_libvorla_manipulator_ManipulatorHandler.h>

#include <libvorlamanipulator/EditionManager>
#include <libvorlamanipulator/Manipulator>
#include <libvorlamanipulator/ManipulatorHandler>

#include <gtest/gtest.h>

#include <osg/Geode>

#include <cstdint>
#include <ostream>
#include <string>

using namespace kelm::libvorlamanipulator;

using jnivorla::fromHandle;
using jnivorla::toHandle;

namespace {

std::string hex(const std::string& bytes)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : bytes)
    {
        if (!out.empty()) out += ' ';
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

using Bridge = vorlatest::JvmTest;

struct Utf8Case
{
    const char* name;
    std::u16string java;
    std::string bytes;  // modified UTF-8
};

void PrintTo(const Utf8Case& c, std::ostream* os) { *os << c.name; }

class BridgeStrings : public Bridge, public ::testing::WithParamInterface<Utf8Case> {};

TEST_P(BridgeStrings, ReachTheLibraryAsTheJdksModifiedUtf8AndComeBackEqual)
{
    const Utf8Case& c = GetParam();
    jstring type = vorlatest::javaString(env, c.java);
    ASSERT_EQ(hex(vorlatest::jdkModifiedUtf8(env, type)), hex(c.bytes)) << "the table agrees with the JDK";

    const jlong handle = BRIDGE(Java_dravon_kelm_libvorla_manipulator_Manipulator_native_1createManipulator)(env, cls, type);
    auto* manipulator = fromHandle<Manipulator>(handle);
    EXPECT_EQ(hex(manipulator->getDraggerType()), hex(c.bytes)) << "through the constructor";

    BRIDGE(Java_dravon_kelm_libvorla_manipulator_Manipulator_native_1setDraggerType)(env, cls, handle, type);
    EXPECT_EQ(hex(manipulator->getDraggerType()), hex(c.bytes)) << "through setDraggerType";

    auto back = BRIDGE(Java_dravon_kelm_libvorla_manipulator_Manipulator_native_1getDraggerType)(env, cls, handle);
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(env->IsSameObject(back, type) == JNI_FALSE);
    const jsize length = env->GetStringLength(back);
    std::u16string units(static_cast<std::size_t>(length), u'\0');
    env->GetStringRegion(back, 0, length, reinterpret_cast<jchar*>(units.data()));
    EXPECT_TRUE(units == c.java) << "the Java string comes back equal";
    manipulator->unref();
}

INSTANTIATE_TEST_SUITE_P(Strings, BridgeStrings, ::testing::Values(
    Utf8Case{"ascii", u"TrackballDragger", "TrackballDragger"},
    Utf8Case{"empty", u"", ""},
    Utf8Case{"nul_as_C0_80", std::u16string(u"a\0b", 3), "a\xC0\x80" "b"},
    Utf8Case{"two_byte", u"caf\u00E9", "caf\xC3\xA9"},
    Utf8Case{"three_byte", u"\u65E5", "\xE6\x97\xA5"},
    Utf8Case{"supplementary_as_two_surrogates", u"\U0001F600", "\xED\xA0\xBD\xED\xB8\x80"},
    Utf8Case{"lone_high_surrogate", std::u16string(1, char16_t(0xD800)), "\xED\xA0\x80"},
    Utf8Case{"lone_low_surrogate", std::u16string(1, char16_t(0xDFFF)), "\xED\xBF\xBF"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Bridge, NullStringsBecomeTheEmptyString)
{
    const jlong handle = BRIDGE(Java_dravon_kelm_libvorla_manipulator_Manipulator_native_1createManipulator)(env, cls, nullptr);
    auto* manipulator = fromHandle<Manipulator>(handle);
    EXPECT_EQ(manipulator->getDraggerType(), "");

    BRIDGE(Java_dravon_kelm_libvorla_manipulator_Manipulator_native_1setDraggerType)(env, cls, handle, env->NewStringUTF("X"));
    BRIDGE(Java_dravon_kelm_libvorla_manipulator_Manipulator_native_1setDraggerType)(env, cls, handle, nullptr);
    EXPECT_EQ(manipulator->getDraggerType(), "");
    manipulator->unref();
}

TEST_F(Bridge, AStringWithAZeroByteComesBackToJavaCutThere)
{
    osg::ref_ptr<Manipulator> manipulator = new Manipulator(std::string("ab\0cd", 5));
    auto back = BRIDGE(Java_dravon_kelm_libvorla_manipulator_Manipulator_native_1getDraggerType)(
        env, cls, toHandle(manipulator.get()));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(env->GetStringLength(back), 2);
}

TEST_F(Bridge, CreatedObjectsCarryExactlyTheJavaReference)
{
    osg::ref_ptr<osg::Node> scene = new osg::Geode;
    const jlong managerHandle = BRIDGE(Java_dravon_kelm_libvorla_manipulator_EditionManager_native_1createEditionManager)(
        env, cls, toHandle(scene.get()));
    auto* manager = fromHandle<EditionManager>(managerHandle);
    EXPECT_EQ(manager->referenceCount(), 1);

    const jlong manipulatorHandle =
        BRIDGE(Java_dravon_kelm_libvorla_manipulator_Manipulator_native_1createManipulator)(env, cls, env->NewStringUTF("T"));
    auto* manipulator = fromHandle<Manipulator>(manipulatorHandle);
    EXPECT_EQ(manipulator->referenceCount(), 1);

    const jlong handlerHandle =
        BRIDGE(Java_dravon_kelm_libvorla_manipulator_ManipulatorHandler_native_1createManipulatorHandler)(env, cls);
    auto* handler = fromHandle<ManipulatorHandler>(handlerHandle);
    EXPECT_EQ(handler->referenceCount(), 1);

    manager->unref();
    manipulator->unref();
    handler->unref();
}

TEST_F(Bridge, EachSelectionHandleAddsAReferenceAndTheSceneHandleNone)
{
    osg::ref_ptr<Manipulator> manipulator = new Manipulator("TrackballDragger");
    const jlong handle = toHandle(manipulator.get());
    osg::Group* selection = manipulator->getSelection();
    const int before = selection->referenceCount();
    const jlong first = BRIDGE(Java_dravon_kelm_libvorla_manipulator_Manipulator_native_1getSelection)(env, cls, handle);
    const jlong second = BRIDGE(Java_dravon_kelm_libvorla_manipulator_Manipulator_native_1getSelection)(env, cls, handle);
    EXPECT_EQ(fromHandle<osg::Group>(first), selection);
    EXPECT_EQ(second, first);
    EXPECT_EQ(selection->referenceCount(), before + 2);
    selection->unref();
    selection->unref();

    osg::ref_ptr<osg::Node> scene = new osg::Geode;
    osg::ref_ptr<EditionManager> manager = new EditionManager(scene.get());
    const int sceneBefore = scene->referenceCount();
    const jlong sceneHandle = BRIDGE(Java_dravon_kelm_libvorla_manipulator_EditionManager_native_1getScene)(
        env, cls, toHandle(manager.get()));
    EXPECT_EQ(fromHandle<osg::Node>(sceneHandle), scene.get());
    EXPECT_EQ(scene->referenceCount(), sceneBefore);

    osg::ref_ptr<EditionManager> empty = new EditionManager(nullptr);
    EXPECT_EQ(BRIDGE(Java_dravon_kelm_libvorla_manipulator_EditionManager_native_1getScene)(
                  env, cls, toHandle(empty.get())), 0);
}

TEST_F(Bridge, TheHandlerHandleIsTheHandlerItselfNotItsReferencedBase)
{
    const jlong handle = BRIDGE(Java_dravon_kelm_libvorla_manipulator_ManipulatorHandler_native_1createManipulatorHandler)(env, cls);
    auto* handler = fromHandle<ManipulatorHandler>(handle);
    const osg::Referenced* counted = handler;
    EXPECT_NE(static_cast<const void*>(counted), static_cast<const void*>(handler))
        << "the virtual osg::Object base lies elsewhere in the object";
    EXPECT_EQ(reinterpret_cast<std::intptr_t>(handler), static_cast<std::intptr_t>(handle));
    EXPECT_EQ(static_cast<osgGA::GUIEventHandler*>(handler), fromHandle<osgGA::GUIEventHandler>(handle));
    handler->unref();
}

TEST_F(Bridge, AnyNonZeroJbooleanCountsAsTrue)
{
    osg::ref_ptr<ManipulatorHandler> handler = new ManipulatorHandler;
    const jlong handle = toHandle(handler.get());
    BRIDGE(Java_dravon_kelm_libvorla_manipulator_ManipulatorHandler_native_1setActive)(env, cls, handle, 0);
    EXPECT_FALSE(handler->isActive());
    BRIDGE(Java_dravon_kelm_libvorla_manipulator_ManipulatorHandler_native_1setActive)(env, cls, handle, 2);
    EXPECT_TRUE(handler->isActive());
    BRIDGE(Java_dravon_kelm_libvorla_manipulator_ManipulatorHandler_native_1setActive)(env, cls, handle, 0);
    BRIDGE(Java_dravon_kelm_libvorla_manipulator_ManipulatorHandler_native_1setActive)(env, cls, handle, 255);
    EXPECT_TRUE(handler->isActive());
    BRIDGE(Java_dravon_kelm_libvorla_manipulator_ManipulatorHandler_native_1setActive)(env, cls, 0, 1);
}

TEST_F(Bridge, ChildCountsAreTheObjectsOwn)
{
    osg::ref_ptr<osg::Group> scene = new osg::Group;
    for (int i = 0; i < 4; ++i) scene->addChild(new osg::Geode);
    osg::ref_ptr<EditionManager> manager = new EditionManager(scene.get());
    osg::ref_ptr<Manipulator> edited = new Manipulator("");
    manager->addNode(edited.get());
    // The manager's own children: the scene and one edited group, not the
    // scene's four.
    EXPECT_EQ(BRIDGE(Java_dravon_kelm_libvorla_manipulator_EditionManager_native_1getNumChildren)(
                  env, cls, toHandle(manager.get())),
              2);

    osg::ref_ptr<Manipulator> manipulator = new Manipulator("TrackballDragger");
    manipulator->addNode(new osg::Geode);
    manipulator->addNode(new osg::Geode);
    manipulator->addNode(new osg::Geode);
    // Its selection and its dragger, not the three selected nodes.
    EXPECT_EQ(BRIDGE(Java_dravon_kelm_libvorla_manipulator_Manipulator_native_1getNumChildren)(
                  env, cls, toHandle(manipulator.get())),
              2);
}

}
