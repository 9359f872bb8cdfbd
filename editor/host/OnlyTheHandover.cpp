// The handover read: parsed from memory, nothing it names read.

#include "OnlyTheHandover.h"

#include "SafeWrite.h"

#include <osgDB/FileNameUtils>
#include <osgDB/ReadFile>

#include <osg/Group>
#include <osg/Notify>

#include <cstring>
#include <fstream>
#include <new>
#include <set>
#include <sstream>
#include <vector>

namespace vorlaeditor {

namespace {

// The HUD's fonts, which the editor reads itself (beside the formats it writes in this process).
const std::set<std::string> kFonts = {"ttf", "otf", "ttc", "pfa", "pfb"};

// Keeps what OpenSceneGraph says while a handover is parsed to a bound: a
// truncated one made it warn gigabytes.
class BoundedWords : public osg::NotifyHandler
{
    public:
        explicit BoundedWords(osg::NotifyHandler* before) : _before(before) {}
        void notify(osg::NotifySeverity severity, const char* message) override
        {
            if (_said >= kMost) return;
            _said += std::strlen(message);
            if (_before) _before->notify(severity, message);
            if (_said >= kMost && _before) _before->notify(severity, "(the rest of what it said about the handover is left out)\n");
        }

    private:
        static constexpr std::size_t kMost = 64 << 10;
        osg::ref_ptr<osg::NotifyHandler> _before;
        std::size_t _said = 0;
};

// Whether a group is among its own descendants: a handover may say so (a
// child by the id of an object above it), and every traversal would then run
// until the stack ends. Walked without recursion, each node once.
bool hasCycle(osg::Node& root)
{
    struct Step
    {
        osg::Group* group;
        unsigned int next;
    };
    std::set<osg::Node*> done, onPath;
    std::vector<Step> path;
    auto enter = [&](osg::Node* node) {
        if (osg::Group* group = node->asGroup())
        {
            onPath.insert(group);
            path.push_back({group, 0});
        }
        else
        {
            done.insert(node);
        }
    };
    enter(&root);
    while (!path.empty())
    {
        Step& step = path.back();
        if (step.next == step.group->getNumChildren())
        {
            onPath.erase(step.group);
            done.insert(step.group);
            path.pop_back();
            continue;
        }
        osg::Node* child = step.group->getChild(step.next++);
        if (!child || done.count(child)) continue;
        if (onPath.count(child)) return true;
        enter(child);
    }
    return false;
}

}

bool NoImageDecoding::acceptsExtension(const std::string& extension) const
{
    const std::string lower = osgDB::convertToLowerCase(extension);
    return !isStreamFormat(lower) && kFonts.count(lower) == 0;
}

osg::ref_ptr<osg::Node> OnlyTheHandover::read(const std::string& path, std::string& why)
{
    std::lock_guard<std::mutex> lock(_mutex);
    // OpenSceneGraph's binary format (the loader's handover) is parsed from memory: from
    // a file its reader asks the file for its place at every object, a system call each
    // (10,000 parts: 0.15 s from the file, 0.06 s from memory). Nothing it names is read.
    osg::ref_ptr<osg::Node> node;
    if (osgDB::getLowerCaseFileExtension(path) == "osgb")
    {
        osg::ref_ptr<osg::NotifyHandler> before = osg::getNotifyHandler();
        osg::setNotifyHandler(new BoundedWords(before.get()));
        try
        {
            node = fromMemory(path);
        }
        catch (const std::bad_alloc&)
        {
            why = "the handover claims more than memory holds";
        }
        osg::setNotifyHandler(before.get());
    }
    else
    {
        _allowed = path;
        node = osgDB::readRefNodeFile(path);
        _allowed.clear();
    }
    if (!node && why.empty()) why = "OpenSceneGraph could not read what the loader handed over";
    if (node && hasCycle(*node))
    {
        why = "the handover has a group among its own children";
        node = nullptr;
    }
    return node;
}

osg::ref_ptr<osg::Node> OnlyTheHandover::fromMemory(const std::string& path)
{
    osgDB::ReaderWriter* osgb = osgDB::Registry::instance()->getReaderWriterForExtension("osgb");
    std::ifstream file(path, std::ios::binary);
    std::stringstream bytes;
    if (!osgb || !file || !(bytes << file.rdbuf())) return nullptr;
    // Options of its own: the stream's readers take none for granted (a ProxyNode read with
    // none crashed), and with none OpenSceneGraph falls back to the registry's.
    osg::ref_ptr<osgDB::Options> options = new osgDB::Options;
    return osgb->readNode(bytes, options.get()).getNode();
}

}
