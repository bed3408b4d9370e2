# examples/hello as a project that still says CMake 3.0: the package runs
# under the policies it was written for, and says nothing of them.
set(prefix "${WORK_DIR}/prefix")
install_quorbel("${prefix}")
file(COPY "${QUORBEL_SOURCE_DIR}/examples/hello/" DESTINATION "${source}")
file(READ "${source}/CMakeLists.txt" lists)
string(REGEX REPLACE "cmake_minimum_required\\(VERSION [0-9.]+\\)"
  "cmake_minimum_required(VERSION 3.0)" lists "${lists}")
file(WRITE "${source}/CMakeLists.txt" "${lists}")
configure("-DCMAKE_PREFIX_PATH=${prefix}")
string(REGEX MATCH "[^\n]*(Warning|Error)[^\n]*[Qq]uorbel[^\n]*|[^\n]*CMP0[0-9]+[^\n]*" warned
  "${output}")
if(warned)
  message(FATAL_ERROR "a project that needs CMake 3.0 got '${warned}':\n${output}")
endif()
build()
expect_prints("${build}/${config_dir}hello" "hello, version 1,0,0,1")
expect_nothing_done("${build}/${config_dir}hello")
