# The job as a CMake script, as a user might write it instead of Quorbel:
#   cmake -DHEADER=version.h -P bump.cmake
file(STRINGS "${HEADER}" first_line LIMIT_COUNT 1)
string(REGEX MATCH "^[ ,]*[^ ,]+[ ,]+[^ ,]+[ ,]+([^ ,]+)[ ,]+([^ ,]+)[ ,]+([^ ,]+)[ ,]+([0-9]+)"
  version "${first_line}")
if(NOT version)
  message(FATAL_ERROR "No version found in the first line of ${HEADER}")
endif()
math(EXPR build "${CMAKE_MATCH_4} + 1")
set(v "${CMAKE_MATCH_1},${CMAKE_MATCH_2},${CMAKE_MATCH_3},${build}")
file(WRITE tmpfile.txt
  "#define FILEVER        ${v}\n#define PRODUCTVER     ${v}\n"
  "#define STRFILEVER     \"${v}\\0\"\n#define STRPRODUCTVER  \"${v}\\0\"\n\n")
file(COPY_FILE tmpfile.txt "${HEADER}")
