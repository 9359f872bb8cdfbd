// Writing a saved scene so that a failure is always known (see SafeWrite.h).

#include "SafeWrite.h"

#include <osg/Geometry>
#include <osg/TriangleFunctor>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <set>

#include <dirent.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vorlaeditor {

namespace {

// What a scene draws, to tell a whole save from a cut one: triangles of
// non-zero area (a writer may drop the others), and vertices.
struct Drawn
{
    long triangles = 0, vertices = 0;
};

Drawn drawnBy(const osg::Node& node)
{
    struct Area
    {
        long count = 0;
        void operator()(const osg::Vec3& a, const osg::Vec3& b, const osg::Vec3& c)
        {
            if (((b - a) ^ (c - a)).length2() > 0) ++count;
        }
    };
    struct Visitor : osg::NodeVisitor
    {
        Visitor() : osg::NodeVisitor(TRAVERSE_ALL_CHILDREN) {}
        void apply(osg::Drawable& d) override
        {
            osg::TriangleFunctor<Area> triangles;
            d.accept(triangles);
            drawn.triangles += triangles.count;
            if (osg::Geometry* g = d.asGeometry())
            {
                if (g->getVertexArray()) drawn.vertices += g->getVertexArray()->getNumElements();
            }
        }
        Drawn drawn;
    } visitor;
    const_cast<osg::Node&>(node).accept(visitor);  // counts, changes nothing
    return visitor.drawn;
}

// A writer that cannot be checked as it writes is checked by what it wrote:
// read back, it draws what the scene draws.
std::string checkReadBack(const osg::Node& scene, osgDB::ReaderWriter& writer, const std::string& path,
                          const std::string& extension, const osgDB::Options* options)
{
    osgDB::ReaderWriter::ReadResult back = writer.readNode(path, options);
    // No reader of that format (the .osgjs plugin says it finds no file it
    // has just been handed): the write itself was checked.
    if (back.status() == osgDB::ReaderWriter::ReadResult::NOT_IMPLEMENTED ||
        back.status() == osgDB::ReaderWriter::ReadResult::FILE_NOT_HANDLED ||
        back.status() == osgDB::ReaderWriter::ReadResult::FILE_NOT_FOUND)
    {
        return "";
    }
    if (!back.validNode())
    {
        return "OpenSceneGraph cannot read back what its ." + extension + " writer wrote: the save would not be whole";
    }
    const Drawn wanted = drawnBy(scene), saved = drawnBy(*back.getNode());
    if (saved.triangles < wanted.triangles)
    {
        return "OpenSceneGraph's ." + extension + " writer kept " + std::to_string(saved.triangles) + " of the scene's " +
               std::to_string(wanted.triangles) + " triangles: the save would not be whole";
    }
    if (wanted.triangles == 0 && saved.vertices < wanted.vertices)
    {
        return "OpenSceneGraph's ." + extension + " writer kept " + std::to_string(saved.vertices) + " of the scene's " +
               std::to_string(wanted.vertices) + " vertices: the save would not be whole";
    }
    return "";
}

}

bool isStreamFormat(const std::string& extension)
{
    static const std::set<std::string> streamed = {"osgt", "osgb", "osgx", "osg", "osgs", "ive", "dot", "dxf", "flt", "pov"};
    return streamed.count(extension) != 0;
}

std::string extensionOf(const std::string& name)
{
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0) return "";
    std::string extension = name.substr(dot + 1);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension;
}

std::string failure(const std::string& what, int error, const std::string& dir)
{
    return error == ENOSPC || error == EDQUOT ? "no space left on the disk that holds " + dir
                                              : what + ": " + std::strerror(error);
}

std::string writeNewFile(const std::string& path, const char* data, std::size_t size, const std::string& dir)
{
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) return failure("could not make the new file", errno, dir);
    std::size_t done = 0;
    while (done < size)
    {
        const ssize_t w = write(fd, data + done, size - done);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0)
        {
            const int error = w < 0 ? errno : ENOSPC;
            close(fd);
            return failure("could not write the new file", error, dir);
        }
        done += static_cast<std::size_t>(w);
    }
    const bool synced = fsync(fd) == 0;
    const int error = errno;
    if (close(fd) != 0 || !synced) return failure("could not write the new file", synced ? errno : error, dir);
    return "";
}

std::string syncFile(const std::string& path, const std::string& name, const std::string& dir)
{
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return failure("could not write " + name, errno, dir);
    const bool synced = fsync(fd) == 0;
    const int error = errno;
    close(fd);
    return synced ? "" : failure("could not write " + name, error, dir);
}

std::vector<std::string> entriesOf(const std::string& folder)
{
    std::vector<std::string> names;
    if (DIR* d = opendir(folder.c_str()))
    {
        while (dirent* entry = readdir(d))
        {
            const std::string n = entry->d_name;
            if (n != "." && n != "..") names.push_back(n);
        }
        closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
}

osg::ref_ptr<osgDB::Options> optionsFor(const std::string& extension)
{
    osg::ref_ptr<osgDB::Options> options = new osgDB::Options;
    // OpenSceneGraph's own text formats write 6 digits unless told: 17 keep
    // every float and double as it is.
    if (extension == "osgt" || extension == "osgx" || extension == "osg") options->setOptionString("precision 17");
    // What the writer takes from a file's name, told for a stream.
    if (extension == "osgt") options->setPluginStringData("fileType", "Ascii");
    if (extension == "osgx") options->setPluginStringData("fileType", "XML");
    return options;
}

std::string writeByName(const osg::Node& scene, osgDB::ReaderWriter& writer, const std::string& staging,
                        const std::string& name, const std::string& dir)
{
    const std::string extension = extensionOf(name);
    if (name.find('\\') != std::string::npos)
    {
        return "OpenSceneGraph's ." + extension + " writer takes \\ in a name for a folder separator: choose a name without it";
    }
    // The main file goes into memory through a link of its name (files of
    // the writer's own are named after it, beside it in the staging folder).
    const std::string staged = staging + "/" + name;
    const int memory = memfd_create("vorla-save", MFD_CLOEXEC);
    if (memory < 0 || symlink(("/proc/self/fd/" + std::to_string(memory)).c_str(), staged.c_str()) != 0)
    {
        const std::string why = std::string("could not prepare the writer's output: ") + std::strerror(errno);
        if (memory >= 0) close(memory);
        return why;
    }
    const osg::ref_ptr<osgDB::Options> options = optionsFor(extension);
    const osgDB::ReaderWriter::WriteResult written = writer.writeNode(scene, staged, options.get());
    unlink(staged.c_str());
    struct stat info;
    if (!written.success() || fstat(memory, &info) != 0)
    {
        close(memory);
        return "OpenSceneGraph could not write it" + (written.message().empty() ? "" : ": " + written.message());
    }
    const std::size_t size = static_cast<std::size_t>(info.st_size);
    void* bytes = size > 0 ? mmap(nullptr, size, PROT_READ, MAP_PRIVATE, memory, 0) : nullptr;
    close(memory);
    if (bytes == MAP_FAILED) return std::string("could not read what the writer wrote: ") + std::strerror(errno);
    // Its own files first: a disk that filled up under them has no room for
    // the main file either, which our own write then reports.
    std::string why;
    for (const std::string& file : entriesOf(staging))
    {
        if (why.empty()) why = syncFile(staging + "/" + file, file, dir);
    }
    if (why.empty()) why = writeNewFile(staged, static_cast<const char*>(bytes), size, dir);
    if (bytes) munmap(bytes, size);
    return why.empty() ? checkReadBack(scene, writer, staged, extension, options.get()) : why;
}

}
