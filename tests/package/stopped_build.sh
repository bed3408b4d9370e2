#!/usr/bin/env bash
# The stopped build of package/cases/stopped_build.cmake: starts the build in
# `held`, whose Quorbel stops its own process group once it has bumped, as
# Ctrl-Z stops a build, and waits until it has; then builds `waiting`, which
# needs the same header's lock, and writes what that build said to
# <out>.status and <out>.log, on a terminal of its own where the generator
# is Ninja (which shows a command's output only when it ends), as it came;
# then lets the stopped build go on and ends it.
#
#   stopped_build.sh <cmake> <held> <waiting> <marker> <out> <generator>
set -uo pipefail
cmake=$1 held=$2 waiting=$3 marker=$4 out=$5 generator=$6
setsid "$cmake" --build "$held" > "$held.log" 2>&1 &
session=$!
for _ in $(seq 600); do
  [[ -s $marker ]] && break
  sleep 0.1
done
if [[ ! -s $marker ]]; then
  echo "the held build did not stop:" > "$out.log"
  cat "$held.log" >> "$out.log"
  echo 1 > "$out.status"
  kill -KILL -- "-$session" 2> /dev/null
  exit 0
fi
stopped_group=$(cat "$marker")
if [[ $generator == Ninja* ]]; then
  script -qec "'$cmake' --build '$waiting'; echo \"status \$?\"" "$out.log" > /dev/null 2>&1
  grep -q "^status 0" "$out.log"
  echo $? > "$out.status"
else
  "$cmake" --build "$waiting" > "$out.log" 2>&1
  echo $? > "$out.status"
fi
kill -CONT -- "-$stopped_group" "-$session" 2> /dev/null
kill -TERM -- "-$stopped_group" "-$session" 2> /dev/null
wait $session 2> /dev/null
exit 0
