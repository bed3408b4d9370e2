# Precompiled headers that do not reach the header: the version source is
# compiled with them, in the link, and a build with nothing changed does
# nothing.
write_project(CMakeLists.txt "
add_executable(app main.cpp app_version.cpp)
target_precompile_headers(app PRIVATE <vector> common.h)
quorbel_bump_build(app HEADER version.h SOURCES app_version.cpp)
")
write_header("${source}/version.h" "1,0,0,0")
file(WRITE "${source}/common.h" "#define COMMON 1\n")
file(WRITE "${source}/app_version.cpp" "#include \"version.h\"\n#ifndef COMMON\n#error the precompiled header is missing\n#endif\nconst char* appVersion() { return STRFILEVER; }\n")
main_source(main.cpp appVersion)
configure()
build()
expect_prints("${build}/${config_dir}app" "1,0,0,1")
expect_nothing_done("${build}/${config_dir}app")
change("${source}/main.cpp")
build()
expect_prints("${build}/${config_dir}app" "1,0,0,2")
expect_nothing_done("${build}/${config_dir}app")
