# Configures Quorbel as a machine without GoogleTest would, then checks that
# the demo still builds and bumps, and that running the tests says what is
# missing and fails.
#
#   cmake -DSOURCE_DIR=<Quorbel's source> -DWORK_DIR=<dir> -DGENERATOR=<generator>
#         -P no_googletest_test.cmake

include(${CMAKE_CURRENT_LIST_DIR}/run.cmake)

file(REMOVE_RECURSE "${WORK_DIR}")
run(${CMAKE_COMMAND} -S "${SOURCE_DIR}" -B "${WORK_DIR}" -G "${GENERATOR}"
  -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DQUORBEL_GOOGLETEST_SOURCE_DIR=${WORK_DIR}/none)
if(NOT output MATCHES "GoogleTest is not installed")
  message(FATAL_ERROR "the configure did not say that GoogleTest is missing:\n${output}")
endif()
run(${CMAKE_COMMAND} --build "${WORK_DIR}" --target demo)
if(NOT output MATCHES "version.h after run 2 of Quorbel version.h:\n#define FILEVER        1,4,0,43\n")
  message(FATAL_ERROR "the demo did not bump the sample header twice:\n${output}")
endif()
execute_process(COMMAND ${CMAKE_CTEST_COMMAND} --output-on-failure WORKING_DIRECTORY "${WORK_DIR}"
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(status EQUAL 0 OR NOT out MATCHES "apt-get install libgtest-dev")
  message(FATAL_ERROR "the tests did not fail with what is missing:\n${out}")
endif()
message(STATUS "without GoogleTest the demo works and the tests say what is missing")
