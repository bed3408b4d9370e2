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

# Puts the step ahead again where the project set the target's launcher
# after the call, which replaced it; the project's runs after the step.
function(_quorbel_keep_launchers target)
  foreach(kind IN ITEMS COMPILE LINK)
    get_property(ours TARGET ${target} PROPERTY _QUORBEL_LAUNCH_${kind})
    get_property(now TARGET ${target} PROPERTY RULE_LAUNCH_${kind})
    string(FIND "${now}" "${ours}" at)
    if(NOT at EQUAL 0)
      set_property(TARGET ${target} PROPERTY RULE_LAUNCH_${kind} "${ours}${now}")
    endif()
  endforeach()
endfunction()

# Whether the compiler of `source` takes -iquote, as GCC and Clang do (1 or
# 0): with it the step compiles the version source away from the header,
# while other links bump it.
function(_quorbel_takes_iquote target source out_var)
  _quorbel_source_language(${target} "${source}" language)
  set(takes 0)
  if(language MATCHES "^(C|CXX|OBJC|OBJCXX)$"
      AND CMAKE_${language}_COMPILER_ID MATCHES "^(GNU|Clang|AppleClang)$")
    set(takes 1)
  endif()
  set(${out_var} ${takes} PARENT_SCOPE)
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

# What every target's launchers and data share, made once a configure: the
# step's word in a launcher of each kind, and the data lines of the build.
function(_quorbel_at_link_common)
  get_property(known GLOBAL PROPERTY _QUORBEL_AT_LINK_COMMON SET)
  if(known)
    return()
  endif()
  set_property(GLOBAL PROPERTY _QUORBEL_AT_LINK_COMMON TRUE)
  _quorbel_step_program(step)
  foreach(kind IN ITEMS COMPILE LINK)
    _quorbel_shell_word("${step}" ${kind} word)
    set_property(GLOBAL PROPERTY _QUORBEL_STEP_WORD_${kind} "${word}")
  endforeach()
  _quorbel_program(quorbel)
  if(TARGET "${quorbel}")
    set(quorbel "$<TARGET_FILE:${quorbel}>")
  endif()
  set(generator make)
  if(CMAKE_GENERATOR MATCHES "Ninja")
    set(generator ninja)
  endif()
  _quorbel_data_lines(common generator ${generator} top "${CMAKE_BINARY_DIR}"
    quorbel "${quorbel}" lock_limit "${QUORBEL_LOCK_LIMIT}" times "${QUORBEL_STEP_TIMES}")
  set_property(GLOBAL PROPERTY _QUORBEL_LINK_DATA "${common}")
endfunction()

# The lines of the step's data file for the target: which Quorbel to run,
# the headers and the version sources. Some are generator expressions, one
# value per configuration.
function(_quorbel_link_data target sources compiled out_var)
  get_property(common GLOBAL PROPERTY _QUORBEL_LINK_DATA)
  get_target_property(headers ${target} _QUORBEL_HEADERS)
  set(has_resources 0)
  if(sources MATCHES [[\.[rR][cC](;|$)]])
    set(has_resources 1)
  endif()
  set(text "target=${target}\noutput=$<TARGET_FILE:${target}>\n${common}")
  set(index 0)
  foreach(header IN LISTS headers)
    _quorbel_bump_folder("${header}" bump_folder)
    get_target_property(from ${target} _QUORBEL_FROM_${index})
    string(APPEND text "header.${index}=${header}\nheader.${index}.folder=${bump_folder}\n"
      "header.${index}.from=${from}\nheader.${index}.resources=${has_resources}\n")
    math(EXPR index "${index} + 1")
  endforeach()
  set(index 0)
  foreach(source file IN ZIP_LISTS sources compiled)
    _quorbel_takes_iquote(${target} "${source}" iquote)
    string(APPEND text "source.${index}=${source}\nsource.${index}.compiled=${file}\n"
      "source.${index}.iquote=${iquote}\n")
    math(EXPR index "${index} + 1")
  endforeach()
  # A value that holds a backslash or a carriage return is escaped; the rest
  # of a line is as it was.
  if(text MATCHES "[\\\r]")
    string(REGEX REPLACE "[\\]" "\\\\\\\\" text "${text}")
    string(REPLACE "\r" "\\r" text "${text}")
  endif()
  set(${out_var} "${text}" PARENT_SCOPE)
endfunction()

