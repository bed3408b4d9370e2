# examples/hello as a project that still says an old CMake, 3.0 (CMake 4,
# which refuses a minimum below 3.5, with 3.5, and with 3.0 and
# CMAKE_POLICY_VERSION_MINIMUM=3.5): the package runs under the policies it
# was written for and says nothing of them, bumping, with a given number
# (whose step under Ninja waits for no file of the build tree that no rule
# writes), and with a given number and FROM. The one warning allowed is
# CMake's own about the project's minimum.
file(COPY "${QUORBEL_SOURCE_DIR}/examples/hello/" DESTINATION "${source}")
file(READ "${source}/CMakeLists.txt" lists)
set(minimums "3.0")
if(CMAKE_VERSION VERSION_GREATER_EQUAL 4.0)
  set(minimums "3.5" "3.0|-DCMAKE_POLICY_VERSION_MINIMUM=3.5")
endif()

# Fails on any warning of the configure but CMake's own about the project's
# minimum, which is the project's to mend.
function(expect_silent)
  string(REGEX MATCHALL "CMake [A-Za-z ()]*Warning[^\n]*\n([^\n]*[^ \n][^\n]*\n|\n  [^\n]*\n)*"
    warnings "${output}")
  foreach(warning IN LISTS warnings)
    if(NOT warning MATCHES "^CMake Deprecation Warning at CMakeLists.txt:[0-9]+ \\(cmake_minimum_required\\)")
      message(FATAL_ERROR "a project that needs CMake ${minimum} got:\n${warning}\n${output}")
    endif()
  endforeach()
  if(output MATCHES "[^\n]*CMP0[0-9]+[^\n]*")
    message(FATAL_ERROR "a project that needs CMake ${minimum} was told '${CMAKE_MATCH_0}':\n${output}")
  endif()
endfunction()

foreach(entry IN LISTS minimums)
  string(REPLACE "|" ";" entry "${entry}")
  list(POP_FRONT entry minimum)
  string(REGEX REPLACE "cmake_minimum_required\\(VERSION [0-9.]+\\)"
    "cmake_minimum_required(VERSION ${minimum})" old "${lists}")
  foreach(way IN ITEMS bump given from)
    set(settings ${entry})
    # With FROM, the committed file has another name than the header's.
    file(REMOVE "${source}/version.h" "${source}/version.h.in")
    if(way STREQUAL "from")
      string(REPLACE "HEADER version.h" "HEADER version.h FROM version.h.in" old_from "${old}")
      file(WRITE "${source}/CMakeLists.txt" "${old_from}")
      write_header("${source}/version.h.in" "1,0,0,0")
    else()
      file(WRITE "${source}/CMakeLists.txt" "${old}")
      write_header("${source}/version.h" "1,0,0,0")
    endif()
    if(NOT way STREQUAL "bump")
      list(APPEND settings -DQUORBEL_BUILD_NUMBER=41)
    endif()
    file(REMOVE_RECURSE "${build}")
    configure(${settings})
    expect_silent()
    build()
    if(way STREQUAL "bump")
      expect_prints("${build}/${config_dir}hello" "hello, version 1,0,0,1")
    else()
      expect_prints("${build}/${config_dir}hello" "hello, version 1,0,0,41")
    endif()
    expect_nothing_done("${build}/${config_dir}hello")
  endforeach()
endforeach()
