// extern "C" shims over the stand-in manipulator library, for the benchmark
// of Java's foreign-function API: one plain C function per operation, doing
// what the matching JNI native does (creation and each selection take one
// reference). Strings come in as zero-terminated bytes and go out as the
// library's own. Like SWIG's wrappers, they catch nothing.

#include <libvorlamanipulator/EditionManager>
#include <libvorlamanipulator/Manipulator>
#include <libvorlamanipulator/ManipulatorHandler>

using namespace kelm::libvorlamanipulator;

#define VORLA_FFM extern "C" __attribute__((visibility("default")))

VORLA_FFM EditionManager* vorla_em_create(osg::Node* scene) { auto* m = new EditionManager(scene); m->ref(); return m; }
VORLA_FFM osg::Node* vorla_em_getScene(EditionManager* m) { return m->getScene(); }
VORLA_FFM void vorla_em_setScene(EditionManager* m, osg::Node* scene) { m->setScene(scene); }
VORLA_FFM void vorla_em_addNode(EditionManager* m, osg::Group* group) { m->addNode(group); }
VORLA_FFM void vorla_em_removeNode(EditionManager* m, osg::Node* node) { m->removeNode(node); }
VORLA_FFM void vorla_em_removeAllNodes(EditionManager* m) { m->removeAllNodes(); }
VORLA_FFM void vorla_em_changeDragger(EditionManager* m, const char* type) { m->changeDragger(type); }
VORLA_FFM void vorla_em_group(EditionManager* m) { m->group(); }
VORLA_FFM void vorla_em_ungroup(EditionManager* m) { m->ungroup(); }
VORLA_FFM int vorla_em_getNumChildren(EditionManager* m) { return static_cast<int>(m->getNumChildren()); }

VORLA_FFM Manipulator* vorla_m_create(const char* type) { auto* m = new Manipulator(type); m->ref(); return m; }
VORLA_FFM void vorla_m_addNode(Manipulator* m, osg::Node* node) { m->addNode(node); }
VORLA_FFM void vorla_m_setDraggerType(Manipulator* m, const char* type) { m->setDraggerType(type); }
VORLA_FFM const char* vorla_m_getDraggerType(Manipulator* m) { return m->getDraggerType().c_str(); }
VORLA_FFM void vorla_m_removeNode(Manipulator* m, osg::Node* node) { m->removeNode(node); }
VORLA_FFM void vorla_m_removeNodeAtPosition(Manipulator* m, int position) { m->removeNodeAtPosition(position); }
VORLA_FFM void vorla_m_setChild(Manipulator* m, int position, osg::Node* node) { m->setChild(position, node); }
VORLA_FFM int vorla_m_getNumChildren(Manipulator* m) { return static_cast<int>(m->getNumChildren()); }
VORLA_FFM osg::Group* vorla_m_getSelection(Manipulator* m) { osg::Group* s = m->getSelection(); s->ref(); return s; }

VORLA_FFM ManipulatorHandler* vorla_h_create() { auto* h = new ManipulatorHandler; h->ref(); return h; }
VORLA_FFM void vorla_h_setActive(ManipulatorHandler* h, bool active) { h->setActive(active); }
