# quorbel_bump_build(<target> HEADER <path> [SOURCES <file>...])
#
# Makes every build of <target> first raise the build number in the version
# header at <path> (relative paths are taken from the current source
# directory), then recompile what shows the version: the sources named in
# SOURCES, or without SOURCES all of the target's own sources, and always its
# resource scripts (.rc), whose compiler reports no dependencies of its own.
# Name the one small source that includes the header, and each build
# recompiles just that and relinks.
#
# Quorbel rewrites the whole header as five lines of its own, so the function
# refuses, at every configure, a header that holds anything else: a first
# line without a version, or any other line than the five Quorbel writes. It
# refuses a SOURCES entry that is not a source of the target, and warns of a
# source of the target that includes the header but is not in SOURCES: either
# would show the number of the build before.
#
# The header is never an output of the build, so no clean can delete it. The
# bump runs in a folder of the build tree that belongs to the header, and its
# tmpfile.txt there, which every run rewrites, is what the sources depend on.
# A header given to several targets is bumped by one step that they all
# depend on: once per build. A failed bump fails the build, with Quorbel's
# message in the build output.
#
# The Quorbel that runs is QUORBEL_EXECUTABLE where that is set; otherwise
# Quorbel::Quorbel, from find_package(Quorbel) or from Quorbel added as a
# subdirectory; and in a cross build, where that one is built for the target,
# one on the build machine's PATH. With QUORBEL_BUMP off, the header is
# checked but nothing bumps it: it must then hold all four definitions.
include_guard(GLOBAL)

option(QUORBEL_BUMP "Raise the build number of the headers given to quorbel_bump_build() on every build" ON)
set(QUORBEL_EXECUTABLE "" CACHE FILEPATH
  "A Quorbel that runs on this machine, for builds whose own Quorbel cannot (cross builds)")

# A header to start from, the five lines that Quorbel writes with version
# 1,0,0,0, written into the build tree once: a configure message cannot show
# them exactly, since CMake reflows its messages' lines, but a path to copy
# from it can. Nothing writes the user's own header here.
function(_quorbel_starter out_var)
  set(starter "${CMAKE_BINARY_DIR}/quorbel_bump/starter/version.h")
  if(NOT EXISTS "${starter}")
    file(WRITE "${starter}" "#define FILEVER        1,0,0,0\n#define PRODUCTVER     1,0,0,0\n"
      "#define STRFILEVER     \"1,0,0,0\\0\"\n#define STRPRODUCTVER  \"1,0,0,0\\0\"\n\n")
  endif()
  set(${out_var} "${starter}" PARENT_SCOPE)
endfunction()

# Refuses a header for `what`, showing `line` as it stands, with the caller's
# `why` first. The starter is written only for a message, so that a good
# header leaves no trace.
function(_quorbel_refuse what line)
  string(ASCII 1 semicolon)
  string(REPLACE "${semicolon}" ";" line "${line}")
  _quorbel_starter(starter)
  message(FATAL_ERROR ${why} "; ${what}:\n  ${line}\nStart one from ${starter}, which holds "
    "those five lines, and name it in HEADER.")
endfunction()

# Refuses, with a message that names the line, a header that Quorbel cannot
# own: one whose first line holds no version Quorbel can read (six tokens
# split at commas and spaces, the sixth a number as atoi reads it), or that
# holds any other line than the five Quorbel writes, which the first build
# would drop. With `complete`, the four definitions must all be there.
function(_quorbel_check_header target header complete)
  set(why "quorbel_bump_build(${target}): Quorbel rewrites the whole of ${header} as the five "
    "lines it writes, so the version must live in a header of its own")
  file(READ "${header}" bytes HEX)
  string(ASCII 1 semicolon)
  if(bytes MATCHES "^(..)*00")
    _quorbel_refuse("this one holds a NUL byte, which Quorbel does not read past" "")
  endif()
  file(READ "${header}" content)
  # The lines as a list: a semicolon in a line must not split it.
  string(REPLACE ";" "${semicolon}" content "${content}")
  string(REGEX REPLACE "\r?\n" ";" lines "${content}")
  list(POP_FRONT lines first)
  string(REGEX MATCHALL "[^, ]+" tokens "${first}")
  list(LENGTH tokens count)
  string(ASCII 11 vertical_tab)
  string(ASCII 12 form_feed)
  set(number "^[\t\r${vertical_tab}${form_feed}]*[+-]?[0-9]")
  set(build_number "")
  if(count GREATER_EQUAL 6)
    list(GET tokens 5 build_number)
  endif()
  if(NOT build_number MATCHES "${number}")
    _quorbel_refuse("the first line of this one holds no version that Quorbel can read" "${first}")
  endif()
  set(defined FILEVER)
  set(line_number 1)
  foreach(line IN LISTS lines)
    math(EXPR line_number "${line_number} + 1")
    if(line MATCHES "^#define (PRODUCTVER|STRFILEVER|STRPRODUCTVER) ")
      list(APPEND defined ${CMAKE_MATCH_1})
    elseif(NOT line MATCHES "^\r?$")
      _quorbel_refuse("the first build would drop line ${line_number} of this one" "${line}")
    endif()
  endforeach()
  foreach(name IN ITEMS PRODUCTVER STRFILEVER STRPRODUCTVER)
    if(complete AND NOT name IN_LIST defined)
      _quorbel_starter(starter)
      message(FATAL_ERROR "quorbel_bump_build(${target}): with QUORBEL_BUMP off nothing writes "
        "${header}, and it does not define ${name}, which the build may need. Complete it to "
        "the five lines that Quorbel writes, as ${starter} has them, or build once with "
        "QUORBEL_BUMP on.")
    endif()
  endforeach()
