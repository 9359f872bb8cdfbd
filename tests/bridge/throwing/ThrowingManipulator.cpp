// A test double of libvorlamanipulator whose operations throw on request, to
// show what reaches Java when the manipulator library throws. A string of the
// form "throw:<kind>" makes the operation that receives it throw, the type
// "get:throw" makes getDraggerType() throw; group(), ungroup(), setActive(true)
// and removeNodeAtPosition() of a negative position always throw.
// "throw:bytes:<hex>" throws an exception whose what() is exactly those bytes,
// "throw:null_what" one whose what() is null.

#include <libvorlamanipulator/EditionManager>
#include <libvorlamanipulator/Manipulator>
#include <libvorlamanipulator/ManipulatorHandler>

#include <new>
#include <stdexcept>
#include <string>
#include <utility>

namespace kelm {
namespace libvorlamanipulator {

namespace {

// An exception whose message is any bytes a test chooses, or null.
class ChosenMessage : public std::exception
{
    public:
        explicit ChosenMessage(std::string bytes, bool null = false) : _bytes(std::move(bytes)), _null(null) {}
        const char* what() const noexcept override { return _null ? nullptr : _bytes.c_str(); }

    private:
        std::string _bytes;
        bool _null;
};

std::string fromHex(const std::string& hex)
{
    std::string bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return bytes;
}

void throwIfAsked(const std::string& text)
{
    static const std::string bytes = "throw:bytes:";
    if (text.compare(0, bytes.size(), bytes) == 0) throw ChosenMessage(fromHex(text.substr(bytes.size())));
    if (text == "throw:null_what") throw ChosenMessage("", true);
    if (text == "throw:bad_alloc") throw std::bad_alloc();
    if (text == "throw:runtime_error") throw std::runtime_error("thrown by the test double");
    if (text == "throw:int") throw 42;
}

}

struct EditionManager::Private { osg::ref_ptr<osg::Node> scene; };
struct Manipulator::Private { std::string type; osg::ref_ptr<osg::Group> selection = new osg::Group; };
struct ManipulatorHandler::Private {};

EditionManager::EditionManager(osg::Node* scene) : _private(new Private) { _private->scene = scene; }
EditionManager::~EditionManager() = default;
osg::Node* EditionManager::getScene() { return _private->scene.get(); }
void EditionManager::setScene(osg::Node* scene) { _private->scene = scene; }
void EditionManager::addNode(osg::Group*) {}
void EditionManager::removeNode(osg::Node*) {}
void EditionManager::removeAllNodes() {}
void EditionManager::changeDragger(const std::string& type) { throwIfAsked(type); }
void EditionManager::group() { throw std::logic_error("group failed"); }
void EditionManager::ungroup() { throw 7; }

Manipulator::Manipulator(const std::string& draggerType) : _private(new Private)
{
    throwIfAsked(draggerType);
    _private->type = draggerType;
}
Manipulator::~Manipulator() = default;
void Manipulator::addNode(osg::Node*) {}
void Manipulator::removeNode(osg::Node*) {}
void Manipulator::removeNodeAtPosition(int position) { if (position < 0) throw std::out_of_range("negative position"); }
void Manipulator::setChild(int, osg::Node*) {}
void Manipulator::setDraggerType(const std::string& type) { throwIfAsked(type); _private->type = type; }
const std::string& Manipulator::getDraggerType()
{
    if (_private->type == "get:throw") throw std::runtime_error("getter failed");
    return _private->type;
}
osg::Group* Manipulator::getSelection() { return _private->selection.get(); }

ManipulatorHandler::ManipulatorHandler() : _private(new Private) {}
ManipulatorHandler::~ManipulatorHandler() = default;
void ManipulatorHandler::setActive(bool active) { if (active) throw std::bad_alloc(); }
bool ManipulatorHandler::isActive() const { return false; }
bool ManipulatorHandler::handle(const osgGA::GUIEventAdapter&, osgGA::GUIActionAdapter&) { return false; }

}
}
