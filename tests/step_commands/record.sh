#!/usr/bin/env bash
# Records the table of the build's commands that quorbel-step reads and
# rewrites (tests/step_commands/cmake-<version>.table), from each CMake given,
# with each generator: what the build ran, and what quorbel-step ran in its
# place, with paths normalised. A row is written only when its build worked:
# each program showed the number that its link took.
#
#   tests/step_commands/record.sh <Quorbel installed from this tree> <cmake>...
#
# Needs g++ (c++), and for the rows of C++20 modules clang++-19 and
# clang-scan-deps-19.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
prefix=$(cd "$1" && pwd)
shift
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

header() {
  printf '#define FILEVER        %s\n#define PRODUCTVER     %s\n#define STRFILEVER     "%s\\0"\n#define STRPRODUCTVER  "%s\\0"\n\n' "$1" "$1" "$1" "$1"
}

# The project of a case: a static library and a program that links it, each
# with a version source.
write_project() {
  local source=$1 case=$2
  mkdir -p "$source"
  header 1,0,0,0 > "$source/version.h"
  local module_setup="" import="" standard="" minimum=3.25 app_modules=""
  if [[ $case == modules ]]; then
    # Sources are scanned for imports under CMP0155, of CMake 3.28.
    minimum=3.28
    standard="set(CMAKE_CXX_STANDARD 20)"
    module_setup="add_library(greet STATIC)
target_sources(greet PUBLIC FILE_SET CXX_MODULES FILES greet.cppm)
target_link_libraries(lib PRIVATE greet)"
    app_modules=greet
    import="import greet;"
    printf 'export module greet;\nexport int greeting() { return 0; }\n' > "$source/greet.cppm"
  fi
  cat > "$source/CMakeLists.txt" <<LISTS
cmake_minimum_required(VERSION $minimum)
project(record LANGUAGES CXX)
find_package(Quorbel 1 REQUIRED)
$standard
add_library(lib STATIC lib.cpp lib_version.cpp)
target_compile_definitions(lib PRIVATE "WORDS=\"two words\"")
# What quorbel-step runs: the build's commands as it makes them run.
set_property(TARGET lib PROPERTY RULE_LAUNCH_COMPILE "bash $here/recorder.sh $source/ran.log ran-compile --")
set_property(TARGET lib PROPERTY RULE_LAUNCH_LINK "bash $here/recorder.sh $source/ran.log ran-link --")
quorbel_bump_build(lib HEADER version.h SOURCES lib_version.cpp)
$module_setup
add_subdirectory(apps)
# What the build runs, quorbel-step first, once the function has set it.
function(record_the_build)
  foreach(target IN ITEMS lib app)
    foreach(kind IN ITEMS COMPILE LINK)
      get_property(launcher TARGET \${target} PROPERTY RULE_LAUNCH_\${kind})
      string(TOLOWER \${kind} name)
      set_property(TARGET \${target} PROPERTY RULE_LAUNCH_\${kind}
        "bash $here/recorder.sh $source/built.log built-\${name} -- \${launcher}")
    endforeach()
  endforeach()
endfunction()
cmake_language(DEFER CALL record_the_build)
LISTS
  printf '#include "version.h"\n%s\nconst char* libVersion() { return STRFILEVER; }\n' "$import" > "$source/lib_version.cpp"
  printf 'int lib() { return 0; }\n' > "$source/lib.cpp"
  # The program in a folder of its own, where make compiles it from there.
  mkdir -p "$source/apps"
  cat > "$source/apps/CMakeLists.txt" <<LISTS
add_executable(app main.cpp app_version.cpp)
target_link_libraries(app PRIVATE lib $app_modules)
set_property(TARGET app PROPERTY RULE_LAUNCH_COMPILE "bash $here/recorder.sh $source/ran.log ran-compile --")
set_property(TARGET app PROPERTY RULE_LAUNCH_LINK "bash $here/recorder.sh $source/ran.log ran-link --")
quorbel_bump_build(app HEADER ../version.h SOURCES app_version.cpp)
LISTS
  printf '#include "../version.h"\n%s\nconst char* appVersion() { return STRFILEVER; }\n' "$import" > "$source/apps/app_version.cpp"
  printf '#include <cstdio>\nconst char* libVersion();\nconst char* appVersion();\nint main() { std::printf("%%s %%s\\n", libVersion(), appVersion()); }\n' > "$source/apps/main.cpp"
}

for cmake in "$@"; do
  version=$("$cmake" --version | sed -n 's/^cmake version //p')
  table="$here/cmake-$version.table"
  : > "$table.new"
  for generator in Ninja "Unix Makefiles" "Ninja Multi-Config"; do
    for case in plain response_files short modules; do
      settings=()
      case $case in
        response_files) settings=(-DCMAKE_NINJA_FORCE_RESPONSE_FILE=ON
          -DCMAKE_CXX_USE_RESPONSE_FILE_FOR_INCLUDES=ON -DCMAKE_CXX_USE_RESPONSE_FILE_FOR_OBJECTS=ON) ;;
        short)
          [[ $(printf '%s\n4.2\n' "$version" | sort -V | head -1) == 4.2 ]] || continue
          settings=(-DCMAKE_INTERMEDIATE_DIR_STRATEGY=SHORT) ;;
        modules)
          [[ $generator != "Unix Makefiles" ]] || continue
          [[ $(printf '%s\n3.28\n' "$version" | sort -V | head -1) == 3.28 ]] || continue
          command -v clang++-19 >/dev/null && command -v clang-scan-deps-19 >/dev/null || continue
          settings=(-DCMAKE_CXX_COMPILER=clang++-19 -DCMAKE_CXX_COMPILER_CLANG_SCAN_DEPS=clang-scan-deps-19) ;;
      esac
      source="$work/source" build="$work/build"
      rm -rf "$source" "$build"
      write_project "$source" "$case"
      if ! "$cmake" -S "$source" -B "$build" -G "$generator" "-DCMAKE_PREFIX_PATH=$prefix" \
          "${settings[@]}" > "$work/build.log" 2>&1 ||
        ! "$cmake" --build "$build" --parallel 1 >> "$work/build.log" 2>&1; then
        cat "$work/build.log" >&2
        echo "record.sh: with CMake $version, $generator, $case, the build failed" >&2
        exit 1
      fi
      config_dir=""
      [[ $generator != "Ninja Multi-Config" ]] || config_dir=Debug/
      shown=$("$build/apps/${config_dir}app")
      if [[ $shown != "1,0,0,1 1,0,0,2" ]]; then
        echo "record.sh: with CMake $version, $generator, $case, app showed '$shown'" >&2
        exit 1
      fi
      "$cmake" "-DROW=$version $generator $case" "-DSOURCE=$source" "-DBUILD=$build" \
        "-DQUORBEL=$prefix" "-DCMAKE=$cmake" -P "$here/assemble.cmake" >> "$table.new"
    done
  done
  mv "$table.new" "$table"
  echo "recorded $table"
done
