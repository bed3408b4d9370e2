# A build stopped (as Ctrl-Z stops it) while one of its links holds the
# header's lock, and a build in another folder on the header: after 5
# seconds that one says what it waits for and who holds it (the process, and
# the build folder that it links in), at once under make and on the
# terminal under Ninja, which shows a command's output only once it ends;
# past QUORBEL_LOCK_LIMIT it fails, naming the holder, and takes no number.
# Once the stopped build has ended, its lock goes with it.
write_project(CMakeLists.txt "
add_executable(app main.cpp app_version.cpp)
quorbel_bump_build(app HEADER version.h SOURCES app_version.cpp)
")
write_header("${source}/version.h" "1,0,0,0")
version_source(app_version.cpp appVersion)
main_source(main.cpp appVersion)
# Quorbel, as the held build runs it: it bumps, then stops its process group
# (the link step that holds the lock, and under make the whole build).
set(marker "${WORK_DIR}/stopped.txt")
file(WRITE "${WORK_DIR}/stopping_quorbel.sh" "#!/bin/sh
'${QUORBEL_BUILD_DIR}/Quorbel' \"\$@\" || exit \$?
[ \"\$1\" = --help ] && exit 0
ps -o pgid= \$\$ | tr -d ' ' > '${marker}'
kill -STOP 0
")
file(CHMOD "${WORK_DIR}/stopping_quorbel.sh" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
set(held "${WORK_DIR}/held")
set(waiting "${WORK_DIR}/waiting")
run(${configure} -B "${held}" "-DQUORBEL_EXECUTABLE=${WORK_DIR}/stopping_quorbel.sh")
run(${configure} -B "${waiting}" -DQUORBEL_LOCK_LIMIT=8)
run(bash "${CMAKE_CURRENT_LIST_DIR}/../stopped_build.sh" "${CMAKE_COMMAND}" "${held}" "${waiting}"
  "${marker}" "${WORK_DIR}/waiting" "${GENERATOR}")
file(READ "${WORK_DIR}/waiting.status" status)
file(READ "${WORK_DIR}/waiting.log" said)
string(REGEX REPLACE "[ \r\n]+" " " flat "${said}")
set(holder "which process [0-9]+ [(]a build in ${held}, linking app[)] holds")
if(status MATCHES "^0" OR NOT flat MATCHES "has waited 5 seconds for the lock of ${source}/version.h, ${holder}; it waits on, for up to 8 seconds. A build stopped with Ctrl-Z keeps the lock until it goes on [(]fg[)] or ends.*gave up after 8 seconds waiting for the lock of ${source}/version.h, ${holder}; it took no number")
  message(FATAL_ERROR "the waiting build did not say what it waited for (${status}):\n${said}")
endif()
if(GENERATOR MATCHES "Ninja" AND NOT flat MATCHES "has waited.*FAILED")
  message(FATAL_ERROR "Ninja's build did not say at once that it waited:\n${said}")
endif()
expect_header("${source}/version.h" "1,0,0,1")
set(build "${waiting}")
build()
expect_prints("${waiting}/${config_dir}app" "1,0,0,2")
