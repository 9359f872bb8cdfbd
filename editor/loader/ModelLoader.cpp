// Reads one model file with OpenSceneGraph's plugins and writes it as .osgb,
// in a process of its own: the editor runs it for each model, so that a
// reader that crashes or never returns (some do on truncated files) takes
// only this process down, and the editor reads back the .osgb, which
// OpenSceneGraph itself wrote. It refuses what the editor could not hold.
//
//   vorla_model_loader <model> <out.osgb> <verdict>
//
// <model> is read by that name (the editor gives a link of its own, named
// like the model, to the model's file), from the model's own folder, so that
// what the model names beside it is found. The verdict file gets, once the
// loader is done, "ok" or "refused" and a line with the reason; exit 0 or 3.

#include "ReaderBox.h"
#include "SafeWrite.h"

#include <osg/Geometry>
#include <osg/LOD>
#include <osg/LightSource>
#include <osg/Notify>
#include <osg/PagedLOD>
#include <osg/ProxyNode>
#include <osg/Texture>
#include <osgDB/FileNameUtils>
#include <osgDB/ReadFile>
#include <osgDB/Registry>
#include <osgDB/WriteFile>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <limits.h>
#include <pthread.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Nesting the editor takes: its thread's stack is as large as the one the
// loader reads on, and deeper models are refused before they reach it.
constexpr unsigned int kDeepest = 10000;
constexpr std::size_t kStack = 512u << 20;

// Passes the readers' words on as OpenSceneGraph would, and keeps the last
// warning, which a refusal may quote.
class LastWarning : public osg::NotifyHandler
{
    public:
        void notify(osg::NotifySeverity severity, const char* message) override
        {
            std::fputs(message, severity <= osg::WARN ? stderr : stdout);
            if (severity > osg::WARN) return;
            std::string line = message;
            while (!line.empty() && (line.back() == '\n' || line.back() == '\r' || line.back() == ' ')) line.pop_back();
            if (!line.empty()) last = line;
        }
        std::string last;
};

// Why the editor could not hold the scene: "" if it can.
class Holdable : public osg::NodeVisitor
{
    public:
        Holdable() : osg::NodeVisitor(TRAVERSE_ALL_CHILDREN) {}

        void apply(osg::Node& node) override
        {
            if (!why.empty()) return;
            if (++depth > kDeepest)
            {
                why = "nested more than " + std::to_string(kDeepest) + " deep, deeper than the editor takes";
                return;
            }
            if (dynamic_cast<osg::LightSource*>(&node)) ++lights;
            traverse(node);
            --depth;
        }

        void apply(osg::Drawable& drawable) override
        {
            if (!why.empty()) return;
            osg::Geometry* g = drawable.asGeometry();
            if (!g)
            {
                ++drawing;  // shapes, text and the like draw what they hold
                return;
            }
            ++geometries;
            const osg::Array* vertices = g->getVertexArray();
            const unsigned int n = vertices ? vertices->getNumElements() : 0;
            const std::string which = "its geometry " + (g->getName().empty() ? "#" + std::to_string(geometries)
                                                                             : "\"" + g->getName() + "\"");
            unsigned int primitives = 0;
            for (unsigned int p = 0; p < g->getNumPrimitiveSets(); ++p)
            {
                const osg::PrimitiveSet* set = g->getPrimitiveSet(p);
                if (!set || set->getNumIndices() == 0) continue;
                ++primitives;
                if (const auto* lengths = dynamic_cast<const osg::DrawArrayLengths*>(set))
                {
                    unsigned long long end = static_cast<unsigned long long>(lengths->getFirst());
                    for (GLint length : *lengths) end += static_cast<unsigned long long>(std::max(length, 0));
                    if (end > n) why = which + " draws vertices up to " + std::to_string(end) + " of its " + std::to_string(n);
                }
                else if (set->getDrawElements())
                {
                    for (unsigned int i = 0; i < set->getNumIndices() && why.empty(); ++i)
                    {
                        if (set->index(i) >= n)
                        {
                            why = which + " has an index " + std::to_string(set->index(i)) + " past its " + std::to_string(n) +
                                  " vertices";
                        }
                    }
                }
                else
                {
                    const auto* arrays = dynamic_cast<const osg::DrawArrays*>(set);
                    const long long end = arrays ? static_cast<long long>(arrays->getFirst()) + arrays->getCount() : 0;
                    if (arrays && (arrays->getFirst() < 0 || end > static_cast<long long>(n)))
                    {
                        why = which + " draws vertices up to " + std::to_string(end) + " of its " + std::to_string(n);
                    }
                }
                if (!why.empty()) return;
            }
            checkBinding("normal", g->getNormalArray(), n, primitives, which);
            checkBinding("colour", g->getColorArray(), n, primitives, which);
            checkBinding("secondary colour", g->getSecondaryColorArray(), n, primitives, which);
            checkBinding("fog coordinate", g->getFogCoordArray(), n, primitives, which);
            for (unsigned int t = 0; t < g->getNumTexCoordArrays(); ++t)
                checkBinding("texture coordinate", g->getTexCoordArray(t), n, primitives, which);
            for (unsigned int a = 0; a < g->getNumVertexAttribArrays(); ++a)
                checkBinding("vertex attribute", g->getVertexAttribArray(a), n, primitives, which);
            if (primitives > 0 && n > 0) ++drawing;
        }

