# What the cases of the package tests share: writing a small project, building
# it as a user would, and checking what the builds did to the header and the
# programs. run_case.cmake sets, before a case runs:
#   CASE, GENERATOR, CXX, QUORBEL_SOURCE_DIR, QUORBEL_BUILD_DIR, WORK_DIR
#   source      the project's folder, empty
#   build       its build folder
#   configure   the command that configures it with GENERATOR (and CXX), which
#               finds the installed Quorbel
#   quorbel_found  what makes a configure find the installed Quorbel, which
#               `configure` holds already (nothing with QUORBEL_AS=subdirectory)
#   configure_alone  `configure` without it
#   quorbel_settings  what a project that can take Quorbel either way
#               (projects/consumer) is given for it: its sources with
#               QUORBEL_AS=subdirectory, or nothing
#   config_dir  "Debug/" under Ninja Multi-Config, where programs are built
include(${CMAKE_CURRENT_LIST_DIR}/../run.cmake)

# The five lines that Quorbel writes for `version`.
function(header_text version out_var)
  set(${out_var}
    "#define FILEVER        ${version}\n#define PRODUCTVER     ${version}\n#define STRFILEVER     \"${version}\\0\"\n#define STRPRODUCTVER  \"${version}\\0\"\n\n"
    PARENT_SCOPE)
endfunction()

function(write_header path version)
  header_text("${version}" text)
  file(WRITE "${path}" "${text}")
endfunction()

function(expect_header path version)
  file(READ "${path}" actual)
  header_text("${version}" expected)
  if(NOT actual STREQUAL expected)
    message(FATAL_ERROR "${path} holds\n${actual}\ninstead of\n${expected}")
  endif()
endfunction()

# The build number in the header's first line.
function(header_number path out_var)
  file(STRINGS "${path}" first LIMIT_COUNT 1)
  string(REGEX REPLACE ".*," "" number "${first}")
  set(${out_var} "${number}" PARENT_SCOPE)
endfunction()

# Writes the project's files: pairs of a path, relative to `source`, and its
# text. A CMakeLists.txt begins with what every case's project begins with:
# Quorbel found, or added as a subdirectory, unless the text finds it
# otherwise.
function(write_project)
  set(pairs ${ARGN})
  while(pairs)
    list(POP_FRONT pairs path text)
    if(path MATCHES "(^|/)CMakeLists[.]txt$" AND NOT text MATCHES "^cmake_minimum_required")
      set(quorbel "find_package(Quorbel 1 REQUIRED)")
      if(QUORBEL_AS STREQUAL "subdirectory")
        set(quorbel "add_subdirectory(\"${QUORBEL_SOURCE_DIR}\" quorbel)")
      endif()
      set(text "cmake_minimum_required(VERSION 3.25)\nproject(${CASE} LANGUAGES CXX)\n${quorbel}\n${text}")
    endif()
    file(WRITE "${source}/${path}" "${text}")
  endwhile()
endfunction()

# Sources that show a header's version through a function, and a program's
# main that prints what such functions return, separated by spaces.
function(version_source path function)
  set(header version.h)
  if(ARGC GREATER 2)
    set(header "${ARGV2}")
  endif()
  file(WRITE "${source}/${path}"
    "#include \"${header}\"\n\nconst char* ${function}() { return STRFILEVER; }\n")
endfunction()

function(main_source path)
  set(declarations "")
  set(calls "")
  set(format "")
  foreach(function IN LISTS ARGN)
    string(APPEND declarations "const char* ${function}();\n")
    string(APPEND calls ", ${function}()")
    string(APPEND format " %s")
  endforeach()
  string(SUBSTRING "${format}" 1 -1 format)
  file(WRITE "${source}/${path}" "#include <cstdio>\n\n${declarations}\nint main() {\n  std::printf(\"${format}\\n\"${calls});\n  return 0;\n}\n")
endfunction()

