# `demo` bumps a copy of the sample header twice and shows it after each
# run, so nothing in the source tree changes.
set(QUORBEL_DEMO_DIR ${PROJECT_BINARY_DIR}/demo)
add_custom_target(demo
  COMMAND ${CMAKE_COMMAND}
    -DQUORBEL=$<TARGET_FILE:Quorbel>
    -DSAMPLE=${PROJECT_SOURCE_DIR}/examples/sample_version.h
    -DDEMO_DIR=${QUORBEL_DEMO_DIR}
    -P ${PROJECT_SOURCE_DIR}/cmake/RunDemo.cmake
  DEPENDS Quorbel
  VERBATIM
  USES_TERMINAL)
