# The bump at the link, for Ninja, Ninja Multi-Config and Unix Makefiles:
# quorbel_bump_build() picks it, and HACKING.md says why it works this way.
#
# Each version source of the target stays in the target, marked as a header
# (HEADER_FILE_ONLY), and in its place the target compiles a stand-in: an
# empty file of the same name and source properties in the build tree, so
# that the build writes for it exactly the command that would compile the
# version source. The target links through QuorbelBumpStep.cmake (its linker
# launcher, or for a static library its archive launcher), which bumps the
# headers, compiles each version source with its stand-in's command over the
# stand-in's object, and then links. A watch stamp, whose dependency file
# the step writes, links the target again when a file that a version source
# reads changes, but never for the header that the bump writes.
include_guard(GLOBAL)
# The step's own helpers, such as _quorbel_shell_word().
include("${CMAKE_CURRENT_LIST_DIR}/QuorbelBumpStep.cmake")

# The stand-in's file name: the version source's, in characters that no
# build tool escapes, so that the step finds it in the build's commands.
function(_quorbel_standin_name source out_var)
  cmake_path(GET source STEM LAST_ONLY stem)
  cmake_path(GET source EXTENSION LAST_ONLY extension)
  string(REGEX REPLACE "[^A-Za-z0-9_.+-]" "_" stem "${stem}")
  set(${out_var} "${stem}${extension}" PARENT_SCOPE)
endfunction()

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

# The source properties that make a compile command, copied from the
# version source to its stand-in, in the target's folder, where a source's
# properties live. LANGUAGE only where the project set it: CMake writes it
# out as a flag (-x c++).
function(_quorbel_copy_source_properties target source standin)
  foreach(property IN ITEMS COMPILE_DEFINITIONS COMPILE_OPTIONS COMPILE_FLAGS
      INCLUDE_DIRECTORIES LANGUAGE SKIP_PRECOMPILE_HEADERS OBJECT_DEPENDS
      Fortran_FORMAT Swift_DEPENDENCIES_FILE)
    get_property(set SOURCE "${source}" TARGET_DIRECTORY ${target} PROPERTY ${property} SET)
    if(set)
      get_property(value SOURCE "${source}" TARGET_DIRECTORY ${target} PROPERTY ${property})
      set_property(SOURCE "${standin}" TARGET_DIRECTORY ${target} PROPERTY ${property} "${value}")
    endif()
  endforeach()
endfunction()

# Makes the step the launcher of every command of the target's link rule,
# ahead of any launcher that the project or CTest set there. RULE_LAUNCH_LINK
# rather than <LANG>_LINKER_LAUNCHER: it wraps the archiver too, of a static
# library, and of the object archive that MinGW's links make under make.
function(_quorbel_set_link_launcher target folder)
  get_property(inherited TARGET ${target} PROPERTY RULE_LAUNCH_LINK)
  if(NOT inherited)
    get_property(inherited DIRECTORY PROPERTY RULE_LAUNCH_LINK)
  endif()
  if(NOT inherited)
    get_property(inherited GLOBAL PROPERTY RULE_LAUNCH_LINK)
  endif()
  set(step "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/QuorbelBumpStep.cmake")
  set(words "${CMAKE_COMMAND}" -P "${step}" -- link "${folder}")
  if(CMAKE_HOST_UNIX)
    set(words sh "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/QuorbelLinkLauncher.sh" "${CMAKE_COMMAND}"
      "${step}" "${folder}")
  endif()
  set(launcher "")
  foreach(word IN LISTS words)
    _quorbel_shell_word("${word}" word)
    # Ninja's files hold the launcher as it stands, and take $ for a
    # variable; make's hold their links in scripts of their own (link.txt).
    if(CMAKE_GENERATOR MATCHES "Ninja")
      string(REPLACE "$" "$$" word "${word}")
    endif()
    string(APPEND launcher "${word} ")
  endforeach()
  set_property(TARGET ${target} PROPERTY RULE_LAUNCH_LINK "${launcher}${inherited}")
endfunction()