        std::string why;
        unsigned int depth = 0, lights = 0, drawing = 0, geometries = 0;

    private:
        void checkBinding(const char* what, const osg::Array* array, unsigned int vertices, unsigned int primitives,
                          const std::string& which)
        {
            if (!array || !why.empty()) return;
            unsigned int needed = 0;
            switch (array->getBinding())
            {
                case osg::Array::BIND_PER_VERTEX: needed = vertices; break;
                case osg::Array::BIND_PER_PRIMITIVE_SET: needed = primitives; break;
                case osg::Array::BIND_OVERALL: needed = 1; break;
                default: return;
            }
            if (array->getNumElements() < needed)
            {
                why = which + " has " + std::to_string(array->getNumElements()) + " " + what + " values where it binds " +
                      std::to_string(needed);
            }
        }
};

// Names that the reader gave from the link's folder, given from the model's
// own folder instead: the link goes with the loader, the model's textures
// and the files it names stay where they are.
class FromModelFolder : public osg::NodeVisitor
{
    public:
        FromModelFolder(std::string linkFolder, std::string modelFolder)
            : osg::NodeVisitor(TRAVERSE_ALL_CHILDREN), _from(std::move(linkFolder)), _to(std::move(modelFolder))
        {
        }

        void apply(osg::Node& node) override
        {
            renameIn(node.getStateSet());
            if (auto* proxy = dynamic_cast<osg::ProxyNode*>(&node)) proxy->setDatabasePath(renamed(proxy->getDatabasePath()));
            if (auto* paged = dynamic_cast<osg::PagedLOD*>(&node)) paged->setDatabasePath(renamed(paged->getDatabasePath()));
            traverse(node);
        }

        void apply(osg::Drawable& drawable) override { renameIn(drawable.getStateSet()); }

    private:
        std::string renamed(const std::string& name) const
        {
            if (name == _from) return _to;
            return name.compare(0, _from.size() + 1, _from + "/") == 0 ? _to + name.substr(_from.size()) : name;
        }

        void renameIn(osg::StateSet* state)
        {
            if (!state) return;
            for (unsigned int unit = 0; unit < state->getTextureAttributeList().size(); ++unit)
            {
                auto* texture = dynamic_cast<osg::Texture*>(state->getTextureAttribute(unit, osg::StateAttribute::TEXTURE));
                for (unsigned int i = 0; texture && i < texture->getNumImages(); ++i)
                {
                    if (osg::Image* image = texture->getImage(i)) image->setFileName(renamed(image->getFileName()));
                }
            }
        }

        const std::string _from, _to;
};

