# What the configure refuses of the sources: a SOURCES entry that is no
# source of the target (a warning where the target has sources given as
# generator expressions), a generator expression in SOURCES, and whatever the
# project compiles that reads the header before its bump, naming the chain
# of includes: a source of the target left out of SOURCES, a source of
# another program that includes one that does, one that includes it through
# a macro, a precompiled header, an -include, a program that finds it
# through CMAKE_INCLUDE_CURRENT_DIR, and a program of the folder that
# compiles a source that shows it. Another library's version.h is not the
# header, and an #include inside #if 0 includes nothing, with Windows line
# ends as with Unix ones. A call outside the
# target's folder, and targets that are never built from sources of their
# own, are refused too. A folder whose name holds "]]" and a space changes
# nothing: the paths are data, never code.
set(source "${WORK_DIR}/source]] [[x")
use_project(checks)
# Two sources with Windows line ends: one that includes the header only
# inside #if 0, one that includes it.
foreach(crlf disabled.cpp hidden.cpp)
  file(READ "${source}/${crlf}" text)
  string(REPLACE "\n" "\r\n" text "${text}")
  file(WRITE "${source}/${crlf}" "${text}")
endforeach()
string(REGEX REPLACE "([][+.*()^$?|\\])" "\\\\\\1" source_re "${source}")
set(header_re "${source_re}/version[.]h")
set(configure ${CMAKE_COMMAND} -S "${source}" -B "${build}" -G "${GENERATOR}"
  -DCMAKE_CXX_COMPILER=${CXX} ${quorbel_settings} ${quorbel_found})
set(call "quorbel_bump_build\\(app\\) in ${source_re}/CMakeLists.txt")

configure_fails("${call}: ${source_re}/shown_versoin.cpp, named in SOURCES, is not a source that app compiles" -DCHECK_SOURCES=shown_versoin.cpp)
file(REMOVE_RECURSE "${build}")
configure(-DCHECK_SOURCES=shown_version.cpp,also_shown.cpp,shown_versoin.cpp
  -DWITH_GENERATOR_EXPRESSION=ON)
string(REGEX REPLACE "[ \n]+" " " flat "${output}")
if(NOT flat MATCHES "CMake Warning.*shown_versoin.cpp, named in SOURCES, is not a source that app compiles.*generator expressions")
  message(FATAL_ERROR "no warning of a SOURCES entry among generator expressions:\n${output}")
endif()
configure_fails("quorbel_bump_build\\(app\\): SOURCES takes plain paths, and [$]<[$]<BOOL:1>:shown_version.cpp> is a generator expression" "-DCHECK_SOURCES=$<$<BOOL:1>:shown_version.cpp>")

configure_fails("${call}: these read ${header_re} before its bump, so they would show the number of the link before, and every build would bump: ${source_re}/also_shown.cpp includes ${header_re}[;] it is a source of app that is not in SOURCES" -DCHECK_SOURCES=shown_version.cpp)
foreach(not_the_header other.cpp disabled.cpp)
  if(flat MATCHES "${not_the_header}")
    message(FATAL_ERROR "${not_the_header}, which does not include the header, was refused:\n${flat}")
  endif()
endforeach()
configure_fails("${source_re}/regress.cpp includes ${source_re}/also_shown.cpp, which includes ${header_re}[;] it is a source of regress, which does not bump ${header_re}. Bump it for regress too: quorbel_bump_build\\(regress HEADER ${header_re} SOURCES ${source_re}/regress.cpp\\)" -DWITH_REGRESS=ON)
configure_fails("${source_re}/hidden.cpp includes ${header_re}[;] it is a source of app that is not in SOURCES" -DWITH_HIDDEN=ON)
configure_fails("${source_re}/pch.h, a precompiled header of app \\(its PRECOMPILE_HEADERS\\), reaches ${header_re}" -DWITH_PCH=ON)
configure_fails("app's COMPILE_OPTIONS includes version.h in every source it compiles, and it reaches ${header_re}" -DWITH_FORCED_INCLUDE=ON)
configure_fails("${source_re}/reader/reader.cpp includes ${header_re}[;] it is a source of reader, which does not bump" -DWITH_INCLUDE_CURRENT_DIR=ON)
configure_fails("${source_re}/shown_version.cpp includes ${header_re}[;] it is a source of sharer, which does not bump" -DWITH_SHARED_SOURCE=ON)

configure_fails("quorbel_bump_build\\(app\\): call it in ${source_re}/CMakeLists.txt, which defines app" -DCALL_ELSEWHERE=ON)
configure_fails("quorbel_bump_build\\(interface_only\\): interface_only is an interface library, which is never built from sources of its own" -DCALL_FOR=interface_only)
configure_fails("quorbel_bump_build\\(objects\\): objects is an object library, whose objects other targets link[;] call it for each of those instead" -DCALL_FOR=objects)
configure_fails("quorbel_bump_build\\(imported\\): imported is an IMPORTED target" -DCALL_FOR=imported)
configure_fails("quorbel_bump_build: nowhere is not a target" -DCALL_FOR=nowhere)
