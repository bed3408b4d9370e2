# quorbel_bump_build
# ------------------
#
# Raises the build number of a version header each time a target is linked,
# with Quorbel, so that each link of the target shows a number of its own.
#
#   quorbel_bump_build(<target> HEADER <path> [FROM <file>] [SOURCES <file>...]
#                      [EVERY_BUILD])
#
# Needs CMake 3.25 or later. What came after Quorbel 1.0 says since which
# version: a project that uses it asks find_package(Quorbel <that version>).
#
# <target>
#   A program, shared or module library, or static library, defined in the
#   CMakeLists.txt that makes the call; an ALIAS stands for its target. A
#   static library takes its number when it is archived, and the programs
#   that link it show that number in its code. An object library, an
#   interface library and an IMPORTED target are refused: call the function
#   for what links them.
#
# HEADER <path>
#   The version header, relative to the current source folder. It must hold
#   only what Quorbel writes (its first line with a version that Quorbel can
#   read and raise, and where present the other four lines carrying that
#   version), since every bump rewrites the whole file; the configure refuses
#   it otherwise, naming the line. Several targets may bump one header: each
#   of their links takes a number of its own. A target may bump several.
#
# FROM <file> (since 1.1)
#   Keeps the count in the build tree, out of the checkout: HEADER then names
#   the header in the build tree (relative to the current build folder), and
#   <file> (relative to the current source folder) the committed file that
#   holds the version and the number to start from, which nothing writes.
#   The header is made from it where it does not exist, and again when the
#   file's first three fields change. The header's folder comes first on the
#   include path of the version sources and resource scripts, and only
#   theirs; a file of the header's name that would hide it from them (beside
#   a version source) is refused. Commit <file> under another name than the
#   header's, such as version.h.in.
#
# SOURCES <file>...
#   The sources that show the version: they are compiled in the target's
#   link step, right after the bump. Plain paths, relative to the current
#   source folder, of sources of the target (C, C++, Objective-C or resource
#   scripts where the bump is at the link); one source may show the version
#   of several targets. Without SOURCES, the target's sources that include the
#   header, directly or through other files of the project, are the ones. The
#   target's resource scripts (.rc) always are. Any other source of the
#   project that includes the header, a precompiled header that does, or an
#   -include of it is refused: compiled before the bump, it would show the
#   number of the link before, and every build would bump.
#
# EVERY_BUILD
#   Bumps on every build of the target instead, before the sources that show
#   the version (without SOURCES, all of the target's sources) are compiled.
#   All the targets of one header must take it, or none.
#
# Settings (cache variables):
#
# QUORBEL_BUMP (ON; since 1.1 OFF where SOURCE_DATE_EPOCH is set at the first
# configure)
#   OFF builds with the header as it stands (with FROM, as committed):
#   nothing bumps it, and it must then hold all four definitions. While
#   SOURCE_DATE_EPOCH is set in the environment, as a reproducible build
#   sets it, the default is OFF, unless QUORBEL_BUMP was set by hand. A
#   project may build without Quorbel installed, as examples/hello shows.
# QUORBEL_BUILD_NUMBER ("", since 1.1)
#   A build number given by the build, 0 to 2147483646 (to 65535 for a
#   target with a resource script): each header then holds the committed
#   version with that number, written by Quorbel once for each new number,
#   and no build bumps it, whatever QUORBEL_BUMP and EVERY_BUILD say. Empty:
#   none is given.
# QUORBEL_EXECUTABLE ("")
#   The Quorbel to run, by its path or by a name on PATH; checked at the
#   configure. Empty: Quorbel::Quorbel, from find_package(Quorbel) or from
#   Quorbel added as a subdirectory, or in a cross build one on PATH. The
#   build also runs quorbel-step, the package's own (Quorbel::step), or in a
#   cross build the one installed with that Quorbel (its ../libexec/quorbel).
# QUORBEL_LOCK_LIMIT (600, since 1.2)
#   Seconds that a bump waits for another build's hold on its header's lock
#   before its link fails; after 5 seconds it says who holds it.
# QUORBEL_STEP_TIMES ("", since 1.2)
#   A file to which each bumped link adds a line: its target, then the
#   milliseconds of each part of its step (bench/README.md says which).
#
# Generators:
#
#   Ninja, Ninja Multi-Config,  the bump runs in each link of the target; a
#   Unix Makefiles              build with nothing changed runs nothing
#   on a POSIX host
#   Visual Studio, Xcode,       no link launcher: as with EVERY_BUILD
#   any other, a Windows host,
#   an MSVC compiler
#
# A build that bumps says nothing about it; `--log-level=VERBOSE` at the
# configure says how each target is wired.
include_guard(GLOBAL)
if(CMAKE_VERSION VERSION_LESS 3.25)
  message(FATAL_ERROR "Quorbel's quorbel_bump_build() needs CMake 3.25 or later; this is "
    "CMake ${CMAKE_VERSION}.")
endif()
# This file's own code runs under the policies it was written for, whatever
# the project's cmake_minimum_required(); a function keeps the policies of
# the place where it was defined.
cmake_policy(PUSH)
cmake_policy(VERSION 3.25...4.3)
include("${CMAKE_CURRENT_LIST_DIR}/QuorbelVersionHeader.cmake")
include("${CMAKE_CURRENT_LIST_DIR}/QuorbelIncludes.cmake")
include("${CMAKE_CURRENT_LIST_DIR}/QuorbelBumpAtLink.cmake")
include("${CMAKE_CURRENT_LIST_DIR}/QuorbelBumpEveryBuild.cmake")
include("${CMAKE_CURRENT_LIST_DIR}/QuorbelGivenNumber.cmake")

# A reproducible build (SOURCE_DATE_EPOCH set) bumps nothing unless it is told
# to: QUORBEL_BUMP's default follows it, until the user sets QUORBEL_BUMP, on
# the first configure or since, to another value than the default.
set(_quorbel_bump_default ON)
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(_quorbel_bump_default OFF)
endif()
if(NOT DEFINED CACHE{QUORBEL_BUMP}
    OR (DEFINED CACHE{_QUORBEL_BUMP_DEFAULT}
      AND NOT _QUORBEL_BUMP_DEFAULT STREQUAL "set"
      AND QUORBEL_BUMP STREQUAL _QUORBEL_BUMP_DEFAULT))
  set(QUORBEL_BUMP ${_quorbel_bump_default} CACHE BOOL
    "Raise the build number of the headers given to quorbel_bump_build() in each link of their targets"
    FORCE)
  set(_QUORBEL_BUMP_DEFAULT ${_quorbel_bump_default} CACHE INTERNAL
    "QUORBEL_BUMP's default, while the user has not set it")
  if(NOT _quorbel_bump_default)
    message(STATUS "SOURCE_DATE_EPOCH is set, so quorbel_bump_build() bumps nothing and builds "
      "each header as it stands, for a build that can be reproduced; -DQUORBEL_BUMP=ON bumps.")
  endif()
else()
  set(_QUORBEL_BUMP_DEFAULT set CACHE INTERNAL "QUORBEL_BUMP's default, while the user has not set it")
endif()
unset(_quorbel_bump_default)
set(QUORBEL_BUILD_NUMBER "" CACHE STRING
  "A build number given by the build, which every header of quorbel_bump_build() holds (empty: none)")
set(QUORBEL_EXECUTABLE "" CACHE STRING
  "The Quorbel to run, by its path or by a name on PATH (empty: the package's own)")
set(QUORBEL_LOCK_LIMIT 600 CACHE STRING
  "Seconds that a bump waits for another build's lock on its header before its link fails")
set(QUORBEL_STEP_TIMES "" CACHE FILEPATH
  "A file to which each bumped link adds the times of its parts (empty: none)")

