# quorbel-step's given number leaves a header that holds it already as it is,
# with this platform's line ends (CR LF on Windows, where Quorbel writes
# them), and writes one that does not hold it, by Quorbel.
#
#   cmake "-DSTEP=<emulator>;<quorbel-step>" -DQUORBEL=<Quorbel as the step names it>
#         -DDRIVE=<"Z:" under Wine, or ""> -DLINE_END=LF|CRLF -DWORK_DIR=<dir>
#         ["-DEMULATOR=<qemu-user and its arguments>"] -P step_give_test.cmake
include(${CMAKE_CURRENT_LIST_DIR}/run.cmake)
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}/folder")
if(EMULATOR)
  # qemu-user emulates the step but not what it starts: the step starts a
  # script of this machine, which runs Quorbel in the emulator.
  list(JOIN EMULATOR "\" \"" emulator)
  file(WRITE "${WORK_DIR}/quorbel.sh" "#!/bin/sh\nexec \"${emulator}\" \"${QUORBEL}\" \"$@\"\n")
  file(CHMOD "${WORK_DIR}/quorbel.sh" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
  set(QUORBEL "${WORK_DIR}/quorbel.sh")
endif()
set(end "\n")
if(LINE_END STREQUAL "CRLF")
  set(end "\r\n")
endif()
function(write_header version)
  file(WRITE "${WORK_DIR}/version.h" "#define FILEVER        ${version}${end}#define PRODUCTVER     ${version}${end}#define STRFILEVER     \"${version}\\0\"${end}#define STRPRODUCTVER  \"${version}\\0\"${end}${end}")
endfunction()
file(WRITE "${WORK_DIR}/given.txt" "header.0=${DRIVE}${WORK_DIR}/version.h
header.0.folder=${DRIVE}${WORK_DIR}/folder
quorbel=${QUORBEL}
stamp=${DRIVE}${WORK_DIR}/given.stamp
top=${DRIVE}${WORK_DIR}
generator=make
number=41
")
write_header("1,2,3,41")
run(touch -d @1000000000 "${WORK_DIR}/version.h")
run(${STEP} give "${DRIVE}${WORK_DIR}/given.txt")
file(TIMESTAMP "${WORK_DIR}/version.h" written "%s" UTC)
if(NOT written STREQUAL "1000000000")
  message(FATAL_ERROR "the step wrote a header that held the given number already")
endif()
write_header("1,2,3,7")
run(${STEP} give "${DRIVE}${WORK_DIR}/given.txt")
file(READ "${WORK_DIR}/version.h" actual)
write_header("1,2,3,41")
file(READ "${WORK_DIR}/version.h" expected)
if(NOT actual STREQUAL expected)
  message(FATAL_ERROR "the step wrote\n${actual}\ninstead of\n${expected}")
endif()
