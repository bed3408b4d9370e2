# The bump at the link, for Ninja, Ninja Multi-Config and Unix Makefiles:
# quorbel_bump_build() picks it, and HACKING.md says why it works this way.
#
# Every compile and link command of the target runs through quorbel-step
# (its RULE_LAUNCH_COMPILE and RULE_LAUNCH_LINK). A version source stays a
# source of the target; its compile in the build only preprocesses it, so
# that the build learns what it reads, the bumped headers left out, and
# keeps the command. The link bumps the headers, compiles each version
# source with that command into an object of its own, and links with it. A
# resource script, whose compiler tells the build nothing of what it reads,
# is compiled in the build from a stand-in that reads nothing.
include_guard(GLOBAL)

# Writes `text` into `file` only where it differs, so that a configure does
# not make the build compile it again.
function(_quorbel_write_if_changed file text)
  set(was "")
  if(EXISTS "${file}")
    file(READ "${file}" was)
  endif()
  if(NOT was STREQUAL text)
    file(WRITE "${file}" "${text}")
  endif()
endfunction()

# A value of the step's data, escaped as the step reads it back: a path is
# data, never code.
function(_quorbel_data_line key value out_var)
  if(value MATCHES "[\\\n\r]")
    string(REPLACE "\\" "\\\\" value "${value}")
    string(REPLACE "\n" "\\n" value "${value}")
    string(REPLACE "\r" "\\r" value "${value}")
  endif()
  set(${out_var} "${key}=${value}\n" PARENT_SCOPE)
endfunction()

# The lines of the step's data for pairs of a key and its value (ARGN).
function(_quorbel_data_lines out_var)
  set(pairs "${ARGN}")
  set(text "")
  list(LENGTH pairs count)
  while(count GREATER 1)
    list(POP_FRONT pairs key value)
    if(value MATCHES "[\\\n\r]")
      _quorbel_data_line(${key} "${value}" line)
      string(APPEND text "${line}")
    else()
      string(APPEND text "${key}=${value}\n")
    endif()
    math(EXPR count "${count} - 2")
  endwhile()
  set(${out_var} "${text}" PARENT_SCOPE)
endfunction()

# A word as the shell that runs a build command of `kind` reads it back,
# with each $ doubled where the build's files take $ for a variable of their
# own: Ninja's rules, and make's recipes, but not make's links, which live in
# scripts of their own (link.txt).
function(_quorbel_shell_word word kind out_var)
  string(REPLACE "'" "'\\''" word "${word}")
  if(CMAKE_GENERATOR MATCHES "Ninja" OR kind STREQUAL "COMPILE")
    string(REPLACE "$" "$$" word "${word}")
  endif()
  set(${out_var} "'${word}'" PARENT_SCOPE)
endfunction()

# Puts the step ahead of the launchers of the targets that bump at the
# link, once the whole project is read: the project's own, set before the
# call or after it, run after the step. A target's launcher property falls
# back on its folder's, and that on the build's.
function(_quorbel_set_launchers targets)
  foreach(target IN LISTS targets)
    foreach(kind IN ITEMS COMPILE LINK)
      get_property(ours TARGET ${target} PROPERTY _QUORBEL_LAUNCH_${kind})
      get_property(theirs TARGET ${target} PROPERTY RULE_LAUNCH_${kind})
      set_property(TARGET ${target} PROPERTY RULE_LAUNCH_${kind} "${ours}${theirs}")
    endforeach()
  endforeach()
endfunction()

