# Reads each first line of first_lines.table, in a header of its own, and
# checks that what is read of it is what the table says: with READER=quorbel,
# by running Quorbel on it (the header afterwards holds the version with the
# build number raised, or Quorbel ends 252, as the man page says); with
# READER=module, by quorbel_bump_build()'s reader at configure time.
#
#   cmake -DREADER=quorbel|module -DQUORBEL=<[emulator;]Quorbel> -DMODULE_DIR=<cmake/>
#         -DWORK_DIR=<dir> [-DWINDOWS=ON] -P first_lines_test.cmake
#
# WINDOWS=ON reads as a Quorbel of Windows does, where the table says so.
cmake_policy(VERSION 3.21...3.25)
# The module reads as the Quorbel that the build machine runs.
set(_QUORBEL_WINDOWS_TEXT ${WINDOWS})
include(${MODULE_DIR}/QuorbelVersionHeader.cmake)

file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")
file(STRINGS "${CMAKE_CURRENT_LIST_DIR}/first_lines.table" rows)
set(wrong "")
set(count 0)
foreach(row IN LISTS rows)
  if(row MATCHES "^# " OR row STREQUAL "#")
    continue()
  endif()
  string(REGEX MATCH "^([^|]*) [|] ([^|]*)( [|] ([^|]*))?$" matched "${row}")
  set(line "${CMAKE_MATCH_1}")
  set(expected "${CMAKE_MATCH_2}")
  if(WINDOWS AND CMAKE_MATCH_3)
    set(expected "${CMAKE_MATCH_4}")
  endif()
  string(REPLACE "\\t" "\t" expected "${expected}")
  execute_process(COMMAND printf "%b\\nsecond line\\n" "${line}" OUTPUT_FILE "${WORK_DIR}/version.h")
  math(EXPR count "${count} + 1")
  if(READER STREQUAL "quorbel")
    execute_process(COMMAND ${QUORBEL} version.h WORKING_DIRECTORY "${WORK_DIR}"
      RESULT_VARIABLE status OUTPUT_VARIABLE output)
    if(status EQUAL 0)
      file(STRINGS "${WORK_DIR}/version.h" first LIMIT_COUNT 1)
      string(REGEX REPLACE "^#define FILEVER +" "" read "${first}")
      # The build number as it was read: one less than written.
      string(REGEX MATCH "^(.*),(-?[0-9]+)$" read "${read}")
      math(EXPR number "${CMAKE_MATCH_2} - 1")
      set(read "${CMAKE_MATCH_1},${number}")
    elseif(output MATCHES "^No version found")
      set(read "no version")
    elseif(output MATCHES "is out of range")
      set(read "out of range")
    else()
      set(read "status ${status}: ${output}")
    endif()
  else()
    _quorbel_read_header("${WORK_DIR}/version.h" header)
    _quorbel_parse_first_line("${header_first}" first)
    string(REPLACE "_" " " read "${first_status}")
    if(first_status STREQUAL "version")
      set(read "${first_version}")
    endif()
  endif()
  if(NOT read STREQUAL expected)
    string(APPEND wrong "\n  '${line}': read ${read}, not ${expected}")
  endif()
endforeach()
if(wrong)
  message(FATAL_ERROR "${READER} read these first lines otherwise than the table says:${wrong}")
endif()
message(STATUS "${READER} read all ${count} first lines as the table says")
