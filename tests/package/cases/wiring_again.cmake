# A configure again in the same build folder that changes how a link bumps
# takes effect at the next link: QUORBEL_STEP_TIMES set since makes each
# link write its parts' times, and a version source named in place of
# another shows the next number. A configure that changes nothing of the
# wiring writes nothing of it.
write_programs(one two)
configure()
build()
set(one "${build}/${config_dir}one")
set(two "${build}/${config_dir}two")
printed("${one}" first_one)
printed("${two}" first_two)
expect_distinct("${first_one}" "${first_two}")

set(times "${WORK_DIR}/times.txt")
configure("-DQUORBEL_STEP_TIMES=${times}")
change("${source}/one.cpp")
build()
expect_prints("${one}" "1,0,0,3")
file(STRINGS "${times}" lines)
if(NOT lines MATCHES "^one\tprepare=[0-9.]+\t")
  message(FATAL_ERROR "the link of one after a configure that set QUORBEL_STEP_TIMES wrote '${lines}'")
endif()

file(RENAME "${source}/one_version.cpp" "${source}/one_shown.cpp")
write_project(CMakeLists.txt "
add_executable(one one.cpp one_shown.cpp)
quorbel_bump_build(one HEADER version.h SOURCES one_shown.cpp)
add_executable(two two.cpp two_version.cpp)
quorbel_bump_build(two HEADER version.h SOURCES two_version.cpp)
")
configure()
build()
expect_prints("${one}" "1,0,0,4")
expect_prints("${two}" "${first_two}")

file(GLOB_RECURSE data "${build}/quorbel/data.txt")
file(TIMESTAMP "${data}" written "%s%f")
configure()
file(TIMESTAMP "${data}" again "%s%f")
if(NOT written STREQUAL again)
  message(FATAL_ERROR "a configure again that changed nothing wrote ${data} again")
endif()
expect_nothing_done("${one}" "${two}")