# The stand-in of a resource script: a script of one resource and of the
# same source properties, which the build compiles in its place, with the
# exact command for the script; it reads nothing, so the build never
# compiles it again for a bump. The link compiles the script itself with
# that command. The files that the script includes, as the configure reads
# them, make the stand-in and the link out of date, and a change to one of
# them configures again, which reads them anew.
function(_quorbel_resource_standin target source header_list standin)
  _quorbel_write_if_changed("${standin}"
    "/* Stands in for ${source}, which the link compiles. */\nQUORBEL_STANDIN RCDATA { 0 }\n")
  foreach(property IN ITEMS COMPILE_DEFINITIONS COMPILE_OPTIONS COMPILE_FLAGS
      INCLUDE_DIRECTORIES LANGUAGE OBJECT_DEPENDS)
    get_property(set SOURCE "${source}" TARGET_DIRECTORY ${target} PROPERTY ${property} SET)
    if(set)
      get_property(value SOURCE "${source}" TARGET_DIRECTORY ${target} PROPERTY ${property})
      set_property(SOURCE "${standin}" TARGET_DIRECTORY ${target} PROPERTY ${property} "${value}")
    endif()
  endforeach()
  set_property(SOURCE "${source}" TARGET_DIRECTORY ${target} PROPERTY HEADER_FILE_ONLY ON)
  get_target_property(source_dir ${target} SOURCE_DIR)
  set_property(GLOBAL APPEND PROPERTY _QUORBEL_MARKED_SOURCES "${source_dir}|${source}")
  _quorbel_include_directories(${target} dirs)
  _quorbel_name_macros(${target} macros)
  _quorbel_included_files("${source}" "${dirs}" "${macros}" read)
  list(REMOVE_ITEM read ${header_list})
  set_property(SOURCE "${standin}" TARGET_DIRECTORY ${target} APPEND PROPERTY
    OBJECT_DEPENDS "${source}" ${read})
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${source}" ${read})
  target_sources(${target} PRIVATE "${standin}")
endfunction()

# What the targets of the current folder that bump at the link share: the
# build's lines of the step's data, the start of their launchers of each
# kind, and the programs of the bump that the project builds. The build's
# part is made once a configure.
function(_quorbel_at_link_common data_var compile_var link_var built_var)
  get_property(common GLOBAL PROPERTY _QUORBEL_LINK_DATA)
  if(NOT common)
    _quorbel_step_program(step)
    foreach(kind IN ITEMS COMPILE LINK)
      _quorbel_shell_word("${step}" ${kind} word)
      set_property(GLOBAL PROPERTY _QUORBEL_STEP_WORD_${kind} "${word}")
    endforeach()
    _quorbel_program_path(quorbel)
    _quorbel_find_built_programs()
    set(generator make)
    if(CMAKE_GENERATOR MATCHES "Ninja")
      set(generator ninja)
    endif()
    string(CONCAT common "generator=${generator}\ntop=${CMAKE_BINARY_DIR}\nquorbel=${quorbel}\n"
      "lock_limit=${QUORBEL_LOCK_LIMIT}\ntimes=${QUORBEL_STEP_TIMES}\n")
    set_property(GLOBAL PROPERTY _QUORBEL_LINK_DATA "${common}")
    # What else a target's data follows: the languages of the sources'
    # extensions and their compilers, and this file's own code.
    file(TIMESTAMP "${CMAKE_CURRENT_FUNCTION_LIST_FILE}" key "%s%f")
    get_property(languages GLOBAL PROPERTY ENABLED_LANGUAGES)
    foreach(language IN LISTS languages)
      string(APPEND key "|${language}|${CMAKE_${language}_SOURCE_FILE_EXTENSIONS}|"
        "${CMAKE_${language}_COMPILER_ID}")
    endforeach()
    set_property(GLOBAL PROPERTY _QUORBEL_WIRING_KEY "${key}")
  endif()
  # A target's folder is quorbel/<target> of this folder; a target's name
  # holds neither a quote nor a $.
  string(REPLACE "'" "'\\''" folder "${CMAKE_CURRENT_BINARY_DIR}/quorbel/")
  string(REPLACE "$" "$$" doubled "${folder}")
  get_property(compile_step GLOBAL PROPERTY _QUORBEL_STEP_WORD_COMPILE)
  get_property(link_step GLOBAL PROPERTY _QUORBEL_STEP_WORD_LINK)
  # make's links live in scripts of their own, which take $ as it is.
  if(NOT CMAKE_GENERATOR MATCHES "Ninja")
    set(link_folder "${folder}")
  else()
    set(link_folder "${doubled}")
  endif()
  get_property(built GLOBAL PROPERTY _QUORBEL_BUILT_PROGRAMS)
  set(${data_var} "${common}" PARENT_SCOPE)
  set(${compile_var} "${compile_step} compile '${doubled}" PARENT_SCOPE)
  set(${link_var} "${link_step} link '${link_folder}" PARENT_SCOPE)
  set(${built_var} "${built}" PARENT_SCOPE)
endfunction()

