# A build folder inside the source folder (cmake -B build), with two programs
# of one folder that share a version source, and a version source that
# configure_file() writes into that build folder, named in SOURCES: each
# link shows its own number, and a build with nothing changed does nothing.
set(build "${source}/build")
set(configure ${CMAKE_COMMAND} -S "${source}" -B "${build}" -G "${GENERATOR}"
  -DCMAKE_CXX_COMPILER=${CXX} ${quorbel_found})
write_project(CMakeLists.txt "
foreach(tool one two)
  add_executable(\${tool} \${tool}.cpp tool_version.cpp)
  quorbel_bump_build(\${tool} HEADER version.h SOURCES tool_version.cpp)
endforeach()
configure_file(configured_version.cpp.in configured_version.cpp COPYONLY)
add_executable(three three.cpp \${CMAKE_CURRENT_BINARY_DIR}/configured_version.cpp)
target_include_directories(three PRIVATE \${CMAKE_CURRENT_SOURCE_DIR})
quorbel_bump_build(three HEADER version.h SOURCES \${CMAKE_CURRENT_BINARY_DIR}/configured_version.cpp)
")
write_header("${source}/version.h" "1,0,0,0")
version_source(tool_version.cpp toolVersion)
version_source(configured_version.cpp.in toolVersion)
foreach(tool one two three)
  main_source(${tool}.cpp toolVersion)
endforeach()
configure()
build()
set(shown "")
foreach(tool one two three)
  printed("${build}/${config_dir}${tool}" shows)
  list(APPEND shown "${shows}")
endforeach()
expect_distinct(${shown})
expect_nothing_done("${build}/${config_dir}one")
