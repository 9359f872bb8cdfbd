// A SWIG-generated Java binding of the stand-in manipulator library, the peer
// our hand-written bridge is measured against. Generated at build time into
// the build tree. Objects are created through factories that take the one
// reference our bridge's create natives take, so that both do the same work.
%module vorlaswig

%{
#include <libvorlamanipulator/EditionManager>
#include <libvorlamanipulator/Manipulator>
#include <libvorlamanipulator/ManipulatorHandler>
using namespace kelm::libvorlamanipulator;
%}

%include <std_string.i>

%pragma(java) jniclasscode=%{
  static {
    System.loadLibrary("vorlaswig");
  }
%}

// Handles come from elsewhere (the benchmark's own nodes): public constructors
// and getCPtr, so that a long can become a proxy and back.
SWIG_JAVABODY_PROXY(public, public, SWIGTYPE)
SWIG_JAVABODY_TYPEWRAPPER(public, public, public, SWIGTYPE)

%nodefaultctor;
%nodefaultdtor;

namespace osg {
class Node {};
class Group : public Node {};
}

namespace kelm {
namespace libvorlamanipulator {

class EditionManager : public osg::Group
{
    public:
        osg::Node* getScene();
        void setScene(osg::Node* scene);
        void addNode(osg::Group* group);
        void removeNode(osg::Node* node);
        void removeAllNodes();
        void changeDragger(const std::string& type);
        void group();
        void ungroup();
};

class Manipulator : public osg::Group
{
    public:
        void addNode(osg::Node* node);
        void removeNode(osg::Node* node);
        void removeNodeAtPosition(int position);
        void setChild(int position, osg::Node* node);
        void setDraggerType(const std::string& type);
        const std::string& getDraggerType();
        osg::Group* getSelection();
};

class ManipulatorHandler
{
    public:
        void setActive(bool active);
};

}
}

%extend kelm::libvorlamanipulator::EditionManager {
    static EditionManager* create(osg::Node* scene) { auto* m = new EditionManager(scene); m->ref(); return m; }
    unsigned int getNumChildren() const { return $self->getNumChildren(); }
}
%extend kelm::libvorlamanipulator::Manipulator {
    static Manipulator* create(const std::string& type) { auto* m = new Manipulator(type); m->ref(); return m; }
    unsigned int getNumChildren() const { return $self->getNumChildren(); }
    // The caller's reference on the selection, as our bridge hands out.
    osg::Group* takeSelection() { osg::Group* s = $self->getSelection(); s->ref(); return s; }
}
%extend kelm::libvorlamanipulator::ManipulatorHandler {
    static ManipulatorHandler* create() { auto* h = new ManipulatorHandler; h->ref(); return h; }
}
