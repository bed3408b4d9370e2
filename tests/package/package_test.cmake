# Builds a project that uses quorbel_bump_build() several times over and
# checks that each build raised each header by exactly one.
#
#   cmake -DCASE=example|two_targets -DGENERATOR=<generator> -DCXX=<compiler>
#         -DQUORBEL_SOURCE_DIR=<dir> -DQUORBEL_BUILD_DIR=<dir> -DWORK_DIR=<dir>
#         -P package_test.cmake
#
# example: installs Quorbel into a fresh prefix and builds examples/hello with
# find_package(Quorbel). two_targets: builds two programs that bump their own
# headers in one parallel build, with Quorbel added as a subdirectory.

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT status EQUAL 0)
    string(JOIN " " command ${ARGN})
    message(FATAL_ERROR "${command} failed (${status}):\n${out}")
  endif()
  set(output "${out}" PARENT_SCOPE)
endfunction()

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

file(REMOVE_RECURSE "${WORK_DIR}")
set(source "${WORK_DIR}/source")
set(build "${WORK_DIR}/build")
set(configure ${CMAKE_COMMAND} -S "${source}" -B "${build}" -G "${GENERATOR}"
  -DCMAKE_CXX_COMPILER=${CXX})

if(CASE STREQUAL "example")
  set(prefix "${WORK_DIR}/prefix")
  run(${CMAKE_COMMAND} --install "${QUORBEL_BUILD_DIR}" --prefix "${prefix}")
  file(COPY "${QUORBEL_SOURCE_DIR}/examples/hello/" DESTINATION "${source}")
  run(${configure} "-DCMAKE_PREFIX_PATH=${prefix}")
  foreach(build_number 1 2 3)
    run(${CMAKE_COMMAND} --build "${build}" --parallel 8)
    run("${build}/hello")
    if(NOT output STREQUAL "hello, version 1,0,0,${build_number}\n")
      message(FATAL_ERROR "build ${build_number} printed '${output}'")
    endif()
  endforeach()
  expect_header("${source}/version.h" "1,0,0,3")

  # A header that Quorbel refuses fails the build, and says why.
  file(WRITE "${source}/version.h" "#pragma once\n")
  execute_process(COMMAND ${CMAKE_COMMAND} --build "${build}"
    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(status EQUAL 0 OR NOT out MATCHES "No version found in the first line of [^\n]*version[.]h")
    message(FATAL_ERROR "a refused bump did not fail the build with its message:\n${out}")
  endif()
elseif(CASE STREQUAL "two_targets")
  file(COPY "${CMAKE_CURRENT_LIST_DIR}/two_targets/" DESTINATION "${source}")
  run(${configure} "-DQUORBEL_SOURCE_DIR=${QUORBEL_SOURCE_DIR}")
  foreach(build_number 1 2)
    run(${CMAKE_COMMAND} --build "${build}" --parallel 8)
    math(EXPR beta_build "99 + ${build_number}")
    expect_header("${source}/alpha/version.h" "1,0,0,${build_number}")
    expect_header("${source}/beta/version.h" "2,5,0,${beta_build}")
    # Each bump wrote its own tmpfile.txt, in its own working directory.
    expect_header("${build}/quorbel_bump_alpha/tmpfile.txt" "1,0,0,${build_number}")
    expect_header("${build}/quorbel_bump_beta/tmpfile.txt" "2,5,0,${beta_build}")
    run("${build}/alpha")
    if(NOT output STREQUAL "1,0,0,${build_number}\n")
      message(FATAL_ERROR "alpha printed '${output}' after build ${build_number}")
    endif()
  endforeach()
else()
  message(FATAL_ERROR "unknown CASE '${CASE}'")
endif()
message(STATUS "${CASE} with ${GENERATOR}: every build raised the build number by one")
