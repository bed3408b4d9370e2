# Runs Quorbel.exe under Wine with a terminal for its standard output, as a
# console, and checks that the message shows the header's path in its own
# letters. Wine adds terminal codes of its own, so only the path is looked for.
#
#   cmake "-DQUORBEL=<command running Quorbel>" -DSCRIPT=<script> -DWORK_DIR=<dir>
#         -P console_test.cmake

set(folder "Проект")
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}/${folder}")
list(JOIN QUORBEL "\" \"" command)
execute_process(COMMAND ${SCRIPT} -qec "\"${command}\" ${folder}/version.h" /dev/null
  WORKING_DIRECTORY "${WORK_DIR}"
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
string(FIND "${out}" "Either failed to open ${folder}/version.h or failed to create" at)
if(at EQUAL -1)
  message(FATAL_ERROR "the console does not show ${folder}/version.h (status ${status}):\n${out}")
endif()
message(STATUS "the console shows the path:\n${out}")
