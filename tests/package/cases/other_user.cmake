# Another user of the machine, who cannot write your header, cannot make your
# builds wait nor write a file of yours through the lock: a lock folder that
# they made before your first build (open to all, with a link in it to a
# file of yours) is refused, with a sentence naming it and its owner, and
# your file stays as it was; once your own is there, their lock on your
# header fails at once, and your builds go on without waiting.
start_in_users_share(other_user)
use_project(consumer)
file(WRITE "${share}/mine.txt" "mine\n")
file(MAKE_DIRECTORY "${share}/build")
run(chown -R quorbel-a "${share}")
run(chmod -R a+rX "${share}")
id_of(user quorbel-a victim)
id_of(user quorbel-b intruder)
set(folder "/tmp/quorbel-${victim}")
file(REMOVE_RECURSE "${folder}")
run_as(quorbel-b mkdir -m 0777 "${folder}")
run_as(quorbel-b ln -s "${share}/mine.txt" "${folder}/planted.lock")
run_as(quorbel-a ${CMAKE_COMMAND} -S "${source}" -B "${share}/build" -G "${GENERATOR}"
  -DCMAKE_CXX_COMPILER=${CXX} "-DCMAKE_PREFIX_PATH=${USERS_DIR}/prefix")
as_user(quorbel-a build_as_victim ${CMAKE_COMMAND} --build "${share}/build")
execute_process(COMMAND ${build_as_victim} RESULT_VARIABLE status OUTPUT_VARIABLE out
  ERROR_VARIABLE out)
string(REGEX REPLACE "[ \n]+" " " flat "${out}")
if(status EQUAL 0 OR NOT flat MATCHES "will not lock in ${folder} belongs to user ${intruder} and group [0-9]+, with mode 0777: only user ${victim}, who alone can write the header, may own or enter it")
  message(FATAL_ERROR "a lock folder of another user's was not refused:\n${out}")
endif()
file(READ "${share}/mine.txt" mine)
if(NOT mine STREQUAL "mine\n")
  message(FATAL_ERROR "the build wrote a file of its user's through a link in the lock folder")
endif()
expect_header("${source}/version.h" "1,0,0,0")

file(REMOVE_RECURSE "${folder}")
run_as(quorbel-a ${CMAKE_COMMAND} --build "${share}/build")
expect_header("${source}/version.h" "1,0,0,2")
# The other user's lock on the header ends at once, and holds nothing.
as_user(quorbel-b hold ${share}/../prefix/libexec/quorbel/quorbel-step lock "${source}/version.h"
  -- sleep 600)
execute_process(COMMAND ${hold} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out
  TIMEOUT 60)
if(status EQUAL 0 OR NOT out MATCHES "cannot open its lock")
  message(FATAL_ERROR "another user took the lock of a header that they cannot write (${status}):\n${out}")
endif()
change("${source}/other.cpp")
run_as(quorbel-a ${CMAKE_COMMAND} --build "${share}/build")
expect_header("${source}/version.h" "1,0,0,3")
file(REMOVE_RECURSE "${share}" "${folder}")
