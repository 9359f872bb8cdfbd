# Installs the CMake package that lets a consumer write
#   find_package(vorla REQUIRED)       (or COMPONENTS hud manipulator java)
#   target_link_libraries(app PRIVATE vorla::vorlacore)
# and the pkg-config files vorlacore.pc and vorlamanipulator.pc.
include(CMakePackageConfigHelpers)

set(VORLA_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/vorla)

install(EXPORT vorlaTargets
  NAMESPACE vorla::
  DESTINATION ${VORLA_INSTALL_CMAKEDIR})
set(VORLA_INSTALL_JAR ${CMAKE_INSTALL_DATADIR}/java/vorla-manipulator-${PROJECT_VERSION}.jar)
configure_package_config_file(cmake/vorlaConfig.cmake.in
  ${PROJECT_BINARY_DIR}/vorlaConfig.cmake
  INSTALL_DESTINATION ${VORLA_INSTALL_CMAKEDIR}
  PATH_VARS VORLA_INSTALL_JAR)
write_basic_package_version_file(${PROJECT_BINARY_DIR}/vorlaConfigVersion.cmake
  COMPATIBILITY SameMinorVersion)  # while the major version is 0, a minor release may break
install(FILES
  ${PROJECT_BINARY_DIR}/vorlaConfig.cmake
  ${PROJECT_BINARY_DIR}/vorlaConfigVersion.cmake
  cmake/VorlaOpenSceneGraph.cmake
  DESTINATION ${VORLA_INSTALL_CMAKEDIR})

# pkg-config: each library requires the OpenSceneGraph modules its headers
# include (by OpenSceneGraph's own .pc names), and privately those it links.
# The prefix is the file's own place (pkg-config's pcfiledir) but for /usr,
# so that an install moved or made with cmake --install --prefix stays right.
function(vorla_pkgconfig name description requires requires_private)
  file(RELATIVE_PATH up ${CMAKE_INSTALL_FULL_LIBDIR}/pkgconfig ${CMAKE_INSTALL_PREFIX})
  foreach(dir PREFIX LIBDIR INCLUDEDIR)
    if(dir STREQUAL PREFIX)
      if(CMAKE_INSTALL_PREFIX STREQUAL "/usr")
        set(path /usr)
      else()
        string(REGEX REPLACE "/$" "" up "${up}")
        set(path "\${pcfiledir}/${up}")
      endif()
    elseif(IS_ABSOLUTE "${CMAKE_INSTALL_${dir}}")
      set(path ${CMAKE_INSTALL_${dir}})
    else()
      set(path "\${prefix}/${CMAKE_INSTALL_${dir}}")
    endif()
    set(VORLA_PC_${dir} ${path})
  endforeach()
  set(VORLA_PC_NAME ${name})
  set(VORLA_PC_DESCRIPTION ${description})
  set(VORLA_PC_REQUIRES ${requires})
  set(VORLA_PC_REQUIRES_PRIVATE ${requires_private})
  configure_file(cmake/vorla.pc.in ${PROJECT_BINARY_DIR}/${name}.pc @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/${name}.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
endfunction()
vorla_pkgconfig(vorlacore "HUD camera node (CameraHUD) for OpenSceneGraph"
  "openscenegraph-osg" "openscenegraph-osgUtil")
vorla_pkgconfig(vorlamanipulator "Scene editing with osgManipulator's draggers (EditionManager, Manipulator, ManipulatorHandler)"
  "openscenegraph-osg openscenegraph-osgGA" "openscenegraph-osgManipulator openscenegraph-osgUtil")
