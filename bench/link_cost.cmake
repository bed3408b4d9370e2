# What a bumped link costs, link by link: a project of one-line programs,
# each showing the version from a source of its own, with Quorbel installed
# from this build tree, built with the bump and with QUORBEL_BUMP=OFF,
# round after round in turn, one job at a time, after a change to every
# program. Under Ninja each link's time is its edge's in .ninja_log; under
# make, the step's own times of its parts (QUORBEL_STEP_TIMES). Prints the
# medians: a bumped link should cost one compile of its version source, and
# a few milliseconds more.
#
#   cmake -DQUORBEL_BUILD_DIR=<dir> -DWORK_DIR=<dir> -DPROGRAMS=<n> -DROUNDS=<n>
#         -P link_cost.cmake
#
# Run it on a quiet machine, or pinned to a processor of its own (taskset).
include(${CMAKE_CURRENT_LIST_DIR}/../tests/run.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/median.cmake)

file(REMOVE_RECURSE "${WORK_DIR}")
run(${CMAKE_COMMAND} --install "${QUORBEL_BUILD_DIR}" --prefix "${WORK_DIR}/prefix")
set(source "${WORK_DIR}/source")
set(lists "cmake_minimum_required(VERSION 3.25)\nproject(links LANGUAGES C)\n")
string(APPEND lists "find_package(Quorbel 1 REQUIRED)\n")
math(EXPR last "${PROGRAMS} - 1")
foreach(index RANGE ${last})
  string(APPEND lists "add_executable(p${index} p${index}.c p${index}_version.c)\n"
    "quorbel_bump_build(p${index} HEADER version.h SOURCES p${index}_version.c)\n")
  file(WRITE "${source}/p${index}.c" "const char* v${index}(void);\nint main(void) { return !v${index}(); }\n")
  file(WRITE "${source}/p${index}_version.c"
    "#include \"version.h\"\nconst char* v${index}(void) { return STRFILEVER; }\n")
endforeach()
file(WRITE "${source}/CMakeLists.txt" "${lists}")
file(WRITE "${source}/version.h" "#define FILEVER        1,0,0,0\n")

set(trees ninja_ON ninja_OFF make_ON)
foreach(tree IN LISTS trees)
  string(REGEX MATCH "^([a-z]+)_(ON|OFF)$" tree_parts "${tree}")
  set(generator Ninja)
  if(CMAKE_MATCH_1 STREQUAL "make")
    set(generator "Unix Makefiles")
  endif()
  run(${CMAKE_COMMAND} -S "${source}" -B "${WORK_DIR}/${tree}" -G "${generator}"
    "-DCMAKE_PREFIX_PATH=${WORK_DIR}/prefix" -DQUORBEL_BUMP=${CMAKE_MATCH_2}
    "-DQUORBEL_STEP_TIMES=${WORK_DIR}/${tree}.times" -DCMAKE_BUILD_TYPE=Release)
  run(${CMAKE_COMMAND} --build "${WORK_DIR}/${tree}")
endforeach()

# The durations in ms of this round's links (the programs' edges) in
# .ninja_log. Every program links each round, so its last entry is this
# round's; Ninja compacts the log now and then, so lines are not counted.
function(link_times log out_var)
  file(STRINGS "${log}" lines)
  foreach(line IN LISTS lines)
    if(line MATCHES "^([0-9]+)\t([0-9]+)\t[0-9]+\t(p[0-9]+)\t")
      math(EXPR link_${CMAKE_MATCH_3} "${CMAKE_MATCH_2} - ${CMAKE_MATCH_1}")
    endif()
  endforeach()
  set(times "")
  foreach(index RANGE ${last})
    list(APPEND times ${link_p${index}})
  endforeach()
  set(${out_var} "${times}" PARENT_SCOPE)
endfunction()

# The median of a part of the step, in hundredths of a ms, over the lines
# of a times file.
function(part_median file part out_var)
  file(STRINGS "${file}" lines)
  set(values "")
  foreach(line IN LISTS lines)
    if(line MATCHES "\t${part}=([0-9]+)[.]([0-9]+)")
      list(APPEND values "${CMAKE_MATCH_1}${CMAKE_MATCH_2}")
    endif()
  endforeach()
  median("${values}" value)
  math(EXPR whole "${value} / 100")
  math(EXPR fraction "${value} % 100")
  if(fraction LESS 10)
    set(fraction "0${fraction}")
  endif()
  set(${out_var} "${whole}.${fraction} ms" PARENT_SCOPE)
endfunction()

foreach(tree IN LISTS trees)
  file(REMOVE "${WORK_DIR}/${tree}.times")
  set(links_${tree} "")
endforeach()
foreach(round RANGE 1 ${ROUNDS})
  foreach(tree IN LISTS trees)
    # The same change for each: every program's own source.
    foreach(index RANGE ${last})
      file(TOUCH "${source}/p${index}.c")
    endforeach()
    run(${CMAKE_COMMAND} --build "${WORK_DIR}/${tree}" -j 1)
    if(tree MATCHES "^ninja")
      link_times("${WORK_DIR}/${tree}/.ninja_log" times)
      list(APPEND links_${tree} ${times})
    endif()
  endforeach()
endforeach()
median("${links_ninja_ON}" on)
median("${links_ninja_OFF}" off)
math(EXPR extra "${on} - ${off}")
list(LENGTH links_ninja_ON count)
set(parts "")
foreach(part IN ITEMS prepare lock bump compile link)
  part_median("${WORK_DIR}/ninja_ON.times" ${part} ninja_${part})
  part_median("${WORK_DIR}/make_ON.times" ${part} make_${part})
endforeach()
message("\nA bumped link of a one-line C program (${count} links, median):\n"
  "  Ninja, the link's edge: with the bump ${on} ms, QUORBEL_BUMP=OFF ${off} ms (${extra} ms more)\n"
  "  the step's parts, Ninja: reading and planning ${ninja_prepare}, waiting for the lock "
  "${ninja_lock}, the bump under it ${ninja_bump}, the version compile ${ninja_compile}, "
  "the link ${ninja_link}\n"
  "  the step's parts, make: reading and planning ${make_prepare}, waiting for the lock "
  "${make_lock}, the bump under it ${make_bump}, the version compile ${make_compile}, "
  "the link ${make_link}")
file(REMOVE_RECURSE "${WORK_DIR}")
