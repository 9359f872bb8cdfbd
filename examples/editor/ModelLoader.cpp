// Reads one model file with OpenSceneGraph's plugins and writes it as .osgb,
// in a process of its own: the editor runs it for each model, so that a
// reader that crashes or never returns (some do on truncated files) takes
// only this process down, and the editor reads back the .osgb, which
// OpenSceneGraph itself wrote.
//
//   vorla_model_loader <model> <out.osgb>     exit 0, or 3 with the reason on stderr

#include <osgDB/ReadFile>
#include <osgDB/Registry>
#include <osgDB/WriteFile>

#include <csignal>
#include <cstdio>
#include <cstdlib>

#include <sys/prctl.h>
#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf(stderr, "usage: %s <model> <out.osgb>\n", argv[0]);
        return 2;
    }
    // Dies with the editor that started it (VORLA_EDITOR_PID), even stuck in
    // a reader; and reads nothing if the editor is already gone.
    if (const char* editor = std::getenv("VORLA_EDITOR_PID"))
    {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != static_cast<pid_t>(std::atoll(editor)))
        {
            std::fprintf(stderr, "the editor that started the loader is gone\n");
            return 4;
        }
    }
    osgDB::ReaderWriter::ReadResult read = osgDB::Registry::instance()->readNode(argv[1], nullptr);
    if (!read.validNode())
    {
        const std::string why = read.message().empty() ? (read.notFound() ? "no plugin of OpenSceneGraph reads it"
                                                                           : "OpenSceneGraph could not read it")
                                                       : read.message();
        std::fprintf(stderr, "%s\n", why.c_str());
        return 3;
    }
    if (!osgDB::writeNodeFile(*read.getNode(), argv[2]))
    {
        std::fprintf(stderr, "could not hand the model over\n");
        return 3;
    }
    return 0;
}
