# A version source that imports a module of the project (C++20 modules,
# CMake 3.28 and later, with clang 19 and its scanner): the build scans it
# as any source, and the link compiles it with its own module map, showing
# the number.
find_program(clang NAMES clang++-19 NO_CACHE)
find_program(scanner NAMES clang-scan-deps-19 NO_CACHE)
if(CMAKE_VERSION VERSION_LESS 3.28 OR NOT clang OR NOT scanner)
  message(STATUS "SKIP: C++20 modules need CMake 3.28 and clang-19 with clang-scan-deps-19")
  return()
endif()
write_project(CMakeLists.txt "cmake_minimum_required(VERSION 3.28)
project(modules LANGUAGES CXX)
find_package(Quorbel 1 REQUIRED)
set(CMAKE_CXX_STANDARD 20)
add_library(greet STATIC)
target_sources(greet PUBLIC FILE_SET CXX_MODULES FILES greet.cppm)
add_executable(app main.cpp app_version.cpp)
target_link_libraries(app PRIVATE greet)
quorbel_bump_build(app HEADER version.h SOURCES app_version.cpp)
")
write_header("${source}/version.h" "1,0,0,0")
file(WRITE "${source}/greet.cppm" "export module greet;
export const char* greeting() { return \"hello\"; }\n")
file(WRITE "${source}/app_version.cpp" "#include \"version.h\"
import greet;
const char* appGreeting() { return greeting(); }
const char* appVersion() { return STRFILEVER; }\n")
main_source(main.cpp appGreeting appVersion)
configure("-DCMAKE_CXX_COMPILER=${clang}" "-DCMAKE_CXX_COMPILER_CLANG_SCAN_DEPS=${scanner}")
build()
expect_prints("${build}/${config_dir}app" "hello 1,0,0,1")
expect_nothing_done("${build}/${config_dir}app")
file(WRITE "${source}/greet.cppm" "export module greet;
export const char* greeting() { return \"hi\"; }\n")
build()
expect_prints("${build}/${config_dir}app" "hi 1,0,0,2")