# Programs of the names given (ARGN), in that order, each showing
# version.h (1,0,0,0) from a version source of its own.
function(write_programs)
  list(JOIN ARGN " " programs)
  write_project(CMakeLists.txt "
foreach(program ${programs})
  add_executable(\${program} \${program}.cpp \${program}_version.cpp)
  quorbel_bump_build(\${program} HEADER version.h SOURCES \${program}_version.cpp)
endforeach()
")
  write_header("${source}/version.h" "1,0,0,0")
  foreach(program IN LISTS ARGN)
    version_source(${program}_version.cpp ${program}Version)
    main_source(${program}.cpp ${program}Version)
  endforeach()
endfunction()

# Copies one of the projects beside this file into `source`.
function(use_project name)
  file(COPY "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/projects/${name}/" DESTINATION "${source}")
endfunction()

# The program prints what it was built to show.
function(expect_prints program expected)
  run("${program}")
  if(NOT output STREQUAL "${expected}\n")
    message(FATAL_ERROR "${program} printed '${output}' instead of '${expected}'")
  endif()
endfunction()

# What the program prints, without its line end.
function(printed program out_var)
  run("${program}")
  string(STRIP "${output}" output)
  set(${out_var} "${output}" PARENT_SCOPE)
endfunction()

function(build)
  run(${CMAKE_COMMAND} --build "${build}" --parallel 8 ${ARGN})
  set(output "${output}" PARENT_SCOPE)
endfunction()

# A build that must fail; its output is in `output`.
function(build_fails)
  execute_process(COMMAND ${CMAKE_COMMAND} --build "${build}" ${ARGN}
    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(status EQUAL 0)
    message(FATAL_ERROR "a build that should have failed succeeded:\n${out}")
  endif()
  set(output "${out}" PARENT_SCOPE)
endfunction()

function(configure)
  run(${configure} ${ARGN})
  set(output "${output}" PARENT_SCOPE)
endfunction()

# A configure of a fresh build folder that must fail, saying what `expected`
# matches, its white space made single spaces (CMake reflows its messages).
function(configure_fails expected)
  file(REMOVE_RECURSE "${build}")
  execute_process(COMMAND ${configure} ${ARGN}
    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
  string(REGEX REPLACE "[ \n]+" " " flat "${out}")
  if(status EQUAL 0 OR NOT flat MATCHES "${expected}")
    message(FATAL_ERROR "configuring with '${ARGN}' should have failed with '${expected}':\n${out}")
  endif()
  set(flat "${flat}" PARENT_SCOPE)
endfunction()

# A build that finds nothing to do: it writes no file of the build tree (but
# the records in which make and Ninja keep what the last build's compiles
# read), and the headers and the files given stay as they were.
function(expect_nothing_done)
  file(GLOB_RECURSE headers "${source}/*.h")
  file(GLOB_RECURSE outputs LIST_DIRECTORIES FALSE "${build}/*")
  set(records "/(compiler_depend[.][a-z]+|depend[.](make|internal)|[A-Za-z]+[.]includecache|[.]ninja_(log|deps))$")
  list(FILTER outputs EXCLUDE REGEX "${records}")
  set(files ${headers} ${outputs} ${ARGN})
  foreach(file IN LISTS files)
    file(TIMESTAMP "${file}" before_${file} "%s%f")
  endforeach()
  build()
  if(GENERATOR MATCHES "Ninja" AND NOT output MATCHES "no work to do")
    message(FATAL_ERROR "Ninja found work in a build with nothing changed:\n${output}")
  endif()
  foreach(file IN LISTS files)
    file(TIMESTAMP "${file}" after "%s%f")
    if(NOT after STREQUAL before_${file})
      message(FATAL_ERROR "a build with nothing changed wrote ${file}:\n${output}")
    endif()
  endforeach()
  file(GLOB_RECURSE now LIST_DIRECTORIES FALSE "${build}/*")
  list(FILTER now EXCLUDE REGEX "${records}")
  foreach(file IN LISTS now)
    if(NOT DEFINED before_${file})
      message(FATAL_ERROR "a build with nothing changed made ${file}:\n${output}")
    endif()
  endforeach()
endfunction()

# A change to a file of the project, as an editor saves it.
function(change file)
  file(APPEND "${file}" "// changed\n")
endfunction()

# Installs this build tree's Quorbel under `prefix`.
function(install_quorbel prefix)
  run(${CMAKE_COMMAND} --install "${QUORBEL_BUILD_DIR}" --prefix "${prefix}")
endfunction()

# Fails unless the numbers (of programs built in one build) differ from each
# other: each link takes a number of its own.
function(expect_distinct)
  set(numbers ${ARGN})
  list(LENGTH numbers count)
  list(REMOVE_DUPLICATES numbers)
  list(LENGTH numbers distinct)
  if(NOT count EQUAL distinct)
    message(FATAL_ERROR "two links showed one number: ${ARGN}")
  endif()
endfunction()

# Fails where the lock of `header` is left behind in the lock folder of its
# owner (/tmp/quorbel-<uid>): a lock file is named for the device and inode
# of the header's folder, and goes with the last lock that holds no number
# given back.
function(expect_no_lock_left header)
  cmake_path(GET header PARENT_PATH folder)
  execute_process(COMMAND stat -c "%d %i" "${folder}" OUTPUT_VARIABLE identity
    OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  execute_process(COMMAND stat -c "%u" "${header}" OUTPUT_VARIABLE owner
    OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  string(REPLACE " " ";" identity "${identity}")
  set(name "")
  foreach(number IN LISTS identity)
    math(EXPR number "${number}" OUTPUT_FORMAT HEXADECIMAL)
    string(REGEX REPLACE "^0x" "" number "${number}")
    string(APPEND name "${number}-")
  endforeach()
  file(GLOB left "/tmp/quorbel-${owner}/${name}*.lock")
  if(left)
    message(FATAL_ERROR "the lock of ${header} was left behind: ${left}")
  endif()
endfunction()

# The users of a shared machine that a case builds as (users.sh made them, in
# the package_users test), and a folder they can all read, USERS_DIR, with an
# installed Quorbel in its prefix/. A case that needs them starts with this:
# it ends, skipped, where they could not be made, and otherwise builds in
# `share`, a new folder of its own that they can reach (`source` in it).
macro(start_in_users_share name)
  execute_process(COMMAND id quorbel-a RESULT_VARIABLE users_status OUTPUT_QUIET ERROR_QUIET)
  if(NOT users_status EQUAL 0 OR NOT EXISTS "${USERS_DIR}/prefix")
    message(STATUS "SKIP: the users of a shared machine are not there (the tests run as root)")
    return()
  endif()
  string(MAKE_C_IDENTIFIER "${GENERATOR}" generator_id)
  set(share "${USERS_DIR}/${name}_${generator_id}")
  file(REMOVE_RECURSE "${share}")
  set(source "${share}/source")
endmacro()

# A command as `user` runs it, with the environment of a new login of theirs
# (root's HOME and TMPDIR stay out).
function(as_user user out_var)
  set(${out_var} setpriv --reuid=${user} --regid=${user} --init-groups --reset-env ${ARGN}
    PARENT_SCOPE)
endfunction()

function(run_as user)
  as_user(${user} command ${ARGN})
  run(${command})
  set(output "${output}" PARENT_SCOPE)
endfunction()

# The numeric id of a user or a group.
function(id_of what name out_var)
  if(what STREQUAL "group")
    execute_process(COMMAND getent group ${name} OUTPUT_VARIABLE line COMMAND_ERROR_IS_FATAL ANY)
    string(REGEX REPLACE "^[^:]*:[^:]*:([0-9]+):.*$" "\\1" id "${line}")
  else()
    execute_process(COMMAND id -u ${name} OUTPUT_VARIABLE id OUTPUT_STRIP_TRAILING_WHITESPACE
      COMMAND_ERROR_IS_FATAL ANY)
  endif()
  string(STRIP "${id}" id)
  set(${out_var} "${id}" PARENT_SCOPE)
endfunction()

# Quorbel (`quorbel`), as a build runs it (QUORBEL_EXECUTABLE=<probe>), noting
# where two bumps overlap: a folder that one bump makes while it runs, which
# another finds. Any user can run it and leave the note in `folder`.
function(write_overlap_probe probe folder quorbel)
  file(MAKE_DIRECTORY "${folder}")
  file(CHMOD "${folder}" DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
    GROUP_WRITE GROUP_EXECUTE WORLD_READ WORLD_WRITE WORLD_EXECUTE SETGID)
  file(WRITE "${probe}" "#!/bin/sh
if [ \"\$1\" != --help ]; then
  mkdir '${folder}/bumping' 2>/dev/null || echo overlap >> '${folder}/overlaps.txt'
  sleep 0.1
fi
'${quorbel}' \"\$@\"
status=\$?
[ \"\$1\" = --help ] || rmdir '${folder}/bumping'
exit \$status
")
  file(CHMOD "${probe}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
    GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
endfunction()

function(expect_no_overlap folder)
  if(EXISTS "${folder}/overlaps.txt")
    message(FATAL_ERROR "two bumps of the header ran at once")
  endif()
endfunction()
