# Response files for every command (CMAKE_NINJA_FORCE_RESPONSE_FILE under
# Ninja, CMAKE_CXX_USE_RESPONSE_FILE_FOR_* under make): a compile's own is
# gone once Ninja has run it, and the link compiles the version source with
# the target's settings that it held, then links through its own.
write_project(CMakeLists.txt "
foreach(what INCLUDES OBJECTS LIBRARIES)
  set(CMAKE_CXX_USE_RESPONSE_FILE_FOR_\${what} ON)
endforeach()
add_executable(app main.cpp app_version.cpp)
target_compile_definitions(app PRIVATE NEEDED_DEF)
target_include_directories(app PRIVATE include)
quorbel_bump_build(app HEADER version.h SOURCES app_version.cpp)
")
write_header("${source}/version.h" "1,0,0,0")
file(WRITE "${source}/include/shown.h" "#define SHOWN \"shown \"\n")
file(WRITE "${source}/app_version.cpp" "#include \"version.h\"
#include <shown.h>
#ifndef NEEDED_DEF
#error NEEDED_DEF missing
#endif
const char* appVersion() { return SHOWN STRFILEVER; }\n")
main_source(main.cpp appVersion)
configure(-DCMAKE_NINJA_FORCE_RESPONSE_FILE=ON)
build()
expect_prints("${build}/${config_dir}app" "shown 1,0,0,1")
expect_nothing_done("${build}/${config_dir}app")
change("${source}/main.cpp")
build()
expect_prints("${build}/${config_dir}app" "shown 1,0,0,2")
file(WRITE "${source}/include/shown.h" "#define SHOWN \"again \"\n")
build()
expect_prints("${build}/${config_dir}app" "again 1,0,0,3")
expect_nothing_done("${build}/${config_dir}app")
