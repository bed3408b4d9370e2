# quorbel_bump_build(<target> HEADER <path> [SOURCES <file>...])
#
# Makes every build of <target> first raise the build number in the version
# header at <path> (relative paths are taken from the current source
# directory), then recompile what shows the version: the sources named in
# SOURCES, or without SOURCES all of the target's own sources, and always its
# .rc resource scripts, whose compiler reports no dependencies of its own.
# Name the one small source that includes the header, and each build
# recompiles just that and relinks.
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
# one on the build machine's PATH. With QUORBEL_BUMP off, the function does
# nothing.
include_guard(GLOBAL)

option(QUORBEL_BUMP "Raise the build number of the headers given to quorbel_bump_build() on every build" ON)
set(QUORBEL_EXECUTABLE "" CACHE FILEPATH
  "A Quorbel that runs on this machine, for builds whose own Quorbel cannot (cross builds)")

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

# Makes the target's sources that show the version depend on `stamp`, which
# every bump rewrites. Called at the end of the configuration, so that
# sources added to the target after quorbel_bump_build() count too.
function(_quorbel_depend_sources target stamp)
  get_target_property(source_dir ${target} SOURCE_DIR)
  get_target_property(target_sources ${target} SOURCES)
  set(named ${ARGN})
  set(depending "")
  foreach(source IN LISTS target_sources)
    if(source MATCHES [[\$<]])
      continue()
    endif()
    cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY "${source_dir}" NORMALIZE)
    if(NOT named OR source MATCHES [[\.rc$]])
      list(APPEND depending "${source}")
    endif()
  endforeach()
  list(APPEND depending ${named})
  list(REMOVE_DUPLICATES depending)
  # A source's properties belong to a directory, shared by every target
  # there: the target's own directory is the one its build reads.
  if(depending)
    set_property(SOURCE ${depending} TARGET_DIRECTORY ${target}
      APPEND PROPERTY OBJECT_DEPENDS "${stamp}")
  endif()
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
  if(NOT QUORBEL_BUMP)
    return()
  endif()

  cmake_path(ABSOLUTE_PATH arg_HEADER BASE_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}"
    NORMALIZE OUTPUT_VARIABLE header)
  if(NOT EXISTS "${header}" OR IS_DIRECTORY "${header}")
    message(FATAL_ERROR "quorbel_bump_build(${target}): the header ${header} does not exist; "
      "start it with this one line:\n  #define FILEVER        1,0,0,0")
  endif()
  file(REAL_PATH "${header}" header)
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
  # A deferred call reads its arguments when it runs, so their values go in
  # as text now.
  set(arguments "[[${target}]] [[${folder}/tmpfile.txt]]")
  foreach(source IN LISTS sources)
    string(APPEND arguments " [[${source}]]")
  endforeach()
  cmake_language(EVAL CODE "cmake_language(DEFER DIRECTORY [[${CMAKE_SOURCE_DIR}]]
    CALL _quorbel_depend_sources ${arguments})")
endfunction()
