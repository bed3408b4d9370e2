# Has Quorbel write a header, then compiles examples/visualstudio/version.rc, which includes it,
# with windres, and checks that the resource carries the bumped version.
#
#   cmake "-DQUORBEL=<command running Quorbel>" -DWINDRES=<windres>
#         -DLINE_END=LF|CRLF -DWORK_DIR=<dir> -P resource_test.cmake

file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")
file(WRITE "${WORK_DIR}/version.h" "#define FILEVER        2,7,1,99\n")

execute_process(COMMAND ${QUORBEL} version.h WORKING_DIRECTORY "${WORK_DIR}"
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "Quorbel failed (${status}): ${out}")
endif()

# The header has the line ends of the platform that wrote it, and windres
# must read it either way.
file(READ "${WORK_DIR}/version.h" header HEX)
string(REGEX MATCHALL "0d0a" crlf "${header}")
string(REGEX MATCHALL "0a" lf "${header}")
list(LENGTH crlf crlf_count)
list(LENGTH lf lf_count)
if(LINE_END STREQUAL "CRLF")
  set(expected_crlf 5)
else()
  set(expected_crlf 0)
endif()
if(NOT lf_count EQUAL 5 OR NOT crlf_count EQUAL expected_crlf)
  message(FATAL_ERROR "the header's line ends are not five ${LINE_END}: ${header}")
endif()

# Beside the header, as in a project; the example's own folder has a header of
# its own, which windres would find first.
file(COPY "${CMAKE_CURRENT_LIST_DIR}/../../examples/visualstudio/version.rc" DESTINATION "${WORK_DIR}")
execute_process(
  COMMAND ${WINDRES} -I "${WORK_DIR}" -O rc "${WORK_DIR}/version.rc"
    -o "${WORK_DIR}/version.out.rc"
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "windres failed (${status}): ${out}")
endif()
file(READ "${WORK_DIR}/version.out.rc" resource)
foreach(expected
    " FILEVERSION 2, 7, 1, 100\n"
    " PRODUCTVERSION 2, 7, 1, 100\n"
    "VALUE \"FileVersion\", \"2,7,1,100\"\n"
    "VALUE \"ProductVersion\", \"2,7,1,100\"\n")
  string(FIND "${resource}" "${expected}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the resource lacks '${expected}':\n${resource}")
  endif()
endforeach()
message(STATUS "the VERSIONINFO resource carries 2,7,1,100:\n${resource}")
