# Reads the resources of the built Quorbel.exe back with windres and checks
# that it carries one application manifest, long-path aware and naming the
# Windows versions it supports.
#
#   cmake -DWINDRES=<windres> -DEXE=<Quorbel.exe> -P manifest_test.cmake

execute_process(COMMAND ${WINDRES} -i "${EXE}" -O rc
  RESULT_VARIABLE status OUTPUT_VARIABLE resources ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "windres could not read ${EXE} (${status}): ${errors}")
endif()
string(REGEX MATCHALL "[0-9]+ 24 /[*] RT_MANIFEST [*]/" manifests "${resources}")
list(LENGTH manifests count)
if(NOT count EQUAL 1)
  message(FATAL_ERROR "${EXE} carries ${count} manifests, not one:\n${resources}")
endif()
foreach(expected
    "<longPathAware xmlns=\"\"http://schemas.microsoft.com/SMI/2016/WindowsSettings\"\">true</longPathAware>"
    "<supportedOS Id=\"\"{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}\"\"/>"
    "<requestedExecutionLevel level=\"\"asInvoker\"\"")
  string(FIND "${resources}" "${expected}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the manifest of ${EXE} lacks ${expected}:\n${resources}")
  endif()
endforeach()
message(STATUS "${EXE} carries its manifest:\n${resources}")
