# The number that QUORBEL_BUILD_NUMBER gives, for every generator:
# quorbel_bump_build() picks it over any way of bumping. A step of the
# header, made once for the project, writes the header with the committed
# version and the given number, through QuorbelBumpStep.cmake, whenever the
# number, the header or the committed file of FROM changes; the sources that
# show the version wait for it, and are compiled as every other source is.
include_guard(GLOBAL)

# The step of the header: a custom command whose stamp waits for the given
# number (a file of the configure's), the header and the committed file, and
# a custom target of it, which builds nothing once it is up to date.
function(_quorbel_given_step header from out_step out_stamp)
  _quorbel_bump_folder("${header}" folder)
  cmake_path(GET folder FILENAME name)
  set(step quorbel_given_${name})
  set(stamp "${folder}/given.stamp")
  if(NOT TARGET ${step})
    _quorbel_write_if_changed("${folder}/given.txt" "${QUORBEL_BUILD_NUMBER}\n")
    _quorbel_program(quorbel)
    if(TARGET "${quorbel}")
      set(quorbel "$<TARGET_FILE:${quorbel}>")
    endif()
    _quorbel_lock_folder(lock_folder)
    string(CONCAT data
      "header.0=${header}\n" "header.0.folder=${folder}\n" "header.0.from=${from}\n"
      "number=${QUORBEL_BUILD_NUMBER}\n" "quorbel=${quorbel}\n" "stamp=${stamp}\n"
      "lock_folder=${lock_folder}\n")
    file(GENERATE OUTPUT "${folder}/given-$<CONFIG>.txt" CONTENT "${data}")
    add_custom_command(OUTPUT "${stamp}"
      COMMAND "${CMAKE_COMMAND}" -P "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/QuorbelBumpStep.cmake"
        -- give "${folder}/given-$<CONFIG>.txt"
      DEPENDS "${folder}/given.txt" "${header}" ${from}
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
