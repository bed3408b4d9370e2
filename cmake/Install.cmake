# What `cmake --install` puts under the prefix: the tool, its manual page,
# its documentation, and the CMake package that find_package(Quorbel) finds.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(QUORBEL_PACKAGE_DIR ${CMAKE_INSTALL_DATADIR}/cmake/Quorbel)

install(TARGETS Quorbel EXPORT QuorbelTargets RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/man/Quorbel.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/LICENSE
  DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/quorbel)

install(EXPORT QuorbelTargets NAMESPACE Quorbel:: DESTINATION ${QUORBEL_PACKAGE_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/QuorbelConfigVersion.cmake
  COMPATIBILITY SameMajorVersion ARCH_INDEPENDENT)
install(FILES
  ${PROJECT_SOURCE_DIR}/cmake/QuorbelConfig.cmake
  ${PROJECT_SOURCE_DIR}/cmake/QuorbelBumpBuild.cmake
  ${PROJECT_BINARY_DIR}/QuorbelConfigVersion.cmake
  DESTINATION ${QUORBEL_PACKAGE_DIR})
