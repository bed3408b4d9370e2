#!/usr/bin/env bash
# Checks that the lock tests see a broken lock every time, not by chance.
# Builds Quorbel (dynamically linked) once as it is and once with each patch
# of this folder applied: no locks at all, no lock on tmpfile.txt, and locks
# taken by role (tmpfile.txt always first). Runs the lock tests `runs` times
# on each: the unchanged tool must pass every run, each broken one fail
# every run. A check to make by hand when the locks or their tests change,
# not a test of the suite.
#
# Usage: tests/lock_mutants/check.sh [runs]   (from the source tree, on Linux)
set -uo pipefail
cd "$(dirname "$0")/../.."
runs=${1:-20}
tests='Quorbel/Locks\.|WorkingDirectory\.ARunWaitsForTheHeadersLock'
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

verdict=0
for patch in none tests/lock_mutants/*.patch; do
  name=$(basename "$patch" .patch)
  tree=$work/$name
  git worktree add -q --detach "$tree" HEAD || exit 1
  # What the working tree holds, so that uncommitted changes are checked too.
  git diff HEAD | (cd "$tree" && git apply --allow-empty) || exit 1
  if [[ $patch != none ]]; then (cd "$tree" && git apply "$OLDPWD/$patch") || exit 1; fi
  cmake -S "$tree" -B "$tree/build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQUORBEL_STATIC=OFF \
    >/dev/null && cmake --build "$tree/build" --target Quorbel quorbel_e2e_test >/dev/null || exit 1
  passed=0
  for ((run = 1; run <= runs; ++run)); do
    ctest --test-dir "$tree/build" -R "$tests" -j 8 >/dev/null 2>&1 && passed=$((passed + 1))
  done
  echo "$name: the lock tests passed $passed of $runs runs"
  if [[ $patch == none && $passed != "$runs" ]] || [[ $patch != none && $passed != 0 ]]; then
    verdict=1
  fi
  git worktree remove --force "$tree"
done
exit $verdict
