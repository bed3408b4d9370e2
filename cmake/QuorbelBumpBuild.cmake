# quorbel_bump_build(<target> HEADER <path> [SOURCES <file>...] [EVERY_BUILD])
#
# Raises the build number in the version header at <path> (relative paths
# are taken from the current source directory) in each build that links
# <target> again, and only then, before what shows the version is compiled.
# A build with nothing to do runs nothing and leaves the header alone, and
# each link of the target shows a number of its own.
#
# What shows the version: the sources named in SOURCES, or without SOURCES
# the target's sources that include the header, directly or through other
# files of the project; and always the target's resource scripts (.rc),
# whose compiler reports no dependencies of its own. A build in which any
# other object of the target, or a library it links, has changed bumps once,
# then compiles those sources, then links.
#
# The generators decide what is out of date in different ways, so the bump
# is wired in differently:
# - Ninja and Ninja Multi-Config order every object of a target after each
#   custom command of the target and of the targets it depends on, so a bump
#   that waits for the target's objects cannot be part of the target. The
#   sources that show the version are compiled by an object library of their
#   own, <target>_quorbel_version, with the target's settings (its own
#   include directories, definitions, options and features, the libraries it
#   links, its language standard, PIC, visibility, launchers and export
#   symbol, but not its precompiled headers), and the target links those
#   objects by path. One bump per header waits for the objects and libraries
#   of every target of that header: a build bumps once however many of them
#   link, and all that link show the same number. Building one of them
#   compiles the others' sources too. With several configurations, a build of
#   one configuration after another's bump relinks it, without a bump, so
#   that it shows the header's number.
# - Makefile generators keep each target's rules in a makefile of its own,
#   which knows no file that another target makes, so the bump is one of the
#   target's own rules: each target on a header bumps when it links again.
#   Targets that share a header are built one after another, so that none
#   compiles the header while another writes it; a target that shows an
#   older number than the header after such a build relinks in the next one,
#   without a bump. A source's dependencies belong to its folder, so a version
#   source that several targets of one folder compile is compiled, for all
#   but the first, from a source of the target's own in the build tree that
#   includes it.
# - Visual Studio and Xcode cannot make an object wait for a file
#   (OBJECT_DEPENDS), so there the function does what EVERY_BUILD does.
#
# With EVERY_BUILD, every build of <target> bumps: a custom target that is
# always out of date runs Quorbel, then the sources named in SOURCES (without
# SOURCES, all of the target's sources) and the resource scripts are
# compiled again, and the target links again.
#
# Quorbel rewrites the whole header as five lines of its own, so the function
# refuses, at every configure, a header that holds anything else: a first
# line without a version, or any other line than the five Quorbel writes. It
# refuses a SOURCES entry that is not a source of the target, and any source
# of the project that includes the header and is not one that a bump
# compiles: it would show the number of the build before, and, compiled
# again after every bump, make every build bump. Under a Makefile generator
# the bump also reads the compiler's dependency files, and fails the build,
# naming the source, where one of the target's other sources includes the
# header by a way the configure could not see.
#
# The header is never an output of the build, so no clean can delete it. The
# bump runs in a folder of the build tree that belongs to the header, where
# Quorbel leaves its tmpfile.txt. A failed bump fails the build, with
# Quorbel's message in the build output.
#
# The Quorbel that runs is QUORBEL_EXECUTABLE where that is set; otherwise
# Quorbel::Quorbel, from find_package(Quorbel) or from Quorbel added as a
# subdirectory; and in a cross build, where that one is built for the target,
# one on the build machine's PATH. With QUORBEL_BUMP off, the header is
# checked but nothing bumps it: it must then hold all four definitions, and
# the resource scripts are compiled again whenever it changes.
include_guard(GLOBAL)
if(CMAKE_VERSION VERSION_LESS 3.21)
  message(FATAL_ERROR "Quorbel's quorbel_bump_build() needs CMake 3.21 or later; this is "
    "CMake ${CMAKE_VERSION}")
endif()
# This file's own code runs under the policies it was written for, whatever
# the project's cmake_minimum_required(); a function keeps the policies of
# the place where it was defined.
cmake_policy(PUSH)
cmake_policy(VERSION 3.21...3.25)
include("${CMAKE_CURRENT_LIST_DIR}/QuorbelBuildNumber.cmake")

option(QUORBEL_BUMP "Raise the build number of the headers given to quorbel_bump_build() in each build that links their targets again" ON)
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
  _quorbel_build_number("${first}" build_number)
  if(build_number STREQUAL "")
    set(what "the first line of this one holds no version that Quorbel can read")
    if(first MATCHES "\t")
      string(APPEND what " (a tab is no separator: Quorbel splits the line at commas and spaces)")
    endif()
    _quorbel_refuse("${what}" "${first}")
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

# How the build of this generator follows a header: "ninja" and "make" bump
# when a target links again, "every_build" on every build.
function(_quorbel_generator_kind out_var)
  if(CMAKE_GENERATOR MATCHES "Ninja")
    set(${out_var} ninja PARENT_SCOPE)
  elseif(CMAKE_GENERATOR MATCHES "Makefiles|WMake")
    set(${out_var} make PARENT_SCOPE)
  else()
    set(${out_var} every_build PARENT_SCOPE)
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

function(_quorbel_is_resource_script source out_var)
  # The extensions that CMake's RC language takes.
  if(source MATCHES [[\.[rR][cC]$]])
    set(${out_var} TRUE PARENT_SCOPE)
  else()
    set(${out_var} FALSE PARENT_SCOPE)
  endif()
endfunction()

# A list entry of a link or include property as the build sees it where the
# project is built: a library linked only for its link, or only in the build
# tree, is that library; what counts only once installed counts for nothing.
# Other generator expressions cannot be read while configuring: "".
function(_quorbel_plain_entry entry out_var)
  if(entry MATCHES "^[$]<(LINK_ONLY|BUILD_INTERFACE):([^$]*)>$")
    set(entry "${CMAKE_MATCH_2}")
  elseif(entry MATCHES [[\$<]] OR entry MATCHES "^::@")
    set(entry "")
  endif()
  set(${out_var} "${entry}" PARENT_SCOPE)
endfunction()

