# A program of the header that is left out of the default build
# (EXCLUDE_FROM_ALL) stays out of it: the default build compiles none of its
# sources, not even one that does not compile.
write_project(CMakeLists.txt "
add_executable(app main.cpp app_version.cpp)
quorbel_bump_build(app HEADER version.h SOURCES app_version.cpp)
add_executable(broken EXCLUDE_FROM_ALL broken.cpp broken_version.cpp)
quorbel_bump_build(broken HEADER version.h SOURCES broken_version.cpp)
")
write_header("${source}/version.h" "1,0,0,0")
version_source(app_version.cpp appVersion)
version_source(broken_version.cpp brokenVersion)
main_source(main.cpp appVersion)
file(WRITE "${source}/broken.cpp" "this is not C++\n")
configure()
build()
expect_prints("${build}/${config_dir}app" "1,0,0,1")
expect_nothing_done("${build}/${config_dir}app")
