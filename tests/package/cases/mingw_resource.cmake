# A MinGW cross build with an installed Quorbel of the build machine, whose
# .exe carries the header's version in a VERSIONINFO resource, compiled from
# a script whose extension is in capitals, as CMake takes it too: each link
# shows its own number there, and a build with nothing changed leaves the
# .exe alone. With the bump off, a header edited by hand reaches the
# resource, whose compiler tells of no header it reads. A build number past
# 65535, which the resource shows modulo 65536, is warned of by each link of
# a program with a resource script that takes one, with EVERY_BUILD by each
# bump past it, and by each configure.
# A given build number past 65535 fails the configure; one within it reaches
# the resource, with the header in the build tree too. Quorbel as a
# subdirectory of a cross build runs the build machine's, from PATH, and
# says what is missing where there is none.
use_project(consumer)
file(RENAME "${source}/app.rc" "${source}/app.RC")
file(READ "${source}/CMakeLists.txt" lists)
string(REPLACE "app.rc" "app.RC" lists "${lists}")
file(WRITE "${source}/CMakeLists.txt" "${lists}")
set(header "${source}/version.h")
set(prefix "${WORK_DIR}/prefix")
install_quorbel("${prefix}")
set(cross ${configure_alone} "-DCMAKE_TOOLCHAIN_FILE=${MINGW_TOOLCHAIN}")

# What app.exe's VERSIONINFO resource reads, as windres shows it.
# Each of its links takes a number of its own; the first build's may be
# either of the two that it took.
function(expect_resource versions)
  run(${WINDRES} -i "${build}/app.exe" -O rc)
  foreach(version IN LISTS versions)
    string(REPLACE "," ", " numbers "${version}")
    if(output MATCHES " FILEVERSION ${numbers}\n"
        AND output MATCHES "VALUE \"FileVersion\", \"${version}\"")
      return()
    endif()
  endforeach()
  message(FATAL_ERROR "app.exe's resource does not read ${versions}:\n${output}")
endfunction()

run(${cross} "-DQuorbel_DIR=${prefix}/share/cmake/Quorbel")
build()
expect_resource("1,0,0,1;1,0,0,2")
expect_nothing_done("${build}/app.exe")
change("${source}/other.cpp")
build()
expect_resource("1,0,0,3")

run(${cross} -DQUORBEL_BUMP=OFF)
build()
write_header("${header}" "5,4,2,0")
build()
expect_resource("5,4,2,0")

run(${cross} -DQUORBEL_BUMP=ON)
write_header("${header}" "1,0,0,65535")
change("${source}/other.cpp")
build()
string(REGEX REPLACE "[ \n]+" " " flat "${output}")
if(NOT flat MATCHES "The build number in [^ ]*version.h is now 6553[67], past 65535: a VERSIONINFO resource holds each of its numbers in 16 bits and shows it as [01]")
  message(FATAL_ERROR "the bump past 65535 did not warn:\n${output}")
endif()
run(${WINDRES} -i "${build}/app.exe" -O rc)
if(NOT output MATCHES " FILEVERSION 1, 0, 0, [01]\n")
  message(FATAL_ERROR "app.exe's resource does not show 65536 or 65537 as 0 or 1:\n${output}")
endif()
run(${cross})
string(REGEX REPLACE "[ \n]+" " " flat "${output}")
if(NOT flat MATCHES "quorbel_bump_build\\(app\\): the build number in [^ ]*version.h is 6553[67], past 65535: app's VERSIONINFO resource holds each of its numbers in 16 bits and shows it as [01]")
  message(FATAL_ERROR "the configure did not warn of a build number past 65535:\n${output}")
endif()
# A version of its own, which this build folder has not counted.
write_header("${header}" "1,0,1,65535")
run(${cross} -DCONSUMER_EVERY_BUILD=ON)
build()
string(REGEX REPLACE "[ \n]+" " " flat "${output}")
if(NOT flat MATCHES "is now 65536, past 65535")
  message(FATAL_ERROR "the bump of EVERY_BUILD past 65535 did not warn:\n${output}")
endif()
write_header("${header}" "1,0,0,3")

# A given number that the resource cannot hold.
file(REMOVE_RECURSE "${build}")
execute_process(COMMAND ${cross} "-DQuorbel_DIR=${prefix}/share/cmake/Quorbel"
    -DQUORBEL_BUILD_NUMBER=70000
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
string(REGEX REPLACE "[ \n]+" " " flat "${out}")
if(status EQUAL 0 OR NOT flat MATCHES "QUORBEL_BUILD_NUMBER is 70000, past 65535, which app's VERSIONINFO resource cannot hold")
  message(FATAL_ERROR "a given number past 65535 for a target with a resource configured:\n${out}")
endif()

# A given number reaches the resource, and so does a new one; with the
# header in the build tree too, which no build has made yet.
file(READ "${source}/CMakeLists.txt" lists)
foreach(from IN ITEMS "" FROM)
  if(from)
    file(RENAME "${header}" "${source}/version.h.in")
    string(REGEX REPLACE "HEADER ([^ ]*version.h)" "HEADER \\1 FROM version.h.in" from_lists
      "${lists}")
    file(WRITE "${source}/CMakeLists.txt" "${from_lists}")
  endif()
  file(REMOVE_RECURSE "${build}")
  run(${cross} "-DQuorbel_DIR=${prefix}/share/cmake/Quorbel" -DQUORBEL_BUILD_NUMBER=4000)
  build()
  expect_resource("1,0,0,4000")
  run(${cross} -DQUORBEL_BUILD_NUMBER=4001)
  build()
  expect_resource("1,0,0,4001")
endforeach()
file(WRITE "${source}/CMakeLists.txt" "${lists}")
file(REMOVE "${source}/version.h.in")
write_header("${header}" "1,0,0,3")

file(REMOVE_RECURSE "${build}")
run(${CMAKE_COMMAND} -E env "PATH=${prefix}/bin:$ENV{PATH}" ${cross}
  "-DQUORBEL_SOURCE_DIR=${QUORBEL_SOURCE_DIR}")
build()
expect_header("${header}" "1,0,0,5")
if(EXISTS "${build}/quorbel/Quorbel.exe")
  message(FATAL_ERROR "the cross build built its own Quorbel.exe")
endif()
# PATH holds only what the cross build needs, so that an installed Quorbel
# (in /usr/bin, say) cannot stand in.
set(tools "${WORK_DIR}/tools")
file(GLOB cross_tools /usr/bin/x86_64-w64-mingw32-*)
find_program(ninja ninja REQUIRED NO_CACHE)
find_program(make_program NAMES gmake make REQUIRED NO_CACHE)
file(MAKE_DIRECTORY "${tools}")
foreach(tool IN LISTS cross_tools ninja make_program)
  cmake_path(GET tool FILENAME name)
  file(CREATE_LINK "${tool}" "${tools}/${name}" SYMBOLIC)
endforeach()
file(REMOVE_RECURSE "${build}")
execute_process(COMMAND ${CMAKE_COMMAND} -E env "PATH=${tools}" ${cross}
    "-DQUORBEL_SOURCE_DIR=${QUORBEL_SOURCE_DIR}"
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(status EQUAL 0 OR NOT out MATCHES "needs a Quorbel that runs on[ \n]+this[ \n]+machine")
  message(FATAL_ERROR "a cross build without a host Quorbel configured:\n${out}")
endif()