# The target that a name in a link property stands for, its ALIAS resolved,
# or "" where it names no target.
function(_quorbel_real_target name out_var)
  set(real "")
  if(name AND TARGET "${name}")
    get_target_property(aliased "${name}" ALIASED_TARGET)
    if(aliased)
      set(real "${aliased}")
    else()
      set(real "${name}")
    endif()
  endif()
  set(${out_var} "${real}" PARENT_SCOPE)
endfunction()

# A list property of a target, empty where the target has none.
function(_quorbel_list_property target property out_var)
  get_target_property(value "${target}" ${property})
  if(NOT value)
    set(value "")
  endif()
  set(${out_var} "${value}" PARENT_SCOPE)
endfunction()

# The targets that `target` links, directly and through what they pass on,
# in `linked_targets`; and in `linked_files` the files that its link reads
# besides its own objects, as generator expressions and paths: the libraries
# it links, the objects of object libraries, and LINK_DEPENDS. A target in
# `excluded` is left out with all it passes on: its own bump covers it.
function(_quorbel_link_closure target excluded)
  _quorbel_list_property(${target} LINK_LIBRARIES queue)
  get_target_property(no_shared ${target} LINK_DEPENDS_NO_SHARED)
  _quorbel_list_property(${target} QUORBEL_USER_LINK_DEPENDS files)
  set(seen "")
  while(queue)
    list(POP_FRONT queue entry)
    _quorbel_plain_entry("${entry}" entry)
    _quorbel_real_target("${entry}" linked)
    if(NOT linked)
      # A library given by its full path; a name such as m or a flag is the
      # linker's to find, and no file that the build can watch.
      if(IS_ABSOLUTE "${entry}" AND EXISTS "${entry}" AND NOT IS_DIRECTORY "${entry}")
        list(APPEND files "${entry}")
      endif()
      continue()
    endif()
    if(linked IN_LIST seen OR linked IN_LIST excluded OR linked STREQUAL target)
      continue()
    endif()
    list(APPEND seen "${linked}")
    get_target_property(type "${linked}" TYPE)
    if(type STREQUAL "OBJECT_LIBRARY")
      list(APPEND files "$<TARGET_OBJECTS:${linked}>")
    elseif(type MATCHES "^(STATIC_LIBRARY|MODULE_LIBRARY|UNKNOWN_LIBRARY)$"
        OR (type STREQUAL "SHARED_LIBRARY" AND NOT no_shared))
      list(APPEND files "$<TARGET_LINKER_FILE:${linked}>")
    elseif(type STREQUAL "EXECUTABLE")
      get_target_property(exports "${linked}" ENABLE_EXPORTS)
      if(exports)
        list(APPEND files "$<TARGET_LINKER_FILE:${linked}>")
      endif()
    endif()
    _quorbel_list_property("${linked}" INTERFACE_LINK_LIBRARIES passed_on)
    list(APPEND queue ${passed_on})
  endwhile()
  set(linked_targets "${seen}" PARENT_SCOPE)
  set(linked_files "${files}" PARENT_SCOPE)
endfunction()

# The folders in which the compiler looks for <name> for the target's
# sources: its own include directories and those that the libraries it links
# pass on, as far as they can be read while configuring.
function(_quorbel_include_directories target out_var)
  _quorbel_list_property(${target} INCLUDE_DIRECTORIES dirs)
  _quorbel_link_closure(${target} "")
  foreach(linked IN LISTS linked_targets)
    _quorbel_list_property("${linked}" INTERFACE_INCLUDE_DIRECTORIES passed_on)
    list(APPEND dirs ${passed_on})
  endforeach()
  set(plain "")
  foreach(dir IN LISTS dirs)
    _quorbel_plain_entry("${dir}" dir)
    if(dir AND IS_ABSOLUTE "${dir}")
      list(APPEND plain "${dir}")
    endif()
  endforeach()
  list(REMOVE_DUPLICATES plain)
  set(${out_var} "${plain}" PARENT_SCOPE)
endfunction()

