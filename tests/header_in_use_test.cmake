# What examples/hello's "What to watch for" says of a header in use, shown:
# a string built around STRFILEVER ends at its \0, and one passed on its own
# does not; and a header that a Windows checkout committed with CR LF changes
# on every line when it is bumped on Linux, unless `.gitattributes` says
# `version.h text`, with which a bump changes the number alone.
#
#   cmake -DQUORBEL=<Quorbel> -DCXX=<compiler> -DWORK_DIR=<dir> -P header_in_use_test.cmake

include(${CMAKE_CURRENT_LIST_DIR}/run.cmake)

file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")

# The strings' \0, in C++.
file(WRITE "${WORK_DIR}/version.h" "#define FILEVER        1,0,0,50\n")
run(${QUORBEL} version.h WORKING_DIRECTORY "${WORK_DIR}")
file(WRITE "${WORK_DIR}/show.cpp" [[
#include <cstdio>

#include "version.h"

int main() {
  std::puts("myprog " STRFILEVER " (linux)");
  std::printf("myprog %s (linux)\n", STRFILEVER);
  return 0;
}
]])
run(${CXX} -o "${WORK_DIR}/show" "${WORK_DIR}/show.cpp")
run("${WORK_DIR}/show")
if(NOT output STREQUAL "myprog 1,0,0,51\nmyprog 1,0,0,51 (linux)\n")
  message(FATAL_ERROR "the strings' \\0 did not do what the README says:\n${output}")
endif()

# A header committed from a Windows checkout, with CR LF, then cloned and
# bumped on Linux; with and without `version.h text`. What changed besides
# the number: the committed header and the bumped one with their numbers
# set aside.
function(bump_a_windows_commit attributes out_var)
  set(repository "${WORK_DIR}/repository_${attributes}")
  set(clone "${WORK_DIR}/clone_${attributes}")
  set(git git -c user.name=tester -c user.email=tester@example.invalid -c core.autocrlf=false)
  file(MAKE_DIRECTORY "${repository}")
  run(${git} -C "${repository}" init -q)
  if(attributes STREQUAL "text")
    file(WRITE "${repository}/.gitattributes" "version.h text\n")
  endif()
  set(crlf "#define FILEVER        1,0,0,7\r\n#define PRODUCTVER     1,0,0,7\r\n")
  string(APPEND crlf "#define STRFILEVER     \"1,0,0,7\\0\"\r\n#define STRPRODUCTVER  \"1,0,0,7\\0\"\r\n\r\n")
  file(WRITE "${repository}/version.h" "${crlf}")
  run(${git} -C "${repository}" add -A)
  run(${git} -C "${repository}" commit -qm "from Windows")
  run(${git} clone -q "${repository}" "${clone}")
  run(${QUORBEL} version.h WORKING_DIRECTORY "${clone}")
  # Compared as files: CMake drops a CR before a LF from what it reads as
  # text.
  execute_process(COMMAND ${git} -C "${clone}" show HEAD:version.h
    COMMAND sed "s/1,0,0,7/N/" OUTPUT_FILE "${clone}/committed")
  execute_process(COMMAND sed "s/1,0,0,8/N/" "${clone}/version.h" OUTPUT_FILE "${clone}/bumped")
  execute_process(COMMAND cmp -s "${clone}/committed" "${clone}/bumped" RESULT_VARIABLE differ)
  if(differ EQUAL 0)
    set(${out_var} "the number alone" PARENT_SCOPE)
  else()
    set(${out_var} "more than the number" PARENT_SCOPE)
  endif()
endfunction()
bump_a_windows_commit(text with_attributes)
bump_a_windows_commit(none without_attributes)
if(NOT with_attributes STREQUAL "the number alone" OR
   NOT without_attributes STREQUAL "more than the number")
  message(FATAL_ERROR "a bump on Linux of a header committed with CR LF changed "
    "${with_attributes} with `version.h text` and ${without_attributes} without")
endif()
message(STATUS "the strings end at their \\0, and `version.h text` keeps a bump to its number")
