# A program on the header makes a source of another program on the header
# (a code generator), and, as in libzip, a tool that links a shared library
# on the header makes a source of a third program: the build has no cycle,
# builds with nothing changed do nothing, and a change to the generator
# links it, makes the source again and links the program built from it.
write_project(CMakeLists.txt "
add_library(core SHARED core.cpp core_version.cpp)
quorbel_bump_build(core HEADER version.h SOURCES core_version.cpp)
add_executable(generator generator.cpp generator_version.cpp)
target_link_libraries(generator PRIVATE core)
quorbel_bump_build(generator HEADER version.h SOURCES generator_version.cpp)
add_custom_command(OUTPUT generated.cpp
  COMMAND generator > generated.cpp
  DEPENDS generator)
add_executable(app app.cpp app_version.cpp \${CMAKE_CURRENT_BINARY_DIR}/generated.cpp)
target_link_libraries(app PRIVATE core)
quorbel_bump_build(app HEADER version.h SOURCES app_version.cpp)
")
write_header("${source}/version.h" "1,0,0,0")
foreach(part core generator app)
  version_source(${part}_version.cpp ${part}Version)
endforeach()
file(WRITE "${source}/core.cpp" "int core() { return 0; }\n")
file(WRITE "${source}/generator.cpp" "#include <cstdio>\nint core();\n\nint main() {\n  std::puts(\"const char* generated() { return \\\"made\\\"; }\");\n  return core();\n}\n")
main_source(app.cpp appVersion coreVersion generated)
configure()
build()
foreach(round 1 2)
  expect_nothing_done("${build}/${config_dir}app")
endforeach()
header_number("${source}/version.h" before)
change("${source}/generator.cpp")
build()
header_number("${source}/version.h" after)
math(EXPR expected "${before} + 2")
if(NOT after EQUAL expected)
  message(FATAL_ERROR "a change to the generator took the header from ${before} to ${after}, not ${expected}")
endif()
expect_nothing_done("${build}/${config_dir}app")
