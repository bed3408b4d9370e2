# Whatever links the program again bumps, so that each link shows a number
# of its own: a library linked through a generator expression, or in a link
# group, objects of an object library, a file in LINK_DEPENDS (a linker
# script), and a header that only the version source includes.
write_project(CMakeLists.txt "
add_library(debug_only STATIC debug_only.cpp)
add_library(grouped STATIC grouped.cpp)
add_library(parts OBJECT parts.cpp)
add_executable(app main.cpp app_version.cpp)
target_link_libraries(app PRIVATE $<$<CONFIG:Debug>:debug_only>
  $<LINK_GROUP:RESCAN,grouped> $<TARGET_OBJECTS:parts>)
set_property(TARGET app APPEND PROPERTY LINK_DEPENDS \${CMAKE_CURRENT_SOURCE_DIR}/link.script)
quorbel_bump_build(app HEADER version.h SOURCES app_version.cpp)
")
write_header("${source}/version.h" "1,0,0,0")
file(WRITE "${source}/app_version.cpp" "#include \"version.h\"\n#include \"shown.h\"\nconst char* appVersion() { return SHOWN STRFILEVER; }\n")
file(WRITE "${source}/shown.h" "#define SHOWN \"\"\n")
main_source(main.cpp appVersion)
foreach(part debug_only grouped parts)
  file(WRITE "${source}/${part}.cpp" "int ${part}() { return 0; }\n")
endforeach()
file(WRITE "${source}/link.script" "")
configure(-DCMAKE_BUILD_TYPE=Debug)
build()
set(number 1)
foreach(changed debug_only.cpp grouped.cpp parts.cpp link.script shown.h)
  change("${source}/${changed}")
  build()
  math(EXPR number "${number} + 1")
  expect_prints("${build}/${config_dir}app" "1,0,0,${number}")
  expect_nothing_done("${build}/${config_dir}app")
endforeach()