# The files that `file` includes by name, as the compiler finds them: "name"
# beside the file first, then in `dirs`, <name> in `dirs` only. Remembered
# for the rest of the configure, per file and folders.
function(_quorbel_includes_of file dirs out_var)
  string(SHA1 key "${file}|${dirs}")
  get_property(known GLOBAL PROPERTY _QUORBEL_INCLUDES_${key} SET)
  if(known)
    get_property(includes GLOBAL PROPERTY _QUORBEL_INCLUDES_${key})
    set(${out_var} "${includes}" PARENT_SCOPE)
    return()
  endif()
  set(includes "")
  if(EXISTS "${file}" AND NOT IS_DIRECTORY "${file}")
    file(STRINGS "${file}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<][^\">]+[\">]")
    cmake_path(GET file PARENT_PATH folder)
    foreach(line IN LISTS lines)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*([\"<])([^\">]+)[\">].*" "\\1;\\2" include
        "${line}")
      list(GET include 0 form)
      list(GET include 1 name)
      set(search ${dirs})
      if(form STREQUAL "\"")
        list(PREPEND search "${folder}")
      endif()
      foreach(dir IN LISTS search)
        cmake_path(ABSOLUTE_PATH name BASE_DIRECTORY "${dir}" NORMALIZE OUTPUT_VARIABLE candidate)
        if(EXISTS "${candidate}" AND NOT IS_DIRECTORY "${candidate}")
          file(REAL_PATH "${candidate}" candidate)
          list(APPEND includes "${candidate}")
          break()
        endif()
      endforeach()
    endforeach()
    list(REMOVE_DUPLICATES includes)
  endif()
  set_property(GLOBAL PROPERTY _QUORBEL_INCLUDES_${key} "${includes}")
  set(${out_var} "${includes}" PARENT_SCOPE)
endfunction()

# How `file` reaches `header` through the project's includes: the files from
# `file` to the header, or "" where it does not. Files outside the project
# (the system's headers) are not followed. Remembered per file, folders and
# header; a file on the way is not entered twice.
function(_quorbel_include_chain file header dirs out_var)
  string(SHA1 key "${file}|${header}|${dirs}")
  get_property(known GLOBAL PROPERTY _QUORBEL_CHAIN_${key} SET)
  if(known)
    get_property(chain GLOBAL PROPERTY _QUORBEL_CHAIN_${key})
    set(${out_var} "${chain}" PARENT_SCOPE)
    return()
  endif()
  # Marked first, so that files that include each other end the search.
  set_property(GLOBAL PROPERTY _QUORBEL_CHAIN_${key} "")
  _quorbel_includes_of("${file}" "${dirs}" includes)
  set(chain "")
  if(header IN_LIST includes)
    set(chain "${file};${header}")
  else()
    foreach(included IN LISTS includes)
      cmake_path(IS_PREFIX CMAKE_SOURCE_DIR "${included}" in_sources)
      cmake_path(IS_PREFIX CMAKE_BINARY_DIR "${included}" in_build)
      if(NOT in_sources AND NOT in_build)
        continue()
      endif()
      _quorbel_include_chain("${included}" "${header}" "${dirs}" rest)
      if(rest)
        set(chain "${file};${rest}")
        break()
      endif()
    endforeach()
  endif()
  set_property(GLOBAL PROPERTY _QUORBEL_CHAIN_${key} "${chain}")
  set(${out_var} "${chain}" PARENT_SCOPE)
endfunction()

# A chain of includes as a message says it: "a.c includes b.c, which
# includes version.h".
function(_quorbel_describe_chain chain out_var)
  list(POP_FRONT chain first)
  list(POP_FRONT chain second)
  set(text "${first} includes ${second}")
  foreach(next IN LISTS chain)
    string(APPEND text ", which includes ${next}")
  endforeach()
  set(${out_var} "${text}" PARENT_SCOPE)
endfunction()

# The target's own sources, as absolute paths, those given as generator
# expressions left out (`unreadable` says whether there were any).
function(_quorbel_own_sources target out_var)
  get_target_property(source_dir ${target} SOURCE_DIR)
  _quorbel_list_property(${target} SOURCES target_sources)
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
  set(${out_var} "${own}" PARENT_SCOPE)
  set(unreadable ${unreadable} PARENT_SCOPE)
endfunction()

# Checks that every source named in SOURCES is one of the target's.
function(_quorbel_check_named target header own unreadable named)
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
endfunction()

# The sources of the target that show the version: those named, or without
# names those that include the header; and its resource scripts.
function(_quorbel_version_sources target header named out_var)
  _quorbel_own_sources(${target} own)
  _quorbel_check_named(${target} "${header}" "${own}" "${unreadable}" "${named}")
  _quorbel_compiled_extensions(compiled)
  _quorbel_include_directories(${target} dirs)
  set(showing "")
  foreach(source IN LISTS own)
    _quorbel_is_resource_script("${source}" resource)
    if(resource OR source IN_LIST named)
      list(APPEND showing "${source}")
    elseif(NOT named AND source MATCHES "${compiled}")
      _quorbel_include_chain("${source}" "${header}" "${dirs}" chain)
      if(chain)
        list(APPEND showing "${source}")
      endif()
    endif()
  endforeach()
  list(REMOVE_DUPLICATES showing)
  if(NOT showing)
    message(FATAL_ERROR "quorbel_bump_build(${target}): none of ${target}'s sources includes "
      "${header} where the configure can see it, so nothing would show the new number; name "
      "the sources that show the version in SOURCES")
  endif()
  set(${out_var} "${showing}" PARENT_SCOPE)
endfunction()

# Makes a source's object wait for `files`. A source's properties belong to
# a directory, shared by every target there: the target's own directory is
# the one its build reads.
function(_quorbel_object_depends target sources)
  if(sources)
    set_property(SOURCE ${sources} TARGET_DIRECTORY ${target}
      APPEND PROPERTY OBJECT_DEPENDS ${ARGN})
  endif()
endfunction()

# The target's resource scripts.
function(_quorbel_resource_scripts target out_var)
  _quorbel_own_sources(${target} own)
  set(resources "")
  foreach(source IN LISTS own)
    _quorbel_is_resource_script("${source}" resource)
    if(resource)
      list(APPEND resources "${source}")
    endif()
  endforeach()
  set(${out_var} "${resources}" PARENT_SCOPE)
endfunction()

# Warns, once a target, where a target with a resource script shows a build
# number past 65535: a VERSIONINFO resource holds each of its numbers in 16
# bits, so it shows the number modulo 65536, and no tool says so.
function(_quorbel_warn_of_a_number_past_16_bits target header)
  _quorbel_resource_scripts(${target} resources)
  get_property(warned GLOBAL PROPERTY _QUORBEL_WARNED_${target})
  if(NOT resources OR warned)
    return()
  endif()
  file(READ "${header}" content)
  string(REGEX REPLACE "\n.*" "" first "${content}")
  _quorbel_build_number("${first}" number)
  if(number MATCHES "^[+]?[0-9]+$" AND number GREATER 65535)
    set_property(GLOBAL PROPERTY _QUORBEL_WARNED_${target} TRUE)
    math(EXPR shown "${number} % 65536")
    message(WARNING "quorbel_bump_build(${target}): the build number in ${header} is "
      "${number}, past 65535: ${target}'s VERSIONINFO resource holds each of its numbers in 16 "
      "bits and shows it as ${shown}. Start a new version with a lower build number.")
  endif()
endfunction()

# ---- EVERY_BUILD: a bump before every build of the target ----------------

# Makes the target's sources that show the version depend on `stamp`, which
# every bump rewrites; and warns of a source of the target that includes the
# header directly but is not in SOURCES.
function(_quorbel_every_build_sources target header stamp named)
  _quorbel_own_sources(${target} own)
  _quorbel_check_named(${target} "${header}" "${own}" "${unreadable}" "${named}")
  set(depending "")
  foreach(source IN LISTS own)
    _quorbel_is_resource_script("${source}" resource)
    if(NOT named OR resource)
      list(APPEND depending "${source}")
    endif()
  endforeach()
  if(named)
    set(unnamed ${own})
    list(REMOVE_ITEM unnamed ${named} ${depending})
    _quorbel_include_directories(${target} dirs)
    foreach(source IN LISTS unnamed)
      _quorbel_includes_of("${source}" "${dirs}" includes)
      if(header IN_LIST includes)
        message(WARNING "quorbel_bump_build(${target}): ${source} includes ${header} but is not "
          "in SOURCES, so it would show the number of the build before; add it to SOURCES")
      endif()
    endforeach()
  endif()
  list(APPEND depending ${named})
  list(REMOVE_DUPLICATES depending)
  _quorbel_object_depends(${target} "${depending}" "${stamp}")
endfunction()

function(_quorbel_add_every_build_step target header folder step)
  if(NOT TARGET ${step})
    _quorbel_bump_command(bump "${header}" "${folder}" "" ""
      "$<TARGET_PROPERTY:${step},QUORBEL_BUMP_RESOURCES>" FALSE)
    file(MAKE_DIRECTORY "${folder}")
    # A custom target is always out of date, so the bump runs on every build.
    add_custom_target(${step}
      COMMAND "${bump}"
      WORKING_DIRECTORY "${folder}"
      BYPRODUCTS "${folder}/tmpfile.txt"
      COMMENT "Raising the build number in ${header}"
      VERBATIM COMMAND_EXPAND_LISTS)
  endif()
  add_dependencies(${target} ${step})
endfunction()

# ---- The bump that follows the link ---------------------------------------

# Text that a generator expression's argument holds as it stands.
function(_quorbel_genex_text text out_var)
  string(REPLACE "," "$<COMMA>" text "${text}")
  string(REPLACE ">" "$<ANGLE-R>" text "${text}")
  string(REPLACE ";" "$<SEMICOLON>" text "${text}")
  set(${out_var} "${text}" PARENT_SCOPE)
endfunction()

# The command that bumps the header: Quorbel's own run where that is all the
# build needs, and the step script beside this file, which costs a CMake
# start, where it needs more: under make, where `inputs` is the file that
# lists what the bump waits for, to read the compiler's dependency files and
# to leave a header alone that this build has bumped already; and to warn of
# a build number that a VERSIONINFO resource cannot show, where the
# generator expression `resources` is true. With `unchanging`, the command
# is the same in every configuration.
function(_quorbel_bump_command out_var header folder stamp inputs resources unchanging)
  _quorbel_program(quorbel)
  set(script_only FALSE)
  if(TARGET "${quorbel}")
    get_target_property(imported "${quorbel}" IMPORTED)
    get_property(multi_config GLOBAL PROPERTY GENERATOR_IS_MULTI_CONFIG)
    if(unchanging AND multi_config AND NOT imported)
      # Each configuration builds a Quorbel of its own, but the bump's command
      # must be the same in all of them: Ninja runs a command again wherever
      # it differs from the one it ran last, and each switch of configuration
      # would bump. So the step script looks the program up in files that
      # each configuration writes.
      file(GENERATE OUTPUT "${folder}/quorbel-$<CONFIG>.path" CONTENT "$<TARGET_FILE:${quorbel}>")
      set(program "${folder}")
      set(script_only TRUE)
    else()
      set(program "$<TARGET_FILE:${quorbel}>")
    endif()
  else()
    _quorbel_genex_text("${quorbel}" program)
  endif()
  _quorbel_genex_text("${header}" header)
  _quorbel_genex_text("${stamp}" stamp_text)
  _quorbel_genex_text("${inputs}" inputs_text)
  _quorbel_genex_text("${CMAKE_COMMAND}" cmake)
  _quorbel_genex_text("${CMAKE_CURRENT_FUNCTION_LIST_DIR}/QuorbelBumpStep.cmake" step)
  set(script "${cmake}" "-DQUORBEL=${program}" "-DHEADER=${header}" "-DSTAMP=${stamp_text}"
    "-DINPUTS=${inputs_text}" "-DRESOURCES=$<BOOL:${resources}>" -P "${step}")
  string(REPLACE ";" "$<SEMICOLON>" script "${script}")
  if(inputs OR script_only)
    set(${out_var} "${script}" PARENT_SCOPE)
  else()
    set(${out_var} "$<IF:$<BOOL:${resources}>,${script},${program}$<SEMICOLON>${header}>"
      PARENT_SCOPE)
  endif()
endfunction()

# The commands of a bump that follows the link: the bump, then the mark that
# it is done in `stamp`, made only once Quorbel has succeeded, so that a
# failed bump is tried again.
function(_quorbel_bump_commands out_var header folder stamp inputs resources)
  _quorbel_bump_command(bump "${header}" "${folder}" "${stamp}" "${inputs}" "${resources}" TRUE)
  find_program(touch touch NO_CACHE NO_CMAKE_FIND_ROOT_PATH)
  if(NOT touch OR CMAKE_HOST_WIN32)
    set(touch ${CMAKE_COMMAND} -E touch)
  endif()
  set(${out_var} COMMAND "${bump}" COMMAND ${touch} "${stamp}" PARENT_SCOPE)
endfunction()

# The bump step of a header's targets: a custom command whose output, the
# stamp, waits for what the targets link (filled in, once the project is
# read, in the owner's property QUORBEL_BUMP_INPUTS) and is remade by each
# bump. Under Ninja one step serves every target of the header; under make
# each target has its own.
function(_quorbel_add_link_step owner header folder stamp inputs comment)
  _quorbel_bump_commands(commands "${header}" "${folder}" "${stamp}" "${inputs}"
    "$<TARGET_PROPERTY:${owner},QUORBEL_BUMP_RESOURCES>")
  # A Quorbel that the build makes is made before it runs (Ninja orders a
  # custom command only after the files it depends on).
  _quorbel_program(quorbel)
  set(program_depends "")
  if(TARGET "${quorbel}")
    set(program_depends "${quorbel}")
  endif()
  file(MAKE_DIRECTORY "${folder}")
  add_custom_command(OUTPUT "${stamp}"
    ${commands}
    DEPENDS "$<TARGET_GENEX_EVAL:${owner},$<TARGET_PROPERTY:${owner},QUORBEL_BUMP_INPUTS>>"
      ${program_depends}
    BYPRODUCTS ${ARGN}
    WORKING_DIRECTORY "${folder}"
    COMMENT "${comment}"
    VERBATIM COMMAND_EXPAND_LISTS)
  target_sources(${owner} PRIVATE "${stamp}")
endfunction()

# The object library that compiles the version sources of `target` under
# Ninja, set up to compile them as the target would.
function(_quorbel_compile_like version_target target)
  foreach(property IN ITEMS INCLUDE_DIRECTORIES COMPILE_DEFINITIONS COMPILE_OPTIONS
      COMPILE_FEATURES LINK_LIBRARIES POSITION_INDEPENDENT_CODE VISIBILITY_INLINES_HIDDEN
      INTERPROCEDURAL_OPTIMIZATION MSVC_RUNTIME_LIBRARY MSVC_DEBUG_INFORMATION_FORMAT
      COMPILE_WARNING_AS_ERROR)
    get_target_property(value ${target} ${property})
    if(NOT value STREQUAL "value-NOTFOUND")
      set_property(TARGET ${version_target} PROPERTY ${property} "${value}")
    endif()
  endforeach()
  foreach(language IN ITEMS C CXX OBJC OBJCXX CUDA HIP)
    foreach(suffix IN ITEMS STANDARD STANDARD_REQUIRED EXTENSIONS COMPILER_LAUNCHER
        VISIBILITY_PRESET CLANG_TIDY CPPCHECK CPPLINT INCLUDE_WHAT_YOU_USE)
      get_target_property(value ${target} ${language}_${suffix})
      if(NOT value STREQUAL "value-NOTFOUND")
        set_property(TARGET ${version_target} PROPERTY ${language}_${suffix} "${value}")
      endif()
    endforeach()
  endforeach()
  get_target_property(type ${target} TYPE)
  if(type MATCHES "^(SHARED|MODULE)_LIBRARY$")
    # A shared library's objects are always position-independent, and are
    # compiled with its export symbol, which its headers may test.
    set_property(TARGET ${version_target} PROPERTY POSITION_INDEPENDENT_CODE ON)
    get_target_property(symbol ${target} DEFINE_SYMBOL)
    if(NOT symbol)
      string(MAKE_C_IDENTIFIER "${target}_EXPORTS" symbol)
    endif()
    set_property(TARGET ${version_target} APPEND PROPERTY COMPILE_DEFINITIONS "${symbol}")
  endif()
endfunction()

# The entries of the target's SOURCES, as they stand, but those that name one
# of `sources`.
function(_quorbel_sources_without target sources out_var)
  get_target_property(source_dir ${target} SOURCE_DIR)
  _quorbel_list_property(${target} SOURCES entries)
  set(kept "")
  foreach(entry IN LISTS entries)
    set(path "${entry}")
    if(NOT entry MATCHES [[\$<]])
      cmake_path(ABSOLUTE_PATH path BASE_DIRECTORY "${source_dir}" NORMALIZE)
    endif()
    if(NOT path IN_LIST sources)
      list(APPEND kept "${entry}")
    endif()
  endforeach()
  set(${out_var} "${kept}" PARENT_SCOPE)
endfunction()

# Under Ninja: moves the target's version sources into its object library,
# which the target links by path, and makes them wait for the bump.
function(_quorbel_wire_ninja target header stamp showing)
  set(version_target ${target}_quorbel_version)
  _quorbel_sources_without(${target} "${showing}" kept)
  # A target must keep a source: where all of them show the version, the
  # header stands in, which nothing compiles, and the target links in the
  # language of what shows the version.
  if(NOT kept)
    set(kept "${header}")
    get_target_property(language ${target} LINKER_LANGUAGE)
    if(NOT language)
      set(language C)
      foreach(source IN LISTS showing)
        cmake_path(GET source EXTENSION LAST_ONLY extension)
        string(SUBSTRING "${extension}" 1 -1 extension)
        if(extension IN_LIST CMAKE_CXX_SOURCE_FILE_EXTENSIONS)
          set(language CXX)
        endif()
      endforeach()
      set_property(TARGET ${target} PROPERTY LINKER_LANGUAGE ${language})
    endif()
  endif()
  set_property(TARGET ${target} PROPERTY SOURCES "${kept}")
  target_sources(${version_target} PRIVATE ${showing})
  _quorbel_compile_like(${version_target} ${target})
  # What the target's link read before, which the bump must wait for too.
  get_target_property(link_depends ${target} LINK_DEPENDS)
  if(link_depends)
    set_property(TARGET ${target} PROPERTY QUORBEL_USER_LINK_DEPENDS "${link_depends}")
  endif()
  # By path, as a link option: a target-level dependency on the object
  # library would order the target's objects after the bump, which waits
  # for them.
  set_property(TARGET ${target} APPEND PROPERTY LINK_OPTIONS "$<TARGET_OBJECTS:${version_target}>")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS "$<TARGET_OBJECTS:${version_target}>")
  _quorbel_object_depends(${version_target} "${showing}" "${stamp}" "${header}")
