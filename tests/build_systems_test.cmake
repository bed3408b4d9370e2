# Builds examples/make, examples/meson or examples/autotools three times, as a
# user would, with Quorbel on PATH, and checks the version that the built
# program prints after each build: one more every time, never the build
# before's. Then builds once with the bump switched off, which must leave the
# header alone; and for Autotools, `make distcheck`, as a distribution would.
#
#   cmake -DSYSTEM=make|meson|autotools -DEXAMPLE=<dir> -DQUORBEL=<Quorbel> -DWORK_DIR=<dir>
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
  set(unbumped_setup meson setup --wipe build -Dbump=false)
elseif(SYSTEM STREQUAL "autotools")
  run_there(autoreconf -i)
  run_there(./configure)
  set(build_command make)
  set(program ./hello)
  set(unbumped_setup ./configure --disable-bump)
else()
  set(build_command make)
  set(program ./hello)
  set(unbumped_setup "")
  set(build_command_unbumped make QUORBEL_BUMP=no)
endif()
foreach(build_number 1 2 3)
  run_there(${build_command})
  run_there(${program})
  if(NOT output STREQUAL "hello, version 1,0,0,${build_number}\n")
    message(FATAL_ERROR "after build ${build_number} with ${SYSTEM}, hello printed '${output}'")
  endif()
endforeach()
file(READ "${WORK_DIR}/version.h" bumped)
if(unbumped_setup)
  run_there(${unbumped_setup})
endif()
if(NOT build_command_unbumped)
  set(build_command_unbumped ${build_command})
endif()
run_there(${build_command_unbumped})
file(READ "${WORK_DIR}/version.h" after)
run_there(${program})
if(NOT after STREQUAL bumped OR NOT output STREQUAL "hello, version 1,0,0,3\n")
  message(FATAL_ERROR "with the bump off, ${SYSTEM} changed the header or showed '${output}'")
endif()
if(SYSTEM STREQUAL "autotools")
  run_there(make distcheck)
endif()
message(STATUS "${SYSTEM}: each build showed its own number, and none with the bump off")
