# What the bump costs a user's build: no-change builds of examples/hello,
# with the bump and with QUORBEL_BUMP=OFF, interleaved, with Quorbel
# installed from this build tree. Prints the median of each and the
# difference: the bump's own run, and recompiling and relinking what shows
# the version.
#
#   cmake -DQUORBEL_BUILD_DIR=<dir> -DEXAMPLE=<examples/hello> -DWORK_DIR=<dir>
#         -DROUNDS=<n> -P hello_build.cmake

include(${CMAKE_CURRENT_LIST_DIR}/../tests/run.cmake)

file(REMOVE_RECURSE "${WORK_DIR}")
run(${CMAKE_COMMAND} --install "${QUORBEL_BUILD_DIR}" --prefix "${WORK_DIR}/prefix")
foreach(bump ON OFF)
  file(COPY "${EXAMPLE}/" DESTINATION "${WORK_DIR}/${bump}")
  run(${CMAKE_COMMAND} -S "${WORK_DIR}/${bump}" -B "${WORK_DIR}/${bump}/build" -G Ninja
    "-DCMAKE_PREFIX_PATH=${WORK_DIR}/prefix" -DQUORBEL_BUMP=${bump})
  run(${CMAKE_COMMAND} --build "${WORK_DIR}/${bump}/build")
endforeach()

function(median values out_var)
  list(SORT values COMPARE NATURAL)
  list(LENGTH values count)
  math(EXPR middle "${count} / 2")
  list(GET values ${middle} value)
  set(${out_var} ${value} PARENT_SCOPE)
endfunction()

foreach(round RANGE 1 ${ROUNDS})
  foreach(bump ON OFF)
    string(TIMESTAMP start "%s%f")
    run(${CMAKE_COMMAND} --build "${WORK_DIR}/${bump}/build")
    string(TIMESTAMP end "%s%f")
    math(EXPR microseconds "${end} - ${start}")
    list(APPEND times_${bump} ${microseconds})
  endforeach()
endforeach()
median("${times_ON}" on)
median("${times_OFF}" off)
math(EXPR on_ms "${on} / 1000")
math(EXPR off_ms "${off} / 1000")
math(EXPR cost_ms "(${on} - ${off}) / 1000")
message("\nexamples/hello, a build with nothing changed (${ROUNDS} rounds, median):\n"
  "  with the bump      ${on_ms} ms\n  QUORBEL_BUMP=OFF   ${off_ms} ms\n"
  "  what the bump costs each build: ${cost_ms} ms")
file(REMOVE_RECURSE "${WORK_DIR}")
