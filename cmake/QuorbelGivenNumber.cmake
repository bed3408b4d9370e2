# The number that QUORBEL_BUILD_NUMBER gives, for every generator:
# quorbel_bump_build() picks it over any way of bumping. A step of the
# header, made once for the project, writes the header with the committed
# version and the given number, through quorbel-step, whenever the number,
# the header or the committed file of FROM changes; the sources that show
# the version wait for it, and are compiled as every other source is.
include_guard(GLOBAL)

# The step of the header: a custom command whose stamp waits for the header
# and the committed file, and a custom target of it, which builds nothing
# once it is up to date. The number is in its command, which Ninja runs
# again when the command changes; make, which does not, waits for a file of
# the configure's that holds it. Under Ninja the step waits for no file of
# the build tree that no rule writes, which CMake would warn of in a project
# that still lets Ninja guess such files (CMP0058).
function(_quorbel_given_step header from out_step out_stamp)
  _quorbel_bump_folder("${header}" folder)
  cmake_path(GET folder FILENAME name)
  set(step quorbel_given_${name})
  set(stamp "${folder}/given.stamp")
  if(NOT TARGET ${step})
    _quorbel_header_data("${header}" "${from}" "${stamp}" 0 data)
    _quorbel_data_line(number "${QUORBEL_BUILD_NUMBER}" line)
    file(GENERATE OUTPUT "${folder}/given-$<CONFIG>.txt" CONTENT "${data}${line}")
    set(depends ${from})
    cmake_path(IS_PREFIX CMAKE_BINARY_DIR "${header}" in_build)
    if(NOT in_build)
      list(APPEND depends "${header}")
    endif()
    if(NOT CMAKE_GENERATOR MATCHES "Ninja")
      _quorbel_write_if_changed("${folder}/given.txt" "${QUORBEL_BUILD_NUMBER}\n")
      list(APPEND depends "${folder}/given.txt")
    endif()
    _quorbel_step_command(command)
    add_custom_command(OUTPUT "${stamp}"
      COMMAND ${command} give "${folder}/given-$<CONFIG>.txt" "${QUORBEL_BUILD_NUMBER}"
      DEPENDS ${depends}
      COMMENT "Writing build number ${QUORBEL_BUILD_NUMBER} into ${header}"
      VERBATIM)
    add_custom_target(${step} DEPENDS "${stamp}")
    _quorbel_depend_on_program(${step})
  endif()
  set(${out_step} ${step} PARENT_SCOPE)
  set(${out_stamp} "${stamp}" PARENT_SCOPE)
endfunction()

# Wires the given number into `target`: its sources that show each header,
# and its resource scripts, whose compiler tells of no header it reads, are
# compiled after that header's step, and again whenever the step writes. A
# resource shows a number in 16 bits, so a target with one takes no number
# past 65535.
function(_quorbel_wire_given target)
  get_target_property(headers ${target} _QUORBEL_HEADERS)
  _quorbel_resource_scripts(${target} resources)
  if(resources AND QUORBEL_BUILD_NUMBER GREATER 65535)
    get_target_property(call_file ${target} _QUORBEL_CALL_FILE)
    message(FATAL_ERROR "quorbel_bump_build(${target}) in ${call_file}: QUORBEL_BUILD_NUMBER is "
      "${QUORBEL_BUILD_NUMBER}, past 65535, which ${target}'s VERSIONINFO resource cannot hold "
      "in its 16 bits; give a number from 0 to 65535.")
  endif()
  set(index 0)
  foreach(header IN LISTS headers)
    get_target_property(from ${target} _QUORBEL_FROM_${index})
    _quorbel_given_step("${header}" "${from}" step stamp)
    get_target_property(sources ${target} _QUORBEL_VERSION_SOURCES_${index})
    _quorbel_wait_for_step(${target} "${sources}" ${step} "${stamp}")
    math(EXPR index "${index} + 1")
  endforeach()
endfunction()
