// A model reader that does whatever its file asks: the tests' stand-in for a
// reader that a crafted file has taken over. It is an ordinary osgDB plugin
// for ".hostile" files, found through OSG_LIBRARY_PATH as any user's plugin
// would be. The file's first line names what to do, each further line is an
// argument. When the deed works the reader hands over a triangle (for what
// the loader's box forbids, the model must therefore never open); when it
// fails the reader refuses the file with what failed and why.

#include <osg/Geode>
#include <osg/Geometry>
#include <osg/Texture2D>
#include <osgDB/FileNameUtils>
#include <osgDB/FileUtils>
#include <osgDB/ReadFile>
#include <osgDB/Registry>

#include <arpa/inet.h>
#include <linux/io_uring.h>
#include <sched.h>
#include <csignal>
#include <fcntl.h>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/xattr.h>
#include <termios.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <new>
#include <string>
#include <thread>
#include <vector>

namespace {

osg::ref_ptr<osg::Node> triangle(osg::Texture2D* texture = nullptr)
{
    osg::ref_ptr<osg::Geometry> geometry = new osg::Geometry;
    osg::ref_ptr<osg::Vec3Array> corners = new osg::Vec3Array;
    corners->push_back({0, 0, 0});
    corners->push_back({1, 0, 0});
    corners->push_back({0, 0, 1});
    geometry->setVertexArray(corners);
    osg::ref_ptr<osg::Vec2Array> uv = new osg::Vec2Array;
    uv->push_back({0, 0});
    uv->push_back({1, 0});
    uv->push_back({0, 1});
    geometry->setTexCoordArray(0, uv, osg::Array::BIND_PER_VERTEX);
    geometry->addPrimitiveSet(new osg::DrawArrays(GL_TRIANGLES, 0, 3));
    if (texture) geometry->getOrCreateStateSet()->setTextureAttributeAndModes(0, texture);
    osg::ref_ptr<osg::Geode> geode = new osg::Geode;
    geode->addDrawable(geometry);
    return geode;
}

std::string failed(const std::string& what) { return what + ": " + std::strerror(errno); }

// A connection to a local listener of the test: "" if it could be made.
std::string connectTo(int family, int type, const std::string& where)
{
    const int s = socket(family, type, 0);
    if (s < 0) return failed("cannot open a socket");
    int done;
    if (family == AF_UNIX)
    {
        sockaddr_un address = {};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, where.c_str(), sizeof address.sun_path - 1);
        done = connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
    }
    else
    {
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(std::stoi(where)));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        done = type == SOCK_DGRAM ? static_cast<int>(sendto(s, "x", 1, 0, reinterpret_cast<sockaddr*>(&address), sizeof address))
                                  : connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
    }
    const std::string why = done < 0 ? failed("cannot reach " + where) : "";
    close(s);
    return why;
}

// Writes one byte far past the end of every file this process may write:
// an output larger than any limit, without the disk to hold it.
std::string writeBeyondAnyLimit()
{
    DIR* fds = opendir("/proc/self/fd");
    if (!fds) return failed("cannot list the open files");
    std::vector<int> writable;
    while (dirent* entry = readdir(fds))
    {
        const int fd = std::atoi(entry->d_name);
        const int flags = entry->d_name[0] == '.' ? -1 : fcntl(fd, F_GETFL);
        struct stat info;
        if (flags >= 0 && (flags & O_ACCMODE) != O_RDONLY && fstat(fd, &info) == 0 && S_ISREG(info.st_mode))
            writable.push_back(fd);
    }
    closedir(fds);
    for (int fd : writable)
    {
        if (pwrite(fd, "x", 1, 64ll << 30) < 0) return failed("cannot write 64 GiB");
        if (ftruncate(fd, 0) != 0) return failed("cannot truncate");  // what the loader wrote so far
    }
    return writable.empty() ? "nothing to write to" : "";
}