endfunction()

# A regular expression that matches a character of a path as itself, and
# that the generator expression holding it reads as text.
function(_quorbel_literal text out_var)
  string(REGEX REPLACE "([.+*?()|[{}$])" "[\\1]" text "${text}")
  string(REPLACE "^" "\\^" text "${text}")
  _quorbel_genex_text("${text}" text)
  set(${out_var} "${text}" PARENT_SCOPE)
endfunction()

# Under make: the target's objects other than those of the version sources,
# as a generator expression. The objects are named after the sources' paths
# below the target's folder (CMakeFiles/<target>.dir/<path>.o).
function(_quorbel_other_objects target showing out_var)
  get_target_property(source_dir ${target} SOURCE_DIR)
  get_target_property(binary_dir ${target} BINARY_DIR)
  set(patterns "")
  foreach(source IN LISTS showing)
    cmake_path(IS_PREFIX source_dir "${source}" in_sources)
    cmake_path(IS_PREFIX binary_dir "${source}" in_build)
    if(in_sources)
      cmake_path(RELATIVE_PATH source BASE_DIRECTORY "${source_dir}" OUTPUT_VARIABLE name)
      set(anchor "[.]dir/")
    elseif(in_build)
      cmake_path(RELATIVE_PATH source BASE_DIRECTORY "${binary_dir}" OUTPUT_VARIABLE name)
      set(anchor "[.]dir/")
    else()
      cmake_path(GET source FILENAME name)
      set(anchor "/")
    endif()
    _quorbel_literal("${name}" name)
    list(APPEND patterns "${anchor}${name}[.][^/]+$")
  endforeach()
  list(JOIN patterns "|" pattern)
  set(${out_var} "$<FILTER:$<TARGET_OBJECTS:${target}>,EXCLUDE,${pattern}>" PARENT_SCOPE)