function(quorbel_bump_build target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "EVERY_BUILD" "HEADER;FROM" "SOURCES")
  if(NOT TARGET "${target}")
    message(FATAL_ERROR "quorbel_bump_build: ${target} is not a target; call it after the "
      "add_executable() or add_library() that defines ${target}.")
  endif()
  _quorbel_real_target("${target}" target)
  set(call "quorbel_bump_build(${target})")
  if(arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "${call}: unknown arguments ${arg_UNPARSED_ARGUMENTS}; it takes HEADER, "
      "FROM, SOURCES and EVERY_BUILD.")
  endif()
  if(NOT arg_HEADER)
    message(FATAL_ERROR "${call}: HEADER <path> is required.")
  endif()
  _quorbel_check_target(${target} "${call}")
  _quorbel_way(${arg_EVERY_BUILD} way)
  set(from "")
  if(arg_FROM)
    _quorbel_header_path("${call}" "${arg_FROM}" "${CMAKE_CURRENT_SOURCE_DIR}" from)
    _quorbel_check_header("${call}" "${from}" ${way})
    _quorbel_build_tree_header("${call}" "${arg_HEADER}" "${from}" ${way} header)
  else()
    _quorbel_header_path("${call}" "${arg_HEADER}" "${CMAKE_CURRENT_SOURCE_DIR}" header)
  endif()
  _quorbel_source_paths("${call}" "${arg_SOURCES}" sources)
  foreach(path IN ITEMS "${header}" "${CMAKE_BINARY_DIR}")
    _quorbel_check_brackets("${call}" "${path}")
  endforeach()
  _quorbel_check_header("${call}" "${header}" ${way})
  if(NOT way STREQUAL "off")
    # Found once a configure.
    get_property(program_known GLOBAL PROPERTY _QUORBEL_PROGRAM SET)
    if(NOT program_known)
      _quorbel_program(quorbel)
    endif()
  endif()
  if(way STREQUAL "at_link" AND CMAKE_BINARY_DIR MATCHES "#")
    message(FATAL_ERROR "${call}: the build folder ${CMAKE_BINARY_DIR} has a # in its name, "
      "which no output of a custom command may hold, and the bump at the link needs one; "
      "build in a folder without it.")
  endif()

  _quorbel_list_property(${target} _QUORBEL_HEADERS headers)
  if(header IN_LIST headers)
    message(FATAL_ERROR "${call}: ${target} bumps ${header} already; call it once for each "
      "header.")
  endif()
  get_target_property(target_way ${target} _QUORBEL_WAY)
  if(target_way AND NOT target_way STREQUAL way)
    message(FATAL_ERROR "${call}: ${target} bumps another header with EVERY_BUILD and this one "
      "without, or the other way round; give both calls the same.")
  endif()
  list(LENGTH headers index)
  set_property(TARGET ${target} APPEND PROPERTY _QUORBEL_HEADERS "${header}")
  set_property(TARGET ${target} PROPERTY _QUORBEL_SOURCES_${index} "${sources}")
  set_property(TARGET ${target} PROPERTY _QUORBEL_FROM_${index} "${from}")
  set_property(TARGET ${target} PROPERTY _QUORBEL_WAY ${way})
  set_property(TARGET ${target} PROPERTY _QUORBEL_CALL_FILE "${CMAKE_CURRENT_LIST_FILE}")
  set_property(GLOBAL APPEND PROPERTY _QUORBEL_TARGETS ${target})
  # The headers that the project bumps, each with its targets in the order
  # of their calls, as "<way>|<target>"; once wired, with its version
  # sources as "<target>|<source>" (_QUORBEL_SHOWING_<header>).
  if(NOT way MATCHES "^(off|given)$")
    set_property(GLOBAL APPEND PROPERTY _QUORBEL_BUMPED "${header}")
    set_property(GLOBAL APPEND PROPERTY "_QUORBEL_WAYS_${header}" "${way}|${target}")
  endif()

  # The sources of the target are known once its folder is read, and the
  # sources that include the header once the whole project is.
  get_property(scheduled DIRECTORY PROPERTY _QUORBEL_TARGETS SET)
  if(NOT scheduled)
    cmake_language(DEFER CALL _quorbel_wire_directory)
  endif()
  set_property(DIRECTORY APPEND PROPERTY _QUORBEL_TARGETS ${target})
  get_property(checked GLOBAL PROPERTY _QUORBEL_PROJECT_CHECK SET)
  if(NOT checked)
    set_property(GLOBAL PROPERTY _QUORBEL_PROJECT_CHECK TRUE)
    cmake_language(DEFER DIRECTORY "${CMAKE_SOURCE_DIR}" CALL _quorbel_check_project)
  endif()
endfunction()

# ---- Checks at the call --------------------------------------------------

function(_quorbel_check_target target call)
  get_target_property(imported ${target} IMPORTED)
  if(imported)
    message(FATAL_ERROR "${call}: ${target} is an IMPORTED target, which this project does not "
      "build; call it for a target that the project builds.")
  endif()
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "OBJECT_LIBRARY")
    message(FATAL_ERROR "${call}: ${target} is an object library, whose objects other targets "
      "link; call it for each of those instead.")
  elseif(NOT type MATCHES "^(EXECUTABLE|SHARED_LIBRARY|MODULE_LIBRARY|STATIC_LIBRARY)$")
    string(TOLOWER "${type}" type)
    string(REPLACE "_" " " type "${type}")
    message(FATAL_ERROR "${call}: ${target} is an ${type}, which is never built from sources of "
      "its own; call it for a program or a library.")
  endif()
  get_target_property(source_dir ${target} SOURCE_DIR)
  if(NOT source_dir STREQUAL CMAKE_CURRENT_SOURCE_DIR)
    message(FATAL_ERROR "${call}: call it in ${source_dir}/CMakeLists.txt, which defines "
      "${target}, since the bump becomes part of its rules.")
  endif()
endfunction()

# The header of FROM, in the build tree, made from the committed file where
# it does not exist: with the bump off, it is the committed file as it
# stands.
function(_quorbel_build_tree_header call path from way out_var)
  cmake_path(ABSOLUTE_PATH path BASE_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}" NORMALIZE
    OUTPUT_VARIABLE header)
  cmake_path(IS_PREFIX CMAKE_BINARY_DIR "${header}" in_build)
  if(NOT in_build)
    message(FATAL_ERROR "${call}: with FROM, HEADER names the header in the build tree, which "
      "the build bumps, and ${header} is outside ${CMAKE_BINARY_DIR}; name a path in it, or "
      "leave FROM out to bump ${header} itself.")
  endif()
  if(header STREQUAL from)
    message(FATAL_ERROR "${call}: FROM and HEADER both name ${header}, which the committed "
      "file must not be, since nothing writes it.")
  endif()
  if(IS_DIRECTORY "${header}")
    message(FATAL_ERROR "${call}: the header ${header} is a directory; name the header file.")
  endif()
  if(way STREQUAL "off")
    _quorbel_write_from("${from}" "${header}")
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${from}")
  elseif(NOT EXISTS "${header}")
    _quorbel_write_from("${from}" "${header}")
  endif()
  set(${out_var} "${header}" PARENT_SCOPE)
endfunction()

# Writes the build tree's header from the committed file, where they differ:
# as a file of the build's own, which it can write, in a folder made where
# it is missing, whatever the modes of the committed file (a read-only
# checkout's).
function(_quorbel_write_from from header)
  file(READ "${from}" committed)
  set(was "")
  if(EXISTS "${header}")
    file(READ "${header}" was)
  endif()
  if(NOT was STREQUAL committed)
    file(REMOVE "${header}")
    file(WRITE "${header}" "${committed}")
  endif()
endfunction()

# Refuses a path with more opening square brackets than closing ones, or
# the other way round: a CMake list joins such an entry to the next, so no
# list could hold it as a path.
function(_quorbel_check_brackets call path)
  string(REGEX REPLACE "[^[]" "" opening "${path}")
  string(REGEX REPLACE "[^]]" "" closing "${path}")
  string(LENGTH "${opening}" opening)
  string(LENGTH "${closing}" closing)
  if(NOT opening EQUAL closing)
    message(FATAL_ERROR "${call}: ${path} holds ${opening} [ and ${closing} ], and a CMake "
      "list joins such a path to the next entry, so the build could not name it; move it to "
      "a folder whose name has as many [ as ].")
  endif()
endfunction()

# A header to start from, the five lines that Quorbel writes with version
# 1,0,0,0, written into the build tree once: a configure message cannot show
# them exactly, since CMake reflows its messages' lines, but a path to copy
# from it can. Nothing writes the user's own header here.
function(_quorbel_starter out_var)
  set(starter "${CMAKE_BINARY_DIR}/quorbel/starter/version.h")
  if(NOT EXISTS "${starter}")
    file(WRITE "${starter}" "#define FILEVER        1,0,0,0\n#define PRODUCTVER     1,0,0,0\n"
      "#define STRFILEVER     \"1,0,0,0\\0\"\n#define STRPRODUCTVER  \"1,0,0,0\\0\"\n\n")
  endif()
  set(${out_var} "${starter}" PARENT_SCOPE)
endfunction()

