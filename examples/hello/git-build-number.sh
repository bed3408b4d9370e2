#!/bin/sh
# Prints the number of commits up to HEAD in the checkout whose top folder
# holds this file, for -DQUORBEL_BUILD_NUMBER, or nothing where git cannot
# count them all: in a shallow clone, which holds only the last commits (a
# CI's clone often does), and in a tarball, which has no .git of its own
# (even unpacked inside another checkout, whose commits are not its). An
# empty number is none given, so the build bumps from the committed file.
top=$(cd "$(dirname "$0")" && pwd -P)
if [ "$(git -C "$top" rev-parse --show-toplevel 2>/dev/null)" = "$top" ] &&
  [ "$(git -C "$top" rev-parse --is-shallow-repository)" = false ]; then
  git -C "$top" rev-list --count HEAD
fi
