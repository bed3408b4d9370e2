# A distribution builds a project that uses the function where Quorbel is not
# installed, as HACKING.md shows: find_package(Quorbel 1 QUIET) finds none,
# the call is made only where the function exists, and the header is used as
# committed.
file(COPY "${CMAKE_CURRENT_LIST_DIR}/../without_quorbel/" DESTINATION "${source}")
file(COPY "${QUORBEL_SOURCE_DIR}/examples/hello/main.cpp"
  "${QUORBEL_SOURCE_DIR}/examples/hello/program_version.cpp"
  "${QUORBEL_SOURCE_DIR}/examples/hello/program_version.h"
  "${QUORBEL_SOURCE_DIR}/examples/hello/version.h" DESTINATION "${source}")
configure(-DQUORBEL_BUMP=OFF "-DCMAKE_PREFIX_PATH=${WORK_DIR}/nowhere")
build()
expect_prints("${build}/${config_dir}hello" "hello, version 1,0,0,0")
expect_header("${source}/version.h" "1,0,0,0")