function(_quorbel_header_path call path base out_var)
  cmake_path(ABSOLUTE_PATH path BASE_DIRECTORY "${base}" NORMALIZE OUTPUT_VARIABLE header)
  if(IS_DIRECTORY "${header}")
    message(FATAL_ERROR "${call}: the header ${header} is a directory; name the header file.")
  endif()
  if(NOT EXISTS "${header}")
    _quorbel_starter(starter)
    message(FATAL_ERROR "${call}: the header ${header} does not exist. Start it with the five "
      "lines that Quorbel writes:\n  cp ${starter} ${header}")
  endif()
  file(REAL_PATH "${header}" header)
  set(${out_var} "${header}" PARENT_SCOPE)
endfunction()

function(_quorbel_source_paths call entries out_var)
  set(sources "")
  foreach(source IN LISTS entries)
    if(source MATCHES [[\$<]])
      message(FATAL_ERROR "${call}: SOURCES takes plain paths, and ${source} is a generator "
        "expression; name the source itself.")
    endif()
    cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}" NORMALIZE)
    _quorbel_check_brackets("${call}" "${source}")
    list(APPEND sources "${source}")
  endforeach()
  set(${out_var} "${sources}" PARENT_SCOPE)
endfunction()

# Refuses a header that Quorbel cannot own, naming its line: a first line
# without a version that Quorbel reads and raises, or any other line than
# those Quorbel writes with that version, which the first bump would drop or
# change. With the bump off, nothing writes the header, so all four
# definitions must be there.
function(_quorbel_check_header call header way)
  # Once a configure for each header and way: the calls of one header read
  # the same file.
  string(SHA1 key "${header}|${way}")
  get_property(checked GLOBAL PROPERTY _QUORBEL_CHECKED_${key} SET)
  if(checked)
    return()
  endif()
  set_property(GLOBAL PROPERTY _QUORBEL_CHECKED_${key} TRUE)
  _quorbel_read_header("${header}" read)
  _quorbel_starter(starter)
  string(CONCAT why "${call}: Quorbel rewrites the whole of ${header} as the five lines it "
    "writes, so the version must live in a header of its own, and")
  set(start "Start one from ${starter}, which holds those five lines, and name it in HEADER.")
  if(read_too_long)
    message(FATAL_ERROR "${why} this one is longer than 1 MiB. ${start}")
  endif()
  if(read_nul)
    message(FATAL_ERROR "${why} this one holds a NUL byte, after which the first bump "
      "would drop the rest of its line. ${start}")
  endif()
  _quorbel_parse_first_line("${read_first}" first)
  if(first_status STREQUAL "no_version")
    set(what "the first line of this one holds no version that Quorbel can read")
    if(read_first MATCHES "\t")
      string(APPEND what " (a tab is no separator: Quorbel splits the line at commas and "
        "spaces)")
    endif()
    _quorbel_refuse_line("${why}" "${what}" "${read_first}" "${start}")
  elseif(first_status STREQUAL "out_of_range")
    string(CONCAT what "the build number in its first line is out of the range that Quorbel "
      "raises (a signed 32-bit number below 2147483647)")
    _quorbel_refuse_line("${why}" "${what}" "${read_first}" "${start}")
  endif()
  set(version "${first_version}")
  set(expected
    "PRODUCTVER|${version}"
    "STRFILEVER|\"${version}\\0\""
    "STRPRODUCTVER|\"${version}\\0\"")
  _quorbel_lines("${read_rest}" lines)
  set(defined "")
  set(line_number 1)
  foreach(line IN LISTS lines)
    math(EXPR line_number "${line_number} + 1")
    _quorbel_line_text("${line}" line)
    string(REGEX REPLACE "\r$" "" line "${line}")
    if(line STREQUAL "")
      continue()
    endif()
    set(known FALSE)
    foreach(entry IN LISTS expected)
      string(REGEX MATCH "^([^|]*)[|](.*)$" entry "${entry}")
      set(name "${CMAKE_MATCH_1}")
      set(value "${CMAKE_MATCH_2}")
      if(line MATCHES "^#define ${name} +(.*)$")
        set(known TRUE)
        list(APPEND defined ${name})
        if(NOT CMAKE_MATCH_1 STREQUAL value)
          string(CONCAT what "line ${line_number} of this one does not carry ${value}, the "
            "version of its first line as Quorbel writes it, and the first bump would rewrite it")
          _quorbel_refuse_line("${why}" "${what}" "${line}" "${start}")
        endif()
      endif()
    endforeach()
    if(NOT known)
      _quorbel_refuse_line("${why}" "the first bump would drop line ${line_number} of this one"
        "${line}" "${start}")
    endif()
  endforeach()
  if(way STREQUAL "off")
    foreach(name IN ITEMS PRODUCTVER STRFILEVER STRPRODUCTVER)
      if(NOT name IN_LIST defined)
        message(FATAL_ERROR "${call}: with QUORBEL_BUMP off nothing writes ${header}, and it "
          "does not define ${name}, which the build may need. Complete it to the five lines "
          "that Quorbel writes, as ${starter} has them, or build once with QUORBEL_BUMP on.")
      endif()
    endforeach()
  endif()
endfunction()

function(_quorbel_refuse_line why what line start)
  message(FATAL_ERROR "${why} ${what}:\n  ${line}\n${start}")
endfunction()

# The Quorbel that the build runs: a target or a path. QUORBEL_EXECUTABLE is
# checked once a configure: a path must run as Quorbel does, and a name must
# be found on PATH.
function(_quorbel_program out_var)
  get_property(known GLOBAL PROPERTY _QUORBEL_PROGRAM SET)
  if(known)
    get_property(program GLOBAL PROPERTY _QUORBEL_PROGRAM)
    set(${out_var} "${program}" PARENT_SCOPE)
    return()
  endif()
  _quorbel_find_program(program)
  set_property(GLOBAL PROPERTY _QUORBEL_PROGRAM "${program}")
  set(${out_var} "${program}" PARENT_SCOPE)
endfunction()

# The Quorbel that the build runs, found once a configure.
function(_quorbel_find_program out_var)
  if(QUORBEL_EXECUTABLE)
    get_property(checked GLOBAL PROPERTY _QUORBEL_EXECUTABLE)
    if(NOT checked)
      _quorbel_checked_executable("${QUORBEL_EXECUTABLE}" checked)
      set_property(GLOBAL PROPERTY _QUORBEL_EXECUTABLE "${checked}")
    endif()
    set(${out_var} "${checked}" PARENT_SCOPE)
    return()
  endif()
  if(TARGET Quorbel::Quorbel)
    _quorbel_real_target(Quorbel::Quorbel quorbel)
    get_target_property(imported ${quorbel} IMPORTED)
    # An installed package's Quorbel runs here; a cross build's own does not.
    if(imported OR NOT CMAKE_CROSSCOMPILING)
      set(${out_var} ${quorbel} PARENT_SCOPE)
      return()
    endif()
  endif()
  # A variable of the name in a caller would be taken for what it finds.
  unset(on_path)
  find_program(on_path Quorbel NO_CACHE NO_CMAKE_FIND_ROOT_PATH)
  if(NOT on_path)
    message(FATAL_ERROR "quorbel_bump_build: this cross build needs a Quorbel that runs on this "
      "machine, and there is none on PATH; set QUORBEL_EXECUTABLE to one.")
  endif()
  set(${out_var} "${on_path}" PARENT_SCOPE)
endfunction()

# Makes the sources of `target` that show a header wait for the header's
# step (`step`, which leaves `stamp`), and compile again whenever it runs:
# the ways that write the header before the compile, not at the link.
function(_quorbel_wait_for_step target sources step stamp)
  set_property(SOURCE ${sources} TARGET_DIRECTORY ${target} APPEND PROPERTY
    OBJECT_DEPENDS "${stamp}")
  # A unity build's file holds the sources it takes, and waits for no
  # source's own dependencies.
  set_property(SOURCE ${sources} TARGET_DIRECTORY ${target} PROPERTY
    SKIP_UNITY_BUILD_INCLUSION ON)
  add_dependencies(${target} ${step})
endfunction()

# Makes `target` wait for the Quorbel and the quorbel-step that the project
# builds, if it builds them: both run in its build.
function(_quorbel_depend_on_program target)
  _quorbel_find_built_programs()
  get_property(built GLOBAL PROPERTY _QUORBEL_BUILT_PROGRAMS)
  if(built)
    add_dependencies(${target} ${built})
  endif()
endfunction()