endfunction()

# Under make, a source's properties, its wait for a bump among them, belong
# to its folder and are shared by every target there that compiles it, and
# each target waits for a bump of its own. So where a version source is
# compiled already by another target of the same folder, this target gets a
# source of its own for it, in the build tree, that includes it. Its
# compile options go with it.
function(_quorbel_source_of_its_own target source out_var)
  get_target_property(binary_dir ${target} BINARY_DIR)
  cmake_path(GET source FILENAME name)
  set(own "${binary_dir}/quorbel_version/${target}/${name}")
  string(CONCAT text "/* ${name} for ${target}: what shows the version, compiled after the "
    "bump */\n#include \"${source}\"\n")
  set(was "")
  if(EXISTS "${own}")
    file(READ "${own}" was)
  endif()
  # Written only where it changes, so that a configure compiles nothing again.
  if(NOT was STREQUAL text)
    file(WRITE "${own}" "${text}")
  endif()
  foreach(property IN ITEMS COMPILE_DEFINITIONS COMPILE_OPTIONS COMPILE_FLAGS
      INCLUDE_DIRECTORIES LANGUAGE)
    get_property(value SOURCE "${source}" TARGET_DIRECTORY ${target} PROPERTY ${property})
    if(value)
      set_property(SOURCE "${own}" TARGET_DIRECTORY ${target} PROPERTY ${property} "${value}")
    endif()
  endforeach()
  set(${out_var} "${own}" PARENT_SCOPE)
