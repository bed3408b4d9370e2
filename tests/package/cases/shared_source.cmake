# Three programs of one folder show one header through one source that each
# of them compiles, as a project's tools do: each link shows a number of its
# own, a build with nothing changed does nothing, and a change to one
# program's own source links that program alone.
use_project(shared_source)
configure(${quorbel_settings})
build()
set(shown "")
foreach(tool one two three)
  printed("${build}/${config_dir}${tool}" ${tool}_shows)
  list(APPEND shown "${${tool}_shows}")
endforeach()
expect_distinct(${shown})
expect_header("${source}/version.h" "1,0,0,3")
expect_nothing_done("${build}/${config_dir}one" "${build}/${config_dir}three")
change("${source}/two.cpp")
build()
expect_prints("${build}/${config_dir}two" "1,0,0,4")
expect_prints("${build}/${config_dir}one" "${one_shows}")
expect_prints("${build}/${config_dir}three" "${three_shows}")