# The programs of the bump that the project builds itself, found once a
# configure (the global property _QUORBEL_BUILT_PROGRAMS).
function(_quorbel_find_built_programs)
  get_property(known GLOBAL PROPERTY _QUORBEL_BUILT_PROGRAMS SET)
  if(NOT known)
    _quorbel_program(quorbel)
    _quorbel_step_command(step)
    set(built "")
    foreach(program IN ITEMS "${quorbel}" "${step}")
      if(TARGET "${program}")
        _quorbel_real_target("${program}" program)
        get_target_property(imported "${program}" IMPORTED)
        if(NOT imported)
          list(APPEND built "${program}")
        endif()
      endif()
    endforeach()
    set_property(GLOBAL PROPERTY _QUORBEL_BUILT_PROGRAMS "${built}")
  endif()
endfunction()

# The quorbel-step that the build runs, as a rule's first word: the
# package's (Quorbel::step, installed or of Quorbel added as a
# subdirectory), or in a cross build the build machine's, beside the Quorbel
# that it runs.
function(_quorbel_step_command out_var)
  if(TARGET Quorbel::step)
    _quorbel_real_target(Quorbel::step step)
    get_target_property(imported ${step} IMPORTED)
    if(imported OR NOT CMAKE_CROSSCOMPILING)
      set(${out_var} Quorbel::step PARENT_SCOPE)
      return()
    endif()
  endif()
  _quorbel_step_program(step)
  set(${out_var} "${step}" PARENT_SCOPE)
endfunction()

# The path of the quorbel-step that the build runs, which a launcher names
# as it stands: one path for every configuration.
function(_quorbel_step_program out_var)
  get_property(found GLOBAL PROPERTY _QUORBEL_STEP_PROGRAM)
  if(found)
    set(${out_var} "${found}" PARENT_SCOPE)
    return()
  endif()
  set(step "")
  if(TARGET Quorbel::step)
    _quorbel_real_target(Quorbel::step real)
    get_target_property(imported ${real} IMPORTED)
    if(imported)
      get_target_property(step ${real} LOCATION)
    elseif(NOT CMAKE_CROSSCOMPILING)
      get_target_property(step ${real} _QUORBEL_FIXED_PATH)
    endif()
  endif()
  if(NOT step)
    _quorbel_program(quorbel)
    if(TARGET "${quorbel}")
      get_target_property(quorbel "${quorbel}" LOCATION)
    endif()
    cmake_path(GET quorbel PARENT_PATH folder)
    # A variable of the name in a caller would be taken for what it finds.
    unset(beside)
    find_program(beside quorbel-step NO_CACHE NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH
      PATHS "${folder}/../libexec/quorbel" "${folder}")
    set(step "${beside}")
    if(NOT step)
      message(FATAL_ERROR "quorbel_bump_build: the build runs ${quorbel}, and there is no "
        "quorbel-step of the same installation beside it (in ${folder}/../libexec/quorbel); "
        "install Quorbel whole, or set QUORBEL_EXECUTABLE to one that is.")
    endif()
  endif()
  set_property(GLOBAL PROPERTY _QUORBEL_STEP_PROGRAM "${step}")
  set(${out_var} "${step}" PARENT_SCOPE)
endfunction()

# The lines of the step's data for the bump of a header outside the link
# (EVERY_BUILD, a given number).
function(_quorbel_header_data header from stamp resources out_var)
  _quorbel_program(quorbel)
  if(TARGET "${quorbel}")
    set(quorbel "$<TARGET_FILE:${quorbel}>")
  endif()
  _quorbel_bump_folder("${header}" folder)
  set(generator make)
  if(CMAKE_GENERATOR MATCHES "Ninja")
    set(generator ninja)
  endif()
  _quorbel_data_lines(text header.0 "${header}" header.0.folder "${folder}" header.0.from "${from}"
    quorbel "${quorbel}" stamp "${stamp}" top "${CMAKE_BINARY_DIR}" generator ${generator}
    lock_limit "${QUORBEL_LOCK_LIMIT}")
  set(${out_var} "${text}header.0.resources=${resources}\n" PARENT_SCOPE)
endfunction()

function(_quorbel_checked_executable given out_var)
  set(program "${given}")
  if(NOT given MATCHES "[/\\\\]")
    # A variable of the name in a caller would be taken for what it finds.
    unset(found)
    find_program(found "${given}" NO_CACHE NO_CMAKE_FIND_ROOT_PATH)
    set(program "${found}")
    if(NOT found)
      message(FATAL_ERROR "QUORBEL_EXECUTABLE is ${given}, and no program of that name is on "
        "PATH; give its full path, or a name that PATH finds.")
    endif()
  endif()
  execute_process(COMMAND "${program}" --help RESULT_VARIABLE status OUTPUT_VARIABLE usage
    ERROR_QUIET)
  if(NOT status EQUAL 0 OR NOT usage MATCHES "^ Usage: Quorbel ")
    message(FATAL_ERROR "QUORBEL_EXECUTABLE is ${given}, which does not run here as Quorbel "
      "does (${program} --help gave '${status}'); give the path of a Quorbel built for this "
      "machine.")
  endif()
  set(${out_var} "${program}" PARENT_SCOPE)
endfunction()

# How the build of this generator bumps: "at_link", in each link of the
# target; "every_build", before every build; "given", to the number that
# QUORBEL_BUILD_NUMBER gives; or "off". The link step runs on POSIX hosts,
# with compilers that write GCC's dependency files: MSVC's tell the build
# what they read on their output instead, and the step has not been tried
# on a Windows host. Those take the bump on every build.
function(_quorbel_way every_build out_var)
  get_property(known GLOBAL PROPERTY _QUORBEL_WAY_${every_build} SET)
  if(known)
    get_property(way GLOBAL PROPERTY _QUORBEL_WAY_${every_build})
    set(${out_var} ${way} PARENT_SCOPE)
    return()
  endif()
  if(NOT QUORBEL_LOCK_LIMIT MATCHES "^[0-9]+$" OR QUORBEL_LOCK_LIMIT GREATER 86400)
    message(FATAL_ERROR "QUORBEL_LOCK_LIMIT is ${QUORBEL_LOCK_LIMIT}, which is no number of "
      "seconds from 0 to 86400.")
  endif()
  if(NOT QUORBEL_BUILD_NUMBER STREQUAL "")
    _quorbel_check_given_number()
    set(way given)
  elseif(NOT QUORBEL_BUMP)
    set(way off)
  elseif(every_build OR NOT CMAKE_GENERATOR MATCHES "^(Ninja|Ninja Multi-Config|Unix Makefiles)$"
      OR CMAKE_HOST_WIN32)
    set(way every_build)
  else()
    set(way at_link)
    get_property(languages GLOBAL PROPERTY ENABLED_LANGUAGES)
    foreach(language IN ITEMS C CXX OBJC OBJCXX)
      if(language IN_LIST languages AND (CMAKE_${language}_COMPILER_ID STREQUAL "MSVC"
          OR CMAKE_${language}_COMPILER_FRONTEND_VARIANT STREQUAL "MSVC"))
        set(way every_build)
      endif()
    endforeach()
  endif()
  set_property(GLOBAL PROPERTY _QUORBEL_WAY_${every_build} ${way})
  set(${out_var} ${way} PARENT_SCOPE)
endfunction()

# Refuses a QUORBEL_BUILD_NUMBER that is no build number Quorbel can write,
# and says once a configure that the given number wins.
function(_quorbel_check_given_number)
  get_property(checked GLOBAL PROPERTY _QUORBEL_GIVEN_CHECKED)
  if(checked)
    return()
  endif()
  set_property(GLOBAL PROPERTY _QUORBEL_GIVEN_CHECKED TRUE)
  set(number "${QUORBEL_BUILD_NUMBER}")
  string(LENGTH "${number}" length)
  # 2147483647 is the most a header holds, and Quorbel could not raise it:
  # the next bump, and every configure, would refuse the header.
  if(NOT number MATCHES "^[0-9]+$" OR length GREATER 10 OR number GREATER 2147483646)
    message(FATAL_ERROR "QUORBEL_BUILD_NUMBER is ${number}, which is no build number: give one "
      "of digits alone, from 0 to 2147483646, or an empty one for none.")
  endif()
  message(STATUS "QUORBEL_BUILD_NUMBER is ${number}: every header of quorbel_bump_build() holds "
    "that build number, and no build bumps it, whatever QUORBEL_BUMP and EVERY_BUILD say.")
endfunction()