# Wires the bump at the link of `target`, whose version sources are `sources`.
function(_quorbel_wire_at_link target sources)
  _quorbel_at_link_common()
  get_target_property(binary_dir ${target} BINARY_DIR)
  set(folder "${binary_dir}/quorbel/${target}")
  get_target_property(headers ${target} _QUORBEL_HEADERS)
  # The committed files of FROM: a new version there starts the count again.
  set(committed "")
  set(index 0)
  foreach(header IN LISTS headers)
    get_target_property(from ${target} _QUORBEL_FROM_${index})
    list(APPEND committed ${from})
    math(EXPR index "${index} + 1")
  endforeach()

  set(compile_text "")
  foreach(header IN LISTS headers)
    string(APPEND compile_text "header=${header}\n")
  endforeach()
  set(compiled "")
  set(shown "")
  set(index 0)
  foreach(source IN LISTS sources)
    if(source MATCHES [[\.[rR][cC]$]])
      cmake_path(GET source FILENAME name)
      set(file "${folder}/${index}/${name}")
      _quorbel_resource_standin(${target} "${source}" "${headers}" "${file}")
      string(APPEND compile_text "standin=${file}\n")
    else()
      set(file "${source}")
      list(APPEND shown "${source}")
      string(APPEND compile_text "shown=${file}\n")
    endif()
    list(APPEND compiled "${file}")
    math(EXPR index "${index} + 1")
  endforeach()
  # Compiled alone: a unity build's file would read the header before the
  # bump.
  if(shown)
    set_property(SOURCE ${shown} TARGET_DIRECTORY ${target} PROPERTY
      SKIP_UNITY_BUILD_INCLUSION ON)
  endif()
  if(committed)
    set_property(SOURCE ${compiled} TARGET_DIRECTORY ${target} APPEND PROPERTY
      OBJECT_DEPENDS ${committed})
  endif()
  if(compile_text MATCHES "\\\\|\r")
    # A path that holds a backslash or a carriage return, escaped.
    set(compile_text "")
    foreach(header IN LISTS headers)
      _quorbel_data_line(header "${header}" line)
      string(APPEND compile_text "${line}")
    endforeach()
    foreach(source file IN ZIP_LISTS sources compiled)
      set(key shown)
      if(NOT file STREQUAL source)
        set(key standin)
      endif()
      _quorbel_data_line(${key} "${file}" line)
      string(APPEND compile_text "${line}")
    endforeach()
  endif()
  _quorbel_write_if_changed("${folder}/compile.txt" "${compile_text}")

  _quorbel_link_data(${target} "${sources}" "${compiled}" data)
  file(GENERATE OUTPUT "${folder}/link-$<CONFIG>.txt" CONTENT "${data}" TARGET ${target})

  # The list of what shows the version is part of every compile command of
  # the target, so that a configure that changes it compiles them again.
  string(SHA1 list_key "${compile_text}")
  string(SUBSTRING "${list_key}" 0 12 list_key)
  string(REPLACE "'" "'\\''" folder_word "${folder}")
  foreach(kind IN ITEMS COMPILE LINK)
    get_property(step_word GLOBAL PROPERTY _QUORBEL_STEP_WORD_${kind})
    set(folder_${kind} "'${folder_word}'")
    if(CMAKE_GENERATOR MATCHES "Ninja" OR kind STREQUAL "COMPILE")
      string(REPLACE "$" "$$" folder_${kind} "${folder_${kind}}")
    endif()
    get_property(inherited TARGET ${target} PROPERTY RULE_LAUNCH_${kind})
    if(NOT inherited)
      get_property(inherited DIRECTORY PROPERTY RULE_LAUNCH_${kind})
    endif()
    if(NOT inherited)
      get_property(inherited GLOBAL PROPERTY RULE_LAUNCH_${kind})
    endif()
    if(kind STREQUAL "COMPILE")
      set(ours "${step_word} compile ${folder_${kind}} ${list_key} <SOURCE> <OBJECT> -- ")
    else()
      set(ours "${step_word} link ${folder_${kind}} <TARGET> -- ")
    endif()
    set_property(TARGET ${target} PROPERTY RULE_LAUNCH_${kind} "${ours}${inherited}")
    set_property(TARGET ${target} PROPERTY _QUORBEL_LAUNCH_${kind} "${ours}")
  endforeach()
  _quorbel_depend_on_program(${target})
endfunction()
