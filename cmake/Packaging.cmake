# Packages of what the install rules hold. `cpack` in this tree makes a
# .tar.gz with the tool as this tree built it (statically linked on Linux, the
# fastest). The `deb` target makes the Debian package in a tree of its own,
# deb/ here, as Debian's policy asks: linked dynamically, stripped, with a
# copyright file, a changelog and a compressed manual page.
set(CPACK_PACKAGE_NAME quorbel)
set(CPACK_PACKAGE_VENDOR "The Quorbel developers")
set(CPACK_PACKAGE_CONTACT "The Quorbel developers <quorbel@users.noreply.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "raise the build number of a version header on every build")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
  "Quorbel is run by a build before it compiles an executable. It raises the\n"
  "build number in the executable's version header, which feeds a Windows\n"
  "VERSIONINFO resource or any C or C++ code, and never leaves the header damaged.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_RESOURCE_FILE_README ${PROJECT_SOURCE_DIR}/README.md)
set(CPACK_GENERATOR TGZ)
set(CPACK_STRIP_FILES ON)
set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_IGNORE_FILES "/[.]git/" "/build/")
set(CPACK_PACKAGE_FILE_NAME ${CPACK_PACKAGE_NAME}-${PROJECT_VERSION}-${CMAKE_SYSTEM_NAME}-${CMAKE_SYSTEM_PROCESSOR})

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

include(CPack)

if(CMAKE_SYSTEM_NAME STREQUAL "Linux" AND NOT QUORBEL_DEBIAN_LAYOUT)
  set(deb_tree ${PROJECT_BINARY_DIR}/deb)
  # Built with the hardening that dpkg-buildflags gives a Debian package
  # (hardening=+all): a stack protector, fortified calls, and relocations
  # bound at start and then read-only.
  add_custom_target(deb
    COMMAND ${CMAKE_COMMAND} -S ${PROJECT_SOURCE_DIR} -B ${deb_tree} -G ${CMAKE_GENERATOR}
      -DCMAKE_CXX_COMPILER=${CMAKE_CXX_COMPILER} -DCMAKE_BUILD_TYPE=Release
      "-DCMAKE_CXX_FLAGS=-fstack-protector-strong -D_FORTIFY_SOURCE=2"
      "-DCMAKE_EXE_LINKER_FLAGS=-Wl,-z,relro -Wl,-z,now"
      -DCMAKE_INSTALL_PREFIX=/usr -DQUORBEL_STATIC=OFF -DQUORBEL_DEBIAN_LAYOUT=ON
      -DQUORBEL_BUILD_TESTS=OFF -DCPACK_GENERATOR=DEB
    COMMAND ${CMAKE_COMMAND} --build ${deb_tree}
    COMMAND ${CMAKE_CPACK_COMMAND} --config ${deb_tree}/CPackConfig.cmake -G DEB
      -B ${PROJECT_BINARY_DIR}
    COMMENT "Building the Debian package in ${deb_tree}"
    USES_TERMINAL
    VERBATIM)
endif()