# One folder per header in the build tree, however many targets and paths
# name it, where Quorbel runs and leaves its tmpfile.txt.
function(_quorbel_bump_folder header out_var)
  get_property(folder GLOBAL PROPERTY "_QUORBEL_BUMP_FOLDER_${header}")
  if(folder)
    set(${out_var} "${folder}" PARENT_SCOPE)
    return()
  endif()
  string(SHA1 key "${header}")
  string(SUBSTRING "${key}" 0 10 key)
  cmake_path(GET header FILENAME name)
  string(MAKE_C_IDENTIFIER "${name}" name)
  set_property(GLOBAL PROPERTY "_QUORBEL_BUMP_FOLDER_${header}"
    "${CMAKE_BINARY_DIR}/quorbel/${name}_${key}")
  set(${out_var} "${CMAKE_BINARY_DIR}/quorbel/${name}_${key}" PARENT_SCOPE)
endfunction()

# ---- Once the target's folder is read -------------------------------------

function(_quorbel_is_resource_script source out_var)
  # The extensions that CMake's RC language takes.
  if(source MATCHES [[\.[rR][cC]$]])
    set(${out_var} TRUE PARENT_SCOPE)
  else()
    set(${out_var} FALSE PARENT_SCOPE)
  endif()
endfunction()

# The extensions of the sources that the build compiles, of every language
# the project has enabled, as a regular expression.
function(_quorbel_compiled_extensions out_var)
  get_property(languages GLOBAL PROPERTY ENABLED_LANGUAGES)
  set(extensions "")
  foreach(language IN LISTS languages)
    list(APPEND extensions ${CMAKE_${language}_SOURCE_FILE_EXTENSIONS})
  endforeach()
  list(REMOVE_DUPLICATES extensions)
  string(REPLACE "+" "[+]" extensions "${extensions}")
  list(JOIN extensions "|" extensions)
  set(${out_var} "[.](${extensions})$" PARENT_SCOPE)
endfunction()

# The target's own sources that the build compiles, as absolute paths, with
# those that a bump at the link compiles in place of their stand-ins;
# `unreadable` says whether some were given as generator expressions.
function(_quorbel_compiled_sources target out_var)
  get_target_property(source_dir ${target} SOURCE_DIR)
  _quorbel_list_property(${target} SOURCES entries)
  # Known while the target's sources, and the sources marked as the bump's,
  # stay as they were.
  get_property(marked GLOBAL PROPERTY _QUORBEL_MARKED_SOURCES)
  string(SHA1 key "${entries}|${marked}")
  get_property(known TARGET ${target} PROPERTY _QUORBEL_COMPILED_${key} SET)
  if(known)
    get_property(sources TARGET ${target} PROPERTY _QUORBEL_COMPILED_${key})
    get_property(unreadable TARGET ${target} PROPERTY _QUORBEL_UNREADABLE_${key})
    set(${out_var} "${sources}" PARENT_SCOPE)
    set(unreadable ${unreadable} PARENT_SCOPE)
    return()
  endif()
  _quorbel_compiled_extensions(compiled)
  get_property(marked GLOBAL PROPERTY _QUORBEL_MARKED_SOURCES)
  set(sources "")
  set(unreadable FALSE)
  foreach(source IN LISTS entries)
    if(source MATCHES [[\$<]])
      set(unreadable TRUE)
      continue()
    endif()
    cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY "${source_dir}" NORMALIZE)
    get_property(header_only SOURCE "${source}" TARGET_DIRECTORY ${target} PROPERTY
      HEADER_FILE_ONLY)
    if(header_only AND NOT "${source_dir}|${source}" IN_LIST marked)
      continue()
    endif()
    get_target_property(binary_dir ${target} BINARY_DIR)
    cmake_path(IS_PREFIX binary_dir "${source}" in_build)
    if(in_build)
      # The bump's own stand-ins show nothing.
      cmake_path(RELATIVE_PATH source BASE_DIRECTORY "${binary_dir}" OUTPUT_VARIABLE relative)
      if(relative MATCHES "^quorbel/")
        continue()
      endif()
    endif()
    if(source MATCHES "${compiled}")
      list(APPEND sources "${source}")
    endif()
  endforeach()
  set_property(TARGET ${target} PROPERTY _QUORBEL_COMPILED_${key} "${sources}")
  set_property(TARGET ${target} PROPERTY _QUORBEL_UNREADABLE_${key} ${unreadable})
  set(${out_var} "${sources}" PARENT_SCOPE)
  set(unreadable ${unreadable} PARENT_SCOPE)
endfunction()

function(_quorbel_resource_scripts target out_var)
  _quorbel_compiled_sources(${target} sources)
  set(resources "")
  foreach(source IN LISTS sources)
    _quorbel_is_resource_script("${source}" resource)
    if(resource)
      list(APPEND resources "${source}")
    endif()
  endforeach()
  set(${out_var} "${resources}" PARENT_SCOPE)
endfunction()

# The sources of the target that show the header's version: those named, or
# without names those that include it; and its resource scripts.
function(_quorbel_version_sources target header from named out_var)
  get_target_property(call_file ${target} _QUORBEL_CALL_FILE)
  set(call "quorbel_bump_build(${target}) in ${call_file}")
  _quorbel_compiled_sources(${target} sources)
  foreach(source IN LISTS named)
    if(NOT source IN_LIST sources)
      set(problem "${call}: ${source}, named in SOURCES, is not a source that ${target} "
        "compiles, which would then show the number of the link before")
      if(unreadable)
        message(WARNING ${problem} " (or it is among ${target}'s sources given as generator "
          "expressions, which cannot be read while configuring).")
      else()
        message(FATAL_ERROR ${problem} "; name the source that includes ${header}.")
      endif()
    endif()
  endforeach()
  _quorbel_version_include_directories(${target} "${header}" "${from}" dirs)
  _quorbel_name_macros(${target} macros)
  set(showing "")
  foreach(source IN LISTS sources)
    _quorbel_is_resource_script("${source}" resource)
    if(resource OR source IN_LIST named)
      list(APPEND showing "${source}")
    elseif(NOT named)
      _quorbel_include_chain("${source}" "${header}" "${dirs}" "${macros}" chain)
      if(chain)
        list(APPEND showing "${source}")
      endif()
    endif()
    if(from)
      _quorbel_refuse_hidden(${target} "${source}" "${header}" "${dirs}" "${macros}")
    endif()
  endforeach()
  if(NOT showing)
    message(FATAL_ERROR "${call}: none of ${target}'s sources includes ${header} where the "
      "configure can see it, so nothing would show the new number; name the sources that "
      "show the version in SOURCES.")
  endif()
  set(${out_var} "${showing}" PARENT_SCOPE)
endfunction()

# The folders in which the version sources look for what they include: with
# FROM, the header's own folder comes first.
function(_quorbel_version_include_directories target header from out_var)
  _quorbel_include_directories(${target} dirs)
  if(from)
    cmake_path(GET header PARENT_PATH folder)
    list(PREPEND dirs "${folder}")
  endif()
  set(${out_var} "${dirs}" PARENT_SCOPE)
endfunction()

# Refuses, with FROM, a file of the header's name that a version source
# would find before the header in the build tree: beside it, or beside a
# file it includes, where a quoted #include looks first.
function(_quorbel_refuse_hidden target source header dirs macros)
  cmake_path(GET header FILENAME name)
  _quorbel_file_named("${source}" "${name}" "${dirs}" "${macros}" found)
  if(found AND NOT found STREQUAL header)
    get_target_property(call_file ${target} _QUORBEL_CALL_FILE)
    message(FATAL_ERROR "quorbel_bump_build(${target}) in ${call_file}: ${source} would include "
      "${found} in place of ${header}, the header that the build bumps, since a quoted "
      "#include looks beside the file first; rename or remove ${found}, and commit the file "
      "that FROM names under another name than the header's, such as ${name}.in.")
  endif()
endfunction()

# The first file of `name` that `file` includes, directly or through other
# files of the project, as the compiler finds it; or "".
function(_quorbel_file_named file name dirs macros out_var)
  set(found "")
  set(queue "${file}")
  set(seen "")
  while(queue AND NOT found)
    list(POP_FRONT queue current)
    list(APPEND seen "${current}")
    _quorbel_includes_of("${current}" "${dirs}" "${macros}" includes)
    foreach(included IN LISTS includes)
      cmake_path(GET included FILENAME included_name)
      if(included_name STREQUAL name)
        set(found "${included}")
        break()
      endif()
      cmake_path(IS_PREFIX CMAKE_SOURCE_DIR "${included}" in_sources)
      if(in_sources AND NOT included IN_LIST seen)
        list(APPEND queue "${included}")
      endif()
    endforeach()
  endwhile()
  set(${out_var} "${found}" PARENT_SCOPE)
