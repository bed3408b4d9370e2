# Files that include each other: a.h includes b.h and c.h, b.h includes a.h,
# c.h includes the header. Whichever source the configure reads first,
# s1.cpp (through a.h) and s2.cpp (through b.h) both reach the header, so
# both show the version where SOURCES names none, and one left out of
# SOURCES is refused.
file(WRITE "${source}/a.h" "#include \"b.h\"\n#include \"c.h\"\n")
file(WRITE "${source}/b.h" "#include \"a.h\"\n")
file(WRITE "${source}/c.h" "#include \"version.h\"\n")
file(WRITE "${source}/s1.cpp" "#include \"a.h\"\nconst char* s1() { return STRFILEVER; }\n")
file(WRITE "${source}/s2.cpp" "#include \"b.h\"\nconst char* s2() { return STRFILEVER; }\n")
main_source(main.cpp s1 s2)
write_header("${source}/version.h" "1,0,0,0")
foreach(order "s1.cpp s2.cpp" "s2.cpp s1.cpp")
  write_project(CMakeLists.txt "
add_executable(app main.cpp ${order})
if(NAMED)
  set(named SOURCES \${NAMED})
endif()
quorbel_bump_build(app HEADER version.h \${named})
")
  file(REMOVE_RECURSE "${build}")
  configure(--log-level=VERBOSE)
  string(REGEX REPLACE "[ \n]+" " " flat "${output}")
  if(NOT flat MATCHES "compiles [^ ]*/s[12][.]cpp;[^ ]*/s[12][.]cpp first")
    message(FATAL_ERROR "with the sources in the order ${order}, not both show the version:\n${output}")
  endif()
  configure_fails("${source}/s2.cpp includes ${source}/b.h, which includes ${source}/a.h, which includes ${source}/c.h, which includes ${source}/version.h" -DNAMED=s1.cpp)
endforeach()

# What a configure read is kept for the next, with each file's time and
# size: a file changed since is read again, in a configure of the same
# folder, even where its size stays the same.
write_project(CMakeLists.txt "
add_executable(app main.cpp s1.cpp s2.cpp later.cpp)
quorbel_bump_build(app HEADER version.h SOURCES s1.cpp s2.cpp)
")
file(WRITE "${source}/later.cpp" "#include \"d.h\"\n")
file(WRITE "${source}/d.h" "#define D 1234\n")
file(REMOVE_RECURSE "${build}")
configure()
file(WRITE "${source}/d.h" "#include \"c.h\"\n")
execute_process(COMMAND ${configure} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
string(REGEX REPLACE "[ \n]+" " " flat "${out}")
if(status EQUAL 0 OR NOT flat MATCHES "${source}/later.cpp includes ${source}/d.h, which includes ${source}/c.h")
  message(FATAL_ERROR "a configure did not read again a file changed since the last:\n${out}")
endif()

# A configure that passed its check keeps what the check read: a configure
# again checks again where a target's properties changed since, or where a
# file that an include would now find first has appeared, and finds the
# header through them.
write_project(CMakeLists.txt "
add_executable(app main.cpp s1.cpp s2.cpp later.cpp)
target_include_directories(app PRIVATE \${FIRST} second)
quorbel_bump_build(app HEADER version.h SOURCES s1.cpp s2.cpp)
")
file(WRITE "${source}/later.cpp" "#include \"e.h\"\n")
file(WRITE "${source}/second/e.h" "#define E 1\n")
file(WRITE "${source}/third/e.h" "#include \"../c.h\"\n")
file(MAKE_DIRECTORY "${source}/first")
file(REMOVE_RECURSE "${build}")
configure(-DFIRST=first)
set(chain "${source}/later.cpp includes ${source}/[a-z]+/e.h, which includes ${source}/c.h")
foreach(change "-DFIRST=third" "a new first/e.h")
  if(change MATCHES "^-D")
    execute_process(COMMAND ${configure} ${change}
      RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
  else()
    configure(-DFIRST=first)
    file(WRITE "${source}/first/e.h" "#include \"../c.h\"\n")
    execute_process(COMMAND ${configure} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
  endif()
  string(REGEX REPLACE "[ \n]+" " " flat "${out}")
  if(status EQUAL 0 OR NOT flat MATCHES "${chain}")
    message(FATAL_ERROR "a configure again after ${change} did not check again:\n${out}")
  endif()
endforeach()
