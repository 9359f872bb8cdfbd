// The editor's save: the edited scene written so that nothing the user has is
// lost or touched beyond what they asked. Names arrive as the bytes the file
// system uses (folder and name apart, never re-parsed by osgDB); the scene is
// written into memory first, then onto the disk by our own checked writes, in
// a staging folder beside the target; nothing is renamed before every check
// has passed, and a failure among the renames puts every old file back.

#include "ExceptionBoundary.h"
#include "Handles.h"
#include "JavaBytes.h"
#include "SafeWrite.h"

#include <dravon_kelm_libvorla_editor_HostSave.h>

#include <osg/Geometry>
#include <osg/MatrixTransform>
#include <osg/TriangleFunctor>
#include <osgDB/Registry>

#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <limits.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

using jnivorla::fromHandle;
using namespace vorlaeditor;

namespace {

// A descriptor's own path: through it a name reaches what the descriptor
// was opened on, whatever another process has since renamed in its place.
std::string pathOf(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

// Copies one file's bytes into another, opened with those flags (and made
// private where it is made), then synced: true, or false with errno set.
bool copyBytes(const std::string& from, const std::string& to, int flags)
{
    const int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return false;
    const int out = open(to.c_str(), flags | O_CLOEXEC, 0600);
    bool copied = out >= 0;
    char buffer[1 << 16];
    while (copied)
    {
        const ssize_t n = read(in, buffer, sizeof buffer);
        if (n == 0) break;
        copied = n > 0;
        for (ssize_t done = 0; copied && done < n;)
        {
            const ssize_t w = write(out, buffer + done, static_cast<std::size_t>(n - done));
            copied = w > 0;
            done += copied ? w : 0;
        }
    }
    copied = copied && fsync(out) == 0;
    const int error = errno;
    if (out >= 0) close(out);
    close(in);
    errno = error;
    return copied;
}

// A copy of a file, new beside it (a backup where there are no hard links).
bool copyFile(const std::string& from, const std::string& to)
{
    return copyBytes(from, to, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW);
}

// Writes the staged file's bytes into the target itself, so that every hard
// link to it sees them.
bool copyInto(const std::string& staged, const std::string& target)
{
    return copyBytes(staged, target, O_WRONLY | O_TRUNC);
}

bool gzip(const std::string& in, std::string& out)
{
    z_stream z{};
    if (deflateInit2(&z, 6, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK) return false;
    out.resize(deflateBound(&z, static_cast<uLong>(in.size())) + 64);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    z.avail_in = static_cast<uInt>(in.size());
    z.next_out = reinterpret_cast<Bytef*>(&out[0]);
    z.avail_out = static_cast<uInt>(out.size());
    const int result = deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return result == Z_STREAM_END;
}

// Set by the exit: a save checks it before it puts anything in place.
std::atomic<bool> saveAbandoned{false};

// The files this process's saves put in place: a later save may replace
// them (an .obj saved twice replaces its own .mtl), as it may the target.
std::mutex writtenMutex;
std::set<std::pair<dev_t, ino_t>> writtenHere;

bool isIn(const std::set<std::pair<dev_t, ino_t>>& files, const struct stat& info)
{
    return files.count({info.st_dev, info.st_ino}) != 0;
}

// The scene handed to the writer's process, in the staging folder.
const char* const kSceneFile = ".vorla-scene.osgb";

struct Save
{
    std::string helper;     // the program that runs writers by name
    std::string dir, name;  // where the save goes, after any link is followed
    bool overwrite = false;
    std::set<std::pair<dev_t, ino_t>> opened;
    osg::ref_ptr<osg::Group> root;

    // The target's folder and the staging folder, each used through its
    // descriptor's path (pathOf): a name in a folder others may write can be
    // swapped for a link between two calls, a descriptor cannot.
    int dirFd = -1, stagingFd = -1;
    std::string folder, staging, stagingName;
    bool keepStaging = false;  // it holds an old file that could not be put back
    std::string why;
    bool inPlace = false;
    bool replacing = false;
    struct stat old = {};

    std::string path() const { return dir + "/" + name; }

    // Follows a symbolic link to the file it names, and checks what is there.
    void resolveTarget()
    {
        struct stat link;
        if (lstat(path().c_str(), &link) == 0 && S_ISLNK(link.st_mode))
        {
            char* real = realpath(path().c_str(), nullptr);
            if (!real)
            {
                why = errno == ELOOP ? "a loop of symbolic links"
                                     : errno == ENOENT ? "a symbolic link to nothing that exists"
                                                       : std::string("cannot follow its symbolic link: ") + std::strerror(errno);
                return;
            }
            const std::string resolved = real;
            free(real);
            const std::size_t slash = resolved.rfind('/');
            dir = slash == 0 ? "/" : resolved.substr(0, slash);
            name = resolved.substr(slash + 1);
        }
        struct stat folder;
        if (stat(dir.c_str(), &folder) != 0)
        {
            why = errno == ENOENT ? "the folder " + dir + " does not exist" : "cannot reach the folder " + dir + ": " + std::strerror(errno);
            return;
        }
        if (!S_ISDIR(folder.st_mode))
        {
            why = dir + " is not a folder";
            return;
        }
        if (access(dir.c_str(), W_OK) != 0)
        {
            why = errno == EROFS ? dir + " is on a read-only file system" : "no permission to write in " + dir;
            return;
        }
        replacing = lstat(path().c_str(), &old) == 0;
        if (!replacing) return;
        if (S_ISDIR(old.st_mode)) why = "is a folder";
        else if (!S_ISREG(old.st_mode)) why = "is not a regular file (a FIFO, a device or a socket), which a save does not replace";
        else if (!overwrite && isIn(opened, old)) why = "would write over an opened model (use --overwrite)";
        else if (old.st_nlink > 1 && !overwrite)
        {
            why = "has " + std::to_string(old.st_nlink) +
                  " hard links, which a new file would split (use --overwrite to write into it in place)";
        }
        inPlace = old.st_nlink > 1;
    }

    // The scene written into the staging folder under the target's name, and
    // any file of the writer's own beside it.
    void write()
    {
        const std::string extension = extensionOf(name);
        std::string format = extension, inner;
        if (extension == "gz" || extension == "osgz" || extension == "ivez")
        {
            inner = extension == "osgz" ? "osg" : extension == "ivez" ? "ive"
                                                                      : extensionOf(name.substr(0, name.size() - 3));
            if (!isStreamFormat(inner))
            {
                why = "OpenSceneGraph compresses only its own formats (.osgt.gz, .osgb.gz, .ive.gz, ...)";
                return;
            }
            format = inner;
        }
        osgDB::ReaderWriter* writer = osgDB::Registry::instance()->getReaderWriterForExtension(format);
        if (!writer || format.empty())
        {
            why = "no OpenSceneGraph plugin writes ." + extension + " files";
            return;
        }
        const osg::ref_ptr<osgDB::Options> options = optionsFor(format);
        const std::string staged = staging + "/" + name;
        if (isStreamFormat(format))
        {
            std::ostringstream out;
            const osgDB::ReaderWriter::WriteResult written = writer->writeNode(*root, out, options.get());
            if (!written.success() || !out)
            {
                why = "OpenSceneGraph could not write it" + (written.message().empty() ? "" : ": " + written.message());
                return;
            }
            std::string bytes = out.str();
            if (!inner.empty())
            {
                std::string compressed;
                if (!gzip(bytes, compressed))
                {
                    why = "could not compress it";
                    return;
                }
                bytes.swap(compressed);
            }
            why = writeNewFile(staged, bytes.data(), bytes.size(), dir);
            return;
        }
        why = writeInHelper();
    }

    // A writer that writes by name runs in a process of its own (the
    // loader's write mode), over the scene handed to it as .osgb: some call
    // exit() or crash when a write fails (libjpeg's, under the .3ds writer's
    // textures, on a full disk), which must end that process only.
    std::string writeInHelper()
    {
        const std::string scene = staging + "/" + kSceneFile;
        {
            std::ostringstream out;
            osgDB::ReaderWriter* osgb = osgDB::Registry::instance()->getReaderWriterForExtension("osgb");
            if (!osgb || !osgb->writeNode(*root, out).success()) return "could not hand the scene to the writer";
            const std::string bytes = out.str();
            const std::string why = writeNewFile(scene, bytes.data(), bytes.size(), dir);
            if (!why.empty()) return why;
        }
        int verdict[2];
        if (pipe2(verdict, O_CLOEXEC) != 0) return std::string("could not start the writer: ") + std::strerror(errno);
        // The writer works in the staging folder through its descriptor, as
        // descriptor 4 (a copy above the standard ones, so that the one given
        // is never already 4).
        const int given = fcntl(stagingFd, F_DUPFD_CLOEXEC, 10);
        if (given < 0)
        {
            close(verdict[0]);
            close(verdict[1]);
            return std::string("could not start the writer: ") + std::strerror(errno);
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, verdict[1], 3);
        posix_spawn_file_actions_adddup2(&actions, given, 4);
        const std::string inWriter = "/proc/self/fd/4";
        const std::string target = inWriter + "/" + name, parent = std::to_string(getpid());
        const std::string pidVariable = "VORLA_EDITOR_PID=" + parent;
        std::vector<std::string> environment;
        for (char** e = environ; *e; ++e)
        {
            if (std::strncmp(*e, "VORLA_EDITOR_PID=", 17) != 0) environment.emplace_back(*e);
        }
        environment.push_back(pidVariable);
        std::vector<char*> envp;
        for (std::string& e : environment) envp.push_back(&e[0]);
        envp.push_back(nullptr);
        std::string program = helper;
        std::string mode = "--write", from = inWriter + "/" + kSceneFile, to = target, saveFolder = dir;
        char* argv[] = {&program[0], &mode[0], &from[0], &to[0], &saveFolder[0], nullptr};
        pid_t child = 0;
        const int spawned = posix_spawn(&child, helper.c_str(), &actions, nullptr, argv, envp.data());
        posix_spawn_file_actions_destroy(&actions);
        close(verdict[1]);
        close(given);
        if (spawned != 0)
        {
            close(verdict[0]);
            unlink(scene.c_str());
            return "could not start the writer " + helper + ": " + std::strerror(spawned);
        }
        std::string said;
        char buffer[4096];
        for (ssize_t n; (n = read(verdict[0], buffer, sizeof buffer)) != 0;)
        {
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) break;
            said.append(buffer, static_cast<std::size_t>(n));
        }
        close(verdict[0]);
        int status = 0;
        while (waitpid(child, &status, 0) < 0 && errno == EINTR) {}
        unlink(scene.c_str());
        if (WIFEXITED(status) && WEXITSTATUS(status) == 0 && said == "ok\n") return "";
        if (said.compare(0, 8, "refused\n") == 0) return said.substr(8, said.size() > 9 ? said.size() - 9 : 0);
        const std::string extension = extensionOf(name);
        std::string how = WIFSIGNALED(status) ? std::string("crashed (") + strsignal(WTERMSIG(status)) + ")"
                                              : "ended with status " + std::to_string(WEXITSTATUS(status));
        struct statvfs disk;
        if (statvfs(dir.c_str(), &disk) == 0 && double(disk.f_bavail) * disk.f_frsize < 1024.0 * 1024.0)
        {
            how += ", the disk that holds " + dir + " full";
        }
        return "OpenSceneGraph's ." + extension + " writer " + how + " before it had written the save";
    }

    // Before anything is renamed: every file about to be replaced is the
    // target, or was allowed.
    void checkReplaced(const std::vector<std::string>& files)
    {
        std::lock_guard<std::mutex> lock(writtenMutex);
        for (const std::string& file : files)
        {
            struct stat there;
            if (file == name || lstat((folder + "/" + file).c_str(), &there) != 0) continue;
            if (overwrite || (S_ISREG(there.st_mode) && isIn(writtenHere, there) && !isIn(opened, there))) continue;
            why = "would replace " + dir + "/" + file + ", which it was not asked to write (use --overwrite)";
            return;
        }
    }

    // Every file in place, the target last; on a failure, every old file back.
    void putInPlace(const std::vector<std::string>& files)
    {
        struct Done
        {
            std::string file, backup;
        };
        std::vector<Done> done;
        for (std::size_t i = 0; why.empty() && i < files.size(); ++i)
        {
            const std::string& file = files[i];
            const std::string staged = staging + "/" + file, target = folder + "/" + file;
            if (inPlace && file == name)
            {
                if (!copyInto(staged, target)) why = failure("could not write into " + target, errno, dir);
                continue;
            }
            // The old file kept under a second name in the staging folder
            // until the save has ended, to be put back: a second link to it,
            // or, where the file system has no hard links, a copy; a save
            // that can keep neither replaces nothing.
            std::string backup = staging + "/.old." + std::to_string(i);
            struct stat there;
            if (lstat(target.c_str(), &there) != 0) backup.clear();
            else if (link(target.c_str(), backup.c_str()) != 0 &&
                     (!copyFile(target, backup) || chmod(backup.c_str(), there.st_mode & 07777) != 0))
            {
                why = failure("could not keep the old " + file + " to put back should the save fail", errno, dir);
                break;
            }
            if (std::rename(staged.c_str(), target.c_str()) != 0)
            {
                why = failure("could not put " + file + " in place", errno, dir);
                break;
            }
            done.push_back({file, backup});
        }
        if (why.empty()) return;
        for (auto it = done.rbegin(); it != done.rend(); ++it)
        {
            const std::string target = folder + "/" + it->file;
            if (it->backup.empty()) unlink(target.c_str());
            else if (std::rename(it->backup.c_str(), target.c_str()) != 0)
            {
                // The old file stays where it is, named, and so does the folder that holds it.
                why += "; the old " + it->file + " could not be put back (" + std::strerror(errno) + "): it is " +
                       dir + "/" + stagingName + "/" + it->backup.substr(it->backup.rfind('/') + 1);
                keepStaging = true;
            }
        }
    }

    void run()
    {
        resolveTarget();
        if (!why.empty()) return;
        // A folder of this save's own, named apart from the target (whose
        // name may be as long as a name can be): one that a killed save
        // left, whatever its process id, is never in the way.
        dirFd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dirFd < 0)
        {
            why = "cannot reach the folder " + dir + ": " + std::strerror(errno);
            return;
        }
        folder = pathOf(dirFd);
        std::string made = folder + "/.vorla-save.XXXXXX";
        if (!mkdtemp(&made[0]))
        {
            why = "could not make a folder beside it in " + dir + ": " + std::strerror(errno);
            return;
        }
        stagingName = made.substr(folder.size() + 1);
        if (!openStaging()) return;
        write();
        // The target last, after any file of the writer's own.
        std::vector<std::string> files;
        for (const std::string& file : entriesOf(staging))
        {
            if (file != name) files.push_back(file);
        }
        files.push_back(name);
        if (why.empty() && replacing)
        {
            const std::string staged = staging + "/" + name;
            if (chmod(staged.c_str(), old.st_mode & 07777) != 0)
            {
                why = std::string("could not give the new file the old one's mode: ") + std::strerror(errno);
            }
            // Only root may give a file away: a user's save stays the user's.
            else if (chown(staged.c_str(), old.st_uid, old.st_gid) != 0 && errno != EPERM)
            {
                why = std::string("could not give the new file the old one's owner: ") + std::strerror(errno);
            }
        }
        if (why.empty()) checkReplaced(files);
        if (why.empty() && saveAbandoned.load()) why = "the editor was stopped before the save was put in place";
        if (why.empty()) putInPlace(files);
        if (why.empty())
        {
            std::lock_guard<std::mutex> lock(writtenMutex);
            for (const std::string& file : files)
            {
                struct stat placed;
                if (stat((folder + "/" + file).c_str(), &placed) == 0) writtenHere.insert({placed.st_dev, placed.st_ino});
            }
        }
        removeStaging();
        // The renames themselves durable too.
        if (why.empty()) fsync(dirFd);
    }

    // The staging folder just made, opened and checked to be that folder: the
    // user's own, private and empty. In a folder others may write, another
    // user may have renamed another folder, or a link, to its name meanwhile.
    bool openStaging()
    {
        stagingFd = openat(dirFd, stagingName.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        struct stat own = {};
        if (stagingFd < 0 || fstat(stagingFd, &own) != 0 || own.st_uid != geteuid() || (own.st_mode & 07777) != 0700 ||
            own.st_nlink != 2 || !entriesOf(pathOf(stagingFd)).empty())
        {
            why = "the folder it made in " + dir + " was replaced by another before the save could use it "
                  "(can other users write in " + dir + "?)";
            if (stagingFd >= 0) close(stagingFd);
            stagingFd = -1;
            return false;
        }
        staging = pathOf(stagingFd);
        return true;
    }

    // What the save wrote in its staging folder goes, and the folder with it,
    // unless it holds an old file that could not be put back.
    void removeStaging()
    {
        if (stagingFd >= 0 && !keepStaging)
        {
            for (const std::string& entry : entriesOf(staging)) unlinkat(stagingFd, entry.c_str(), 0);
            // By name: what another user may have put under it instead is no folder of the save's, and
            // is left; an empty one goes.
            unlinkat(dirFd, stagingName.c_str(), AT_REMOVEDIR);
        }
        if (stagingFd >= 0) close(stagingFd);
        stagingFd = -1;
    }

    ~Save()
    {
        removeStaging();
        if (dirFd >= 0) close(dirFd);
    }
};

}

// Writes the edited scene as plain OpenSceneGraph nodes: each part under a
// MatrixTransform carrying its manipulator's move, the part's own subgraph
// below it, nothing of the editor. Null on success, else why not (UTF-8,
// with the file system's own bytes for names).
extern "C" JNIEXPORT jbyteArray JNICALL Java_dravon_kelm_libvorla_editor_HostSave_save(
    JNIEnv* env, jclass, jlongArray selections, jbyteArray folder, jbyteArray name, jboolean overwrite, jlongArray opened,
    jbyteArray helper)
{
    return jnivorla::guarded(env, [&]() -> jbyteArray {
        Save save;
        save.helper = vorlaeditor::bytesOf(env, helper);
        save.dir = vorlaeditor::bytesOf(env, folder);
        if (save.dir.empty()) save.dir = ".";
        save.name = vorlaeditor::bytesOf(env, name);
        save.overwrite = overwrite == JNI_TRUE;
        const jsize identities = env->GetArrayLength(opened);
        std::vector<jlong> ids(static_cast<std::size_t>(identities));
        env->GetLongArrayRegion(opened, 0, identities, ids.data());
        for (std::size_t i = 0; i + 1 < ids.size(); i += 2)
        {
            save.opened.insert({static_cast<dev_t>(ids[i]), static_cast<ino_t>(ids[i + 1])});
        }
        save.root = new osg::Group;
        const jsize count = env->GetArrayLength(selections);
        std::vector<jlong> handles(static_cast<std::size_t>(count));
        env->GetLongArrayRegion(selections, 0, count, handles.data());
        for (jlong handle : handles)
        {
            auto* selection = fromHandle<osg::MatrixTransform>(handle);
            for (unsigned int i = 0; i < selection->getNumChildren(); ++i)
            {
                osg::ref_ptr<osg::MatrixTransform> placed = new osg::MatrixTransform(selection->getMatrix());
                placed->addChild(selection->getChild(i));
                save.root->addChild(placed.get());
            }
        }
        save.run();
        return save.why.empty() ? static_cast<jbyteArray>(nullptr) : vorlaeditor::toJavaBytes(env, save.why);
    });
}

extern "C" JNIEXPORT void JNICALL Java_dravon_kelm_libvorla_editor_HostSave_abandonSave(JNIEnv*, jclass)
{
    saveAbandoned = true;
}
