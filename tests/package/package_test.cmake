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
#   clean         clean and --clean-first keep the header; the next build bumps
#   rebuild       a rebuild recompiles only the sources that show the version
#   shared_header two targets on one header: one bump per build, one number
#   mingw_resource a MinGW cross build whose .exe carries the header's version
#   sanitizer     Quorbel as a subdirectory of a build with -fsanitize=address
#   bump_off      QUORBEL_BUMP=OFF: no bump, no change to the header
#   refused_headers  headers that Quorbel cannot own are refused at configure
#   bump_off_checks  with QUORBEL_BUMP=OFF the header must be whole
#   fetch         examples/hello with Quorbel from FetchContent, as its README shows
#   sources       SOURCES entries that are not the target's are refused, and
#                 a source that includes the header but is not named warned of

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
  foreach(build_number 1 2 3)
    build()
    expect_prints("${build}/hello" "hello, version 1,0,0,${build_number}")
  endforeach()
  expect_header("${source}/version.h" "1,0,0,3")
  # Installing builds nothing, and bumps nothing.
  run(${CMAKE_COMMAND} --install "${build}" --prefix "${WORK_DIR}/installed")
  expect_header("${source}/version.h" "1,0,0,3")

  # A header that Quorbel refuses fails the build, and says why.
  file(WRITE "${source}/version.h" "#pragma once\n")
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
      "#define FILEVER\\t1,0,0,0\\n|holds no version that Quorbel can read"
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
  configure_checks(fails "quorbel_bump_build\\(app\\): ${source_re}/shown_versoin.cpp, named in SOURCES, is not a source of app" -DCHECK_SOURCES=shown_versoin.cpp)
  configure_checks(passes "CMake Warning.*shown_versoin.cpp, named in SOURCES, is not a source of app.*generator expressions" -DCHECK_SOURCES=shown_versoin.cpp -DWITH_GENERATOR_EXPRESSION=ON)
  configure_checks(passes "${source_re}/also_shown.cpp includes ${source_re}/version.h but is not in SOURCES")
  if(flat MATCHES "other.cpp")
    message(FATAL_ERROR "lib/other.cpp, which includes another version.h, was warned of:\n${flat}")
  endif()
  # Named as they should be: no warning, and both show each build's number.
  configure_checks(passes "Generating done" -DCHECK_SOURCES=shown_version.cpp,also_shown.cpp)
  if(flat MATCHES "Warning")
    message(FATAL_ERROR "a warning where SOURCES names every source that shows the version:\n${flat}")
  endif()
  foreach(build_number 1 2)
    build()
    expect_prints("${build}/${config_dir}app" "1,0,0,${build_number} 1,0,0,${build_number}")
  endforeach()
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
elseif(CASE STREQUAL "two_targets")
  file(COPY "${CMAKE_CURRENT_LIST_DIR}/two_targets/" DESTINATION "${source}")
  run(${configure} "-DQUORBEL_SOURCE_DIR=${QUORBEL_SOURCE_DIR}")
  foreach(build_number 1 2)
    build()
    math(EXPR beta_build "99 + ${build_number}")
    expect_header("${source}/alpha/version.h" "1,0,0,${build_number}")
    expect_header("${source}/beta/version.h" "2,5,0,${beta_build}")
    # Each header's bump has a folder of its own, with its own tmpfile.txt.
    file(GLOB alpha_step "${build}/quorbel_bump/version_h_*/tmpfile.txt")
    list(LENGTH alpha_step steps)
    if(NOT steps EQUAL 2)
      message(FATAL_ERROR "${steps} bump folders instead of one per header")
    endif()
    expect_prints("${build}/alpha" "1,0,0,${build_number}")
  endforeach()
else()
  # The cases of the consumer project: app, whose shown_version.cpp alone
  # includes the header, and installer, which bumps the same header.
  file(COPY "${CMAKE_CURRENT_LIST_DIR}/consumer/" DESTINATION "${source}")
  set(header "${source}/version.h")
  set(subdirectory "-DQUORBEL_SOURCE_DIR=${QUORBEL_SOURCE_DIR}")

  if(CASE STREQUAL "clean")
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
    build()
    object_times(after)
    file(TIMESTAMP "${app}" app_after "%s%f")
    expect_prints("${app}" "1,0,0,2")
    if(app_after STREQUAL app_before)
      message(FATAL_ERROR "app was not linked again")
    endif()
    foreach(object shown_version.cpp.o installer.cpp.o)
      if(after_${object} STREQUAL before_${object})
        message(FATAL_ERROR "${object}, which shows the version, was not recompiled")
      endif()
    endforeach()
    foreach(object main.cpp.o other.cpp.o)
      if(NOT after_${object} STREQUAL before_${object})
        message(FATAL_ERROR "${object}, which does not show the version, was recompiled")
      endif()
    endforeach()
  elseif(CASE STREQUAL "shared_header")
    run(${configure} ${subdirectory})
    foreach(build_number 1 2)
      build()
      expect_header("${header}" "1,0,0,${build_number}")
      expect_prints("${app}" "1,0,0,${build_number}")
      expect_prints("${installer}" "1,0,0,${build_number}")
    endforeach()
    # Makefiles build each goal named on the command line on its own.
    if(GENERATOR STREQUAL "Unix Makefiles")
      build(--target app installer)
      expect_header("${header}" "1,0,0,4")
    endif()
  elseif(CASE STREQUAL "sanitizer")
    run(${configure} ${subdirectory} "-DCMAKE_CXX_FLAGS=-fsanitize=address"
      "-DCMAKE_EXE_LINKER_FLAGS=-fsanitize=address")
    build()
    expect_prints("${app}" "1,0,0,1")
  elseif(CASE STREQUAL "bump_off")
    run(${configure} ${subdirectory} -DQUORBEL_BUMP=OFF)
    build()
    build()
    expect_header("${header}" "1,0,0,0")
    if(EXISTS "${build}/quorbel_bump")
      message(FATAL_ERROR "with QUORBEL_BUMP=OFF the build made a bump step")
    endif()
    expect_prints("${app}" "1,0,0,0")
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

    # The resource follows the header, build after build, as the .exe shows.
    run(${cross} "-DQuorbel_DIR=${prefix}/share/cmake/Quorbel")
    foreach(build_number 1 2 3)
      build()
      run(${WINDRES} -i "${build}/app.exe" -O rc)
      if(NOT output MATCHES " FILEVERSION 1, 0, 0, ${build_number}\n"
          OR NOT output MATCHES "VALUE \"FileVersion\", \"1,0,0,${build_number}\"")
        message(FATAL_ERROR "build ${build_number}: app.exe's resource reads\n${output}")
      endif()
    endforeach()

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
