# A build that bumps and then fails gives its number back where no other
# bump came since, so that no number is lost: a link that fails, and a
# version source that does not compile, leave the next link the number they
# took.
write_project(CMakeLists.txt "
add_executable(app main.cpp app_version.cpp other.cpp)
quorbel_bump_build(app HEADER version.h SOURCES app_version.cpp)
")
write_header("${source}/version.h" "1,0,0,0")
version_source(app_version.cpp appVersion)
main_source(main.cpp appVersion)
file(WRITE "${source}/other.cpp" "int other() { return 0; }\n")
configure()
build()
expect_prints("${build}/${config_dir}app" "1,0,0,1")

# A link that fails: an undefined function.
file(WRITE "${source}/other.cpp" "int missing();\nint other() { return missing(); }\n")
build_fails()
string(REGEX REPLACE "[ \n]+" " " output "${output}")
if(NOT output MATCHES "The link of app failed; the build numbers it took are given back")
  message(FATAL_ERROR "a failed link did not say that it gave its number back:\n${output}")
endif()
expect_header("${source}/version.h" "1,0,0,2")
file(WRITE "${source}/other.cpp" "int other() { return 0; }\n")
build()
expect_prints("${build}/${config_dir}app" "1,0,0,2")
expect_header("${source}/version.h" "1,0,0,2")

# A version source that does not compile.
file(READ "${source}/app_version.cpp" good)
file(APPEND "${source}/app_version.cpp" "this is not C++\n")
build_fails()
string(REGEX REPLACE "[ \n]+" " " output "${output}")
if(NOT output MATCHES "app_version.cpp, which shows the version of app, did not compile; the build numbers it was to show are given back")
  message(FATAL_ERROR "a version source that did not compile did not say so:\n${output}")
endif()
file(WRITE "${source}/app_version.cpp" "${good}")
build()
expect_prints("${build}/${config_dir}app" "1,0,0,3")
expect_header("${source}/version.h" "1,0,0,3")
