# The bump of a build, where the build needs more than Quorbel's own run; the
# build marks the bump done afterwards. quorbel_bump_build() runs it as
#
#   cmake -DQUORBEL=<Quorbel, or a folder> -DHEADER=<header> -DSTAMP=<the bump's stamp>
#         -DINPUTS=<file that lists what the bump waits for, or empty>
#         -DRESOURCES=<0 or 1> -P QuorbelBumpStep.cmake
#
# in the folder where Quorbel leaves its tmpfile.txt. Where QUORBEL is a
# folder, each configuration of a multi-configuration build has written the
# path of its own Quorbel there (quorbel-<config>.path), and the newest one
# runs: they are the same tool, and the command that runs this script must be
# the same in every configuration.
#
# With INPUTS (under make, where each target of a header has a bump of its
# own), it first reads the dependency files that the compiler wrote for the
# objects among the inputs that have changed since the last bump: one that
# names the header belongs to a source that is compiled before the bump and
# would make every build bump, so the build stops there and names it. Then it
# bumps only where one of the inputs is newer than the header: where none is,
# the header has been bumped since they were made, by another target's link
# in this build, and the target links with that number.
#
# With RESOURCES, it warns when the build number has just passed what a
# VERSIONINFO resource holds.
cmake_policy(VERSION 3.21...3.25)

include("${CMAKE_CURRENT_LIST_DIR}/QuorbelBuildNumber.cmake")

# The build number in the header's first line, as Quorbel reads it, or "".
function(build_number out_var)
  file(STRINGS "${HEADER}" first LIMIT_COUNT 1)
  _quorbel_build_number("${first}" number)
  set(${out_var} "${number}" PARENT_SCOPE)
endfunction()

# The source whose object's dependency file `depfile` names the header, or "".
function(source_including_header depfile out_var)
  set(${out_var} "" PARENT_SCOPE)
  file(READ "${depfile}" content)
  cmake_path(GET HEADER FILENAME name)
  string(FIND "${content}" "${name}" found)
  if(found EQUAL -1)
    return()
  endif()
  # Make's syntax: "object: source dependency... \" lines, a space in a path
  # written as "\ ".
  string(ASCII 1 space)
  string(REPLACE "\\ " "${space}" content "${content}")
  string(REPLACE "\\\n" " " content "${content}")
  string(REGEX REPLACE "[ \t\r\n]+" ";" words "${content}")
  set(source "")
  foreach(word IN LISTS words)
    if(word MATCHES ":$" OR word STREQUAL "")
      continue()
    endif()
    string(REPLACE "${space}" " " word "${word}")
    if(NOT source)
      set(source "${word}")
    endif()
    cmake_path(GET word FILENAME word_name)
    if(word_name STREQUAL name AND EXISTS "${word}")
      file(REAL_PATH "${word}" word)
      if(word STREQUAL HEADER)
        set(${out_var} "${source}" PARENT_SCOPE)
        return()
      endif()
    endif()
  endforeach()
endfunction()

set(bump TRUE)
if(INPUTS)
  file(STRINGS "${INPUTS}" inputs)
  set(stale "")
  foreach(input IN LISTS inputs)
    if(EXISTS "${STAMP}" AND NOT "${input}" IS_NEWER_THAN "${STAMP}")
      continue()
    endif()
    if(EXISTS "${input}.d")
      source_including_header("${input}.d" source)
      if(source)
        string(APPEND stale "\n  ${source}")
      endif()
    endif()
  endforeach()
  if(stale)
    message(FATAL_ERROR "quorbel_bump_build: these sources include ${HEADER}, as the compiler "
      "reports, but are compiled before its bump:${stale}\nThey would show the number of the "
      "build before, and every build would bump. Add them to the SOURCES of "
      "quorbel_bump_build(), or keep the header out of them.")
  endif()
  # A header whose time lies ahead of the clock tells nothing.
  file(TIMESTAMP "${HEADER}" header_time "%s" UTC)
  string(TIMESTAMP now "%s" UTC)
  if(header_time LESS_EQUAL now)
    set(bump FALSE)
    foreach(input IN LISTS inputs)
      if("${input}" IS_NEWER_THAN "${HEADER}")
        set(bump TRUE)
        break()
      endif()
    endforeach()
  endif()
endif()
if(NOT bump)
  return()
endif()

if(IS_DIRECTORY "${QUORBEL}")
  file(GLOB paths "${QUORBEL}/quorbel-*.path")
  set(newest "")
  foreach(path IN LISTS paths)
    file(READ "${path}" program)
    if(EXISTS "${program}" AND (NOT newest OR "${program}" IS_NEWER_THAN "${newest}"))
      set(newest "${program}")
    endif()
  endforeach()
  if(NOT newest)
    message(FATAL_ERROR "quorbel_bump_build: no Quorbel has been built in ${QUORBEL}")
  endif()
  set(QUORBEL "${newest}")
endif()
if(RESOURCES)
  build_number(before)
endif()
execute_process(COMMAND "${QUORBEL}" "${HEADER}" RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "quorbel_bump_build: Quorbel ended with status ${status}, and did not bump "
    "${HEADER}")
endif()
if(RESOURCES)
  build_number(after)
  if(before MATCHES "^[0-9]+$" AND after MATCHES "^[0-9]+$" AND before LESS_EQUAL 65535
      AND after GREATER 65535)
    math(EXPR shown "${after} % 65536")
    message(WARNING "quorbel_bump_build: the build number in ${HEADER} is now ${after}, past "
      "65535: a VERSIONINFO resource holds each of its numbers in 16 bits and shows it as "
      "${shown}. Start a new version with a lower build number.")
  endif()
endif()
