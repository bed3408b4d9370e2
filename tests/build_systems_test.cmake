# Builds examples/make, examples/meson or examples/autotools as a user would,
# with Quorbel on PATH, and checks what each build did: the first one bumps
# and the program shows it; one with nothing changed does nothing; a change
# to main.c bumps once, whichever command builds the program; the program
# never shows another number than its own link's. Then the bump switched
# off, which leaves the header alone and shows a header edited by hand, and
# for Autotools `make distcheck`, as a distribution would, after an
# `autoreconf -i` that warns of nothing. The Meson recipe also works from a
# subfolder's meson.build, in a project that declares an old meson_version,
# without a warning, with a Quorbel named by its option, which fails the
# setup where it names none, for two programs of one folder, and whatever
# files a run of Quorbel by hand left in the source folder; with the bump on,
# a header edited by hand is bumped from in the next build.
#
#   cmake -DSYSTEM=make|meson|autotools -DEXAMPLE=<dir> -DQUORBEL=<Quorbel> -DWORK_DIR=<dir>
#         -P build_systems_test.cmake

include(${CMAKE_CURRENT_LIST_DIR}/run.cmake)

# Runs the command in `folder`, with Quorbel on PATH.
function(run_in folder)
  run(${CMAKE_COMMAND} -E chdir "${folder}" ${CMAKE_COMMAND} -E env "PATH=${tool_dir}:$ENV{PATH}"
    ${ARGN})
  set(output "${output}" PARENT_SCOPE)
endfunction()

function(expect_header version)
  file(STRINGS "${project}/version.h" first LIMIT_COUNT 1)
  if(NOT first STREQUAL "#define FILEVER        1,0,0,${version}")
    message(FATAL_ERROR "${SYSTEM}: the header holds '${first}' instead of 1,0,0,${version}")
  endif()
endfunction()

function(expect_shown version)
  run_in("${project}" ${program})
  if(NOT output STREQUAL "hello, version 1,0,0,${version}\n")
    message(FATAL_ERROR "${SYSTEM}: hello printed '${output}' instead of version 1,0,0,${version}")
  endif()
  expect_header(${version})
endfunction()

# A build with nothing changed: nothing compiled, linked or bumped.
function(expect_nothing_done)
  file(TIMESTAMP "${project}/version.h" header_before "%s%f")
  run_in("${project}" ${build_command})
  if(output MATCHES "(Quorbel|Generating|Compiling|Linking|[^a-z]cc |gcc )[^\n]*")
    message(FATAL_ERROR "${SYSTEM}: a build with nothing changed ran '${CMAKE_MATCH_0}':\n${output}")
  endif()
  file(TIMESTAMP "${project}/version.h" header_after "%s%f")
  if(NOT header_after STREQUAL header_before)
    message(FATAL_ERROR "${SYSTEM}: a build with nothing changed wrote the header")
  endif()
endfunction()

function(change_main)
  file(APPEND "${project}/main.c" "/* changed */\n")
endfunction()

file(REMOVE_RECURSE "${WORK_DIR}")
set(project "${WORK_DIR}/project")
file(COPY "${EXAMPLE}/" DESTINATION "${project}")
cmake_path(GET QUORBEL PARENT_PATH tool_dir)

set(program ./hello)
set(build_command make)
if(SYSTEM STREQUAL "meson")
  run_in("${project}" meson setup build)
  set(build_command ninja -C build)
  set(program build/hello)
  set(bump_off meson configure build -Dbump=false)
  set(bump_on meson configure build -Dbump=true)
  # Other commands that build, and so bump when the program links again.
  set(also_bumping "meson install -C build --destdir staged")
  set(not_bumping "")
elseif(SYSTEM STREQUAL "autotools")
  run_in("${project}" autoreconf -i)
  if(output MATCHES "[^\n]*warning[^\n]*")
    message(FATAL_ERROR "autotools: autoreconf -i warned '${CMAKE_MATCH_0}':\n${output}")
  endif()
  run_in("${project}" ./configure)
  set(bump_off ./configure --disable-bump)
  set(bump_on ./configure)
  set(also_bumping "make check" "make install DESTDIR=${WORK_DIR}/staged" "make hello")
  # What builds no program.
  set(not_bumping "make dist")
else()
  set(bump_off "")
  set(also_bumping "make hello")
  set(not_bumping "")
endif()

run_in("${project}" ${build_command})
expect_shown(1)
expect_nothing_done()
change_main()
run_in("${project}" ${build_command})
expect_shown(2)
expect_nothing_done()
set(shown 2)
foreach(command IN LISTS also_bumping)
  separate_arguments(command)
  change_main()
  run_in("${project}" ${command})
  math(EXPR shown "${shown} + 1")
  expect_shown(${shown})
endforeach()
foreach(command IN LISTS not_bumping)
  separate_arguments(command)
  change_main()
  run_in("${project}" ${command})
  expect_header(${shown})
endforeach()

# The bump off: a change bumps nothing, and a header edited by hand is shown.
if(bump_off)
  run_in("${project}" ${bump_off})
  set(build_unbumped ${build_command})
else()
  set(build_unbumped make QUORBEL_BUMP=no)
endif()
change_main()
run_in("${project}" ${build_unbumped})
expect_shown(${shown})
file(READ "${project}/version.h" header)
math(EXPR edited "${shown} + 10")
string(REPLACE "1,0,0,${shown}" "1,0,0,${edited}" header "${header}")
file(WRITE "${project}/version.h" "${header}")
run_in("${project}" ${build_unbumped})
expect_shown(${edited})
# And on again: the next build that links bumps from there.
if(bump_off)
  run_in("${project}" ${bump_on})
