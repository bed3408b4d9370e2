# What `cmake --install` puts under the prefix: the tool, its manual page,
# its documentation, and the CMake package that find_package(Quorbel) finds.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(QUORBEL_PACKAGE_DIR ${CMAKE_INSTALL_DATADIR}/cmake/Quorbel)
set(QUORBEL_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/quorbel)

# A Debian package has the licence in the machine-readable copyright file
# and the changelog beside it, both where Debian's policy puts them.
option(QUORBEL_DEBIAN_LAYOUT "Install the documentation as a Debian package has it" OFF)

install(TARGETS Quorbel EXPORT QuorbelTargets RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The step is run by builds alone, so it lives where programs that users do
# not run live.
set_target_properties(quorbel_step PROPERTIES EXPORT_NAME step)
install(TARGETS quorbel_step EXPORT QuorbelTargets
  RUNTIME DESTINATION ${CMAKE_INSTALL_LIBEXECDIR}/quorbel)
# A Debian package's programs carry no compiler's notes (the .comment
# section), as Debian's own strip leaves them.
if(QUORBEL_DEBIAN_LAYOUT AND CMAKE_OBJCOPY)
  foreach(program IN ITEMS Quorbel quorbel_step)
    add_custom_command(TARGET ${program} POST_BUILD
      COMMAND ${CMAKE_OBJCOPY} --remove-section=.comment $<TARGET_FILE:${program}>
      VERBATIM)
  endforeach()
endif()

# The manual page and the changelog, compressed as man and Debian expect:
# -n leaves out the time stamp, so that the same sources give the same bytes.
find_program(QUORBEL_GZIP gzip)
function(_quorbel_install_compressed source destination)
  cmake_path(GET source FILENAME name)
  set(compressed ${PROJECT_BINARY_DIR}/compressed/${name}.gz)
  add_custom_command(OUTPUT ${compressed}
    COMMAND ${CMAKE_COMMAND} -E copy ${source} ${PROJECT_BINARY_DIR}/compressed/${name}
    COMMAND ${QUORBEL_GZIP} -9nf ${PROJECT_BINARY_DIR}/compressed/${name}
    DEPENDS ${source}
    VERBATIM)
  install(FILES ${compressed} DESTINATION ${destination})
  set_property(GLOBAL APPEND PROPERTY _QUORBEL_COMPRESSED ${compressed})
endfunction()
if(QUORBEL_GZIP)
  _quorbel_install_compressed(${PROJECT_SOURCE_DIR}/man/Quorbel.1 ${CMAKE_INSTALL_MANDIR}/man1)
else()
  install(FILES ${PROJECT_SOURCE_DIR}/man/Quorbel.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()

install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${QUORBEL_DOC_DIR})
if(QUORBEL_DEBIAN_LAYOUT)
  if(NOT QUORBEL_GZIP)
    message(FATAL_ERROR "QUORBEL_DEBIAN_LAYOUT needs gzip")
  endif()
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright DESTINATION ${QUORBEL_DOC_DIR})
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/lintian-overrides
    DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME quorbel)
  _quorbel_install_compressed(${PROJECT_SOURCE_DIR}/packaging/changelog ${QUORBEL_DOC_DIR})
else()
  install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${QUORBEL_DOC_DIR})
endif()
get_property(compressed GLOBAL PROPERTY _QUORBEL_COMPRESSED)
if(compressed)
  add_custom_target(quorbel_compressed_docs ALL DEPENDS ${compressed})
endif()

install(EXPORT QuorbelTargets NAMESPACE Quorbel:: DESTINATION ${QUORBEL_PACKAGE_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/QuorbelConfigVersion.cmake
  COMPATIBILITY SameMajorVersion ARCH_INDEPENDENT)
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/QuorbelConfig.cmake.in
  ${PROJECT_BINARY_DIR}/QuorbelConfig.cmake INSTALL_DESTINATION ${QUORBEL_PACKAGE_DIR})
install(FILES
  ${PROJECT_BINARY_DIR}/QuorbelConfig.cmake
  ${PROJECT_SOURCE_DIR}/cmake/QuorbelBumpBuild.cmake
  ${PROJECT_SOURCE_DIR}/cmake/QuorbelBumpAtLink.cmake
  ${PROJECT_SOURCE_DIR}/cmake/QuorbelBumpEveryBuild.cmake
  ${PROJECT_SOURCE_DIR}/cmake/QuorbelGivenNumber.cmake
  ${PROJECT_SOURCE_DIR}/cmake/QuorbelIncludes.cmake
  ${PROJECT_SOURCE_DIR}/cmake/QuorbelVersionHeader.cmake
  ${PROJECT_BINARY_DIR}/QuorbelConfigVersion.cmake
  DESTINATION ${QUORBEL_PACKAGE_DIR})
