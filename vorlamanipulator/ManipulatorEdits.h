#ifndef LIBVORLAMANIPULATOR_MANIPULATOREDITS_H
#define LIBVORLAMANIPULATOR_MANIPULATOREDITS_H

// A Manipulator's edits in two steps, for the EditionManager operations
// that change several manipulators at once and must change all or none:
// each step that can fail (prepare) runs for every manipulator before any
// step that changes one (commit), and commits allocate nothing.

#include <libvorlamanipulator/Manipulator>

#include <osgManipulator/Dragger>

#include <string>
#include <vector>

namespace kelm {
namespace libvorlamanipulator {

// The library's way to a manipulator's private state, which the interface
// header, the one any replacement implements, grants no part of the library:
// an explicit instantiation may name a private member, and the function it
// defines hands the member on.
auto& stateOf(Manipulator& manipulator);
template <auto State>
struct ManipulatorState
{
    friend auto& stateOf(Manipulator& manipulator) { return *(manipulator.*State); }
};
template struct ManipulatorState<&Manipulator::_private>;

struct ManipulatorEdits
{
    /** A dragger of a new type, built and ready to take over. */
    struct Dragger
    {
        std::string type;
        osg::ref_ptr<osgManipulator::Dragger> dragger;  // null for an unknown type
    };

    /** Builds the dragger of that type for the manipulator; changes nothing. */
    static Dragger prepare(Manipulator& manipulator, const std::string& type);

    /** Puts the prepared dragger and its type in place of the current ones. */
    static void commit(Manipulator& manipulator, Dragger& next) noexcept;

    /** Adds those nodes to a manipulator that no one else sees yet, as
     *  addNode() would one by one, with the dragger fitted once at the end:
     *  linear in the nodes, where addNode() refits the dragger around the
     *  whole selection each time. On std::bad_alloc some may have been
     *  added, which is why the manipulator must be new. */
    static void addNodesToNew(Manipulator& manipulator, const std::vector<osg::ref_ptr<osg::Node>>& nodes);

    /** Takes every node out of the selection. */
    static void clearSelection(Manipulator& manipulator) noexcept;
};

}
}

#endif
