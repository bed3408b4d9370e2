# Builds a project that uses quorbel_bump_build() as a user would, several
# times over, and checks what each build did to the header and the programs.
#
#   cmake -DCASE=<case> -DGENERATOR=<generator> -DCXX=<compiler>
#         -DQUORBEL_SOURCE_DIR=<dir> -DQUORBEL_BUILD_DIR=<dir> -DWORK_DIR=<dir>
#         [-DMINGW_TOOLCHAIN=<file> -DWINDRES=<windres>] -P package_test.cmake
#
# The cases:
#   example       examples/hello with an installed Quorbel (find_package)
#   two_targets   two programs bumping their own headers in one parallel build
#   shared_source three programs of one folder that show one header through one
#                 source that each of them compiles
#   follows_link  a build with nothing changed runs nothing; a changed source,
#                 library or version source bumps once; a source that does not
#                 compile bumps nothing; a header edited by hand is shown
#   every_build   EVERY_BUILD bumps on every build
#   clean         clean and --clean-first keep the header; the next build bumps
#   rebuild       a change recompiles only the sources that show the version
#   shared_header two targets on one header: one number per build, and what
#                 several goals and several configurations show
#   mingw_resource a MinGW cross build whose .exe carries the header's version
#   sanitizer     Quorbel as a subdirectory of a build with -fsanitize=address
#   bump_off      QUORBEL_BUMP=OFF: no bump, no change to the header
#   refused_headers  headers that Quorbel cannot own are refused at configure
#   bump_off_checks  with QUORBEL_BUMP=OFF the header must be whole
#   fetch         examples/hello with Quorbel from FetchContent, as its README shows
#   sources       SOURCES entries that are not the target's, and sources that
#                 include the header but are not compiled after the bump, are
#                 refused; a target that is never linked is refused
#   old_policies  a project whose cmake_minimum_required() is 3.0 uses the
#                 installed package without a warning from it

include(${CMAKE_CURRENT_LIST_DIR}/../run.cmake)

function(header_text version out_var)
  set(${out_var}
    "#define FILEVER        ${version}\n#define PRODUCTVER     ${version}\n#define STRFILEVER     \"${version}\\0\"\n#define STRPRODUCTVER  \"${version}\\0\"\n\n"
    PARENT_SCOPE)
endfunction()

function(expect_header path version)
  file(READ "${path}" actual)
  header_text("${version}" expected)
  if(NOT actual STREQUAL expected)
    message(FATAL_ERROR "${path} holds\n${actual}\ninstead of\n${expected}")
  endif()
endfunction()

# The program prints the version it was built with.
function(expect_prints program expected)
  run("${program}")
  if(NOT output STREQUAL "${expected}\n")
    message(FATAL_ERROR "${program} printed '${output}' instead of '${expected}'")
  endif()
endfunction()

function(build)
  run(${CMAKE_COMMAND} --build "${build}" --parallel 8 ${ARGN})
  set(output "${output}" PARENT_SCOPE)
endfunction()

# A build that finds nothing to do: it compiles, links and bumps nothing, and
# the header and the programs stay as they were.
function(expect_nothing_done)
  set(files "${source}/version.h" ${ARGN})
  foreach(file IN LISTS files)
    file(TIMESTAMP "${file}" before_${file} "%s%f")
  endforeach()
  file(READ "${source}/version.h" header_before)
  build()
  if(output MATCHES "(Building|Linking|Raising|Generating)[^\n]*")
    message(FATAL_ERROR "a build with nothing changed ran '${CMAKE_MATCH_0}':\n${output}")
  endif()
  if(GENERATOR MATCHES "Ninja" AND NOT output MATCHES "no work to do")
    message(FATAL_ERROR "Ninja found work in a build with nothing changed:\n${output}")
  endif()
  file(READ "${source}/version.h" header_after)
  if(NOT header_after STREQUAL header_before)
    message(FATAL_ERROR "a build with nothing changed changed the header")
  endif()
  foreach(file IN LISTS files)
    file(TIMESTAMP "${file}" after "%s%f")
    if(NOT after STREQUAL before_${file})
      message(FATAL_ERROR "a build with nothing changed wrote ${file}")
    endif()
  endforeach()