# The lines of the step's data file for the target: how to find the build's
# commands, which Quorbel to run, the headers and the version sources. Some
# are generator expressions, one value per configuration.
function(_quorbel_link_data target folder watch_stamp sources standins out_var)
  _quorbel_program(quorbel)
  if(TARGET "${quorbel}")
    set(quorbel "$<TARGET_FILE:${quorbel}>")
  endif()
  get_property(multi_config GLOBAL PROPERTY GENERATOR_IS_MULTI_CONFIG)
  if(CMAKE_GENERATOR MATCHES "Ninja")
    set(generator ninja)
    set(manifest build.ninja)
    if(multi_config)
      set(manifest "build-$<CONFIG>.ninja")
    endif()
  else()
    set(generator make)
    get_target_property(binary_dir ${target} BINARY_DIR)
    cmake_path(RELATIVE_PATH binary_dir BASE_DIRECTORY "${CMAKE_BINARY_DIR}"
      OUTPUT_VARIABLE manifest)
    set(manifest "${manifest}/CMakeFiles/${target}.dir/build.make")
    cmake_path(NORMAL_PATH manifest)
  endif()
  _quorbel_watch_name("${watch_stamp}" watch_name)
  _quorbel_lock_folder(lock_folder)
  # One line a value; no list holds them, since a path may hold a bracket.
  string(CONCAT text
    "target=${target}\n"
    "quorbel=${quorbel}\n"
    "generator=${generator}\n"
    "make_program=${CMAKE_MAKE_PROGRAM}\n"
    "top=${CMAKE_BINARY_DIR}\n"
    "manifest=${manifest}\n"
    "watch_stamp=${watch_name}\n"
    "watch_depfile=${folder}/watch-$<CONFIG>.d\n"
    "lock_folder=${lock_folder}\n")
  get_target_property(headers ${target} _QUORBEL_HEADERS)
  _quorbel_resource_scripts(${target} resources)
  set(has_resources 0)
  if(resources)
    set(has_resources 1)
  endif()
  set(index 0)
  foreach(header IN LISTS headers)
    _quorbel_bump_folder("${header}" bump_folder)
    get_target_property(from ${target} _QUORBEL_FROM_${index})
    string(APPEND text "header.${index}=${header}\n" "header.${index}.folder=${bump_folder}\n"
      "header.${index}.resources=${has_resources}\n" "header.${index}.from=${from}\n")
    math(EXPR index "${index} + 1")
  endforeach()
  set(index 0)
  foreach(source standin IN ZIP_LISTS sources standins)
    cmake_path(GET standin PARENT_PATH slot_folder)
    cmake_path(GET standin FILENAME name)
    _quorbel_literal_regex("/quorbel/${target}/${index}/${name}" object_re)
    _quorbel_is_resource_script("${source}" rc)
    if(rc)
      set(rc 1)
    else()
      set(rc 0)
    endif()
    _quorbel_takes_iquote(${target} "${source}" iquote)
    string(APPEND text
      "source.${index}.real=${source}\n"
      "source.${index}.iquote=${iquote}\n"
      "source.${index}.standin=${standin}\n"
      "source.${index}.link=${slot_folder}/link/${name}\n"
      "source.${index}.rc=${rc}\n"
      "source.${index}.object=$<FILTER:$<TARGET_OBJECTS:${target}>,INCLUDE,${object_re}[.][^/]+$>\n")
    math(EXPR index "${index} + 1")
  endforeach()
  set(${out_var} "${text}" PARENT_SCOPE)
endfunction()

# Whether the compiler of `source` takes -iquote, as GCC and Clang do (1 or
# 0): with it the step compiles the version source away from the header,
# while other links bump it.
function(_quorbel_takes_iquote target source out_var)
  get_property(language SOURCE "${source}" TARGET_DIRECTORY ${target} PROPERTY LANGUAGE)
  if(NOT language)
    cmake_path(GET source EXTENSION LAST_ONLY extension)
    string(SUBSTRING "${extension}" 1 -1 extension)
    get_property(enabled GLOBAL PROPERTY ENABLED_LANGUAGES)
    foreach(candidate IN ITEMS C CXX OBJC OBJCXX)
      if(candidate IN_LIST enabled AND extension IN_LIST CMAKE_${candidate}_SOURCE_FILE_EXTENSIONS)
        set(language ${candidate})
        break()
      endif()
    endforeach()
  endif()
  set(takes 0)
  if(language MATCHES "^(C|CXX|OBJC|OBJCXX)$"
      AND CMAKE_${language}_COMPILER_ID MATCHES "^(GNU|Clang|AppleClang)$"
      AND NOT CMAKE_${language}_COMPILER_FRONTEND_VARIANT STREQUAL "MSVC")
    set(takes 1)
  endif()
  set(${out_var} ${takes} PARENT_SCOPE)
endfunction()

# A regular expression that matches `text` as itself, written so that a
# generator expression's argument holds it as it stands.
function(_quorbel_literal_regex text out_var)
  _quorbel_regex_escape("${text}" text)
  string(REPLACE "," "$<COMMA>" text "${text}")
  string(REPLACE ">" "$<ANGLE-R>" text "${text}")
  string(REPLACE ";" "$<SEMICOLON>" text "${text}")
  set(${out_var} "${text}" PARENT_SCOPE)
endfunction()

# The watch stamp as its dependency file must name it: for Ninja (which reads
# the file as it stands) as Ninja names it, relative to the top of the build
# tree; for make, by its full path.
function(_quorbel_watch_name stamp out_var)
  if(CMAKE_GENERATOR MATCHES "Ninja")
    cmake_path(RELATIVE_PATH stamp BASE_DIRECTORY "${CMAKE_BINARY_DIR}")
  endif()
  set(${out_var} "${stamp}" PARENT_SCOPE)
endfunction()

