# Names that are code to some tool: a build folder whose name holds a $
# builds as a plain project does, and a header folder whose name holds
# square brackets, as many [ as ], too. A build folder whose name holds a #,
# which CMake takes in no custom command's output, and a header folder whose
# brackets do not pair up, which no CMake list can hold, are refused with a
# sentence that says so.
set(header_folder "${source}/x]][[ack")
file(MAKE_DIRECTORY "${header_folder}")
write_project(CMakeLists.txt "
add_executable(app main.cpp app_version.cpp)
quorbel_bump_build(app HEADER [==[x]][[ack/version.h]==])
")
write_header("${header_folder}/version.h" "1,0,0,0")
file(WRITE "${source}/app_version.cpp" "#include \"x]][[ack/version.h\"\nconst char* appVersion() { return STRFILEVER; }\n")
main_source(main.cpp appVersion)
set(build "${WORK_DIR}/b$x")
set(configure ${CMAKE_COMMAND} -S "${source}" -B "${build}" -G "${GENERATOR}"
  -DCMAKE_CXX_COMPILER=${CXX} ${quorbel_found})
configure()
build()
expect_prints("${build}/${config_dir}app" "1,0,0,1")
expect_nothing_done("${build}/${config_dir}app")
change("${source}/main.cpp")
build()
expect_prints("${build}/${config_dir}app" "1,0,0,2")

set(build "${WORK_DIR}/b#x")
set(configure ${CMAKE_COMMAND} -S "${source}" -B "${build}" -G "${GENERATOR}"
  -DCMAKE_CXX_COMPILER=${CXX} ${quorbel_found})
configure_fails("quorbel_bump_build\\(app\\): the build folder ${WORK_DIR}/b#x has a # in its name, which no output of a custom command may hold, and the bump at the link needs one[;] build in a folder without it.")

file(MAKE_DIRECTORY "${source}/x]]ack")
file(RENAME "${header_folder}/version.h" "${source}/x]]ack/version.h")
file(READ "${source}/CMakeLists.txt" lists)
string(REPLACE "x]][[ack" "x]]ack" lists "${lists}")
file(WRITE "${source}/CMakeLists.txt" "${lists}")
set(build "${WORK_DIR}/b")
set(configure ${CMAKE_COMMAND} -S "${source}" -B "${build}" -G "${GENERATOR}"
  -DCMAKE_CXX_COMPILER=${CXX} ${quorbel_found})
configure_fails("quorbel_bump_build\\(app\\): ${source}/x\\]\\]ack/version.h holds 0 \\[ and 2 \\], and a CMake list joins such a path to the next entry")
