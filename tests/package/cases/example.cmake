# examples/hello with an installed Quorbel (find_package): each link bumps,
# nothing changed runs nothing, installing builds nothing. A header that
# Quorbel refuses fails the build that links, with Quorbel's message; a
# missing header fails the configure, with a command that starts it exactly.
set(prefix "${WORK_DIR}/prefix")
install_quorbel("${prefix}")
file(COPY "${QUORBEL_SOURCE_DIR}/examples/hello/" DESTINATION "${source}")
set(hello "${build}/${config_dir}hello")
configure("-DCMAKE_PREFIX_PATH=${prefix}")
build()
expect_prints("${hello}" "hello, version 1,0,0,1")
expect_nothing_done("${hello}")
change("${source}/main.cpp")
build()
expect_prints("${hello}" "hello, version 1,0,0,2")
expect_header("${source}/version.h" "1,0,0,2")
run(${CMAKE_COMMAND} --install "${build}" --prefix "${WORK_DIR}/installed" --config Debug)
expect_header("${source}/version.h" "1,0,0,2")

file(WRITE "${source}/version.h" "#pragma once\n")
change("${source}/main.cpp")
build_fails()
if(NOT output MATCHES "No version found in the first line of [^\n]*version[.]h")
  message(FATAL_ERROR "a refused bump did not fail the build with its message:\n${output}")
endif()

file(REMOVE "${source}/version.h")
configure_fails("version[.]h does not exist" "-DCMAKE_PREFIX_PATH=${prefix}")
execute_process(COMMAND ${configure} "-DCMAKE_PREFIX_PATH=${prefix}" OUTPUT_VARIABLE out
  ERROR_VARIABLE out)
if(NOT out MATCHES "\n +cp ([^ ]+) ([^ \n]+)\n")
  message(FATAL_ERROR "a missing header's message has no cp command:\n${out}")
endif()
run(cp "${CMAKE_MATCH_1}" "${CMAKE_MATCH_2}")
expect_header("${source}/version.h" "1,0,0,0")
