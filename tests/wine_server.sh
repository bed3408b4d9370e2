#!/usr/bin/env bash
# One Wine server for the tests of a cross-built Quorbel.exe, in a Wine
# prefix of the build tree's own, so that no test waits for Wine to start and
# no other prefix's server is touched:
#
#   wine_server.sh start <prefix> <wine64> <wineserver>   makes the prefix where
#       it is new, and keeps a server of it running, its services warmed
#   wine_server.sh stop <prefix> <wine64> <wineserver>    ends that server
set -euo pipefail
export WINEPREFIX=$2 WINEDEBUG=-all
wine=$3 server=$4
case $1 in
  start)
    mkdir -p "$WINEPREFIX"
    # The server that wineboot starts ends a few seconds after its last
    # client; it is replaced by one that stays until it is stopped.
    "$wine" wineboot --init </dev/null >/dev/null 2>&1
    "$server" -k 2>/dev/null || true
    "$server" -w
    "$server" --persistent </dev/null >/dev/null 2>&1
    "$wine" wineboot </dev/null >/dev/null 2>&1
    ;;
  stop)
    "$server" -k 2>/dev/null || true
    ;;
esac