# Writes the watch stamp's dependency file of each configuration where there
# is none yet, naming the version sources: a configuration's first build
# must not find the stamp out of date because another configuration's build
# made it, which would link that one again. The step keeps them up to date
# from then on, and a configure leaves them as they are.
function(_quorbel_first_watch_depfiles folder stamp sources)
  get_property(multi_config GLOBAL PROPERTY GENERATOR_IS_MULTI_CONFIG)
  set(configurations "${CMAKE_BUILD_TYPE}")
  if(multi_config)
    set(configurations ${CMAKE_CONFIGURATION_TYPES})
  endif()
  _quorbel_watch_name("${stamp}" name)
  foreach(configuration IN LISTS configurations)
    if(NOT EXISTS "${folder}/watch-${configuration}.d")
      _quorbel_write_watch("${folder}/watch-${configuration}.d" "${name}" "${sources}" "")
    endif()
  endforeach()
endfunction()

# Wires the bump at the link of `target`, whose version sources are `sources`.
function(_quorbel_wire_at_link target sources)
  get_target_property(binary_dir ${target} BINARY_DIR)
  set(folder "${binary_dir}/quorbel/${target}")
  set(standins "")
  set(watch_stamp "${folder}/watch.stamp")
  set(index 0)
  foreach(source IN LISTS sources)
    _quorbel_standin_name("${source}" name)
    set(standin "${folder}/${index}/${name}")
    _quorbel_is_resource_script("${source}" rc)
    if(rc)
      # A resource compiler refuses a script without a resource; the step
      # compiles the real one over its object before the link.
      set(text "/* Stands in for ${source}, which the link compiles. */\nQUORBEL_STANDIN RCDATA { 0 }\n")
    else()
      set(text "/* Stands in for ${source}, which the link compiles. */\n")
    endif()
    _quorbel_write_if_changed("${standin}" "${text}")
    _quorbel_write_if_changed("${folder}/${index}/link/${name}" "#include \"${source}\"\n")
    _quorbel_copy_source_properties(${target} "${source}" "${standin}")
    set_property(SOURCE "${source}" TARGET_DIRECTORY ${target} PROPERTY HEADER_FILE_ONLY ON)
    get_target_property(source_dir ${target} SOURCE_DIR)
    set_property(GLOBAL APPEND PROPERTY _QUORBEL_MARKED_SOURCES "${source_dir}|${source}")
    set_property(SOURCE "${standin}" TARGET_DIRECTORY ${target} PROPERTY
      SKIP_UNITY_BUILD_INCLUSION ON)
    set_property(SOURCE "${standin}" TARGET_DIRECTORY ${target} APPEND PROPERTY
      OBJECT_DEPENDS "${watch_stamp}")
    list(APPEND standins "${standin}")
    math(EXPR index "${index} + 1")
  endforeach()
  target_sources(${target} PRIVATE ${standins})

  # The watch stamp: its dependencies are what the step last saw the version
  # sources read, in a dependency file that Ninja reads as it stands (the old
  # behaviour of CMP0116), since the step rewrites it.
  _quorbel_first_watch_depfiles("${folder}" "${watch_stamp}" "${sources}")
  cmake_policy(PUSH)
  cmake_policy(SET CMP0116 OLD)
  # Under Ninja relative to the top of the build tree, where Ninja reads it:
  # CMake writes the path as it stands, and would not escape a $ in the
  # build folder's name.
  set(depfile "${folder}/watch-$<CONFIG>.d")
  if(CMAKE_GENERATOR MATCHES "Ninja")
    cmake_path(RELATIVE_PATH depfile BASE_DIRECTORY "${CMAKE_BINARY_DIR}")
  endif()
  # The committed files of FROM: a new version there starts the count again.
  get_target_property(headers ${target} _QUORBEL_HEADERS)
  set(committed "")
  set(index 0)
  foreach(header IN LISTS headers)
    get_target_property(from ${target} _QUORBEL_FROM_${index})
    list(APPEND committed ${from})
    math(EXPR index "${index} + 1")
  endforeach()
  add_custom_command(OUTPUT "${watch_stamp}"
    COMMAND "${CMAKE_COMMAND}" -E touch "${watch_stamp}"
    DEPENDS ${sources} ${committed}
    DEPFILE "${depfile}"
    COMMENT "What the version sources of ${target} read has changed"
    VERBATIM)
  cmake_policy(POP)
  # Under Ninja in a target of its own: a custom command of the target itself
  # would make every object of the target wait for the libraries that it
  # links. Make builds a target's objects after those libraries anyway, and
  # there a target of its own would cost each program another make.
  if(CMAKE_GENERATOR MATCHES "Ninja")
    add_custom_target(quorbel_watch_${target} DEPENDS "${watch_stamp}")
    add_dependencies(${target} quorbel_watch_${target})
  else()
    target_sources(${target} PRIVATE "${watch_stamp}")
  endif()

  _quorbel_link_data(${target} "${folder}" "${watch_stamp}" "${sources}" "${standins}" data)
  file(GENERATE OUTPUT "${folder}/link-$<CONFIG>.txt" CONTENT "${data}" TARGET ${target})
  _quorbel_set_link_launcher(${target} "${folder}")
  _quorbel_depend_on_program(${target})
endfunction()
