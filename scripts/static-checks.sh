#!/usr/bin/env bash
# clang-tidy (with the checked-in .clang-tidy) and cppcheck over every
# source file; exits non-zero on any finding. Configures the ci-clang and
# fuzz presets for their compile commands.
set -euo pipefail
cd "$(dirname "$0")/.."

cmake --preset ci-clang >/dev/null
cmake --preset fuzz >/dev/null
# The Windows halves of the platform code need Windows headers, which clang
# on Linux does not have; cppcheck below still reads them.
# clang-tidy counts the warnings it suppressed in system headers; only its
# findings are shown.
findings_only() { grep -v '^[0-9]* warnings\? generated\.$' || true; }
clang-tidy --quiet -p build/ci-clang $(ls src/*.cpp src/step/*.cpp tests/*.cpp | grep -v _windows.cpp) 2>&1 |
  findings_only
clang-tidy --quiet -p build/fuzz fuzz/*.cpp 2>&1 | findings_only

# useStlAlgorithm would turn short, plain loops into std::transform calls.
cppcheck --enable=warning,style,performance,portability --std=c++17 \
  --library=googletest --library=posix --inline-suppr --suppress=useStlAlgorithm \
  --error-exitcode=1 --quiet -I src src tests fuzz
echo "static checks: clean"
