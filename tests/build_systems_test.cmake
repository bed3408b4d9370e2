# Builds examples/make or examples/meson three times, as a user would, with
# Quorbel on PATH, and checks the version that the built program prints after
# each build: one more every time, never the build before's.
#
#   cmake -DSYSTEM=make|meson -DEXAMPLE=<dir> -DQUORBEL=<Quorbel> -DWORK_DIR=<dir>
#         -P build_systems_test.cmake

function(run)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env "PATH=${tool_dir}:$ENV{PATH}" ${ARGN}
    WORKING_DIRECTORY "${WORK_DIR}" RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT status EQUAL 0)
    string(JOIN " " command ${ARGN})
    message(FATAL_ERROR "${command} failed (${status}):\n${out}")
  endif()
  set(output "${out}" PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE "${WORK_DIR}")
file(COPY "${EXAMPLE}/" DESTINATION "${WORK_DIR}")
cmake_path(GET QUORBEL PARENT_PATH tool_dir)

if(SYSTEM STREQUAL "meson")
  run(meson setup build)
  set(build_command ninja -C build)
  set(program build/hello)
else()
  set(build_command make)
  set(program ./hello)
endif()
foreach(build_number 1 2 3)
  run(${build_command})
  run(${program})
  if(NOT output STREQUAL "hello, version 1,0,0,${build_number}\n")
    message(FATAL_ERROR "after build ${build_number} with ${SYSTEM}, hello printed '${output}'")
  endif()
endforeach()
message(STATUS "${SYSTEM}: each build showed its own number")
