# A new Quorbel installed over the one a build used links nothing again and
# bumps nothing: the programs did not change.
set(prefix "${WORK_DIR}/prefix")
install_quorbel("${prefix}")
file(COPY "${QUORBEL_SOURCE_DIR}/examples/hello/" DESTINATION "${source}")
configure("-DCMAKE_PREFIX_PATH=${prefix}")
build()
execute_process(COMMAND ${CMAKE_COMMAND} -E sleep 1.1)
file(TOUCH "${prefix}/bin/Quorbel")
file(GLOB package_files "${prefix}/share/cmake/Quorbel/*.cmake")
file(TOUCH ${package_files})
# The configure runs again, for the package's files, and nothing else does.
build()
if(output MATCHES "(Building|Linking)[^\n]*")
  message(FATAL_ERROR "a build after a new Quorbel ran '${CMAKE_MATCH_0}':\n${output}")
endif()
expect_header("${source}/version.h" "1,0,0,1")
expect_nothing_done("${build}/${config_dir}hello")
