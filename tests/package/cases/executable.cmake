# QUORBEL_EXECUTABLE is checked at the configure: a path that does not
# exist, a name that PATH does not find, and a program that does not run as
# Quorbel are refused; a name that PATH finds bumps.
set(prefix "${WORK_DIR}/prefix")
install_quorbel("${prefix}")
file(COPY "${QUORBEL_SOURCE_DIR}/examples/hello/" DESTINATION "${source}")
set(find "-DCMAKE_PREFIX_PATH=${prefix}")
configure_fails("QUORBEL_EXECUTABLE is /nowhere/Quorbel, which does not run here as Quorbel does" ${find} -DQUORBEL_EXECUTABLE=/nowhere/Quorbel)
configure_fails("QUORBEL_EXECUTABLE is NoSuchQuorbel, and no program of that name is on PATH" ${find} -DQUORBEL_EXECUTABLE=NoSuchQuorbel)
configure_fails("QUORBEL_EXECUTABLE is ${CMAKE_COMMAND}, which does not run here as Quorbel does" ${find} -DQUORBEL_EXECUTABLE=${CMAKE_COMMAND})
file(REMOVE_RECURSE "${build}")
run(${CMAKE_COMMAND} -E env "PATH=${prefix}/bin:$ENV{PATH}" ${configure} ${find}
  -DQUORBEL_EXECUTABLE=Quorbel)
run(${CMAKE_COMMAND} -E env "PATH=${prefix}/bin:$ENV{PATH}" ${CMAKE_COMMAND} --build "${build}")
expect_prints("${build}/${config_dir}hello" "hello, version 1,0,0,1")