endfunction()

# The Quorbel that the build runs: a target or a path.
function(_quorbel_program out_var)
  if(QUORBEL_EXECUTABLE)
    set(${out_var} "${QUORBEL_EXECUTABLE}" PARENT_SCOPE)
    return()
  endif()
  if(TARGET Quorbel::Quorbel)
    get_target_property(imported Quorbel::Quorbel IMPORTED)
    # An installed package's Quorbel runs here; a cross build's own does not.
    if(imported OR NOT CMAKE_CROSSCOMPILING)
      set(${out_var} Quorbel::Quorbel PARENT_SCOPE)
      return()
    endif()
  endif()
  find_program(quorbel Quorbel NO_CACHE NO_CMAKE_FIND_ROOT_PATH)
  if(NOT quorbel)
    message(FATAL_ERROR "quorbel_bump_build: this cross build needs a Quorbel that runs on this "
      "machine, and there is none on PATH; set QUORBEL_EXECUTABLE to one")
  endif()
  set(${out_var} "${quorbel}" PARENT_SCOPE)
endfunction()

# The sources of the target that include the header by name, directly:
# relative to the source's folder or to one of the target's include
# directories. An include through another header is not seen.
function(_quorbel_sources_including target header sources out_var)
  get_target_property(include_dirs ${target} INCLUDE_DIRECTORIES)
  if(NOT include_dirs)
    set(include_dirs "")
  endif()
  list(FILTER include_dirs EXCLUDE REGEX [[\$<]])
  set(including "")
  foreach(source IN LISTS sources)
    if(NOT EXISTS "${source}" OR IS_DIRECTORY "${source}")
      continue()
    endif()
    file(STRINGS "${source}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<][^\">]+[\">]")
    cmake_path(GET source PARENT_PATH folder)
    foreach(line IN LISTS lines)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*([\"<])([^\">]+)[\">].*" "\\1;\\2" include
        "${line}")
      list(GET include 0 form)
      list(GET include 1 name)
      # "name" is looked for beside the source first, <name> only on the path.
      set(search ${include_dirs})
      if(form STREQUAL "\"")
        list(PREPEND search "${folder}")
      endif()
      foreach(dir IN LISTS search)
        cmake_path(ABSOLUTE_PATH name BASE_DIRECTORY "${dir}" NORMALIZE OUTPUT_VARIABLE candidate)
        if(EXISTS "${candidate}")
          file(REAL_PATH "${candidate}" candidate)
          if(candidate STREQUAL header)
            list(APPEND including "${source}")
          endif()
          break()
        endif()
      endforeach()
    endforeach()
  endforeach()
  set(${out_var} "${including}" PARENT_SCOPE)
endfunction()

# Makes the target's sources that show the version depend on `stamp`, which
# every bump rewrites, once the whole project is read, so that sources added
# to the target after quorbel_bump_build() count too; and checks that every
# source named in SOURCES is one of the target's.
function(_quorbel_depend_sources target header stamp named)
  get_target_property(source_dir ${target} SOURCE_DIR)
  get_target_property(target_sources ${target} SOURCES)
  set(own "")
  set(unreadable FALSE)
  foreach(source IN LISTS target_sources)
    if(source MATCHES [[\$<]])
      set(unreadable TRUE)
      continue()
    endif()
    cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY "${source_dir}" NORMALIZE)
    list(APPEND own "${source}")
  endforeach()
  foreach(source IN LISTS named)
    if(NOT source IN_LIST own)
      set(problem "quorbel_bump_build(${target}): ${source}, named in SOURCES, is not a source "
        "of ${target}, which would then show the number of the build before")
      if(unreadable)
        message(WARNING ${problem} " (or it is among ${target}'s sources given as generator "
          "expressions, which cannot be read while configuring)")
      else()
        message(FATAL_ERROR ${problem} "; name the source that includes ${header}")
      endif()
    endif()
  endforeach()
  set(depending "")
  foreach(source IN LISTS own)
    # The extensions that CMake's RC language takes.
    if(NOT named OR source MATCHES [[\.[rR][cC]$]])
      list(APPEND depending "${source}")
    endif()
  endforeach()
  if(named)
    set(unnamed ${own})
    list(REMOVE_ITEM unnamed ${named} ${depending})
    _quorbel_sources_including(${target} "${header}" "${unnamed}" including)
    foreach(source IN LISTS including)
      message(WARNING "quorbel_bump_build(${target}): ${source} includes ${header} but is not "
        "in SOURCES, so it would show the number of the build before; add it to SOURCES")
    endforeach()
  endif()
  list(APPEND depending ${named})
  list(REMOVE_DUPLICATES depending)
  # A source's properties belong to a directory, shared by every target
  # there: the target's own directory is the one its build reads.
  if(depending)
    set_property(SOURCE ${depending} TARGET_DIRECTORY ${target}
      APPEND PROPERTY OBJECT_DEPENDS "${stamp}")
  endif()
