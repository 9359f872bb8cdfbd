# Finds OpenSceneGraph with CMake's own module and gives each library an
# imported target, OSG::<name>, so that targets link what they use and no more.
# Installed beside the package configuration, which includes it for consumers
# and asks only for what the installed libraries link publicly.

if(CMAKE_FIND_PACKAGE_NAME STREQUAL "vorla")
  set(_vorla_osg_components osg osgGA)
  include(CMakeFindDependencyMacro)
  find_dependency(OpenSceneGraph 3.6 COMPONENTS ${_vorla_osg_components})
else()
  set(_vorla_osg_components osg osgUtil osgGA osgDB osgText osgViewer osgManipulator)
  find_package(OpenSceneGraph 3.6 REQUIRED COMPONENTS ${_vorla_osg_components})
endif()

if(NOT TARGET OSG::OpenThreads)
  add_library(OSG::OpenThreads UNKNOWN IMPORTED)
  set_target_properties(OSG::OpenThreads PROPERTIES
    IMPORTED_LOCATION "${OPENTHREADS_LIBRARY}"
    INTERFACE_INCLUDE_DIRECTORIES "${OPENTHREADS_INCLUDE_DIR}")
endif()
foreach(_c IN LISTS _vorla_osg_components)
  string(TOUPPER ${_c} _C)
  if(NOT TARGET OSG::${_c})
    add_library(OSG::${_c} UNKNOWN IMPORTED)
    set_target_properties(OSG::${_c} PROPERTIES
      IMPORTED_LOCATION "${${_C}_LIBRARY}"
      INTERFACE_INCLUDE_DIRECTORIES "${${_C}_INCLUDE_DIR}")
    # Every OpenSceneGraph library builds on osg, and osg on OpenThreads.
    if(_c STREQUAL "osg")
      set_property(TARGET OSG::osg PROPERTY INTERFACE_LINK_LIBRARIES OSG::OpenThreads)
    else()
      set_property(TARGET OSG::${_c} PROPERTY INTERFACE_LINK_LIBRARIES OSG::osg)
    endif()
  endif()
endforeach()
