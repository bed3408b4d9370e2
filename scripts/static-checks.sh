#!/usr/bin/env bash
# clang-tidy (with the checked-in .clang-tidy) and cppcheck over every
# source file; exits non-zero on any finding. Configures the ci-clang and
# fuzz presets for their compile commands.
set -euo pipefail
cd "$(dirname "$0")/.."

cmake --preset ci-clang >/dev/null
cmake --preset fuzz >/dev/null
# The Windows half of the test platform needs Windows headers, which clang on
# Linux does not have; cppcheck below still reads it.
clang-tidy --quiet -p build/ci-clang src/*.cpp \
  $(ls tests/*.cpp | grep -v test_platform_windows.cpp)
clang-tidy --quiet -p build/fuzz fuzz/*.cpp

# useStlAlgorithm would turn short, plain loops into std::transform calls.
cppcheck --enable=warning,style,performance,portability --std=c++17 \
  --library=googletest --library=posix --inline-suppr --suppress=useStlAlgorithm \
  --error-exitcode=1 --quiet -I src src tests fuzz
echo "static checks: clean"
