# The sources that show the version: without SOURCES, the target's sources
# that include the header; named, exactly those; each link shows the number
# it took in every one of them.
use_project(checks)
set(app "${build}/${config_dir}app")
configure(${quorbel_settings} -DCHECK_SOURCES=)
build()
expect_prints("${app}" "1,0,0,1 1,0,0,1")
file(REMOVE_RECURSE "${build}")
configure(${quorbel_settings})
if(output MATCHES "Warning")
  message(FATAL_ERROR "a warning where SOURCES names every source that shows the version:\n${output}")
endif()
build()
expect_prints("${app}" "1,0,0,2 1,0,0,2")
change("${source}/main.cpp")
build()
expect_prints("${app}" "1,0,0,3 1,0,0,3")
expect_nothing_done("${app}")