# The path of the Quorbel that the step runs, as its data names it: one for
# every configuration.
function(_quorbel_program_path out_var)
  _quorbel_program(quorbel)
  if(TARGET "${quorbel}")
    get_target_property(imported "${quorbel}" IMPORTED)
    if(imported)
      get_target_property(quorbel "${quorbel}" LOCATION)
    else()
      get_target_property(quorbel "${quorbel}" _QUORBEL_FIXED_PATH)
    endif()
  endif()
  set(${out_var} "${quorbel}" PARENT_SCOPE)
endfunction()

# Wires the bump at the link of `target`, whose version sources are
# `sources`, at every configure: its launchers, which begin as
# _quorbel_at_link_common() gives them for its folder, and its version
# sources' properties. `wiring_var` is what its part of the step's data is
# made of; what the build compiles for each version source (the source, or
# a resource script's stand-in) is kept for that part
# (_QUORBEL_COMPILED_AT_LINK).
function(_quorbel_wire_at_link target sources compile_launch link_launch wiring_var)
  get_target_property(headers ${target} _QUORBEL_HEADERS)
  # The committed files of FROM: a new version there starts the count again.
  set(froms "")
  set(index 0)
  foreach(header IN LISTS headers)
    get_target_property(from ${target} _QUORBEL_FROM_${index})
    list(APPEND froms "${from}")
    math(EXPR index "${index} + 1")
  endforeach()
  set(compiled "")
  set(shown "")
  set(languages "")
  foreach(source IN LISTS sources)
    get_property(language SOURCE "${source}" TARGET_DIRECTORY ${target} PROPERTY LANGUAGE)
    list(APPEND languages "${language}")
    if(source MATCHES [[\.[rR][cC]$]])
      list(LENGTH compiled index)
      cmake_path(GET source FILENAME name)
      set(file "${CMAKE_CURRENT_BINARY_DIR}/quorbel/${target}/${index}/${name}")
      _quorbel_resource_standin(${target} "${source}" "${headers}" "${file}")
    else()
      set(file "${source}")
      list(APPEND shown "${source}")
    endif()
    list(APPEND compiled "${file}")
  endforeach()
  set_property(TARGET ${target} PROPERTY _QUORBEL_COMPILED_AT_LINK "${compiled}")
  # Compiled alone: a unity build's file would read the header before the
  # bump.
  if(shown)
    set_property(SOURCE ${shown} TARGET_DIRECTORY ${target} PROPERTY
      SKIP_UNITY_BUILD_INCLUSION ON)
  endif()
  if(froms)
    set_property(SOURCE ${compiled} TARGET_DIRECTORY ${target} APPEND PROPERTY
      OBJECT_DEPENDS ${froms})
  endif()
  # What shows the version is part of every compile command of the target,
  # so that a configure that changes it compiles them again.
  string(SHA1 list_key "${headers}|${compiled}")
  string(SUBSTRING "${list_key}" 0 12 list_key)
  set_property(TARGET ${target} PROPERTY _QUORBEL_LAUNCH_COMPILE
    "${compile_launch}${target}' ${list_key} <SOURCE> <OBJECT> -- ")
  set_property(TARGET ${target} PROPERTY _QUORBEL_LAUNCH_LINK
    "${link_launch}${target}' <TARGET> -- ")
  set(${wiring_var} "${target}|${headers}|${froms}|${sources}|${compiled}|${languages}\n"
    PARENT_SCOPE)
endfunction()

# The language that the build compiles `source` of `target` in: its
# LANGUAGE, or the first enabled language whose extensions hold its own.
function(_quorbel_source_language target source out_var)
  get_property(language SOURCE "${source}" TARGET_DIRECTORY ${target} PROPERTY LANGUAGE)
  if(NOT language)
    cmake_path(GET source EXTENSION LAST_ONLY extension)
    string(SUBSTRING "${extension}" 1 -1 extension)
    # The language of each extension, found once a configure.
    get_property(language GLOBAL PROPERTY _QUORBEL_LANGUAGE_OF_${extension})
    get_property(known GLOBAL PROPERTY _QUORBEL_LANGUAGE_OF_${extension} SET)
    if(NOT known)
      get_property(enabled GLOBAL PROPERTY ENABLED_LANGUAGES)
      foreach(candidate IN LISTS enabled)
        if(extension IN_LIST CMAKE_${candidate}_SOURCE_FILE_EXTENSIONS)
          set(language ${candidate})
          break()
        endif()
      endforeach()
      set_property(GLOBAL PROPERTY _QUORBEL_LANGUAGE_OF_${extension} "${language}")
    endif()
  endif()
  set(${out_var} "${language}" PARENT_SCOPE)
