# The version source is compiled exactly as its stand-in, with everything the
# target and the source set: the target's COMPILE_FLAGS, a definition that
# names the target through $<TARGET_PROPERTY:NAME>, the source's own
# definitions, and in Release the interprocedural optimization of
# INTERPROCEDURAL_OPTIMIZATION_RELEASE (objects of GCC's link-time
# optimization hold .gnu.lto_ sections). A setting changed by a configure
# reaches the version source too.
write_project(CMakeLists.txt "
add_executable(app main.cpp app_version.cpp)
set_target_properties(app PROPERTIES COMPILE_FLAGS -DFROM_COMPILE_FLAGS=1
  INTERPROCEDURAL_OPTIMIZATION_RELEASE ON)
target_compile_definitions(app PRIVATE \"NAMED=\\\"$<TARGET_PROPERTY:NAME>\\\"\")
set_source_files_properties(app_version.cpp PROPERTIES COMPILE_DEFINITIONS FROM_THE_SOURCE=1)
target_compile_definitions(app PRIVATE $<$<BOOL:\${SHOW_EXTRA}>:EXTRA=\"extra\">)
quorbel_bump_build(app HEADER version.h SOURCES app_version.cpp)
")
write_header("${source}/version.h" "1,0,0,0")
file(WRITE "${source}/app_version.cpp" "#include \"version.h\"\n#ifndef FROM_COMPILE_FLAGS\n#error COMPILE_FLAGS did not reach the version source\n#endif\n#ifndef FROM_THE_SOURCE\n#error the source's definitions did not reach it\n#endif\n#ifndef EXTRA\n#define EXTRA \"\"\n#endif\nconst char* appVersion() { return EXTRA NAMED \" \" STRFILEVER; }\n")
main_source(main.cpp appVersion)
if(GENERATOR STREQUAL "Ninja Multi-Config")
  configure()
  build(--config Release)
  set(app "${build}/Release/app")
else()
  configure(-DCMAKE_BUILD_TYPE=Release)
  build()
  set(app "${build}/app")
endif()
expect_prints("${app}" "app 1,0,0,1")
file(GLOB_RECURSE objects "${build}/CMakeFiles/app.dir/*app_version.cpp.version.o")
file(STRINGS "${objects}" lto REGEX "[.]gnu[.]lto_")
if(NOT lto)
  message(FATAL_ERROR "${objects} was compiled without link-time optimization")
endif()
configure(-DSHOW_EXTRA=ON)
if(GENERATOR STREQUAL "Ninja Multi-Config")
  build(--config Release)
else()
  build()
endif()
expect_prints("${app}" "extraapp 1,0,0,2")
