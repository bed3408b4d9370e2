# Builds examples/make or examples/meson three times, as a user would, with
# Quorbel on PATH, and checks the version that the built program prints after
# each build: one more every time, never the build before's.
#
#   cmake -DSYSTEM=make|meson -DEXAMPLE=<dir> -DQUORBEL=<Quorbel> -DWORK_DIR=<dir>
#         -P build_systems_test.cmake

include(${CMAKE_CURRENT_LIST_DIR}/run.cmake)

# Runs the command in the work folder, with Quorbel on PATH.
function(run_there)
  run(${CMAKE_COMMAND} -E chdir "${WORK_DIR}" ${CMAKE_COMMAND} -E env "PATH=${tool_dir}:$ENV{PATH}"
    ${ARGN})
  set(output "${output}" PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE "${WORK_DIR}")
file(COPY "${EXAMPLE}/" DESTINATION "${WORK_DIR}")
cmake_path(GET QUORBEL PARENT_PATH tool_dir)

if(SYSTEM STREQUAL "meson")
  run_there(meson setup build)
  set(build_command ninja -C build)
  set(program build/hello)
else()
  set(build_command make)
  set(program ./hello)
endif()
foreach(build_number 1 2 3)
  run_there(${build_command})
  run_there(${program})
  if(NOT output STREQUAL "hello, version 1,0,0,${build_number}\n")
    message(FATAL_ERROR "after build ${build_number} with ${SYSTEM}, hello printed '${output}'")
  endif()
endforeach()
message(STATUS "${SYSTEM}: each build showed its own number")
