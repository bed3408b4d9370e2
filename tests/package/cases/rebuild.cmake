# A change compiles again what changed, and the link compiles what shows the
# version; nothing else is compiled again, not even the version sources in
# the build (whose objects make's link replaces with the version objects).
use_project(consumer)
configure(${quorbel_settings})
build()

# The modification times of the objects, as variables <prefix>_<name>.
function(object_times prefix)
  file(GLOB_RECURSE objects "${build}/CMakeFiles/*.o")
  foreach(object IN LISTS objects)
    cmake_path(GET object FILENAME name)
    file(TIMESTAMP "${object}" time "%s%f")
    set(${prefix}_${name} "${time}" PARENT_SCOPE)
  endforeach()
endfunction()

object_times(before)
file(TIMESTAMP "${build}/${config_dir}app" app_before "%s%f")
# Object times must be able to differ from the last build's.
execute_process(COMMAND ${CMAKE_COMMAND} -E sleep 1.1)
change("${source}/other.cpp")
build()
object_times(after)
file(TIMESTAMP "${build}/${config_dir}app" app_after "%s%f")
expect_prints("${build}/${config_dir}app" "1,0,0,3")
if(app_after STREQUAL app_before)
  message(FATAL_ERROR "app was not linked again")
endif()
foreach(object shown_version.cpp.version.o other.cpp.o)
  if(after_${object} STREQUAL before_${object})
    message(FATAL_ERROR "${object}, which shows the version or changed, was not compiled again")
  endif()
endforeach()
if(output MATCHES "Building [^\n]*shown_version")
  message(FATAL_ERROR "the build compiled the version source outside the link:\n${output}")
endif()
foreach(object main.cpp.o common.cpp.o installer.cpp.version.o installer.cpp.o)
  if(NOT after_${object} STREQUAL before_${object})
    message(FATAL_ERROR "${object}, which neither shows app's version nor changed, was compiled "
      "again")
  endif()
endforeach()