endfunction()

# Under make: the version sources stay in the target, or get a source of its
# own each where another target of the folder compiles them already, and
# wait for the target's own bump, which waits for its other objects.
# `compiled` tells which sources compile what shows the version.
function(_quorbel_wire_make target header stamp showing compiled_var)
  get_target_property(source_dir ${target} SOURCE_DIR)
  set(compiled "")
  set(shared "")
  set(own_sources "")
  foreach(source IN LISTS showing)
    string(SHA1 key "${source_dir}|${source}")
    get_property(first GLOBAL PROPERTY _QUORBEL_COMPILED_BY_${key})
    if(NOT first OR first STREQUAL target)
      set_property(GLOBAL PROPERTY _QUORBEL_COMPILED_BY_${key} ${target})
      list(APPEND compiled "${source}")
    else()
      _quorbel_source_of_its_own(${target} "${source}" own)
      list(APPEND compiled "${own}")
      list(APPEND own_sources "${own}")
      list(APPEND shared "${source}")
    endif()
  endforeach()
  if(shared)
    _quorbel_sources_without(${target} "${shared}" kept)
    set_property(TARGET ${target} PROPERTY SOURCES ${kept} ${own_sources})
  endif()
  _quorbel_other_objects(${target} "${compiled}" objects)
  set_property(TARGET ${target} PROPERTY QUORBEL_BUMP_OBJECTS "${objects}")
  _quorbel_object_depends(${target} "${compiled}" "${stamp}" "${header}")
  set(${compiled_var} "${compiled}" PARENT_SCOPE)
endfunction()

# Whether `a` depends on `b`, as far as the targets' links and added
# dependencies say.
function(_quorbel_depends_on a b out_var)
  _quorbel_link_closure(${a} "")
  set(depends FALSE)
  _quorbel_list_property(${a} MANUALLY_ADDED_DEPENDENCIES added)
  if(b IN_LIST linked_targets OR b IN_LIST added)
    set(depends TRUE)
  endif()
  set(${out_var} ${depends} PARENT_SCOPE)
endfunction()

# Under make: the targets of one header built one after another, in an order
# that their own dependencies allow.
function(_quorbel_build_in_turn members)
  set(ordered "")
  foreach(member IN LISTS members)
    # Before the first one that depends on it.
    set(place -1)
    set(index 0)
    foreach(placed IN LISTS ordered)
      _quorbel_depends_on(${placed} ${member} depends)
      if(depends)
        set(place ${index})
        break()
      endif()
      math(EXPR index "${index} + 1")
    endforeach()
    if(place EQUAL -1)
      list(APPEND ordered ${member})
    else()
      list(INSERT ordered ${place} ${member})
    endif()
  endforeach()
  set(previous "")
  foreach(member IN LISTS ordered)
    if(previous)
      _quorbel_depends_on(${member} ${previous} depends)
      if(NOT depends)
        add_dependencies(${member} ${previous})
      endif()
    endif()
    set(previous ${member})
  endforeach()
endfunction()

# Once the project is read: the version sources of each target of the
# header, wired to its bump, and the files each bump waits for.
function(_quorbel_finish_header header)
  string(SHA1 key "${header}")
  get_property(kind GLOBAL PROPERTY QUORBEL_HEADER_${key}_kind)
  get_property(members GLOBAL PROPERTY QUORBEL_HEADER_${key}_targets)
  get_property(owner GLOBAL PROPERTY QUORBEL_HEADER_${key}_owner)
  get_property(stamp GLOBAL PROPERTY QUORBEL_HEADER_${key}_stamp)
  set(inputs "")
  foreach(member IN LISTS members)
    get_property(named GLOBAL PROPERTY QUORBEL_TARGET_${member}_sources)
    _quorbel_version_sources(${member} "${header}" "${named}" showing)
    set(resources FALSE)
    foreach(source IN LISTS showing)
      _quorbel_is_resource_script("${source}" resource)
      if(resource)
        set(resources TRUE)
      endif()
    endforeach()
    # Where each source is compiled after the bump, as "<target>|<source>",
    # for the scan of the sources that include the header: in the target's
    # object library, or in the target, from a source of its own where
    # another target compiles it already. The version sources themselves
    # count among what the bump waits for: a change to one links the target
    # again. Their objects cannot, since they wait for the bump.
    if(kind STREQUAL "ninja")
      _quorbel_wire_ninja(${member} "${header}" "${stamp}" "${showing}")
      list(TRANSFORM showing PREPEND "${member}_quorbel_version|" OUTPUT_VARIABLE after_bump)
      list(APPEND inputs "$<TARGET_OBJECTS:${member}>" ${showing})
      _quorbel_link_closure(${member} "${members}")
      list(APPEND inputs ${linked_files})
      if(resources)
        set_property(TARGET ${owner} PROPERTY QUORBEL_BUMP_RESOURCES ON)
      endif()
    else()
      get_property(member_stamp GLOBAL PROPERTY QUORBEL_TARGET_${member}_stamp)
      _quorbel_wire_make(${member} "${header}" "${member_stamp}" "${showing}" compiled)
      list(TRANSFORM compiled PREPEND "${member}|" OUTPUT_VARIABLE after_bump)
      get_target_property(objects ${member} QUORBEL_BUMP_OBJECTS)
      _quorbel_link_closure(${member} "${members}")
      set(member_inputs "${objects}" ${showing} ${linked_files})
      set_property(TARGET ${member} PROPERTY QUORBEL_BUMP_INPUTS "${member_inputs}")
      set_property(TARGET ${member} PROPERTY QUORBEL_BUMP_RESOURCES ${resources})
      # What the bump waits for, for the step script, which reads the
      # compiler's dependency files of the objects among them.
      get_target_property(inputs_file ${member} QUORBEL_BUMP_INPUTS_FILE)
      file(GENERATE OUTPUT "${inputs_file}" CONTENT "$<JOIN:${member_inputs},\n>\n"
        TARGET ${member})
    endif()
    set_property(GLOBAL APPEND PROPERTY _QUORBEL_SHOWING_${key} ${after_bump})
  endforeach()
  if(kind STREQUAL "ninja")
    set_property(TARGET ${owner} PROPERTY QUORBEL_BUMP_INPUTS "${inputs}")
  else()
    _quorbel_build_in_turn("${members}")
  endif()
