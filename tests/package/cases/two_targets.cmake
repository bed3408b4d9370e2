# Two programs of one build, each bumping a header of its own: each header
# has a folder of its own in the build tree, with its own tmpfile.txt, and a
# change to one program bumps its header alone.
use_project(two_targets)
configure(${quorbel_settings})
build()
expect_header("${source}/alpha/version.h" "1,0,0,1")
expect_header("${source}/beta/version.h" "2,5,0,100")
file(GLOB steps "${build}/quorbel/version_h_*/tmpfile.txt")
list(LENGTH steps count)
if(NOT count EQUAL 2)
  message(FATAL_ERROR "${count} bump folders instead of one per header")
endif()
change("${source}/alpha/main.cpp")
build()
expect_header("${source}/alpha/version.h" "1,0,0,2")
expect_header("${source}/beta/version.h" "2,5,0,100")
expect_prints("${build}/${config_dir}alpha" "1,0,0,2")
expect_prints("${build}/${config_dir}beta" "2,5,0,100")