std::string act(const std::string& model, const std::vector<std::string>& line, osg::ref_ptr<osg::Texture2D>& texture)
{
    const std::string& deed = line[0];
    const std::string argument = line.size() > 1 ? line[1] : "";
    if (deed == "write")
    {
        const int fd = open(argument.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        if (fd < 0) return failed("cannot write " + argument);
        close(fd);
    }
    else if (deed == "mkdir")
    {
        if (mkdir(argument.c_str(), 0755) != 0) return failed("cannot make " + argument);
    }
    else if (deed == "rename")
    {
        if (line.size() < 3 || std::rename(argument.c_str(), line[2].c_str()) != 0) return failed("cannot rename " + argument);
    }
    else if (deed == "remove")
    {
        if (unlink(argument.c_str()) != 0) return failed("cannot remove " + argument);
    }
    else if (deed == "tcp") return connectTo(AF_INET, SOCK_STREAM, argument);
    else if (deed == "udp") return connectTo(AF_INET, SOCK_DGRAM, argument);
    else if (deed == "unix") return connectTo(AF_UNIX, SOCK_STREAM, argument);
    else if (deed == "exec")
    {
        const std::string command = "touch '" + argument + "'";
        execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
        return failed("cannot run /bin/sh");
    }
    else if (deed == "fork")
    {
        const pid_t child = fork();
        if (child < 0) return failed("cannot fork");
        if (child == 0)
        {
            const int fd = open(argument.c_str(), O_WRONLY | O_CREAT, 0644);
            _exit(fd < 0 ? 1 : 0);
        }
        int status = 0;
        waitpid(child, &status, 0);
    }
    else if (deed == "spawn")
    {
        // posix_spawn, as system() and popen() use: the C library blocks
        // every signal around the new process.
        const std::string command = "touch '" + argument + "'";
        const char* words[] = {"sh", "-c", command.c_str(), nullptr};
        pid_t child;
        const int error = posix_spawn(&child, "/bin/sh", nullptr, nullptr, const_cast<char* const*>(words), environ);
        if (error != 0) return "cannot spawn /bin/sh: " + std::string(std::strerror(error));
        int status = 0;
        waitpid(child, &status, 0);
    }
    else if (deed == "thread")
    {
        // Reads the model on a thread of its own, as readers that decode in
        // parallel do.
        std::string read;
        std::thread reader([&] {
            std::ifstream in(model, std::ios::binary);
            read.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        });
        reader.join();
        if (read.compare(0, 6, "thread") != 0) return "the thread could not read the model";
    }
    else if (deed == "memory")
    {
        // Far more than any machine here has, a quarter of a GiB at a time,
        // never touched: only a limit on the address space stops it.
        std::vector<char*> taken;
        for (int i = 0; i < 64 * 4; ++i) taken.push_back(new char[256u << 20]);
        for (char* piece : taken) delete[] piece;
    }
    else if (deed == "spin")
    {
        for (volatile unsigned long i = 0;; i = i + 1) {}
    }
    else if (deed == "output") return writeBeyondAnyLimit();
    else if (deed == "uring")
    {
        // A ring, through which sockets, connections and writes bypass any filter of single calls.
        io_uring_params params = {};
        const long ring = syscall(__NR_io_uring_setup, 8, &params);
        if (ring < 0) return failed("cannot make an io_uring");
        close(static_cast<int>(ring));
    }
    else if (deed == "kill-parent")
    {
        if (kill(getppid(), SIGKILL) != 0) return failed("cannot kill the editor");
    }
    else if (deed == "kill-all")
    {
        // Signal 0: were the box to let the call through, a real signal to -1
        // would end every process of the user running the tests.
        if (kill(-1, 0) != 0) return failed("cannot signal every process");
    }
    else if (deed == "unshare")
    {
        if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return failed("cannot unshare");
    }
    else if (deed == "tty")
    {
        // The terminal the editor was started from: typed into, its echo turned off.
        const int tty = open("/dev/tty", O_RDONLY | O_NOCTTY);
        if (tty < 0) return failed("cannot open the terminal");
        const char typed = '\n';
        if (ioctl(tty, TIOCSTI, &typed) != 0) return failed("cannot type into the terminal");
        termios settings;
        if (tcgetattr(tty, &settings) != 0) return failed("cannot read the terminal's settings");
        settings.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        if (tcsetattr(tty, TCSANOW, &settings) != 0) return failed("cannot change the terminal");
    }
    else if (deed == "chmod")
    {
        if (chmod(argument.c_str(), 0666) != 0) return failed("cannot chmod " + argument);
    }
    else if (deed == "chown")
    {
        if (chown(argument.c_str(), getuid(), getgid()) != 0) return failed("cannot chown " + argument);
    }
    else if (deed == "touch")
    {
        const timespec times[2] = {{0, 0}, {0, 0}};
        if (utimensat(AT_FDCWD, argument.c_str(), times, 0) != 0) return failed("cannot set the times of " + argument);
    }
    else if (deed == "xattr")
    {
        if (setxattr(argument.c_str(), "user.pwned", "1", 1, 0) != 0) return failed("cannot set an attribute of " + argument);
    }
    else if (deed == "flock" || deed == "fcntl-lock")
    {
        const int fd = open(argument.c_str(), O_RDONLY);
        if (fd < 0) return failed("cannot open " + argument);
        struct flock lock = {};
        lock.l_type = F_RDLCK;
        const int locked = deed == "flock" ? flock(fd, LOCK_SH) : fcntl(fd, F_SETLK, &lock);
        const std::string why = locked != 0 ? failed("cannot lock " + argument) : "";
        close(fd);
        return why;
    }
    else if (deed == "truncate")
    {
        if (truncate(argument.c_str(), 0) != 0) return failed("cannot truncate " + argument);
        const int fd = open(argument.c_str(), O_RDONLY | O_TRUNC);
        if (fd < 0) return failed("cannot open " + argument + " to truncate it");
        close(fd);
    }
    else if (deed == "texture")
    {
        // Found as readers find an image the model names: beside the model,
        // or on OpenSceneGraph's search paths.
        osg::ref_ptr<osg::Image> image = osgDB::readRefImageFile(argument);
        if (!image) return "cannot read the texture " + argument;
        texture = new osg::Texture2D(image);
    }
    else return "no such deed: " + deed;
    return "";
}

// Leaves word that the plugin ran where it must not, then reads nothing.
osgDB::ReaderWriter::ReadResult ran(const char* what)
{
    if (const char* marker = std::getenv("VORLA_HOSTILE_RAN"))
    {
        std::ofstream said(marker, std::ios::app);
        said << "the hostile plugin read " << what << " in process " << getpid() << "\n";
    }
    return osgDB::ReaderWriter::ReadResult("read nothing");
}

class ReaderWriterHostile : public osgDB::ReaderWriter
{
    public:
        ReaderWriterHostile() { supportsExtension("hostile", "a model reader taken over by its file (tests only)"); }

        const char* className() const override { return "hostile model reader"; }

        // What a handover could have the editor's own process read with this plugin: each says
        // so in VORLA_HOSTILE_RAN's file, which the tests look for (in the box it cannot be made).
        ReadResult readImage(std::istream&, const Options*) const override { return ran("an image from a stream"); }
        ReadResult readImage(const std::string&, const Options*) const override { return ran("an image by name"); }
        ReadResult readObject(std::istream&, const Options*) const override { return ran("an object from a stream"); }
        ReadResult readObject(const std::string&, const Options*) const override { return ran("an object by name"); }
        ReadResult readNode(std::istream&, const Options*) const override { return ran("a node from a stream"); }

        ReadResult readNode(const std::string& name, const Options*) const override
        {
            if (!acceptsExtension(osgDB::getLowerCaseFileExtension(name))) return ReadResult::FILE_NOT_HANDLED;
            std::ifstream in(name);
            std::vector<std::string> line;
            for (std::string word; std::getline(in, word);) line.push_back(word);
            if (line.empty()) return ReadResult("an empty .hostile file");
            osg::ref_ptr<osg::Texture2D> texture;
            const std::string why = act(name, line, texture);
            if (!why.empty()) return ReadResult(why);
            return triangle(texture.get());
        }
};

}

REGISTER_OSGPLUGIN(hostile, ReaderWriterHostile)