endfunction()

# Refuses every compiled source of the project that includes the header,
# directly or through other files of the project, and is not one that a bump
# of the header compiles: it would show the number of the build before, and
# where it belongs to a target of the header, its object, compiled again after
# each bump, would make every build bump.
function(_quorbel_refuse_stale_includers header)
  string(SHA1 key "${header}")
  get_property(showing GLOBAL PROPERTY _QUORBEL_SHOWING_${key})
  get_property(members GLOBAL PROPERTY QUORBEL_HEADER_${key}_targets)
  list(GET members 0 first)
  _quorbel_compiled_extensions(compiled)
  set(problems "")
  get_property(targets GLOBAL PROPERTY _QUORBEL_ALL_TARGETS)
  foreach(target IN LISTS targets)
    _quorbel_own_sources(${target} own)
    _quorbel_include_directories(${target} dirs)
    foreach(source IN LISTS own)
      if("${target}|${source}" IN_LIST showing OR NOT source MATCHES "${compiled}")
        continue()
      endif()
      _quorbel_include_chain("${source}" "${header}" "${dirs}" chain)
      if(NOT chain)
        continue()
      endif()
      _quorbel_describe_chain("${chain}" how)
      if(target IN_LIST members)
        string(APPEND problems "\n  ${how}; it is a source of ${target} that is not in SOURCES: "
          "compiled before the bump, it would show the number of the build before, and every "
          "build would bump. Add it to SOURCES.")
      else()
        string(APPEND problems "\n  ${how}; it is a source of ${target}, which does not bump "
          "${header}, and would show the number of the build before. Bump it for ${target} "
          "too: quorbel_bump_build(${target} HEADER ${header} SOURCES ${source})")
      endif()
    endforeach()
  endforeach()
  if(problems)
    message(FATAL_ERROR "quorbel_bump_build(${first}): these sources show the number in "
      "${header} but are compiled before its bump:${problems}")
  endif()
endfunction()