endfunction()

# The deferred step of a folder: each target of the folder that bumps, wired
# in its way once all its sources are known.
function(_quorbel_wire_directory)
  set(at_link "")
  set(at_link_wiring "")
  get_property(targets DIRECTORY PROPERTY _QUORBEL_TARGETS)
  list(REMOVE_DUPLICATES targets)
  foreach(target IN LISTS targets)
    set_property(GLOBAL APPEND PROPERTY _QUORBEL_WIRED ${target})
    get_target_property(headers ${target} _QUORBEL_HEADERS)
    get_target_property(way ${target} _QUORBEL_WAY)
    set(all_sources "")
    set(index 0)
    foreach(header IN LISTS headers)
      get_target_property(named ${target} _QUORBEL_SOURCES_${index})
      get_target_property(from ${target} _QUORBEL_FROM_${index})
      if(way STREQUAL "every_build" AND NOT named)
        _quorbel_compiled_sources(${target} sources)
      else()
        _quorbel_version_sources(${target} "${header}" "${from}" "${named}" sources)
      endif()
      if(from)
        # The header in the build tree comes first for what shows it, and for
        # nothing else.
        cmake_path(GET header PARENT_PATH folder)
        foreach(source IN LISTS sources)
          get_property(dirs SOURCE "${source}" TARGET_DIRECTORY ${target} PROPERTY
            INCLUDE_DIRECTORIES)
          list(REMOVE_ITEM dirs "${folder}")
          set_property(SOURCE "${source}" TARGET_DIRECTORY ${target} PROPERTY
            INCLUDE_DIRECTORIES "${folder}" ${dirs})
        endforeach()
      endif()
      set_property(TARGET ${target} PROPERTY _QUORBEL_VERSION_SOURCES_${index} "${sources}")
      if(NOT way MATCHES "^(off|given)$")
        list(TRANSFORM sources PREPEND "${target}|" OUTPUT_VARIABLE showing)
        set_property(GLOBAL APPEND PROPERTY "_QUORBEL_SHOWING_${header}" ${showing})
      endif()
      list(APPEND all_sources ${sources})
      math(EXPR index "${index} + 1")
    endforeach()
    list(REMOVE_DUPLICATES all_sources)
    _quorbel_compile_again_for_a_new_way(${target} ${way} "${all_sources}")
    if(way STREQUAL "at_link")
      if(NOT DEFINED step_data)
        _quorbel_at_link_common(step_data compile_launch link_launch built)
      endif()
      _quorbel_wire_at_link(${target} "${all_sources}" "${compile_launch}" "${link_launch}"
        target_wiring)
      list(APPEND at_link ${target})
      string(APPEND at_link_wiring "${target_wiring}")
      message(VERBOSE "quorbel_bump_build(${target}): each link of ${target} bumps ${headers} "
        "and compiles ${all_sources} first, in its link step.")
    elseif(way STREQUAL "every_build")
      _quorbel_wire_every_build(${target})
      message(VERBOSE "quorbel_bump_build(${target}): every build of ${target} bumps ${headers} "
        "and then compiles what shows it.")
    elseif(way STREQUAL "given")
      _quorbel_wire_given(${target})
      message(VERBOSE "quorbel_bump_build(${target}): ${headers} holds the build number "
        "${QUORBEL_BUILD_NUMBER}, which no build of ${target} bumps.")
    else()
      # The resource compiler tells of no header it reads: its scripts are
      # compiled again when the header is edited by hand.
      _quorbel_resource_scripts(${target} resources)
      if(resources)
        set_property(SOURCE ${resources} TARGET_DIRECTORY ${target} APPEND PROPERTY
          OBJECT_DEPENDS ${headers})
      endif()
      message(VERBOSE "quorbel_bump_build(${target}): QUORBEL_BUMP is off, so ${target} shows "
        "${headers} as it stands.")
    endif()
  endforeach()
  if(at_link)
    _quorbel_keep_at_link_data("${at_link}" "${at_link_wiring}" "${step_data}" "${built}")
  endif()
endfunction()

# Under make, which compiles a source again for a change of its flags but
# not of its command, the version sources wait for a file that says how they
# are wired: a configure that bumps them otherwise, or no longer, compiles
# them again. Ninja compiles them again for the new command itself.
function(_quorbel_compile_again_for_a_new_way target way sources)
  if(CMAKE_GENERATOR MATCHES "Ninja")
    return()
  endif()
  get_target_property(binary_dir ${target} BINARY_DIR)
  set(wiring "${binary_dir}/quorbel/wiring/${target}.txt")
  list(JOIN sources "\n" text)
  _quorbel_write_if_changed("${wiring}" "${way}\n${text}\n")
  set_property(SOURCE ${sources} TARGET_DIRECTORY ${target} APPEND PROPERTY
    OBJECT_DEPENDS "${wiring}")
endfunction()

# ---- Once the whole project is read ---------------------------------------

# Every target that the project builds from sources.
function(_quorbel_project_targets directory out_var)
  get_property(targets DIRECTORY "${directory}" PROPERTY BUILDSYSTEM_TARGETS)
  set(found "")
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$")
      list(APPEND found ${target})
    endif()
  endforeach()
  get_property(subdirectories DIRECTORY "${directory}" PROPERTY SUBDIRECTORIES)
  foreach(subdirectory IN LISTS subdirectories)
    _quorbel_project_targets("${subdirectory}" more)
    list(APPEND found ${more})
  endforeach()
  set(${out_var} "${found}" PARENT_SCOPE)
endfunction()

# The first call of the header, as a message names it.
function(_quorbel_first_call header out_var)
  get_property(ways GLOBAL PROPERTY "_QUORBEL_WAYS_${header}")
  list(GET ways 0 first)
  string(REGEX REPLACE "^[^|]*[|]" "" target "${first}")
  get_target_property(call_file ${target} _QUORBEL_CALL_FILE)
  set(${out_var} "quorbel_bump_build(${target}) in ${call_file}" PARENT_SCOPE)
endfunction()

# Refuses a header that some targets bump at the link and others on every
# build: an every-build bump between a link's bump and its compile would
# change what that link shows.
function(_quorbel_check_ways header)
  get_property(ways GLOBAL PROPERTY "_QUORBEL_WAYS_${header}")
  set(every "")
  set(at_link "")
  foreach(entry IN LISTS ways)
    string(REGEX MATCH "^([^|]*)[|](.*)$" entry "${entry}")
    if(CMAKE_MATCH_1 STREQUAL "every_build")
      list(APPEND every "${CMAKE_MATCH_2}")
    elseif(CMAKE_MATCH_1 STREQUAL "at_link")
      list(APPEND at_link "${CMAKE_MATCH_2}")
    endif()
  endforeach()
  if(every AND at_link)
    list(GET every 0 one)
    list(GET at_link 0 other)
    get_target_property(call_file ${one} _QUORBEL_CALL_FILE)
    message(FATAL_ERROR "quorbel_bump_build(${one}) in ${call_file}: ${one} bumps ${header} "
      "with EVERY_BUILD, and ${other} at its link; give EVERY_BUILD to every target of the "
      "header, or to none.")
  endif()
endfunction()

