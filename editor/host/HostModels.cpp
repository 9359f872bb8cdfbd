// Natives of dravon.kelm.libvorla.editor.HostModels: a model's file as the
// loader is given it (its identity, a link of the editor's own to it), and
// the loader's handover read back.

#include "JavaBytes.h"
#include "OnlyTheHandover.h"

#include "ExceptionBoundary.h"
#include "Handles.h"
#include "JavaStrings.h"

#include <dravon_kelm_libvorla_editor_HostModels.h>

#include <string>

#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

using jnivorla::toHandle;

extern "C" JNIEXPORT jlong JNICALL Java_dravon_kelm_libvorla_editor_HostModels_readModel(JNIEnv* env, jclass,
                                                                                     jstring path, jobjectArray why)
{
    return jnivorla::guarded(env, [&]() -> jlong {
        std::string refused;
        osg::ref_ptr<osg::Node> node = vorlaeditor::OnlyTheHandover::installed().read(jnivorla::toStdString(env, path), refused);
        if (!node)
        {
            if (why && env->GetArrayLength(why) > 0)
            {
                jstring said = jnivorla::toJavaString(env, refused.c_str());
                if (said) env->SetObjectArrayElement(why, 0, said);
            }
            return jlong{0};
        }
        node->ref();  // the caller's (ref_ptr::release() would give none: it unrefs)
        return toHandle(node.get());
    });
}

// The device and inode of the file a path names, links followed (what tells
// an opened model from any other name of it); null if there is none.
extern "C" JNIEXPORT jlongArray JNICALL Java_dravon_kelm_libvorla_editor_HostModels_identity(JNIEnv* env, jclass,
                                                                                        jbyteArray path)
{
    return jnivorla::guarded(env, [&]() -> jlongArray {
        struct stat info;
        if (stat(vorlaeditor::bytesOf(env, path).c_str(), &info) != 0) return nullptr;
        const jlong out[2] = {static_cast<jlong>(info.st_dev), static_cast<jlong>(info.st_ino)};
        jlongArray array = env->NewLongArray(2);
        if (array) env->SetLongArrayRegion(array, 0, 2, out);
        return array;
    });
}

// A symbolic link at `link` (a name of the editor's own) to the model file's
// absolute path: the loader reads the model by a name that osgDB cannot
// misread, and finds its folder through the link. False if it cannot be made.
extern "C" JNIEXPORT jboolean JNICALL Java_dravon_kelm_libvorla_editor_HostModels_linkModel(JNIEnv* env, jclass,
                                                                                       jbyteArray path,
                                                                                       jbyteArray link)
{
    return jnivorla::guarded(env, [&]() -> jboolean {
        std::string target = vorlaeditor::bytesOf(env, path);
        if (target.empty() || target[0] != '/')
        {
            char here[PATH_MAX];
            if (!getcwd(here, sizeof here)) return JNI_FALSE;
            target = std::string(here) + "/" + target;
        }
        return symlink(target.c_str(), vorlaeditor::bytesOf(env, link).c_str()) == 0 ? JNI_TRUE : JNI_FALSE;
    });
}
