# The bump on every build, for EVERY_BUILD and for the ways of building
# that take no link launcher (Visual Studio, Xcode, a Windows host, an MSVC
# compiler): quorbel_bump_build() picks it. A custom target of the header,
# always out of date, bumps it through quorbel-step; the sources that show
# the version wait for its stamp, so they are compiled again after each
# bump, and the target links again.
include_guard(GLOBAL)

# The bump step of the header, made once for the project: a custom target,
# which a build always runs.
function(_quorbel_every_build_step header from out_step out_stamp)
  _quorbel_bump_folder("${header}" folder)
  cmake_path(GET folder FILENAME name)
  set(step quorbel_bump_${name})
  set(stamp "${folder}/bumped.stamp")
  if(NOT TARGET ${step})
    _quorbel_header_data("${header}" "${from}" "${stamp}"
      "$<TARGET_PROPERTY:${step},_QUORBEL_RESOURCES>" data)
    file(GENERATE OUTPUT "${folder}/now-$<CONFIG>.txt" CONTENT "${data}")
    file(MAKE_DIRECTORY "${folder}")
    _quorbel_step_command(command)
    add_custom_target(${step}
      COMMAND ${command} now "${folder}/now-$<CONFIG>.txt"
      BYPRODUCTS "${stamp}"
      COMMENT "Raising the build number in ${header}"
      VERBATIM)
    set_property(TARGET ${step} PROPERTY _QUORBEL_RESOURCES 0)
    _quorbel_depend_on_program(${step})
  endif()
  set(${out_step} ${step} PARENT_SCOPE)
  set(${out_stamp} "${stamp}" PARENT_SCOPE)
endfunction()

# Wires the bump on every build of `target`: its sources that show each
# header wait for that header's bump. Without SOURCES, they are all of its
# sources.
function(_quorbel_wire_every_build target)
  get_target_property(headers ${target} _QUORBEL_HEADERS)
  _quorbel_resource_scripts(${target} resources)
  set(index 0)
  foreach(header IN LISTS headers)
    get_target_property(from ${target} _QUORBEL_FROM_${index})
    _quorbel_every_build_step("${header}" "${from}" step stamp)
    get_target_property(sources ${target} _QUORBEL_VERSION_SOURCES_${index})
    _quorbel_wait_for_step(${target} "${sources}" ${step} "${stamp}")
    if(resources)
      set_property(TARGET ${step} PROPERTY _QUORBEL_RESOURCES 1)
    endif()
    math(EXPR index "${index} + 1")
  endforeach()
endfunction()
