# examples/multi, a project of several folders on one count: the library's
# link and each program's take numbers of their own from one header of the
# top build folder; a change to the library links all three again, one to a
# program that program alone; the library exports the function that shows
# its number through its symbol version script; the checkout stays as it
# was.
file(COPY "${QUORBEL_SOURCE_DIR}/examples/multi/" DESTINATION "${source}")
configure()
build()
set(programs "${build}/programs/${config_dir}")
# The library links first; the programs in either order.
printed("${programs}hello" hello)
printed("${programs}goodbye" goodbye)
if(NOT "${hello} ${goodbye}" MATCHES "^hello 1,0,0,([23]), greeting 1,0,0,1 goodbye 1,0,0,([23]), greeting 1,0,0,1$"
    OR CMAKE_MATCH_1 STREQUAL CMAKE_MATCH_2)
  message(FATAL_ERROR "the first build showed '${hello}' and '${goodbye}'")
endif()
set(goodbye_number "${CMAKE_MATCH_2}")
expect_header("${build}/version.h" "1,0,0,3")
expect_header("${source}/version.h.in" "1,0,0,0")
if(EXISTS "${source}/version.h" OR EXISTS "${source}/lib/version.h"
    OR EXISTS "${build}/lib/version.h")
  message(FATAL_ERROR "the count is not in one header of the top build folder")
endif()
expect_nothing_done("${programs}hello" "${programs}goodbye")
change("${source}/programs/hello.c")
build()
expect_prints("${programs}hello" "hello 1,0,0,4, greeting 1,0,0,1")
expect_prints("${programs}goodbye" "goodbye 1,0,0,${goodbye_number}, greeting 1,0,0,1")
change("${source}/lib/greeting.c")
build()
printed("${programs}hello" hello)
printed("${programs}goodbye" goodbye)
if(NOT hello MATCHES "^hello 1,0,0,[67], greeting 1,0,0,5$"
    OR NOT goodbye MATCHES "^goodbye 1,0,0,[67], greeting 1,0,0,5$" OR hello STREQUAL goodbye)
  message(FATAL_ERROR "a change to the library showed '${hello}' and '${goodbye}'")
endif()
file(GLOB_RECURSE library "${build}/lib/*libgreeting.so")
run(nm -D --defined-only ${library})
if(NOT output MATCHES "T greeting_version@@GREETING_1")
  message(FATAL_ERROR "the library does not export greeting_version:\n${output}")
endif()
