# `cpack` builds a .tar.gz and a Debian package of what the install rules hold.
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
set(CPACK_GENERATOR TGZ DEB)
set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_IGNORE_FILES "/[.]git/" "/build/")
set(CPACK_PACKAGE_FILE_NAME ${CPACK_PACKAGE_NAME}-${PROJECT_VERSION}-${CMAKE_SYSTEM_NAME}-${CMAKE_SYSTEM_PROCESSOR})

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

include(CPack)