endfunction()

# The deferred step: one call, once the whole project is read, for every
# quorbel_bump_build() call, whose data wait in global properties.
function(_quorbel_finish_calls)
  get_property(count GLOBAL PROPERTY QUORBEL_BUMP_CALLS)
  foreach(call RANGE 1 ${count})
    foreach(field IN ITEMS target header stamp sources)
      get_property(${field} GLOBAL PROPERTY QUORBEL_BUMP_CALL_${call}_${field})
    endforeach()
    _quorbel_depend_sources(${target} "${header}" "${stamp}" "${sources}")
  endforeach()
endfunction()

function(quorbel_bump_build target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "HEADER" "SOURCES")
  if(NOT TARGET ${target})
    message(FATAL_ERROR "quorbel_bump_build: ${target} is not a target")
  endif()
  if(NOT arg_HEADER)
    message(FATAL_ERROR "quorbel_bump_build(${target}): HEADER <path> is required")
  endif()
  if(arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "quorbel_bump_build(${target}): unknown arguments ${arg_UNPARSED_ARGUMENTS}")
  endif()

  cmake_path(ABSOLUTE_PATH arg_HEADER BASE_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}"
    NORMALIZE OUTPUT_VARIABLE header)
  if(IS_DIRECTORY "${header}")
    message(FATAL_ERROR "quorbel_bump_build(${target}): the header ${header} is a directory; "
      "name the header file")
  endif()
  if(NOT EXISTS "${header}")
    _quorbel_starter(starter)
    message(FATAL_ERROR "quorbel_bump_build(${target}): the header ${header} does not exist. "
      "Start it with the five lines that Quorbel writes:\n  cp ${starter} ${header}")
  endif()
  file(REAL_PATH "${header}" header)
  if(QUORBEL_BUMP)
    _quorbel_check_header(${target} "${header}" FALSE)
  else()
    _quorbel_check_header(${target} "${header}" TRUE)
    return()
  endif()
  set(sources "")
  foreach(source IN LISTS arg_SOURCES)
    cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}" NORMALIZE)
    list(APPEND sources "${source}")
  endforeach()

  # One step per header, however many targets and paths name it.
  string(SHA1 key "${header}")
  string(SUBSTRING "${key}" 0 10 key)
  cmake_path(GET header FILENAME name)
  string(MAKE_C_IDENTIFIER "${name}" name)
  set(step quorbel_bump_${name}_${key})
  set(folder "${CMAKE_BINARY_DIR}/quorbel_bump/${name}_${key}")
  if(NOT TARGET ${step})
    _quorbel_program(quorbel)
    file(MAKE_DIRECTORY "${folder}")
    # A custom target is always out of date, so the bump runs on every build.
    add_custom_target(${step}
      COMMAND ${quorbel} "${header}"
      WORKING_DIRECTORY "${folder}"
      BYPRODUCTS "${folder}/tmpfile.txt"
      COMMENT "Raising the build number in ${header}"
      VERBATIM)
  endif()
  add_dependencies(${target} ${step})

  # The call's data wait in global properties for the deferred step, which
  # is scheduled once and reads them as they are: no path is ever code.
  get_property(count GLOBAL PROPERTY QUORBEL_BUMP_CALLS)
  if(NOT count)
    set(count 0)
    cmake_language(DEFER DIRECTORY "${CMAKE_SOURCE_DIR}" CALL _quorbel_finish_calls)
  endif()
  math(EXPR count "${count} + 1")
  set_property(GLOBAL PROPERTY QUORBEL_BUMP_CALLS ${count})
  set_property(GLOBAL PROPERTY QUORBEL_BUMP_CALL_${count}_target ${target})
  set_property(GLOBAL PROPERTY QUORBEL_BUMP_CALL_${count}_header "${header}")
  set_property(GLOBAL PROPERTY QUORBEL_BUMP_CALL_${count}_stamp "${folder}/tmpfile.txt")
  set_property(GLOBAL PROPERTY QUORBEL_BUMP_CALL_${count}_sources "${sources}")
endfunction()
