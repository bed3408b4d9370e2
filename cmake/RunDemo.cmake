# Script run by the `demo` target: cmake -DQUORBEL=... -DSAMPLE=... -DDEMO_DIR=... -P
file(REMOVE_RECURSE ${DEMO_DIR})
file(MAKE_DIRECTORY ${DEMO_DIR})
file(COPY_FILE ${SAMPLE} ${DEMO_DIR}/version.h)

function(show_header title)
  file(READ ${DEMO_DIR}/version.h content)
  message("${title}\n${content}")
endfunction()

show_header("version.h before:")
foreach(run 1 2)
  execute_process(COMMAND ${QUORBEL} version.h
    WORKING_DIRECTORY ${DEMO_DIR}
    RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "Quorbel ended with status ${status}")
  endif()
  show_header("version.h after run ${run} of Quorbel version.h:")
endforeach()