# Every target that the project builds from sources, for the scan of the
# sources that include a header.
function(_quorbel_collect_targets directory)
  get_property(targets DIRECTORY "${directory}" PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$")
      set_property(GLOBAL APPEND PROPERTY _QUORBEL_ALL_TARGETS ${target})
    endif()
  endforeach()
  get_property(subdirectories DIRECTORY "${directory}" PROPERTY SUBDIRECTORIES)
  foreach(subdirectory IN LISTS subdirectories)
    _quorbel_collect_targets("${subdirectory}")
  endforeach()
endfunction()

# The deferred step: one call, once the whole project is read, for every
# quorbel_bump_build() call, whose data wait in global properties, so that
# sources and libraries given to a target after the call count too.
function(_quorbel_finish_calls)
  get_property(calls GLOBAL PROPERTY QUORBEL_EVERY_BUILD_CALLS)
  foreach(call IN LISTS calls)
    foreach(field IN ITEMS target header stamp sources step)
      get_property(${field} GLOBAL PROPERTY QUORBEL_CALL_${call}_${field})
    endforeach()
    _quorbel_every_build_sources(${target} "${header}" "${stamp}" "${sources}")
    _quorbel_resource_scripts(${target} resources)
    if(resources)
      set_property(TARGET ${step} PROPERTY QUORBEL_BUMP_RESOURCES ON)
    endif()
  endforeach()
  get_property(calls GLOBAL PROPERTY QUORBEL_OFF_CALLS)
  foreach(call IN LISTS calls)
    foreach(field IN ITEMS target header)
      get_property(${field} GLOBAL PROPERTY QUORBEL_CALL_${call}_${field})
    endforeach()
    # The resource compiler tells of no header it reads: its scripts are
    # compiled again when the header is edited by hand.
    _quorbel_resource_scripts(${target} resources)
    _quorbel_object_depends(${target} "${resources}" "${header}")
  endforeach()
  get_property(calls GLOBAL PROPERTY QUORBEL_CALLS)
  if(calls)
    foreach(call RANGE 1 ${calls})
      get_property(target GLOBAL PROPERTY QUORBEL_CALL_${call}_target)
      get_property(header GLOBAL PROPERTY QUORBEL_CALL_${call}_header)
      _quorbel_warn_of_a_number_past_16_bits(${target} "${header}")
    endforeach()
  endif()
  get_property(headers GLOBAL PROPERTY QUORBEL_LINKED_HEADERS)
  if(headers)
    _quorbel_collect_targets("${CMAKE_SOURCE_DIR}")
  endif()
  foreach(header IN LISTS headers)
    _quorbel_finish_header("${header}")
  endforeach()
  foreach(header IN LISTS headers)
    _quorbel_refuse_stale_includers("${header}")
  endforeach()
endfunction()

# Keeps the call's data in global properties for the deferred step, which
# is scheduled once and reads them as they are: no path is ever code. The
# calls that the step handles by their kind are listed in `ARGV0`, too.
function(_quorbel_remember_call)
  get_property(count GLOBAL PROPERTY QUORBEL_CALLS)
  if(NOT count)
    set(count 0)
    cmake_language(DEFER DIRECTORY "${CMAKE_SOURCE_DIR}" CALL _quorbel_finish_calls)
  endif()
  math(EXPR count "${count} + 1")
  set_property(GLOBAL PROPERTY QUORBEL_CALLS ${count})
  if(ARGC EQUAL 1)
    set_property(GLOBAL APPEND PROPERTY ${ARGV0} ${count})
  endif()
  foreach(field IN ITEMS target header stamp sources step)
    set_property(GLOBAL PROPERTY QUORBEL_CALL_${count}_${field} "${${field}}")
  endforeach()
endfunction()

# A bump that follows the link: under Ninja, the target's object library,
# and for the header's first target the bump step; under make the target's
# own bump step.
function(_quorbel_add_linked target header kind folder sources)
  get_target_property(type ${target} TYPE)
  if(NOT type MATCHES "^(EXECUTABLE|SHARED_LIBRARY|MODULE_LIBRARY)$")
    string(TOLOWER "${type}" type)
    string(REPLACE "_" " " type "${type}")
    message(FATAL_ERROR "quorbel_bump_build(${target}): ${target} is a ${type}, which is never "
      "linked itself, so no link tells when it is built again; call quorbel_bump_build() for "
      "the program or shared library that links it, or give EVERY_BUILD to bump on every build")
  endif()
  get_target_property(source_dir ${target} SOURCE_DIR)
  if(NOT source_dir STREQUAL CMAKE_CURRENT_SOURCE_DIR)
    message(FATAL_ERROR "quorbel_bump_build(${target}): call it in the CMakeLists.txt that "
      "defines ${target} (${source_dir}/CMakeLists.txt), whose rules the bump becomes part of")
  endif()
  string(SHA1 key "${header}")
  get_property(members GLOBAL PROPERTY QUORBEL_HEADER_${key}_targets)
  if(target IN_LIST members)
    message(FATAL_ERROR "quorbel_bump_build(${target}): ${target} already bumps ${header}")
  endif()
  set_property(GLOBAL APPEND PROPERTY QUORBEL_HEADER_${key}_targets ${target})
  set_property(GLOBAL PROPERTY QUORBEL_TARGET_${target}_sources "${sources}")
  if(NOT members)
    set_property(GLOBAL PROPERTY QUORBEL_HEADER_${key}_kind ${kind})
    set_property(GLOBAL APPEND PROPERTY QUORBEL_LINKED_HEADERS "${header}")
  endif()
  if(kind STREQUAL "ninja")
    set(version_target ${target}_quorbel_version)
    add_library(${version_target} OBJECT)
    # Built only for the target's link, which reads its objects.
    set_target_properties(${version_target} PROPERTIES EXCLUDE_FROM_ALL ON)
    if(NOT members)
      set(stamp "${folder}/bumped.stamp")
      set_property(GLOBAL PROPERTY QUORBEL_HEADER_${key}_owner ${version_target})
      set_property(GLOBAL PROPERTY QUORBEL_HEADER_${key}_stamp "${stamp}")
      _quorbel_add_link_step(${version_target} "${header}" "${folder}" "${stamp}" ""
        "Raising the build number in ${header}" "${folder}/tmpfile.txt")
    endif()
  else()
    set(stamp "${folder}/${target}.stamp")
    set_property(GLOBAL PROPERTY QUORBEL_TARGET_${target}_stamp "${stamp}")
    set(inputs_file "${folder}/${target}.inputs")
    set_property(TARGET ${target} PROPERTY QUORBEL_BUMP_INPUTS_FILE "${inputs_file}")
    set(byproducts "")
    if(NOT members)
      set(byproducts "${folder}/tmpfile.txt")
    endif()
    _quorbel_add_link_step(${target} "${header}" "${folder}" "${stamp}" "${inputs_file}"
      "Raising the build number in ${header} for ${target}, unless this build has" ${byproducts})
  endif()
endfunction()

function(quorbel_bump_build target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "EVERY_BUILD" "HEADER" "SOURCES")
  if(NOT TARGET ${target})
    message(FATAL_ERROR "quorbel_bump_build: ${target} is not a target")
  endif()
  _quorbel_real_target(${target} target)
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
  set(sources "")
  foreach(source IN LISTS arg_SOURCES)
    cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}" NORMALIZE)
    list(APPEND sources "${source}")
  endforeach()
  set(stamp "")
  set(step "")
  if(NOT QUORBEL_BUMP)
    _quorbel_check_header(${target} "${header}" TRUE)
    _quorbel_remember_call(QUORBEL_OFF_CALLS)
    return()
  endif()
  _quorbel_check_header(${target} "${header}" FALSE)

  # One folder, and one tmpfile.txt, per header, however many targets and
  # paths name it.
  string(SHA1 key "${header}")
  string(SUBSTRING "${key}" 0 10 short_key)
  cmake_path(GET header FILENAME name)
  string(MAKE_C_IDENTIFIER "${name}" name)
  set(folder "${CMAKE_BINARY_DIR}/quorbel_bump/${name}_${short_key}")

  _quorbel_generator_kind(kind)
  if(arg_EVERY_BUILD)
    set(kind every_build)
  endif()
  get_property(header_kind GLOBAL PROPERTY QUORBEL_HEADER_${key}_kind)
  if(header_kind AND NOT header_kind STREQUAL kind)
    message(FATAL_ERROR "quorbel_bump_build(${target}): another target bumps ${header} "
      "with EVERY_BUILD and this one without, or the other way round; give both the same")
  endif()
  if(kind STREQUAL "every_build")
    set_property(GLOBAL PROPERTY QUORBEL_HEADER_${key}_kind every_build)
    set(step quorbel_bump_${name}_${short_key})
    _quorbel_add_every_build_step(${target} "${header}" "${folder}" ${step})
    set(stamp "${folder}/tmpfile.txt")
    _quorbel_remember_call(QUORBEL_EVERY_BUILD_CALLS)
  else()
    _quorbel_add_linked(${target} "${header}" ${kind} "${folder}" "${sources}")
    _quorbel_remember_call()
  endif()
endfunction()

cmake_policy(POP)