endfunction()

# A change to a file of the project, as an editor saves it.
function(change file)
  file(APPEND "${file}" "// changed\n")
endfunction()

# Configures the checks project afresh with the arguments; `outcome` is
# "fails" or "passes", and the output, its white space made single spaces
# (CMake reflows its messages), must match `expected`. Sets `flat`.
function(configure_checks outcome expected)
  file(REMOVE_RECURSE "${build}")
  execute_process(COMMAND ${configure} "-DQUORBEL_SOURCE_DIR=${QUORBEL_SOURCE_DIR}" ${ARGN}
    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
  string(REGEX REPLACE "[ \n]+" " " out_flat "${out}")
  if((outcome STREQUAL "fails") EQUAL (status EQUAL 0) OR NOT out_flat MATCHES "${expected}")
    message(FATAL_ERROR "configuring with ${ARGN} should have ${outcome}, with '${expected}':\n${out}")
  endif()
  set(flat "${out_flat}" PARENT_SCOPE)
endfunction()

# The checks project's header, written byte for byte from printf's format.
function(write_header format)
  execute_process(COMMAND printf "${format}" OUTPUT_FILE "${source}/version.h"
    RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "cannot write the header '${format}'")
  endif()
endfunction()

# The modification times of the object files under the build tree, as
# variables mtime_<name> in the caller.
function(object_times prefix)
  file(GLOB_RECURSE objects "${build}/CMakeFiles/*.o" "${build}/CMakeFiles/*.obj")
  foreach(object IN LISTS objects)
    cmake_path(GET object FILENAME name)
    file(TIMESTAMP "${object}" time "%s%f")
    set(${prefix}_${name} "${time}" PARENT_SCOPE)
  endforeach()
endfunction()

file(REMOVE_RECURSE "${WORK_DIR}")
set(source "${WORK_DIR}/source")
# A folder name with "]]" in it, which would end a bracket argument, and a
# space: the function's paths are data, never code.
if(CASE STREQUAL "sources")
  set(source "${WORK_DIR}/source]] [[x")
endif()
# The source folder as a regular expression matches it.
string(REGEX REPLACE "([][+.*()^$?|\\])" "\\\\\\1" source_re "${source}")
set(build "${WORK_DIR}/build")
set(configure ${CMAKE_COMMAND} -S "${source}" -B "${build}" -G "${GENERATOR}")
if(NOT CASE STREQUAL "mingw_resource")
  list(APPEND configure -DCMAKE_CXX_COMPILER=${CXX})
endif()
if(GENERATOR STREQUAL "Ninja Multi-Config")
  set(config_dir "Debug/")
else()
  set(config_dir "")
endif()
set(app "${build}/${config_dir}app")
set(installer "${build}/${config_dir}installer")

if(CASE MATCHES "^(refused_headers|bump_off_checks|sources)$")
  file(COPY "${CMAKE_CURRENT_LIST_DIR}/checks/" DESTINATION "${source}")
  set(why "Quorbel rewrites the whole of ${source}/version.h as the five lines it writes, so the version must live in a header of its own")
  set(five "#define FILEVER        1,0,0,0\\n#define PRODUCTVER     1,0,0,0\\n#define STRFILEVER     \"1,0,0,0\\\\0\"\\n#define STRPRODUCTVER  \"1,0,0,0\\\\0\"\\n\\n")
endif()

if(CASE STREQUAL "example")
  set(prefix "${WORK_DIR}/prefix")
  run(${CMAKE_COMMAND} --install "${QUORBEL_BUILD_DIR}" --prefix "${prefix}")
  file(COPY "${QUORBEL_SOURCE_DIR}/examples/hello/" DESTINATION "${source}")
  run(${configure} "-DCMAKE_PREFIX_PATH=${prefix}")
  build()
  expect_prints("${build}/hello" "hello, version 1,0,0,1")
  expect_nothing_done("${build}/hello")
  change("${source}/main.cpp")
  build()
  expect_prints("${build}/hello" "hello, version 1,0,0,2")
  expect_header("${source}/version.h" "1,0,0,2")
  # Installing builds nothing, and bumps nothing.
  run(${CMAKE_COMMAND} --install "${build}" --prefix "${WORK_DIR}/installed")
  expect_header("${source}/version.h" "1,0,0,2")

  # A header that Quorbel refuses fails the build that bumps, and says why.
  file(WRITE "${source}/version.h" "#pragma once\n")
  change("${source}/main.cpp")
  execute_process(COMMAND ${CMAKE_COMMAND} --build "${build}"
    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(status EQUAL 0 OR NOT out MATCHES "No version found in the first line of [^\n]*version[.]h")
    message(FATAL_ERROR "a refused bump did not fail the build with its message:\n${out}")
  endif()

  # A header that is not there is a configure error with a command that
  # starts it exactly.
  file(REMOVE "${source}/version.h")
  execute_process(COMMAND ${configure} "-DCMAKE_PREFIX_PATH=${prefix}"
    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(status EQUAL 0 OR NOT out MATCHES "version[.]h[ \n]+does[ \n]+not[ \n]+exist.*\n +cp ([^ ]+) ([^ \n]+)\n")
    message(FATAL_ERROR "a missing header did not fail the configure with its message:\n${out}")
  endif()
  execute_process(COMMAND cp ${CMAKE_MATCH_1} ${CMAKE_MATCH_2})
  expect_header("${source}/version.h" "1,0,0,0")
elseif(CASE STREQUAL "refused_headers")
  # What the first build would lose, or could not read, named with its line.
  foreach(refused IN ITEMS
      "/* Copyright 2026 Acme Corp. All rights reserved. */\\n#define APP_NAME 1\\n|first line of this one holds no version that Quorbel can read: /\\* Copyright 2026 Acme Corp"
      "#define FILEVER\\t1,0,0,0\\n|holds no version that Quorbel can read \\(a tab is no separator: Quorbel splits the line at commas and spaces\\)"
      "#define FILEVER 1,0,0,x\\n|holds no version that Quorbel can read"
      "#define FILEVER 1,0,0,0\\n#pragma once\\n|the first build would drop line 2 of this one: #pragma once"
      "#define FILEVER 1,0,0,0\\n\\n#define PRODUCTVER 1,0,0,0\\n// keep this\\n|drop line 4 of this one: // keep this"
      "#define FILEVER 1,0,0,0\\n#define STRFILEVER<semicolon> x\\n|drop line 2 of this one: #define STRFILEVER<semicolon> x"
      "#define FILEVER 1,0,0,0\\n// C:\\\\src\\\\new\\n|drop line 2 of this one: // C:.src.new"
      "#define FILEVER 1,0,0,0\\n\\0\\n|holds a NUL byte")
    # A semicolon would split the list: it stands here as <semicolon>.
    string(REGEX MATCH "^([^|]*)[|](.*)$" refused "${refused}")
    string(REPLACE "<semicolon>" ";" content "${CMAKE_MATCH_1}")
    string(REPLACE "<semicolon>" ";" expected "${CMAKE_MATCH_2}")
    write_header("${content}")
    configure_checks(fails "${why}; .*${expected}.* Start one from [^ ]+/quorbel_bump/starter/version.h")
  endforeach()
  # Headers Quorbel can own: the one starter line, one checked out with CR
  # LF, and the five lines in any order.
  foreach(good IN ITEMS "#define FILEVER        1,0,0,0\\n"
      "#define FILEVER        1,0,0,0\\r\\n#define PRODUCTVER     1,0,0,0\\r\\n\\r\\n"
      "#define FILEVER 1,0,0,0\\n#define STRPRODUCTVER  \"1\\\\0\"\\n\\n#define PRODUCTVER 1\\n")
    write_header("${good}")
    configure_checks(passes "Generating done")
  endforeach()
  write_header("${five}")
  configure_checks(fails "the header ${source}/lib is a directory" -DCHECK_HEADER=lib)
elseif(CASE STREQUAL "bump_off_checks")
  write_header("#define FILEVER        1,0,0,0\\n")
  configure_checks(fails "with QUORBEL_BUMP off nothing writes ${source}/version.h, and it does not define PRODUCTVER" -DQUORBEL_BUMP=OFF)
  write_header("#ifndef VERSION_H\\n")
  configure_checks(fails "${why}; the first line of this one holds no version" -DQUORBEL_BUMP=OFF)
  file(REMOVE "${source}/version.h")
  configure_checks(fails "the header ${source}/version.h does not exist" -DQUORBEL_BUMP=OFF)
  write_header("${five}")
  configure_checks(passes "Generating done" -DQUORBEL_BUMP=OFF)
elseif(CASE STREQUAL "sources")
  set(header_re "${source_re}/version[.]h")
  configure_checks(fails "quorbel_bump_build\\(app\\): ${source_re}/shown_versoin.cpp, named in SOURCES, is not a source of app" -DCHECK_SOURCES=shown_versoin.cpp)
  configure_checks(passes "CMake Warning.*shown_versoin.cpp, named in SOURCES, is not a source of app.*generator expressions" -DCHECK_SOURCES=shown_version.cpp,also_shown.cpp,shown_versoin.cpp -DWITH_GENERATOR_EXPRESSION=ON)
  # A source that includes the header, directly or through a source it
  # includes, and is compiled before the bump.
  configure_checks(fails "${source_re}/also_shown.cpp includes ${header_re}[;] it is a source of app that is not in SOURCES" -DCHECK_SOURCES=shown_version.cpp)
  if(flat MATCHES "other.cpp")
    message(FATAL_ERROR "lib/other.cpp, which includes another version.h, was refused:\n${flat}")
  endif()
  configure_checks(fails "${source_re}/regress.cpp includes ${source_re}/also_shown.cpp, which includes ${header_re}[;] it is a source of regress, which does not bump" -DWITH_REGRESS=ON)
  # EVERY_BUILD warns of it, as before.
  configure_checks(passes "CMake Warning.*${source_re}/also_shown.cpp includes ${header_re} but is not in SOURCES" -DCHECK_EVERY_BUILD=ON -DCHECK_SOURCES=shown_version.cpp)
  # What is never linked, and a call away from the target, are refused.
  configure_checks(fails "app is a static library, which is never linked itself" -DCHECK_STATIC=ON)
  configure_checks(fails "call it in the CMakeLists.txt that defines app" -DCALL_ELSEWHERE=ON)
  # Without SOURCES, the sources that include the header show the version.
  configure_checks(passes "Generating done" -DCHECK_SOURCES=)
  build()
  expect_prints("${build}/${config_dir}app" "1,0,0,1 1,0,0,1")
  # Named as they should be: no warning, and both show each link's number.
  configure_checks(passes "Generating done")
  if(flat MATCHES "Warning")
    message(FATAL_ERROR "a warning where SOURCES names every source that shows the version:\n${flat}")
  endif()
  build()
  expect_prints("${build}/${config_dir}app" "1,0,0,2 1,0,0,2")
  change("${source}/main.cpp")
  build()
  expect_prints("${build}/${config_dir}app" "1,0,0,3 1,0,0,3")
  # An includer that only the compiler sees: make's bump reads its
  # dependency file and stops the build, naming it, rather than bump on
  # every build for ever. (Ninja keeps dependencies in its own log, which no
  # step of a running build can read safely.)
  if(GENERATOR MATCHES "Makefiles")
    configure_checks(passes "Generating done" -DWITH_HIDDEN=ON)
    execute_process(COMMAND ${CMAKE_COMMAND} --build "${build}"
      RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
    string(REGEX REPLACE "[ \n]+" " " out_flat "${out}")
    if(status EQUAL 0 OR NOT out_flat MATCHES "these sources include ${header_re}, as the compiler reports, but are compiled before its bump: ${source_re}/hidden.cpp")
      message(FATAL_ERROR "a hidden includer did not stop the build with its name:\n${out}")
    endif()
  endif()
elseif(CASE STREQUAL "fetch")
  # The FetchContent lines that examples/hello's README shows, against a
  # file:// clone of this source tree, whose branch main is the GIT_TAG.
  execute_process(COMMAND git -C "${QUORBEL_SOURCE_DIR}" rev-parse --verify --quiet main
    RESULT_VARIABLE status OUTPUT_QUIET ERROR_QUIET)
  if(NOT status EQUAL 0)
    message(STATUS "SKIP: ${QUORBEL_SOURCE_DIR} is no git clone with a branch main")
    return()
  endif()
  file(COPY "${QUORBEL_SOURCE_DIR}/examples/hello/" DESTINATION "${source}")
  file(READ "${CMAKE_CURRENT_LIST_DIR}/fetch/fetch.cmake" fetch)
  string(REGEX REPLACE "GIT_REPOSITORY [^ ]+" "GIT_REPOSITORY file://${QUORBEL_SOURCE_DIR}" fetch
    "${fetch}")
  file(READ "${source}/CMakeLists.txt" lists)
  string(REPLACE "find_package(Quorbel 1 REQUIRED)" "${fetch}" lists "${lists}")
  file(WRITE "${source}/CMakeLists.txt" "${lists}")
  run(${configure})
  build()
  expect_prints("${build}/hello" "hello, version 1,0,0,1")
elseif(CASE STREQUAL "old_policies")
  # examples/hello as a project that still says CMake 3.0: the package runs
  # under the policies it was written for, and says nothing of them.
  set(prefix "${WORK_DIR}/prefix")
  run(${CMAKE_COMMAND} --install "${QUORBEL_BUILD_DIR}" --prefix "${prefix}")
  file(COPY "${QUORBEL_SOURCE_DIR}/examples/hello/" DESTINATION "${source}")
  file(READ "${source}/CMakeLists.txt" lists)
  string(REGEX REPLACE "cmake_minimum_required\\(VERSION [0-9.]+\\)"
    "cmake_minimum_required(VERSION 3.0)" lists "${lists}")
  file(WRITE "${source}/CMakeLists.txt" "${lists}")
  run(${configure} "-DCMAKE_PREFIX_PATH=${prefix}")
  string(REGEX MATCH "[^\n]*(Warning|Error)[^\n]*[Qq]uorbel[^\n]*|[^\n]*CMP0[0-9]+[^\n]*" warned
    "${output}")
  if(warned)
    message(FATAL_ERROR "a project that needs CMake 3.0 got '${warned}':\n${output}")
  endif()
  build()
  expect_prints("${build}/hello" "hello, version 1,0,0,1")
  expect_nothing_done("${build}/hello")
elseif(CASE STREQUAL "shared_source")
  # Make keeps a source's dependencies per folder, and each program's own
  # bump: each program compiles the shared source after its own. After the
  # first build, whose bumps each show their own number under make, every
  # program shows the header's number and a build with nothing changed does
  # nothing.
  file(COPY "${CMAKE_CURRENT_LIST_DIR}/shared_source/" DESTINATION "${source}")
  run(${configure} "-DQUORBEL_SOURCE_DIR=${QUORBEL_SOURCE_DIR}")
  foreach(round 1 2)
    build()
  endforeach()
  set(programs "${build}/${config_dir}one" "${build}/${config_dir}two" "${build}/${config_dir}three")
  file(STRINGS "${source}/version.h" first LIMIT_COUNT 1)
  string(REGEX REPLACE ".* " "" shown "${first}")
  foreach(program IN LISTS programs)
    expect_prints("${program}" "${shown}")
  endforeach()
  expect_nothing_done(${programs})
  change("${source}/two.cpp")
  build()
  file(STRINGS "${source}/version.h" first LIMIT_COUNT 1)
  string(REGEX REPLACE ".* " "" bumped "${first}")
  string(REGEX REPLACE ".*," "" number "${shown}")
  math(EXPR next "${number} + 1")
  if(NOT bumped STREQUAL "1,0,0,${next}")
    message(FATAL_ERROR "a change to two.cpp took the header from ${shown} to ${bumped}")
  endif()
  expect_prints("${build}/${config_dir}two" "${bumped}")
elseif(CASE STREQUAL "two_targets")
  file(COPY "${CMAKE_CURRENT_LIST_DIR}/two_targets/" DESTINATION "${source}")
  run(${configure} "-DQUORBEL_SOURCE_DIR=${QUORBEL_SOURCE_DIR}")
  build()
  expect_header("${source}/alpha/version.h" "1,0,0,1")
  expect_header("${source}/beta/version.h" "2,5,0,100")
  # Each header's bump has a folder of its own, with its own tmpfile.txt.
  file(GLOB steps "${build}/quorbel_bump/version_h_*/tmpfile.txt")
  list(LENGTH steps count)
  if(NOT count EQUAL 2)
    message(FATAL_ERROR "${count} bump folders instead of one per header")
  endif()
  # A change to one program bumps its header alone.
  change("${source}/alpha/main.cpp")
  build()
  expect_header("${source}/alpha/version.h" "1,0,0,2")
  expect_header("${source}/beta/version.h" "2,5,0,100")
  expect_prints("${build}/${config_dir}alpha" "1,0,0,2")
  expect_prints("${build}/${config_dir}beta" "2,5,0,100")
else()
  # The cases of the consumer project: app, whose shown_version.cpp alone
  # includes the header, and installer, which bumps the same header; both
  # link the shared library common.
  file(COPY "${CMAKE_CURRENT_LIST_DIR}/consumer/" DESTINATION "${source}")
  set(header "${source}/version.h")
  set(subdirectory "-DQUORBEL_SOURCE_DIR=${QUORBEL_SOURCE_DIR}")

  # Both programs show `build_number`, as the header holds it.
  function(expect_both build_number)
    expect_header("${header}" "1,0,0,${build_number}")
    expect_prints("${app}" "1,0,0,${build_number}")
    expect_prints("${installer}" "1,0,0,${build_number}")
  endfunction()

  if(CASE STREQUAL "follows_link")
    run(${configure} ${subdirectory})
    build()
    expect_both(1)
    expect_nothing_done("${app}" "${installer}")
    # A changed source, and a changed library that both link: one bump each.
    change("${source}/other.cpp")
    build()
    expect_both(2)
    expect_nothing_done("${app}" "${installer}")
    change("${source}/common.cpp")
    build()
    expect_both(3)
    # A source that does not compile uses up no number; the build after the
    # fix takes the next one.
    file(READ "${source}/other.cpp" good)
    file(APPEND "${source}/other.cpp" "this is not C++\n")
    execute_process(COMMAND ${CMAKE_COMMAND} --build "${build}" RESULT_VARIABLE status
      OUTPUT_QUIET ERROR_QUIET)
    if(status EQUAL 0)
      message(FATAL_ERROR "a build with a source that does not compile succeeded")
    endif()
    expect_header("${header}" "1,0,0,3")
    file(WRITE "${source}/other.cpp" "${good}")
    build()
    expect_both(4)
    # A change to what shows the version links again, so it bumps too.
    change("${source}/shown_version.cpp")
    build()
    expect_both(5)
    # A header edited by hand is shown as it stands, without a bump.
    header_text("1,0,0,9" edited)
    file(WRITE "${header}" "${edited}")
    build()
    expect_both(9)
    expect_nothing_done("${app}" "${installer}")
  elseif(CASE STREQUAL "every_build")
    run(${configure} ${subdirectory} -DCONSUMER_EVERY_BUILD=ON)
    foreach(build_number 1 2 3)
      build()
      expect_both(${build_number})
    endforeach()
  elseif(CASE STREQUAL "clean")
    run(${configure} ${subdirectory})
    build()
    build(--target clean)
    expect_header("${header}" "1,0,0,1")
    build()
    expect_prints("${app}" "1,0,0,2")
    build(--clean-first)
    expect_header("${header}" "1,0,0,3")
    expect_prints("${app}" "1,0,0,3")
  elseif(CASE STREQUAL "rebuild")
    run(${configure} ${subdirectory})
    build()
    object_times(before)
    file(TIMESTAMP "${app}" app_before "%s%f")
    # Object times must be able to differ from the last build's.
    execute_process(COMMAND ${CMAKE_COMMAND} -E sleep 1.1)
    change("${source}/other.cpp")
    build()
    object_times(after)
    file(TIMESTAMP "${app}" app_after "%s%f")
    expect_both(2)
    if(app_after STREQUAL app_before)
      message(FATAL_ERROR "app was not linked again")
    endif()
    foreach(object shown_version.cpp.o installer.cpp.o other.cpp.o)
      if(after_${object} STREQUAL before_${object})
        message(FATAL_ERROR "${object}, which shows the version or changed, was not recompiled")
      endif()
    endforeach()
    foreach(object main.cpp.o common.cpp.o)
      if(NOT after_${object} STREQUAL before_${object})
        message(FATAL_ERROR "${object}, which neither shows the version nor changed, was recompiled")
      endif()
    endforeach()
  elseif(CASE STREQUAL "shared_header")
    run(${configure} ${subdirectory})
    build()
    expect_both(1)
    # A change to app alone links app, and installer shows the new number too.
    change("${source}/other.cpp")
    build()
    expect_both(2)
    expect_nothing_done("${app}" "${installer}")
    # Makefiles build each goal named on the command line on its own: after a
    # change to the library both link, the first goal bumps and the second
    # links with that number.
    if(GENERATOR STREQUAL "Unix Makefiles")
      change("${source}/common.cpp")
      build(--target app installer)
      expect_both(3)
    endif()
    # A build of another configuration bumps for its own links; the first
    # configuration then links again, without a bump, to show the header's
    # number, and after that has nothing to do.
    if(GENERATOR STREQUAL "Ninja Multi-Config")
      build(--config Release)
      expect_header("${header}" "1,0,0,3")
      expect_prints("${build}/Release/app" "1,0,0,3")
      build(--config Debug)
      expect_both(3)
      expect_nothing_done("${app}" "${installer}")
    endif()
  elseif(CASE STREQUAL "sanitizer")
    run(${configure} ${subdirectory} "-DCMAKE_CXX_FLAGS=-fsanitize=address"
      "-DCMAKE_EXE_LINKER_FLAGS=-fsanitize=address")
    build()
    expect_prints("${app}" "1,0,0,1")
  elseif(CASE STREQUAL "bump_off")
    run(${configure} ${subdirectory} -DQUORBEL_BUMP=OFF)
    build()
    change("${source}/other.cpp")
    build()
    expect_header("${header}" "1,0,0,0")
    if(EXISTS "${build}/quorbel_bump")
      message(FATAL_ERROR "with QUORBEL_BUMP=OFF the build made a bump step")
    endif()
    expect_prints("${app}" "1,0,0,0")
    # A header edited by hand reaches what shows it.
    header_text("1,0,0,7" edited)
    file(WRITE "${header}" "${edited}")
    build()
    expect_both(7)
  elseif(CASE STREQUAL "mingw_resource")
    # The host's Quorbel, installed; the consumer is built for Windows, with a
    # resource script whose extension is in capitals, as CMake takes it too.
    file(RENAME "${source}/app.rc" "${source}/app.RC")
    file(READ "${source}/CMakeLists.txt" lists)
    string(REPLACE "app.rc" "app.RC" lists "${lists}")
    file(WRITE "${source}/CMakeLists.txt" "${lists}")
    set(prefix "${WORK_DIR}/prefix")
    run(${CMAKE_COMMAND} --install "${QUORBEL_BUILD_DIR}" --prefix "${prefix}")
    set(cross ${configure} "-DCMAKE_TOOLCHAIN_FILE=${MINGW_TOOLCHAIN}")
    # What app.exe's VERSIONINFO resource reads, as windres shows it.
    function(expect_resource version)
      run(${WINDRES} -i "${build}/app.exe" -O rc)
      string(REPLACE "," ", " numbers "${version}")
      if(NOT output MATCHES " FILEVERSION ${numbers}\n"
          OR NOT output MATCHES "VALUE \"FileVersion\", \"${version}\"")
        message(FATAL_ERROR "app.exe's resource does not read ${version}:\n${output}")
      endif()
    endfunction()

    # The resource follows the header, link after link, as the .exe shows;
    # a build with nothing changed leaves the .exe alone.
    run(${cross} "-DQuorbel_DIR=${prefix}/share/cmake/Quorbel")
    build()
    expect_resource("1,0,0,1")
    expect_nothing_done("${build}/app.exe")
    change("${source}/other.cpp")
    build()
    expect_resource("1,0,0,2")
    # With the bump off, a header edited by hand still reaches the resource,
    # whose compiler tells of no header it reads.
    run(${cross} -DQUORBEL_BUMP=OFF)
    build()
    header_text("5,4,2,0" edited)
    file(WRITE "${header}" "${edited}")
    build()
    expect_resource("5,4,2,0")

    # A build number past 65535, which the resource shows modulo 65536: the
    # bump that takes it there says so in the build output, and so does each
    # configure after it.
    run(${cross} -DQUORBEL_BUMP=ON)
    header_text("1,0,0,65535" edited)
    file(WRITE "${header}" "${edited}")
    change("${source}/other.cpp")
    build()
    string(REGEX REPLACE "[ \n]+" " " flat "${output}")
    if(NOT flat MATCHES "the build number in [^ ]*version.h is now 65536, past 65535: a VERSIONINFO resource holds each of its numbers in 16 bits and shows it as 0")
      message(FATAL_ERROR "the bump past 65535 did not warn:\n${output}")
    endif()
    run(${WINDRES} -i "${build}/app.exe" -O rc)
    if(NOT output MATCHES " FILEVERSION 1, 0, 0, 0\n")
      message(FATAL_ERROR "app.exe's resource does not show 65536 as 0:\n${output}")
    endif()
    run(${cross})
    string(REGEX REPLACE "[ \n]+" " " flat "${output}")
    if(NOT flat MATCHES "quorbel_bump_build\\(app\\): the build number in [^ ]*version.h is 65536, past 65535: app's VERSIONINFO resource holds each of its numbers in 16 bits and shows it as 0")
      message(FATAL_ERROR "the configure did not warn of a build number past 65535:\n${output}")
    endif()
    # And so does the bump of EVERY_BUILD.
    header_text("1,0,0,65535" edited)
    file(WRITE "${header}" "${edited}")
    run(${cross} -DCONSUMER_EVERY_BUILD=ON)
    build()
    string(REGEX REPLACE "[ \n]+" " " flat "${output}")
    if(NOT flat MATCHES "is now 65536, past 65535")
      message(FATAL_ERROR "the bump of EVERY_BUILD past 65535 did not warn:\n${output}")
    endif()
    run(${cross} -DCONSUMER_EVERY_BUILD=OFF)
    header_text("1,0,0,3" edited)
    file(WRITE "${header}" "${edited}")

    # Quorbel as a subdirectory of a cross build: the one built for Windows
    # is not built, and the bump runs the build machine's, from PATH.
    file(REMOVE_RECURSE "${build}")
    run(${CMAKE_COMMAND} -E env "PATH=${prefix}/bin:$ENV{PATH}" ${cross} ${subdirectory})
    build()
    expect_header("${header}" "1,0,0,4")
    if(EXISTS "${build}/quorbel/Quorbel.exe")
      message(FATAL_ERROR "the cross build built its own Quorbel.exe")
    endif()
    # Without one on PATH, the configure says what is missing. PATH holds
    # only what the cross build needs, so that an installed Quorbel (in
    # /usr/bin, say) cannot stand in.
    set(tools "${WORK_DIR}/tools")
    file(GLOB cross_tools /usr/bin/x86_64-w64-mingw32-*)
    find_program(ninja ninja REQUIRED NO_CACHE)
    file(MAKE_DIRECTORY "${tools}")
    foreach(tool IN LISTS cross_tools ninja)
      cmake_path(GET tool FILENAME name)
      file(CREATE_LINK "${tool}" "${tools}/${name}" SYMBOLIC)
    endforeach()
    file(REMOVE_RECURSE "${build}")
    execute_process(COMMAND ${CMAKE_COMMAND} -E env "PATH=${tools}" ${cross} ${subdirectory}
      RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
    if(status EQUAL 0 OR NOT out MATCHES "needs a Quorbel that runs on[ \n]+this[ \n]+machine")
      message(FATAL_ERROR "a cross build without a host Quorbel configured:\n${out}")
    endif()
  else()
    message(FATAL_ERROR "unknown CASE '${CASE}'")
  endif()
endif()
message(STATUS "${CASE} with ${GENERATOR}: passed")
