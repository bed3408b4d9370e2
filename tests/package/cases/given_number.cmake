# QUORBEL_BUILD_NUMBER gives the build number: the header holds the committed
# version with it, as Quorbel writes it, and no build bumps it, whatever
# QUORBEL_BUMP or EVERY_BUILD say, which one configure message tells. A
# second build does nothing; a new number compiles the version source again
# and links, and nothing else; two build folders given one number make the
# same program, byte for byte; in a unity build too, a new number is shown.
# A number that is not digits alone, or is out
# of range, fails the configure, naming it; an empty one is none, and
# bumping goes on. With FROM, the number goes into the build tree's header,
# and the committed file stays as it is.
set(prefix "${WORK_DIR}/prefix")
install_quorbel("${prefix}")
file(COPY "${QUORBEL_SOURCE_DIR}/examples/hello/" DESTINATION "${source}")
set(find "-DCMAKE_PREFIX_PATH=${prefix}" -DCMAKE_BUILD_TYPE=Release)
set(hello "${build}/${config_dir}hello")
if(GENERATOR STREQUAL "Ninja Multi-Config")
  set(hello "${build}/Release/hello")
endif()
function(build_release)
  build(--config Release ${ARGN})
  set(output "${output}" PARENT_SCOPE)
endfunction()

configure(${find} -DQUORBEL_BUILD_NUMBER=1234)
string(REGEX REPLACE "[ \n]+" " " flat "${output}")
if(NOT flat MATCHES "QUORBEL_BUILD_NUMBER is 1234: every header of quorbel_bump_build\\(\\) holds that build number, and no build bumps it")
  message(FATAL_ERROR "the configure did not say that the given number wins:\n${output}")
endif()
build_release()
expect_prints("${hello}" "hello, version 1,0,0,1234")
expect_header("${source}/version.h" "1,0,0,1234")
build_release()
if(output MATCHES "(Building|Linking|Writing)[^\n]*")
  message(FATAL_ERROR "a second build with the given number ran '${CMAKE_MATCH_0}':\n${output}")
endif()

# A change to a source links again without a bump, EVERY_BUILD or not.
change("${source}/main.cpp")
build_release()
expect_prints("${hello}" "hello, version 1,0,0,1234")
file(READ "${source}/CMakeLists.txt" lists)
string(REPLACE "SOURCES program_version.cpp)" "SOURCES program_version.cpp EVERY_BUILD)"
  every_build "${lists}")
file(WRITE "${source}/CMakeLists.txt" "${every_build}")
configure()
foreach(round 1 2)
  build_release()
  expect_header("${source}/version.h" "1,0,0,1234")
endforeach()
file(WRITE "${source}/CMakeLists.txt" "${lists}")
configure()

# A new number: the version source alone is compiled again.
configure(-DQUORBEL_BUILD_NUMBER=1235)
build_release()
string(REGEX MATCHALL "Building CXX object [^\n]*" compiled "${output}")
if(NOT compiled MATCHES "program_version" OR compiled MATCHES "main.cpp")
  message(FATAL_ERROR "a new number compiled '${compiled}':\n${output}")
endif()
expect_prints("${hello}" "hello, version 1,0,0,1235")

# Two build folders given the same number make the same program; with a
# shared library of the project, where the programs skip the build tree's
# RPATH (CMAKE_SKIP_BUILD_RPATH), as installed programs do.
run(${CMAKE_COMMAND} -S "${source}" -B "${WORK_DIR}/other" -G "${GENERATOR}"
  -DCMAKE_CXX_COMPILER=${CXX} ${find} -DQUORBEL_BUILD_NUMBER=1235)
run(${CMAKE_COMMAND} --build "${WORK_DIR}/other" --config Release)
string(REPLACE "${build}" "${WORK_DIR}/other" other_hello "${hello}")
file(SHA256 "${hello}" one)
file(SHA256 "${other_hello}" two)
if(NOT one STREQUAL two)
  message(FATAL_ERROR "two build folders given build number 1235 made different programs")