# The problems of one target's compile with the header: its compiled sources
# that include it but are no version source of the target, its precompiled
# headers that include it, and an -include of it in its options.
function(_quorbel_stale_readers target header showing out_var)
  _quorbel_include_directories(${target} dirs)
  _quorbel_name_macros(${target} macros)
  get_target_property(source_dir ${target} SOURCE_DIR)
  set(problems "")
  _quorbel_list_property(${target} _QUORBEL_HEADERS own_headers)
  _quorbel_compiled_sources(${target} sources)
  foreach(source IN LISTS sources)
    if("${target}|${source}" IN_LIST showing)
      continue()
    endif()
    _quorbel_include_chain("${source}" "${header}" "${dirs}" "${macros}" chain)
    if(NOT chain)
      continue()
    endif()
    _quorbel_describe_chain("${chain}" how)
    if(header IN_LIST own_headers)
      string(APPEND problems "\n  ${how}; it is a source of ${target} that is not in SOURCES. "
        "Add it to SOURCES.")
    else()
      string(APPEND problems "\n  ${how}; it is a source of ${target}, which does not bump "
        "${header}. Bump it for ${target} too: quorbel_bump_build(${target} HEADER ${header} "
        "SOURCES ${source})")
    endif()
  endforeach()
  _quorbel_list_property(${target} PRECOMPILE_HEADERS pch)
  foreach(entry IN LISTS pch)
    _quorbel_plain_entry("${entry}" entry)
    string(REGEX REPLACE "^[\"<](.*)[\">]$" "\\1" entry "${entry}")
    if(NOT entry)
      continue()
    endif()
    cmake_path(ABSOLUTE_PATH entry BASE_DIRECTORY "${source_dir}" NORMALIZE)
    _quorbel_include_chain("${entry}" "${header}" "${dirs}" "${macros}" chain)
    if(chain)
      string(APPEND problems "\n  ${entry}, a precompiled header of ${target} (its "
        "PRECOMPILE_HEADERS), reaches ${header}. Keep the header out of the precompiled headers.")
    endif()
  endforeach()
  _quorbel_forced_includes(${target} forced)
  foreach(entry IN LISTS forced)
    string(REGEX MATCH "^([^|]*)[|](.*)$" entry "${entry}")
    set(file "${CMAKE_MATCH_2}")
    set(setting "${CMAKE_MATCH_1}")
    foreach(base IN ITEMS "${source_dir}" ${dirs})
      cmake_path(ABSOLUTE_PATH file BASE_DIRECTORY "${base}" NORMALIZE OUTPUT_VARIABLE candidate)
      if(NOT EXISTS "${candidate}" OR IS_DIRECTORY "${candidate}")
        set_property(GLOBAL APPEND_STRING PROPERTY _QUORBEL_READ "m\t${candidate}\n")
      else()
        _quorbel_include_chain("${candidate}" "${header}" "${dirs}" "${macros}" chain)
        if(chain)
          string(APPEND problems "\n  ${target}'s ${setting} includes ${file} in every source "
            "it compiles, and it reaches ${header}. Include the header from the sources that "
            "show the version only.")
        endif()
        break()
      endif()
    endforeach()
  endforeach()
  set(${out_var} "${problems}" PARENT_SCOPE)
endfunction()

# The files that the options include into every source, as "<setting>|<file>":
# -include, -imacros and /FI.
function(_quorbel_forced_by setting options out_var)
  set(found "")
  set(next_is_file FALSE)
  foreach(option IN LISTS options)
    _quorbel_plain_entry("${option}" option)
    if(next_is_file)
      list(APPEND found "${setting}|${option}")
      set(next_is_file FALSE)
    elseif(option MATCHES "^(-include|--include|-imacros|/FI|-FI)$")
      set(next_is_file TRUE)
    elseif(option MATCHES "^(-include|--include=|-imacros|/FI|-FI)(.+)$")
      list(APPEND found "${setting}|${CMAKE_MATCH_2}")
    endif()
  endforeach()
  set(${out_var} "${found}" PARENT_SCOPE)
endfunction()

# The files that the target's compile options include into every source, as
# "<setting>|<file>": in the target's COMPILE_OPTIONS and COMPILE_FLAGS, the
# options its libraries pass on, and CMAKE_<LANG>_FLAGS.
function(_quorbel_forced_includes target out_var)
  set(forced "")
  _quorbel_list_property(${target} COMPILE_OPTIONS options)
  _quorbel_forced_by(COMPILE_OPTIONS "${options}" found)
  list(APPEND forced ${found})
  get_target_property(flags ${target} COMPILE_FLAGS)
  if(flags)
    separate_arguments(flags NATIVE_COMMAND "${flags}")
    _quorbel_forced_by(COMPILE_FLAGS "${flags}" found)
    list(APPEND forced ${found})
  endif()
  _quorbel_linked_targets(${target} linked_targets)
  foreach(linked IN LISTS linked_targets)
    _quorbel_list_property("${linked}" INTERFACE_COMPILE_OPTIONS options)
    _quorbel_forced_by("INTERFACE_COMPILE_OPTIONS of ${linked}" "${options}" found)
    list(APPEND forced ${found})
  endforeach()
  # The languages' flags are the same for every target: read once.
  get_property(known GLOBAL PROPERTY _QUORBEL_FORCED_BY_FLAGS SET)
  if(NOT known)
    set(by_flags "")
    get_property(languages GLOBAL PROPERTY ENABLED_LANGUAGES)
    foreach(language IN LISTS languages)
      separate_arguments(flags NATIVE_COMMAND "${CMAKE_${language}_FLAGS}")
      _quorbel_forced_by("CMAKE_${language}_FLAGS" "${flags}" found)
      list(APPEND by_flags ${found})
    endforeach()
    set_property(GLOBAL PROPERTY _QUORBEL_FORCED_BY_FLAGS "${by_flags}")
  endif()
  get_property(by_flags GLOBAL PROPERTY _QUORBEL_FORCED_BY_FLAGS)
  list(APPEND forced ${by_flags})
  set(${out_var} "${forced}" PARENT_SCOPE)
endfunction()

# Refuses whatever the project compiles that reads a bumped header before its
# bump: it would show the number of the link before, and compiled again
# after every bump, make every build bump.
function(_quorbel_refuse_stale_readers header targets)
  get_property(showing GLOBAL PROPERTY "_QUORBEL_SHOWING_${header}")
  set(problems "")
  set(call "")
  foreach(target IN LISTS targets)
    _quorbel_stale_readers(${target} "${header}" "${showing}" more)
    # Named by the call whose target compiles the first of them, where that
    # target bumps the header.
    _quorbel_list_property(${target} _QUORBEL_HEADERS own_headers)
    if(more AND NOT call AND header IN_LIST own_headers)
      get_target_property(call_file ${target} _QUORBEL_CALL_FILE)
      set(call "quorbel_bump_build(${target}) in ${call_file}")
    endif()
    string(APPEND problems "${more}")
  endforeach()
  if(problems)
    if(NOT call)
      _quorbel_first_call("${header}" call)
    endif()
    message(FATAL_ERROR "${call}: these read ${header} before its bump, so they would show the "
      "number of the link before, and every build would bump:${problems}")
  endif()
endfunction()

# ---- A check passed before ----------------------------------------------
#
# A configure again mostly finds the project as the last one left it. The
# check of the stale readers keeps what it read when it passes
# (quorbel/checked.txt): every target's properties that it reads, and every
# file, as one key; each file it read, with its time and size; and each
# place where an include's search found a file, or found none. Where a
# configure finds the same key and every file and place as they were, the
# check would read the same and pass: it is not done again.

