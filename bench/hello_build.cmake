# What the bump costs a user's build of examples/hello, with Quorbel
# installed from this build tree: builds with the bump and with
# QUORBEL_BUMP=OFF, interleaved, first with nothing changed, then after a
# change to main.cpp. Prints the median of each, and beside the second pair
# what one compile of program_version.cpp, the source that shows the
# version, takes: with the bump a build that links again costs that, and
# Quorbel's run, more than one without.
#
#   cmake -DQUORBEL_BUILD_DIR=<dir> -DEXAMPLE=<examples/hello> -DWORK_DIR=<dir>
#         -DROUNDS=<n> -P hello_build.cmake

include(${CMAKE_CURRENT_LIST_DIR}/../tests/run.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/median.cmake)

file(REMOVE_RECURSE "${WORK_DIR}")
run(${CMAKE_COMMAND} --install "${QUORBEL_BUILD_DIR}" --prefix "${WORK_DIR}/prefix")
foreach(bump ON OFF)
  file(COPY "${EXAMPLE}/" DESTINATION "${WORK_DIR}/${bump}")
  run(${CMAKE_COMMAND} -S "${WORK_DIR}/${bump}" -B "${WORK_DIR}/${bump}/build" -G Ninja
    "-DCMAKE_PREFIX_PATH=${WORK_DIR}/prefix" -DQUORBEL_BUMP=${bump}
    -DCMAKE_EXPORT_COMPILE_COMMANDS=ON)
  run(${CMAKE_COMMAND} --build "${WORK_DIR}/${bump}/build")
endforeach()

# The microseconds that the command takes.
function(time_of out_var)
  string(TIMESTAMP start "%s%f")
  run(${ARGN})
  string(TIMESTAMP end "%s%f")
  math(EXPR microseconds "${end} - ${start}")
  set(${out_var} ${microseconds} PARENT_SCOPE)
endfunction()

function(as_ms microseconds out_var)
  set(sign "")
  if(microseconds LESS 0)
    set(sign "-")
    math(EXPR microseconds "-(${microseconds})")
  endif()
  math(EXPR whole "${microseconds} / 1000")
  math(EXPR tenths "(${microseconds} % 1000) / 100")
  set(${out_var} "${sign}${whole}.${tenths} ms" PARENT_SCOPE)
endfunction()

# The compile of program_version.cpp as the build runs it, in its folder,
# but into a file of its own: the build's own object must stay as it is.
file(READ "${WORK_DIR}/OFF/build/compile_commands.json" commands)
string(JSON count LENGTH "${commands}")
math(EXPR last "${count} - 1")
foreach(index RANGE ${last})
  string(JSON file GET "${commands}" ${index} file)
  if(file MATCHES "program_version[.]cpp$")
    string(JSON compile GET "${commands}" ${index} command)
    string(JSON directory GET "${commands}" ${index} directory)
  endif()
endforeach()
string(REGEX MATCH " -o ([^ ]+)" object "${compile}")
string(REPLACE "${CMAKE_MATCH_1}" "${WORK_DIR}/program_version.o" compile "${compile}")
separate_arguments(compile UNIX_COMMAND "${compile}")

foreach(round RANGE 1 ${ROUNDS})
  foreach(bump ON OFF)
    time_of(microseconds ${CMAKE_COMMAND} --build "${WORK_DIR}/${bump}/build")
    list(APPEND unchanged_${bump} ${microseconds})
    file(TOUCH "${WORK_DIR}/${bump}/main.cpp")
    time_of(microseconds ${CMAKE_COMMAND} --build "${WORK_DIR}/${bump}/build")
    list(APPEND changed_${bump} ${microseconds})
  endforeach()
  time_of(microseconds ${CMAKE_COMMAND} -E chdir "${directory}" ${compile})
  list(APPEND compiles ${microseconds})
endforeach()
foreach(series IN ITEMS unchanged_ON unchanged_OFF changed_ON changed_OFF compiles)
  median("${${series}}" ${series})
  as_ms(${${series}} ${series}_ms)
endforeach()
math(EXPR ratio_hundredths "${unchanged_ON} * 100 / ${unchanged_OFF}")
math(EXPR ratio_whole "${ratio_hundredths} / 100")
math(EXPR ratio_fraction "${ratio_hundredths} % 100")
if(ratio_fraction LESS 10)
  set(ratio_fraction "0${ratio_fraction}")
endif()
math(EXPR extra "${changed_ON} - ${changed_OFF}")
as_ms(${extra} extra_ms)
message("\nexamples/hello with Ninja (${ROUNDS} rounds, median):\n"
  "  nothing changed:        with the bump ${unchanged_ON_ms}, QUORBEL_BUMP=OFF ${unchanged_OFF_ms}"
  " (${ratio_whole}.${ratio_fraction} times)\n"
  "  after a change to main.cpp: with the bump ${changed_ON_ms}, QUORBEL_BUMP=OFF ${changed_OFF_ms}"
  " (${extra_ms} more)\n"
  "  one compile of program_version.cpp: ${compiles_ms}")
file(REMOVE_RECURSE "${WORK_DIR}")