endif()
change_main()
run_in("${project}" ${build_command})
math(EXPR shown "${edited} + 1")
expect_shown(${shown})
expect_nothing_done()

if(SYSTEM STREQUAL "autotools")
  run_in("${project}" make distcheck)
endif()

# Meson's option quorbel: a path that holds no Quorbel fails at setup and
# says so; the Quorbel it names bumps in a shell whose PATH has none.
if(SYSTEM STREQUAL "meson")
  set(named "${WORK_DIR}/named")
  file(COPY "${EXAMPLE}/" DESTINATION "${named}")
  execute_process(COMMAND meson setup wrong -Dquorbel=/nowhere/Quorbel WORKING_DIRECTORY "${named}"
    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(status EQUAL 0 OR NOT out MATCHES "Program '/nowhere/Quorbel' not found")
    message(FATAL_ERROR "meson: a wrong Quorbel did not fail the setup with its name:\n${out}")
  endif()
  run(${CMAKE_COMMAND} -E chdir "${named}" ${CMAKE_COMMAND} -E env PATH=/usr/bin:/bin
    meson setup build "-Dquorbel=${QUORBEL}")
  run(${CMAKE_COMMAND} -E chdir "${named}" ${CMAKE_COMMAND} -E env PATH=/usr/bin:/bin
    ninja -C build)
  set(project "${named}")
  expect_shown(1)
endif()

# The Meson recipe in a subfolder's meson.build, in a project that declares
# the oldest meson_version of all whose features it uses: no warning, and the
# bump works there as at the top.
if(SYSTEM STREQUAL "meson")
  set(outer "${WORK_DIR}/outer")
  file(COPY "${EXAMPLE}/" DESTINATION "${outer}/tool")
  file(RENAME "${outer}/tool/meson_options.txt" "${outer}/meson_options.txt")
  file(READ "${outer}/tool/meson.build" recipe)
  string(REGEX REPLACE "\nproject\\([^\n]*\\)\n" "\n" recipe "${recipe}")
  file(WRITE "${outer}/tool/meson.build" "${recipe}")
  file(WRITE "${outer}/meson.build" "project('outer', 'c', meson_version: '>=0.30')\nsubdir('tool')\n")
  run_in("${outer}" meson setup build)
  if(output MATCHES "WARNING[^\n]*")
    message(FATAL_ERROR "meson: the recipe in a subfolder warned '${CMAKE_MATCH_0}':\n${output}")
  endif()
  set(project "${outer}/tool")
  set(program ../build/tool/hello)
  set(build_command ninja -C ../build)
  run_in("${outer}" ninja -C build)
  expect_shown(1)
  expect_nothing_done()
  change_main()
  run_in("${outer}" ninja -C build)
  expect_shown(2)
endif()
# The Meson recipe with the bump on: a header edited by hand is where the
# next build bumps from, and files that a run of Quorbel by hand left in the
# source folder (its tmpfile.txt, a header of the output's name) change
# nothing. Then two programs of one folder, each with its header.
if(SYSTEM STREQUAL "meson")
  set(project "${WORK_DIR}/project")
  set(program build/hello)
  set(build_command ninja -C build)
  file(READ "${project}/version.h" header)
  string(REGEX REPLACE "1,0,0,[0-9]+" "3,0,0,0" header "${header}")
  file(WRITE "${project}/version.h" "${header}")
  run_in("${project}" ${build_command})
  run_in("${project}" ${program})
  if(NOT output STREQUAL "hello, version 3,0,0,1\n")
    message(FATAL_ERROR "meson: after an edit to 3,0,0,0 hello printed '${output}'")
  endif()
  file(COPY_FILE "${project}/build/hello_version.h" "${project}/tmpfile.txt")
  file(COPY_FILE "${project}/build/hello_version.h" "${project}/hello_version.h")
  change_main()
  run_in("${project}" ${build_command})
  run_in("${project}" ${program})
  if(NOT output STREQUAL "hello, version 3,0,0,2\n")
    message(FATAL_ERROR "meson: with files of Quorbel's in the source folder hello printed '${output}'")
  endif()

  set(project "${WORK_DIR}/two")
  file(COPY "${EXAMPLE}/" DESTINATION "${project}")
  file(READ "${project}/meson.build" recipe)
  string(REGEX MATCH "\nhello_code = .*" program_part "${recipe}")
  string(REPLACE "hello" "tool" tool_part "${program_part}")
  string(REPLACE "'version.h'" "'tool.h'" tool_part "${tool_part}")
  string(REPLACE "'shown_version.c'" "'tool_shown.c'" tool_part "${tool_part}")
  file(WRITE "${project}/meson.build" "${recipe}${tool_part}")
  file(READ "${project}/shown_version.c" shown)
  string(REPLACE "hello_version.h" "tool_version.h" shown "${shown}")
  file(WRITE "${project}/tool_shown.c" "${shown}")
  file(COPY_FILE "${project}/version.h" "${project}/tool.h")
  run_in("${project}" meson setup build)
  run_in("${project}" ninja -C build)
  foreach(binary hello tool)
    run_in("${project}" build/${binary})
    if(NOT output STREQUAL "hello, version 1,0,0,1\n")
      message(FATAL_ERROR "meson: ${binary} of two programs printed '${output}'")
    endif()
  endforeach()
endif()
message(STATUS "${SYSTEM}: each link showed its own number, a build with nothing changed did nothing")
