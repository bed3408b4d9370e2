# examples/hello with Quorbel from FetchContent, as its README shows it,
# against a file:// clone of this source tree, whose branch main is the
# GIT_TAG.
execute_process(COMMAND git -C "${QUORBEL_SOURCE_DIR}" rev-parse --verify --quiet main
  RESULT_VARIABLE status OUTPUT_QUIET ERROR_QUIET)
if(NOT status EQUAL 0)
  message(STATUS "SKIP: ${QUORBEL_SOURCE_DIR} is no git clone with a branch main")
  return()
endif()
file(COPY "${QUORBEL_SOURCE_DIR}/examples/hello/" DESTINATION "${source}")
file(READ "${CMAKE_CURRENT_LIST_DIR}/../fetch/fetch.cmake" fetch)
string(REGEX REPLACE "GIT_REPOSITORY [^ ]+" "GIT_REPOSITORY file://${QUORBEL_SOURCE_DIR}" fetch
  "${fetch}")
file(READ "${source}/CMakeLists.txt" lists)
string(REPLACE "find_package(Quorbel 1 REQUIRED)" "${fetch}" lists "${lists}")
file(WRITE "${source}/CMakeLists.txt" "${lists}")
configure()
build()
expect_prints("${build}/${config_dir}hello" "hello, version 1,0,0,1")
