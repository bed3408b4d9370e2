#!/usr/bin/env bash
# Checks the Debian package as a distribution would: lintian at its pedantic
# level with no tag at all, but the one the package overrides and says why,
# then installs it, reads its manual page's place, bumps a header with the
# installed tool, builds examples/hello with the installed CMake package
# (its link bumps, through the installed quorbel-step), removes it again and
# checks that nothing of it is left. The removal happens however the steps in between end, since
# the machine goes on being used.
#
# Usage: check-debian-package.sh <package.deb>   (as root)
set -euo pipefail
deb=$(realpath "$1")

lintian --pedantic --display-info --fail-on error,warning,info,pedantic "$deb"

dpkg -i "$deb"
trap 'dpkg -r quorbel >/dev/null 2>&1 || true' EXIT
files=$(dpkg -L quorbel)

man -w Quorbel
work=$(mktemp -d)
printf '#define FILEVER        1,2,3,4\n' > "$work/version.h"
(cd "$work" && Quorbel version.h)
grep -qx '#define FILEVER        1,2,3,5' "$work/version.h"
cp -r "$(dirname "$0")/../examples/hello" "$work/hello"
cmake -S "$work/hello" -B "$work/hello/build" -G Ninja > /dev/null
cmake --build "$work/hello/build" > /dev/null
[[ $("$work/hello/build/hello") == "hello, version 1,0,0,1" ]]
rm -rf "$work"

dpkg -r quorbel
trap - EXIT
left=$(while read -r path; do
  if [[ -f $path || -L $path ]]; then echo "$path"; fi
done <<<"$files")
if [[ -n $left ]]; then
  echo "left behind after dpkg -r:"; echo "$left"
  exit 1
fi
echo "the Debian package installs, works and goes without a trace"