// Writes the model as .osgb into the handover, which the box lets the
// loader write since it opened it before.
bool handOver(const osg::Node& model, int out)
{
    osgDB::ReaderWriter* osgb = osgDB::Registry::instance()->getReaderWriterForExtension("osgb");
    std::ostringstream bytes;
    // Images as their pixels: the editor decodes no file's bytes out of the box.
    osg::ref_ptr<osgDB::Options> options = new osgDB::Options("WriteImageHint=IncludeData");
    if (!osgb || !osgb->writeNode(model, bytes, options.get()).success()) return false;
    const std::string all = bytes.str();
    for (std::size_t done = 0; done < all.size();)
    {
        const ssize_t n = write(out, all.data() + done, all.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return close(out) == 0;
}

// Every file the model names, read here in the box: a ProxyNode becomes a
// group of what it loaded, a PagedLOD an LOD of all its children, read now
// (a child that cannot be read is dropped, with a warning). The handover then
// names no file for the editor's own process to read.
class ResolveReferences : public osg::NodeVisitor
{
    public:
        ResolveReferences() : osg::NodeVisitor(TRAVERSE_ALL_CHILDREN) {}

        void apply(osg::Group& group) override
        {
            traverse(group);
            if (auto* proxy = dynamic_cast<osg::ProxyNode*>(&group)) replace(*proxy, resolved(*proxy));
            else if (auto* paged = dynamic_cast<osg::PagedLOD*>(&group)) replace(*paged, resolved(*paged));
        }

        // The root, when it was itself a reference.
        osg::ref_ptr<osg::Node> root;

    private:
        osg::ref_ptr<osg::Group> resolved(osg::ProxyNode& proxy)
        {
            osg::ref_ptr<osg::Group> group = new osg::Group(proxy, osg::CopyOp::SHALLOW_COPY);
            for (unsigned int i = proxy.getNumChildren(); i < proxy.getNumFileNames(); ++i)
            {
                OSG_WARN << "the file it names, " << proxy.getFileName(i) << ", could not be read" << std::endl;
            }
            return group;
        }

        osg::ref_ptr<osg::Group> resolved(osg::PagedLOD& paged)
        {
            osg::ref_ptr<osg::LOD> lod = new osg::LOD;
            lod->setName(paged.getName());
            lod->setStateSet(paged.getStateSet());
            lod->setCenterMode(paged.getCenterMode());
            lod->setCenter(paged.getCenter());
            lod->setRadius(paged.getRadius());
            lod->setRangeMode(paged.getRangeMode());
            for (unsigned int i = 0; i < paged.getNumFileNames(); ++i)
            {
                osg::ref_ptr<osg::Node> child = i < paged.getNumChildren() ? paged.getChild(i) : nullptr;
                const std::string& name = paged.getFileName(i);
                if (!child && !name.empty())
                {
                    osg::ref_ptr<osgDB::Options> options = new osgDB::Options;
                    if (!paged.getDatabasePath().empty()) options->getDatabasePathList().push_front(paged.getDatabasePath());
                    child = osgDB::readRefNodeFile(name, options.get());
                    if (child)
                    {
                        ResolveReferences inner;
                        child->accept(inner);
                        if (inner.root) child = inner.root;
                    }
                }
                if (!child)
                {
                    OSG_WARN << "the file it names, " << name << ", could not be read" << std::endl;
                    continue;
                }
                lod->addChild(child.get(), paged.getMinRange(i), paged.getMaxRange(i));
            }
            return lod;
        }

        void replace(osg::Group& reference, osg::Group* group)
        {
            if (reference.getNumParents() == 0) root = group;
            for (osg::Group* parent : osg::Node::ParentList(reference.getParents())) parent->replaceChild(&reference, group);
        }
};

struct Job
{
    const char* model;
    int out;  // the handover, opened before the box closed
    std::string verdict;  // "" when the model was handed over
    osg::ref_ptr<LastWarning> warnings;
};

std::string withWarning(const std::string& why, const std::string& warning)
{
    return warning.empty() ? why : why + ": " + warning;
}

void* readAndHandOver(void* argument)
{
    Job& job = *static_cast<Job*>(argument);
    osgDB::ReaderWriter::ReadResult read = osgDB::Registry::instance()->readNode(job.model, nullptr);
    if (!read.validNode())
    {
        const std::string extension = osgDB::getFileExtension(job.model);
        std::string why = read.message();
        // A reader that exists but turns the file down says "not handled" as
        // the lack of any reader does: only the second is no plugin.
        const bool declined = why.empty() && read.status() == osgDB::ReaderWriter::ReadResult::FILE_NOT_HANDLED &&
                              !extension.empty() &&
                              osgDB::Registry::instance()->getReaderWriterForExtension(
                                  osgDB::convertToLowerCase(extension)) != nullptr;
        if (!declined && (why.find("Could not find plugin") != std::string::npos ||
                          (why.empty() && read.status() == osgDB::ReaderWriter::ReadResult::FILE_NOT_HANDLED)))
        {
            why = extension.empty() ? "no plugin of OpenSceneGraph reads files without an extension"
                                    : "no plugin of OpenSceneGraph reads ." + extension + " files";
        }
        else if (why.empty() || why.find(job.model) != std::string::npos)
        {
            why = "OpenSceneGraph could not read it";  // its words name our link, not the user's file
        }
        job.verdict = withWarning(why, job.warnings->last.find(job.model) != std::string::npos ? "" : job.warnings->last);
        return nullptr;
    }
    char here[PATH_MAX];
    const std::string link = job.model, linkFolder = link.substr(0, link.rfind('/') == std::string::npos ? 0 : link.rfind('/'));
    if (!linkFolder.empty() && getcwd(here, sizeof here))
    {
        FromModelFolder fromModelFolder(linkFolder, here);
        read.getNode()->accept(fromModelFolder);
    }
    ResolveReferences references;
    read.getNode()->accept(references);
    osg::ref_ptr<osg::Node> model = references.root ? references.root : osg::ref_ptr<osg::Node>(read.getNode());
    Holdable holdable;
    model->accept(holdable);
    if (!holdable.why.empty()) job.verdict = holdable.why;
    else if (holdable.drawing == 0 && holdable.lights == 0) job.verdict = withWarning("nothing to draw", job.warnings->last);
    else if (!handOver(*model, job.out)) job.verdict = "could not hand the model over";
    return nullptr;
}

// Why the model's file cannot be read, before any reader tries: "" if it can.
std::string unreadable(const char* model)
{
    struct stat info;
    if (stat(model, &info) != 0)
    {
        switch (errno)
        {
            case ENOENT: return "no such file";
            case ELOOP: return "a loop of symbolic links";
            case EACCES: return "no permission to reach it";
            case ENOTDIR: return "a name on its path is not a folder";
            case ENAMETOOLONG: return "its name is too long";
            default: return std::strerror(errno);
        }
    }
    if (S_ISDIR(info.st_mode)) return "is a directory, not a model file";
    if (!S_ISREG(info.st_mode)) return "is not a regular file (a FIFO, a device or a socket)";
    const int fd = open(model, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return errno == EACCES ? "no permission to read it" : std::strerror(errno);
    char byte;
    const ssize_t n = read(fd, &byte, 1);  // files of /proc say 0 bytes and hold more
    const int error = errno;
    close(fd);
    if (n < 0) return std::string("cannot read it: ") + std::strerror(error);
    return n == 0 ? "is empty" : "";
}

// Why OpenSceneGraph's .obj reader must not read the file: a face that
// names a vertex, texture coordinate or normal that the file has not given
// (as of that line), which the reader looks up outside its arrays, handing
// over whatever memory holds there. "" if every index is in range.
std::string objIndicesOutOfRange(const char* model)
{
    std::FILE* file = std::fopen(model, "r");
    if (!file) return "";
    long counts[3] = {0, 0, 0};  // v, vt, vn
    std::string why;
    char line[65536];
    for (long number = 1; why.empty() && std::fgets(line, sizeof line, file); ++number)
    {
        const char* p = line;
        while (*p == ' ' || *p == '\t') ++p;
        if (p[0] == 'v' && (p[1] == ' ' || p[1] == '\t')) ++counts[0];
        else if (p[0] == 'v' && p[1] == 't') ++counts[1];
        else if (p[0] == 'v' && p[1] == 'n') ++counts[2];
        else if (p[0] == 'f' && (p[1] == ' ' || p[1] == '\t'))
        {
            for (p += 2; why.empty() && *p;)
            {
                while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n') ++p;
                for (int kind = 0; kind < 3 && *p && *p != ' ' && *p != '\t' && *p != '\r' && *p != '\n'; ++kind)
                {
                    char* end = nullptr;
                    const long index = std::strtol(p, &end, 10);
                    if (end != p && (index == 0 || (index > 0 ? index > counts[kind] : -index > counts[kind])))
                    {
                        static const char* const names[3] = {"vertex", "texture coordinate", "normal"};
                        why = "a face on line " + std::to_string(number) + " names " + names[kind] + " " +
                              std::to_string(index) + " of " + std::to_string(counts[kind]) +
                              " (OpenSceneGraph's reader would read outside its arrays)";
                        break;
                    }
                    p = end != p ? end : p;
                    if (*p != '/') break;
                    ++p;
                }
                while (*p && *p != ' ' && *p != '\t') ++p;
            }
        }
    }
    std::fclose(file);
    return why;
}

// Reads from the folder of the file that the model's name leads to, so that
// a reader finds the files that the model names beside it.
void enterModelFolder(const char* model)
{
    char* real = realpath(model, nullptr);
    if (!real) return;
    std::string folder = real;
    free(real);
    folder.erase(folder.rfind('/'));
    if (chdir(folder.empty() ? "/" : folder.c_str()) != 0) return;
}

}

// The write mode: the scene (an .osgb the editor wrote) written with the
// writer of the target's format, by name, into the editor's staging folder
// (descriptor 4, named through /proc/self/fd/4); the verdict on descriptor 3.
int writeScene(const char* scene, const std::string& target, const std::string& dir)
{
    std::string verdict;
    osgDB::ReaderWriter::ReadResult read = osgDB::Registry::instance()->readNode(scene, nullptr);
    const std::size_t slash = target.rfind('/');
    const std::string name = target.substr(slash + 1);
    osgDB::ReaderWriter* writer = osgDB::Registry::instance()->getReaderWriterForExtension(vorlaeditor::extensionOf(name));
    if (!read.validNode()) verdict = "could not read the scene the editor handed over";
    else if (!writer) verdict = "no OpenSceneGraph plugin writes ." + vorlaeditor::extensionOf(name) + " files";
    else verdict = vorlaeditor::writeByName(*read.getNode(), *writer, target.substr(0, slash), name, dir);
    const std::string said = verdict.empty() ? "ok\n" : "refused\n" + verdict + "\n";
    if (write(3, said.data(), said.size()) != static_cast<ssize_t>(said.size())) return 2;
    return verdict.empty() ? 0 : 3;
}

int main(int argc, char** argv)
{
    const bool writing = argc == 5 && std::strcmp(argv[1], "--write") == 0;
    if (argc != 4 && !writing)
    {
        std::fprintf(stderr, "usage: %s <model> <out.osgb> <verdict>\n"
                             "       %s --write <scene.osgb> <target> <folder>   (verdict on descriptor 3)\n",
                     argv[0], argv[0]);
        return 2;
    }
    // Dies with the editor that started it (VORLA_EDITOR_PID), even stuck in
    // a reader; and does nothing if the editor is already gone.
    if (const char* editor = std::getenv("VORLA_EDITOR_PID"))
    {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != static_cast<pid_t>(std::atoll(editor)))
        {
            std::fprintf(stderr, "the editor that started the loader is gone\n");
            return 4;
        }
    }
    // No terminal: a session of its own, so that no controlling terminal is
    // left to type into or to reset, standard input from /dev/null, and no
    // descriptor but the standard ones (and, writing, the verdict's and the
    // staging folder's, 3 and 4).
    setsid();
    const int nothing = open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (nothing >= 0)
    {
        dup2(nothing, STDIN_FILENO);
        close(nothing);
    }
    close_range(writing ? 5 : 3, ~0u, 0);
    if (writing) return writeScene(argv[2], argv[3], argv[4]);
    // Opened before any reader runs: the verdict can always be given.
    const int verdict = open(argv[3], O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (verdict < 0)
    {
        std::fprintf(stderr, "cannot write the verdict %s: %s\n", argv[3], std::strerror(errno));
        return 2;
    }
    const int out = open(argv[2], O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (out < 0)
    {
        std::fprintf(stderr, "cannot write the handover %s: %s\n", argv[2], std::strerror(errno));
        return 2;
    }
    Job job{argv[1], out, unreadable(argv[1]), new LastWarning};
    if (job.verdict.empty() && osgDB::getLowerCaseFileExtension(argv[1]) == "obj") job.verdict = objIndicesOutOfRange(argv[1]);
    if (job.verdict.empty())
    {
        enterModelFolder(argv[1]);
        osg::setNotifyHandler(job.warnings.get());
        // The plugins that read and write OpenSceneGraph's own format are
        // found before the box closes (finding them reads the plugin folder,
        // which the box allows too; this only saves the work later).
        osgDB::Registry::instance()->getReaderWriterForExtension("osgb");
        const std::vector<std::string> unconfined = vorlaeditor::confineReader(verdict, vorlaeditor::readerLimits());
        // Said at once, so that the editor knows the box was closed, and how,
        // even if the process ends before it has a verdict.
        std::string box = "confined\n";
        for (const std::string& missing : unconfined) box += "unconfined " + missing + "\n";
        if (write(verdict, box.data(), box.size()) != static_cast<ssize_t>(box.size())) return 2;
        // Read on a stack as large as the editor's thread has.
        pthread_attr_t attributes;
        pthread_attr_init(&attributes);
        pthread_attr_setstacksize(&attributes, kStack);
        pthread_t reader;
        if (pthread_create(&reader, &attributes, readAndHandOver, &job) != 0) readAndHandOver(&job);
        else pthread_join(reader, nullptr);
        pthread_attr_destroy(&attributes);
    }
    const std::string said = job.verdict.empty() ? "ok\n" : "refused\n" + job.verdict + "\n";
    const bool told = write(verdict, said.data(), said.size()) == static_cast<ssize_t>(said.size()) && close(verdict) == 0;
    if (!told) return 2;
    return job.verdict.empty() ? 0 : 3;
}
