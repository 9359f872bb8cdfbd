# Finds OpenSceneGraph with CMake's own module and gives each library an
# imported target, OSG::<name>, so that targets link what they use and no more.
# Installed beside the package configuration, which includes it for consumers
# and asks only for what the installed libraries link publicly.
#
# The search runs inside a function, so FindOpenSceneGraph's variables
# (OPENSCENEGRAPH_LIBRARIES and the rest) stay out of the caller's scope and
# a consumer's own find_package(OpenSceneGraph) is left as it was.

# vorla_import_openscenegraph(<found-variable> <component>...)
function(vorla_import_openscenegraph found)
  find_package(OpenSceneGraph 3.6 QUIET COMPONENTS ${ARGN})
  if(NOT OPENSCENEGRAPH_FOUND)
    set(${found} FALSE PARENT_SCOPE)
    return()
  endif()
  if(NOT TARGET OSG::OpenThreads)
    add_library(OSG::OpenThreads UNKNOWN IMPORTED)
    set_target_properties(OSG::OpenThreads PROPERTIES
      IMPORTED_LOCATION "${OPENTHREADS_LIBRARY}"
      INTERFACE_INCLUDE_DIRECTORIES "${OPENTHREADS_INCLUDE_DIR}")
  endif()
  foreach(component IN LISTS ARGN)
    string(TOUPPER ${component} upper)
    if(NOT TARGET OSG::${component})
      add_library(OSG::${component} UNKNOWN IMPORTED)
      set_target_properties(OSG::${component} PROPERTIES
        IMPORTED_LOCATION "${${upper}_LIBRARY}"
        INTERFACE_INCLUDE_DIRECTORIES "${${upper}_INCLUDE_DIR}")
      # Every OpenSceneGraph library builds on osg, and osg on OpenThreads.
      if(component STREQUAL "osg")
        set_property(TARGET OSG::osg PROPERTY INTERFACE_LINK_LIBRARIES OSG::OpenThreads)
      else()
        set_property(TARGET OSG::${component} PROPERTY INTERFACE_LINK_LIBRARIES OSG::osg)
      endif()
    endif()
  endforeach()
  set(${found} TRUE PARENT_SCOPE)
endfunction()
