# Runs one case of the package tests: a project that uses quorbel_bump_build(),
# built as a user would, with one generator.
#
#   cmake -DCASE=<case> -DGENERATOR=<generator> -DCXX=<compiler>
#         -DQUORBEL_SOURCE_DIR=<dir> -DQUORBEL_BUILD_DIR=<dir> -DWORK_DIR=<dir>
#         [-DMINGW_TOOLCHAIN=<file> -DWINDRES=<windres>] -P run_case.cmake
#
# The case is cases/<case>.cmake, whose first lines say what it shows. Each
# has a work folder of its own and only reads Quorbel's build tree.
include(${CMAKE_CURRENT_LIST_DIR}/helpers.cmake)

file(REMOVE_RECURSE "${WORK_DIR}")
set(source "${WORK_DIR}/source")
set(build "${WORK_DIR}/build")
set(configure ${CMAKE_COMMAND} -S "${source}" -B "${build}" -G "${GENERATOR}")
if(NOT CASE STREQUAL "mingw_resource")
  list(APPEND configure -DCMAKE_CXX_COMPILER=${CXX})
endif()
set(config_dir "")
if(GENERATOR STREQUAL "Ninja Multi-Config")
  set(config_dir "Debug/")
endif()
file(MAKE_DIRECTORY "${source}")
include(${CMAKE_CURRENT_LIST_DIR}/cases/${CASE}.cmake)
message(STATUS "${CASE} with ${GENERATOR}: passed")