endif()
file(COPY "${CMAKE_CURRENT_LIST_DIR}/../projects/consumer/" DESTINATION "${WORK_DIR}/shared")
foreach(tree one two)
  run(${CMAKE_COMMAND} -S "${WORK_DIR}/shared" -B "${WORK_DIR}/shared-${tree}" -G "${GENERATOR}"
    -DCMAKE_CXX_COMPILER=${CXX} ${find} -DQUORBEL_BUILD_NUMBER=7 -DCMAKE_SKIP_BUILD_RPATH=ON)
  run(${CMAKE_COMMAND} --build "${WORK_DIR}/shared-${tree}" --config Release)
  string(REPLACE "${build}" "${WORK_DIR}/shared-${tree}" app "${hello}")
  string(REGEX REPLACE "hello$" "app" app "${app}")
  file(SHA256 "${app}" app_${tree})
endforeach()
if(NOT app_one STREQUAL app_two)
  message(FATAL_ERROR "two build folders given build number 7 made different programs that link a shared library of the project, without the build tree's RPATH")
endif()

# A unity build compiles the version source on its own, after the number is
# written, so that a new number reaches it.
configure(-DCMAKE_UNITY_BUILD=ON -DQUORBEL_BUILD_NUMBER=1240)
build_release()
expect_prints("${hello}" "hello, version 1,0,0,1240")
configure(-DQUORBEL_BUILD_NUMBER=1241)
build_release()
expect_prints("${hello}" "hello, version 1,0,0,1241")
configure(-DCMAKE_UNITY_BUILD=OFF)

foreach(wrong 12a -1 2147483647 2147483648 99999999999)
  configure_fails("QUORBEL_BUILD_NUMBER is ${wrong}, which is no build number" ${find}
    -DQUORBEL_BUILD_NUMBER=${wrong})
endforeach()

# An empty number is none, and so is one taken out of the cache: the next
# link bumps from the header as it stands.
configure(${find} -DQUORBEL_BUILD_NUMBER=)
change("${source}/main.cpp")
build_release()
expect_prints("${hello}" "hello, version 1,0,0,1242")
# A given number is the builder's: unset, bumping goes on above the number
# that this build folder's bumps reached, not from the given one.
configure(-DQUORBEL_BUILD_NUMBER=1250)
build_release()
configure(-UQUORBEL_BUILD_NUMBER)
change("${source}/main.cpp")
build_release()
expect_prints("${hello}" "hello, version 1,0,0,1243")
# The most that Quorbel can raise, at each configure that gives it.
foreach(round 1 2)
  configure(-DQUORBEL_BUILD_NUMBER=2147483646)
  build_release()
endforeach()
expect_prints("${hello}" "hello, version 1,0,0,2147483646")
configure(-DQUORBEL_BUILD_NUMBER=)
write_header("${source}/version.h" "1,0,0,1251")

# With FROM, into the build tree's header; the committed file stays.
file(RENAME "${source}/version.h" "${source}/version.h.in")
write_header("${source}/version.h.in" "3,1,0,0")
file(READ "${source}/CMakeLists.txt" lists)
string(REPLACE "HEADER version.h" "HEADER version.h FROM version.h.in" lists "${lists}")
file(WRITE "${source}/CMakeLists.txt" "${lists}")
file(REMOVE_RECURSE "${build}")
configure(${find} -DQUORBEL_BUILD_NUMBER=77)
build_release()
expect_prints("${hello}" "hello, version 3,1,0,77")
expect_header("${build}/version.h" "3,1,0,77")
expect_header("${source}/version.h.in" "3,1,0,0")

# Zeros that lead a given number are not written; nor is a header that
# already holds the number written again.
run(touch -d @1000000000 "${build}/version.h")
configure(-DQUORBEL_BUILD_NUMBER=0077)
build_release()
expect_header("${build}/version.h" "3,1,0,77")
file(TIMESTAMP "${build}/version.h" written "%s" UTC)
if(NOT written STREQUAL "1000000000")
  message(FATAL_ERROR "0077 wrote ${build}/version.h again, which held build number 77")
endif()
