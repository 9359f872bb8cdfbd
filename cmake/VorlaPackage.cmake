# Installs the CMake package that lets a consumer write
#   find_package(vorla REQUIRED)
#   target_link_libraries(app PRIVATE vorla::vorlacore)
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
