# Builds examples/make, examples/meson or examples/autotools three times, as a
# user would, with Quorbel on PATH, and checks the version that the built
# program prints after each build: one more every time, never the build
# before's. Then the other commands that bump (`make check`, `make install`,
# `make dist`, `meson install`),
# a named goal that does not (`make hello`), a build with the bump switched
# off, which must leave the header alone, and for Autotools `make distcheck`,
# as a distribution would.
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
  # Commands that build first, and so bump.
  set(also_bumping "meson install -C build --destdir staged")
  set(not_bumping "")
elseif(SYSTEM STREQUAL "autotools")
  run_there(autoreconf -i)
  run_there(./configure)
  set(build_command make)
  set(program ./hello)
  set(unbumped_setup ./configure --disable-bump)
  set(also_bumping "make check" "make install DESTDIR=${WORK_DIR}/staged" "make dist")
  # A goal named on its own is built without BUILT_SOURCES.
  set(not_bumping "make hello")
else()
  set(build_command make)
  set(program ./hello)
  set(unbumped_setup "")
  set(build_command_unbumped make QUORBEL_BUMP=no)
  set(also_bumping "")
  set(not_bumping "make hello")
endif()

function(expect_shown version)
  run_there(${program})
  if(NOT output STREQUAL "hello, version 1,0,0,${version}\n")
    message(FATAL_ERROR "${SYSTEM}: hello printed '${output}' instead of version 1,0,0,${version}")
  endif()
endfunction()
foreach(build_number 1 2 3)
  run_there(${build_command})
  expect_shown(${build_number})
endforeach()
set(shown 3)
foreach(command IN LISTS also_bumping)
  separate_arguments(command)
  run_there(${command})
  math(EXPR shown "${shown} + 1")
  file(STRINGS "${WORK_DIR}/version.h" first LIMIT_COUNT 1)
  if(NOT first STREQUAL "#define FILEVER        1,0,0,${shown}")
    message(FATAL_ERROR "${SYSTEM}: '${command}' did not bump the header: ${first}")
  endif()
endforeach()
file(READ "${WORK_DIR}/version.h" bumped)
foreach(command IN LISTS not_bumping)
  separate_arguments(command)
  run_there(${command})
  file(READ "${WORK_DIR}/version.h" after)
  if(NOT after STREQUAL bumped)
    message(FATAL_ERROR "${SYSTEM}: '${command}' bumped the header")
  endif()
endforeach()
if(unbumped_setup)
  run_there(${unbumped_setup})
endif()
if(NOT build_command_unbumped)
  set(build_command_unbumped ${build_command})
endif()
run_there(${build_command_unbumped})
file(READ "${WORK_DIR}/version.h" after)
if(NOT after STREQUAL bumped)
  message(FATAL_ERROR "with the bump off, ${SYSTEM} changed the header")
endif()
expect_shown(${shown})
if(SYSTEM STREQUAL "autotools")
  run_there(make distcheck)
endif()
message(STATUS "${SYSTEM}: each build showed its own number, and none with the bump off")
