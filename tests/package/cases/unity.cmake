# A unity build (CMAKE_UNITY_BUILD): the version source is compiled in the
# link, not in the unity file, so a change links again and the program shows
# the header's number, and a build with nothing changed does nothing.
write_project(CMakeLists.txt "
add_executable(app main.cpp one.cpp two.cpp app_version.cpp)
quorbel_bump_build(app HEADER version.h SOURCES app_version.cpp)
")
write_header("${source}/version.h" "1,0,0,0")
version_source(app_version.cpp appVersion)
main_source(main.cpp appVersion)
file(WRITE "${source}/one.cpp" "int one() { return 1; }\n")
file(WRITE "${source}/two.cpp" "int two() { return 2; }\n")
configure(-DCMAKE_UNITY_BUILD=ON)
build()
expect_prints("${build}/${config_dir}app" "1,0,0,1")
change("${source}/one.cpp")
build()
expect_prints("${build}/${config_dir}app" "1,0,0,2")
expect_header("${source}/version.h" "1,0,0,2")
expect_nothing_done("${build}/${config_dir}app")
