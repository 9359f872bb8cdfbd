// Natives of dravon.kelm.libvorla.editor.HostInput: the keys and button
// releases the window collected, and, for sessions with no person at the
// keys, pointer and key events fed to it as the window would deliver them.

#include "EditorWindow.h"

#include <dravon_kelm_libvorla_editor_HostInput.h>

#include <algorithm>
#include <vector>

using vorlaeditor::windowOf;

// Moves the keys pressed since the last call into the array, as many as fit;
// returns how many. (No allocation per frame on the Java side.)
extern "C" JNIEXPORT jint JNICALL Java_dravon_kelm_libvorla_editor_HostInput_takeKeys(JNIEnv* env, jclass,
                                                                                    jlong editor, jintArray into)
{
    std::vector<int>& keys = windowOf(editor)->keys->keys;
    const jsize count = std::min<jsize>(static_cast<jsize>(keys.size()), env->GetArrayLength(into));
    if (count > 0) env->SetIntArrayRegion(into, 0, count, keys.data());
    keys.erase(keys.begin(), keys.begin() + count);
    return count;
}

extern "C" JNIEXPORT void JNICALL Java_dravon_kelm_libvorla_editor_HostInput_pointer(JNIEnv*, jclass, jlong editor,
                                                                                   jint kind, jfloat x, jfloat y)
{
    osgGA::EventQueue* events = windowOf(editor)->window->getEventQueue();
    if (kind == dravon_kelm_libvorla_editor_HostInput_PUSH) events->mouseButtonPress(x, y, 1);
    else if (kind == dravon_kelm_libvorla_editor_HostInput_MOVE) events->mouseMotion(x, y);
    else events->mouseButtonRelease(x, y, 1);
}

// Ctrl and Shift held or released for the pointer and key events that follow.
extern "C" JNIEXPORT void JNICALL Java_dravon_kelm_libvorla_editor_HostInput_modifiers(JNIEnv*, jclass, jlong editor,
                                                                                     jboolean ctrl, jboolean shift)
{
    osgGA::GUIEventAdapter* state = windowOf(editor)->window->getEventQueue()->getCurrentEventState();
    const int others = state->getModKeyMask() & ~(osgGA::GUIEventAdapter::MODKEY_SHIFT | osgGA::GUIEventAdapter::MODKEY_CTRL);
    state->setModKeyMask(others | (shift ? osgGA::GUIEventAdapter::MODKEY_LEFT_SHIFT : 0) |
                         (ctrl ? osgGA::GUIEventAdapter::MODKEY_LEFT_CTRL : 0));
}

extern "C" JNIEXPORT void JNICALL Java_dravon_kelm_libvorla_editor_HostInput_key(JNIEnv*, jclass, jlong editor,
                                                                               jint key)
{
    osgGA::EventQueue* events = windowOf(editor)->window->getEventQueue();
    events->keyPress(key, key);
    events->keyRelease(key, key);
}

// How many times the left button was released since the last call.
extern "C" JNIEXPORT jint JNICALL Java_dravon_kelm_libvorla_editor_HostInput_takeReleases(JNIEnv*, jclass, jlong editor)
{
    vorlaeditor::ClickCollector& clicks = *windowOf(editor)->clicks;
    const int released = clicks.releases;
    clicks.releases = 0;
    return released;
}
