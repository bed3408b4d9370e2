# An install's own link of a program (make install, where CMake cannot change
# the RPATH in place: CMAKE_NO_BUILTIN_CHRPATH) takes no number: the program
# installed shows the build tree's number, and the header does not move.
# make install builds all first, which bumps as any build does.
write_project(CMakeLists.txt "
add_library(common SHARED common.cpp)
add_executable(app main.cpp app_version.cpp)
target_link_libraries(app PRIVATE common)
quorbel_bump_build(app HEADER version.h SOURCES app_version.cpp)
set_target_properties(app PROPERTIES INSTALL_RPATH \\\$ORIGIN/../lib)
install(TARGETS app common)
")
write_header("${source}/version.h" "1,0,0,0")
file(WRITE "${source}/common.cpp" "int common() { return 0; }\n")
version_source(app_version.cpp appVersion)
main_source(main.cpp appVersion)
configure(-DCMAKE_NO_BUILTIN_CHRPATH=ON "-DCMAKE_INSTALL_PREFIX=${WORK_DIR}/installed")
build()
expect_prints("${build}/app" "1,0,0,1")
run(make -C "${build}" install)
if(NOT output MATCHES "CMakeRelink")
  message(FATAL_ERROR "make install did not link app again for the install:\n${output}")
endif()
expect_prints("${WORK_DIR}/installed/bin/app" "1,0,0,1")
expect_prints("${build}/app" "1,0,0,1")
expect_header("${source}/version.h" "1,0,0,1")
# The install copies a program whose time differs from the one installed.
execute_process(COMMAND ${CMAKE_COMMAND} -E sleep 1.1)
change("${source}/main.cpp")
run(make -C "${build}" install)
expect_prints("${WORK_DIR}/installed/bin/app" "1,0,0,2")
expect_header("${source}/version.h" "1,0,0,2")