endfunction()

# The target's part of the step's data: its headers, and how the link
# compiles each of its version sources.
function(_quorbel_at_link_data target out_var)
  get_target_property(headers ${target} _QUORBEL_HEADERS)
  get_target_property(compiled ${target} _QUORBEL_COMPILED_AT_LINK)
  # The version sources of all its headers, as the wiring took them.
  set(sources "")
  set(index 0)
  foreach(header IN LISTS headers)
    get_target_property(shown ${target} _QUORBEL_VERSION_SOURCES_${index})
    list(APPEND sources ${shown})
    math(EXPR index "${index} + 1")
  endforeach()
  list(REMOVE_DUPLICATES sources)
  set(has_resources 0)
  if(sources MATCHES [[\.[rR][cC](;|$)]])
    set(has_resources 1)
  endif()
  set(text "target=${target}\n")
  set(index 0)
  foreach(header IN LISTS headers)
    get_target_property(from ${target} _QUORBEL_FROM_${index})
    _quorbel_bump_folder("${header}" bump_folder)
    string(APPEND text "header.${index}=${header}\nheader.${index}.folder=${bump_folder}\n"
      "header.${index}.from=${from}\nheader.${index}.resources=${has_resources}\n")
    math(EXPR index "${index} + 1")
  endforeach()
  set(index 0)
  foreach(source file IN ZIP_LISTS sources compiled)
    _quorbel_source_language(${target} "${source}" language)
    if(NOT language MATCHES "^(C|CXX|OBJC|OBJCXX|RC)$")
      get_target_property(call_file ${target} _QUORBEL_CALL_FILE)
      message(FATAL_ERROR "quorbel_bump_build(${target}) in ${call_file}: ${source} is a "
        "${language} source, and only C, C++ and Objective-C sources and resource scripts can "
        "show the version in the link; show it from a source of one of those, or bump with "
        "EVERY_BUILD.")
    endif()
    # With -iquote (GCC, Clang) the step compiles the version source away
    # from the header, while other links bump it.
    set(iquote 0)
    if(file STREQUAL source AND NOT language STREQUAL "RC"
        AND CMAKE_${language}_COMPILER_ID MATCHES "^(GNU|Clang|AppleClang)$")
      set(iquote 1)
    endif()
    string(APPEND text "source.${index}=${source}\nsource.${index}.compiled=${file}\n"
      "source.${index}.iquote=${iquote}\n")
    math(EXPR index "${index} + 1")
  endforeach()
  set(${out_var} "${text}" PARENT_SCOPE)
endfunction()

# The step's data of the folder's targets that bump at the link, written
# where the folder's wiring changed since (`wiring`): the build's lines,
# then each target's part, in quorbel/data.txt, whose first line holds the
# key of the wiring. The targets wait for the programs of the bump that the
# project builds.
function(_quorbel_keep_at_link_data targets wiring common built)
  set(file "${CMAKE_CURRENT_BINARY_DIR}/quorbel/data.txt")
  get_property(key GLOBAL PROPERTY _QUORBEL_WIRING_KEY)
  string(SHA1 key "${key}|${common}|${wiring}")
  set(kept "")
  if(EXISTS "${file}")
    file(READ "${file}" kept LIMIT 47)
  endif()
  if(NOT kept STREQUAL "wired=${key}\n")
    set(text "wired=${key}\n${common}")
    foreach(target IN LISTS targets)
      _quorbel_at_link_data(${target} part)
      string(APPEND text "${part}")
    endforeach()
    # A value that holds a backslash or a carriage return is escaped; the
    # rest of a line is as it was.
    if(text MATCHES "[\\\r]")
      string(REPLACE "\\" "\\\\" text "${text}")
      string(REPLACE "\r" "\\r" text "${text}")
    endif()
    file(WRITE "${file}" "${text}")
  endif()
  if(built)
    foreach(target IN LISTS targets)
      add_dependencies(${target} ${built})
    endforeach()
  endif()
  set_property(GLOBAL APPEND PROPERTY _QUORBEL_AT_LINK ${targets})
endfunction()