# The key of what the check reads of the project: the headers and their
# version sources, the languages' flags and extensions, and each target's
# properties that say what it compiles and where its includes are found.
function(_quorbel_check_inputs headers targets out_var)
  get_property(marked GLOBAL PROPERTY _QUORBEL_MARKED_SOURCES)
  get_property(languages GLOBAL PROPERTY ENABLED_LANGUAGES)
  file(TIMESTAMP "${CMAKE_CURRENT_FUNCTION_LIST_FILE}" own "%s%f")
  file(TIMESTAMP "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/QuorbelIncludes.cmake" reader "%s%f")
  set(text "${own}|${reader}|${CMAKE_SOURCE_DIR}|${CMAKE_BINARY_DIR}|${marked}|${languages}\n")
  foreach(language IN LISTS languages)
    string(APPEND text "${CMAKE_${language}_FLAGS}|${CMAKE_${language}_SOURCE_FILE_EXTENSIONS}\n")
  endforeach()
  foreach(header IN LISTS headers)
    get_property(showing GLOBAL PROPERTY "_QUORBEL_SHOWING_${header}")
    string(APPEND text "${header}|${showing}\n")
  endforeach()
  set(linked "")
  set(folders "")
  foreach(target IN LISTS targets)
    get_target_property(source_dir ${target} SOURCE_DIR)
    get_target_property(binary_dir ${target} BINARY_DIR)
    get_target_property(sources ${target} SOURCES)
    get_target_property(include_dirs ${target} INCLUDE_DIRECTORIES)
    get_target_property(definitions ${target} COMPILE_DEFINITIONS)
    get_target_property(options ${target} COMPILE_OPTIONS)
    get_target_property(flags ${target} COMPILE_FLAGS)
    get_target_property(pch ${target} PRECOMPILE_HEADERS)
    get_target_property(libraries ${target} LINK_LIBRARIES)
    get_target_property(passed_on ${target} INTERFACE_LINK_LIBRARIES)
    get_target_property(interface_dirs ${target} INTERFACE_INCLUDE_DIRECTORIES)
    get_target_property(interface_options ${target} INTERFACE_COMPILE_OPTIONS)
    get_target_property(own_headers ${target} _QUORBEL_HEADERS)
    string(APPEND text "${target}|${source_dir}|${binary_dir}|${sources}|"
      "${include_dirs}|${definitions}|${options}|${flags}|${pch}|${libraries}|${passed_on}|"
      "${interface_dirs}|${interface_options}|${own_headers}\n")
    foreach(source IN LISTS sources)
      cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY "${source_dir}" NORMALIZE)
      get_property(header_only SOURCE "${source}" TARGET_DIRECTORY ${target} PROPERTY
        HEADER_FILE_ONLY)
      string(APPEND text "${header_only}|")
    endforeach()
    list(APPEND linked ${libraries} ${passed_on})
    list(APPEND folders "${source_dir}")
  endforeach()
  # What the libraries that the project links from elsewhere pass on.
  list(REMOVE_DUPLICATES linked)
  set(seen "")
  while(linked)
    list(POP_FRONT linked entry)
    _quorbel_plain_entry("${entry}" name)
    if(NOT name OR NOT TARGET "${name}")
      string(APPEND text "${entry}|\n")
      continue()
    endif()
    get_target_property(aliased "${name}" ALIASED_TARGET)
    string(APPEND text "${entry}|${aliased}\n")
    if(aliased)
      set(name "${aliased}")
    endif()
    if(name IN_LIST targets OR name IN_LIST seen)
      continue()
    endif()
    list(APPEND seen "${name}")
    get_target_property(source_dir "${name}" SOURCE_DIR)
    get_target_property(binary_dir "${name}" BINARY_DIR)
    get_target_property(passed_on "${name}" INTERFACE_LINK_LIBRARIES)
    get_target_property(interface_dirs "${name}" INTERFACE_INCLUDE_DIRECTORIES)
    get_target_property(interface_options "${name}" INTERFACE_COMPILE_OPTIONS)
    string(APPEND text "${source_dir}|${binary_dir}|${passed_on}|${interface_dirs}|"
      "${interface_options}\n")
    list(APPEND linked ${passed_on})
    list(APPEND folders "${source_dir}")
  endwhile()
  list(REMOVE_DUPLICATES folders)
  foreach(folder IN LISTS folders)
    get_directory_property(current DIRECTORY "${folder}" DEFINITION CMAKE_INCLUDE_CURRENT_DIR)
    get_directory_property(in_interface DIRECTORY "${folder}" DEFINITION
      CMAKE_INCLUDE_CURRENT_DIR_IN_INTERFACE)
    string(APPEND text "${folder}|${current}|${in_interface}\n")
  endforeach()
  string(SHA1 key "${text}")
  set(${out_var} "${key}" PARENT_SCOPE)
endfunction()

# Whether the last check that passed read what this one would: the same
# key, and every file and place as it found them.
function(_quorbel_passed_before key out_var)
  set(${out_var} FALSE PARENT_SCOPE)
  set(kept "${CMAKE_BINARY_DIR}/quorbel/checked.txt")
  if(NOT EXISTS "${kept}")
    return()
  endif()
  # A line each, tab-separated: the key; the files read, their times and
  # their sizes; the places where nothing was found; the places found and
  # what they really are.
  file(STRINGS "${kept}" lines)
  list(LENGTH lines count)
  if(NOT count EQUAL 7)
    return()
  endif()
  list(TRANSFORM lines REPLACE "^[^:]*:" "")
  list(POP_FRONT lines kept_key files stamps sizes missing found reals)
  if(NOT kept_key STREQUAL key)
    return()
  endif()
  foreach(name IN ITEMS files stamps sizes missing found reals)
    string(REPLACE "\t" ";" ${name} "${${name}}")
  endforeach()
  foreach(file stamp size IN ZIP_LISTS files stamps sizes)
    file(TIMESTAMP "${file}" now "%s%f")
    if(NOT now STREQUAL stamp)
      return()
    endif()
    file(SIZE "${file}" now)
    if(NOT now STREQUAL size)
      return()
    endif()
  endforeach()
  foreach(place IN LISTS missing)
    if(EXISTS "${place}" AND NOT IS_DIRECTORY "${place}")
      return()
    endif()
  endforeach()
  foreach(place real IN ZIP_LISTS found reals)
    if(NOT EXISTS "${place}" OR IS_DIRECTORY "${place}")
      return()
    endif()
    file(REAL_PATH "${place}" now)
    if(NOT now STREQUAL real)
      return()
    endif()
  endforeach()
  set(${out_var} TRUE PARENT_SCOPE)
endfunction()

# Keeps the key of a check that passed, with what this configure read of the
# project's files ("f", "m" and "r" lines of _QUORBEL_READ). Paths that a
# list or a line cannot hold are not kept, and the next configure checks
# again.
function(_quorbel_keep_passed key)
  get_property(read GLOBAL PROPERTY _QUORBEL_READ)
  set(kept "${CMAKE_BINARY_DIR}/quorbel/checked.txt")
  if(read MATCHES "[][;\r]" OR read MATCHES "\t[^\n]*\t[^\n]*\t")
    file(REMOVE "${kept}")
    return()
  endif()
  string(REPLACE "\n" ";" lines "${read}")
  list(REMOVE_DUPLICATES lines)
  set(text "key:${key}\n")
  set(f "^f\t([^\t]*)\t([0-9]*):([0-9]*)$")
  set(m "^m\t([^\t]*)$")
  set(r "^r\t([^\t]*)\t([^\t]*)$")
  set(fields files stamps sizes missing found reals)
  set(kinds f f f m r r)
  set(parts 1 2 3 1 1 2)
  foreach(field kind part IN ZIP_LISTS fields kinds parts)
    set(values ${lines})
    list(FILTER values INCLUDE REGEX "${${kind}}")
    list(TRANSFORM values REPLACE "${${kind}}" "\\${part}")
    list(JOIN values "\t" values)
    string(APPEND text "${field}:${values}\n")
  endforeach()
  file(WRITE "${kept}" "${text}")
endfunction()

# Warns, once a target, where a target with a resource script shows a build
# number past 65535: a VERSIONINFO resource holds each of its numbers in 16
# bits, so it shows the number modulo 65536, and no tool says so.
function(_quorbel_warn_of_a_number_past_16_bits header)
  # The header's number first: most are well below.
  _quorbel_build_number_of("${header}" number)
  if(NOT number GREATER 65535)
    return()
  endif()
  math(EXPR shown "${number} % 65536")
  get_property(ways GLOBAL PROPERTY "_QUORBEL_WAYS_${header}")
  foreach(entry IN LISTS ways)
    string(REGEX REPLACE "^[^|]*[|]" "" target "${entry}")
    _quorbel_resource_scripts(${target} resources)
    if(resources)
      message(WARNING "quorbel_bump_build(${target}): the build number in ${header} is "
        "${number}, past 65535: ${target}'s VERSIONINFO resource holds each of its numbers in "
        "16 bits and shows it as ${shown}. Start a new version with a lower build number.")
    endif()
  endforeach()
endfunction()

# The deferred step of the project, once every folder is read and wired. It
# runs at the end of the top folder, after each folder's own wiring; where a
# target of the top folder is not wired yet (the call came after another
# folder's), it runs again after that wiring.
function(_quorbel_check_project)
  get_property(targets GLOBAL PROPERTY _QUORBEL_TARGETS)
  get_property(wired GLOBAL PROPERTY _QUORBEL_WIRED)
  list(REMOVE_DUPLICATES targets)
  list(LENGTH targets called)
  list(LENGTH wired wired)
  if(wired LESS called)
    cmake_language(DEFER DIRECTORY "${CMAKE_SOURCE_DIR}" CALL _quorbel_check_project)
    return()
  endif()
  get_property(headers GLOBAL PROPERTY _QUORBEL_BUMPED)
  list(REMOVE_DUPLICATES headers)
  foreach(header IN LISTS headers)
    _quorbel_check_ways("${header}")
  endforeach()
  if(headers)
    _quorbel_project_targets("${CMAKE_SOURCE_DIR}" project_targets)
    _quorbel_check_inputs("${headers}" "${project_targets}" inputs)
    _quorbel_passed_before("${inputs}" passed)
    if(NOT passed)
      foreach(header IN LISTS headers)
        _quorbel_refuse_stale_readers("${header}" "${project_targets}")
      endforeach()
      _quorbel_keep_passed("${inputs}")
    endif()
  endif()
  foreach(header IN LISTS headers)
    _quorbel_warn_of_a_number_past_16_bits("${header}")
  endforeach()
  get_property(targets GLOBAL PROPERTY _QUORBEL_AT_LINK)
  _quorbel_set_launchers("${targets}")
  _quorbel_keep_included()
endfunction()

cmake_policy(POP)
