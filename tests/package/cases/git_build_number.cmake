# examples/hello/git-build-number.sh gives the build the number of commits
# up to HEAD, and none where git cannot count them all: a shallow clone, a
# tarball, a tarball unpacked inside another checkout. With none given, the
# build bumps from the committed header.
set(prefix "${WORK_DIR}/prefix")
install_quorbel("${prefix}")
set(repository "${WORK_DIR}/repository")
file(COPY "${QUORBEL_SOURCE_DIR}/examples/hello/" DESTINATION "${repository}")
set(git git -c user.name=tester -c user.email=tester@example.invalid)
run(${git} -C "${repository}" init -q -b main)
run(${git} -C "${repository}" add -A)
foreach(round 1 2 3)
  run(${git} -C "${repository}" commit -q --allow-empty -m "commit ${round}")
endforeach()

# A checkout's number, then the build that it gives: `shown` when the number
# is `number` (empty: none, and the build bumps the committed 1,0,0,0).
function(expect_number checkout number shown)
  run(sh "${checkout}/git-build-number.sh")
  if(NOT output STREQUAL "${number}")
    message(FATAL_ERROR "git-build-number.sh in ${checkout} printed '${output}', not '${number}'")
  endif()
  string(STRIP "${output}" given)
  run(${CMAKE_COMMAND} -S "${checkout}" -B "${checkout}/build" -G "${GENERATOR}"
    -DCMAKE_CXX_COMPILER=${CXX} "-DCMAKE_PREFIX_PATH=${prefix}"
    "-DQUORBEL_BUILD_NUMBER=${given}")
  run(${CMAKE_COMMAND} --build "${checkout}/build")
  expect_prints("${checkout}/build/${config_dir}hello" "hello, version ${shown}")
endfunction()

set(full "${WORK_DIR}/full")
run(git clone -q "file://${repository}" "${full}")
expect_number("${full}" "3\n" 1,0,0,3)

set(shallow "${WORK_DIR}/shallow")
run(git clone -q --depth 1 "file://${repository}" "${shallow}")
expect_number("${shallow}" "" 1,0,0,1)

# A tarball, unpacked on its own and inside another checkout.
set(tarball "${WORK_DIR}/hello.tar")
run(git -C "${repository}" archive -o "${tarball}" --prefix=hello/ HEAD)
set(outer "${WORK_DIR}/outer")
file(MAKE_DIRECTORY "${WORK_DIR}/alone" "${outer}")
run(${git} -C "${outer}" init -q -b main)
run(${git} -C "${outer}" commit -q --allow-empty -m outer)
foreach(folder "${WORK_DIR}/alone" "${outer}")
  run(${CMAKE_COMMAND} -E chdir "${folder}" ${CMAKE_COMMAND} -E tar xf "${tarball}")
  expect_number("${folder}/hello" "" 1,0,0,1)
endforeach()
