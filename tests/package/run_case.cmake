# Runs one case of the package tests: a project that uses quorbel_bump_build(),
# built as a user would, with one generator.
#
#   cmake -DCASE=<case> -DGENERATOR=<generator> -DCXX=<compiler>
#         -DQUORBEL_SOURCE_DIR=<dir> -DQUORBEL_BUILD_DIR=<dir> -DWORK_DIR=<dir>
#         -DQUORBEL_PREFIX=<dir> [-DQUORBEL_AS=subdirectory]
#         [-DMINGW_TOOLCHAIN=<file> -DWINDRES=<windres>] -P run_case.cmake
#
# The case is cases/<case>.cmake, whose first lines say what it shows. Each
# has a work folder of its own and only reads Quorbel's build tree and the
# Quorbel installed from it in QUORBEL_PREFIX, which its projects find; with
# QUORBEL_AS=subdirectory they add Quorbel's sources instead.
include(${CMAKE_CURRENT_LIST_DIR}/helpers.cmake)

file(REMOVE_RECURSE "${WORK_DIR}")
set(source "${WORK_DIR}/source")
set(build "${WORK_DIR}/build")
set(configure ${CMAKE_COMMAND} -S "${source}" -B "${build}" -G "${GENERATOR}")
# What brings Quorbel to a project that the case configures: the installed
# one, which every configure finds, or its sources as a subdirectory.
if(QUORBEL_AS STREQUAL "subdirectory")
  set(quorbel_settings "-DQUORBEL_SOURCE_DIR=${QUORBEL_SOURCE_DIR}")
  set(quorbel_found "")
else()
  set(quorbel_settings "")
  set(quorbel_found "-DCMAKE_PREFIX_PATH=${QUORBEL_PREFIX}")
endif()
if(NOT CASE STREQUAL "mingw_resource")
  list(APPEND configure -DCMAKE_CXX_COMPILER=${CXX})
endif()
set(configure_alone ${configure})
list(APPEND configure ${quorbel_found})
set(config_dir "")
if(GENERATOR STREQUAL "Ninja Multi-Config")
  set(config_dir "Debug/")
endif()
file(MAKE_DIRECTORY "${source}")
include(${CMAKE_CURRENT_LIST_DIR}/cases/${CASE}.cmake)
message(STATUS "${CASE} with ${GENERATOR}: passed")
