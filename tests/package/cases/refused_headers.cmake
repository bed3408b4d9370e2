# Headers that Quorbel cannot own are refused at every configure, naming the
# line: a first line without a version that Quorbel reads and raises, a line
# that the first bump would drop, one that does not carry the first line's
# version as Quorbel writes it, a NUL byte; and a directory. Headers that
# Quorbel owns, in any order of their lines, with CR LF, pass.
use_project(checks)
set(why "Quorbel rewrites the whole of ${source}/version.h as the five lines it writes, so the version must live in a header of its own, and")
set(start "Start one from [^ ]+/quorbel/starter/version.h")

# The header written byte for byte from printf's format.
function(write_checked_header format)
  execute_process(COMMAND printf "${format}" OUTPUT_FILE "${source}/version.h"
    RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "cannot write the header '${format}'")
  endif()
endfunction()

set(settings ${quorbel_settings})
# "<printf format>|<what the refusal says>"; a semicolon stands as <semicolon>.
foreach(refused IN ITEMS
    "/* Copyright Acme Corp. */\\n#define APP_NAME 1\\n|the first line of this one holds no version that Quorbel can read: /\\* Copyright Acme Corp"
    "#define FILEVER\\t1,0,0,0\\n|holds no version that Quorbel can read \\(a tab is no separator: Quorbel splits the line at commas and spaces\\)"
    "#define FILEVER 1,0,0,99999999999\\n|the build number in its first line is out of the range that Quorbel raises"
    "#define FILEVER 1,0,0,2147483647\\n|the build number in its first line is out of the range"
    "#define FILEVER 1,0,0,0\\n#pragma once\\n|the first bump would drop line 2 of this one: #pragma once"
    "#define FILEVER 1,0,0,0\\n\\n#define PRODUCTVER 1,0,0,0\\n// keep this\\n|drop line 4 of this one: // keep this"
    "#define FILEVER 1,0,0,0\\n#define STRFILEVER<semicolon> x\\n|drop line 2 of this one: #define STRFILEVER<semicolon> x"
    "#define FILEVER 1,0,0,0\\n// C:\\\\src\\\\new\\n|drop line 2 of this one: // C:.src.new"
    "#define FILEVER 1,0,0,3\\n#define PRODUCTVER     2,0,0,0\\n|line 2 of this one does not carry 1,0,0,3, the version of its first line as Quorbel writes it, and the first bump would rewrite it: #define PRODUCTVER 2,0,0,0"
    "#define FILEVER 1,0,0,3\\n#define STRPRODUCTVER  \"2.0 Gold Edition\\\\0\"\\n|line 2 of this one does not carry \"1,0,0,3.0\", the version"
    "#define FILEVER 01,2,3,007\\n#define PRODUCTVER 01,2,3,007\\n|line 2 of this one does not carry 01,2,3,7"
    "#define FILEVER 1,0,0,0\\n\\0\\n|this one holds a NUL byte")
  string(REGEX MATCH "^([^|]*)[|](.*)$" refused "${refused}")
  string(REPLACE "<semicolon>" ";" content "${CMAKE_MATCH_1}")
  string(REPLACE "<semicolon>" ";" expected "${CMAKE_MATCH_2}")
  write_checked_header("${content}")
  configure_fails("${why} .*${expected}.* ${start}" ${settings})
endforeach()

# Headers Quorbel can own: the one starter line, one checked out with CR LF,
# the five lines in any order, and a build number that Quorbel reads as 0.
foreach(good IN ITEMS "#define FILEVER        1,0,0,0\\n"
    "#define FILEVER        1,0,0,0\\r\\n#define PRODUCTVER     1,0,0,0\\r\\n\\r\\n"
    "#define FILEVER 1,0,0,0\\n#define STRPRODUCTVER  \"1,0,0,0\\\\0\"\\n\\n#define PRODUCTVER 1,0,0,0\\n"
    "#define FILEVER 1,2,3,x\\n#define PRODUCTVER 1,2,3,0\\n")
  write_checked_header("${good}")
  file(REMOVE_RECURSE "${build}")
  configure(${settings})
endforeach()
write_header("${source}/version.h" "1,0,0,0")
configure_fails("the header ${source}/lib is a directory" ${settings} -DCHECK_HEADER=lib)
