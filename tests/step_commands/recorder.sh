#!/usr/bin/env bash
# Run by record.sh's projects as a launcher of their rules: writes the
# command it was given, with its folder and the response files it names, to
# <log>, then runs it. After a compile it writes the dependency file too:
# as the inner launcher, the one the compiler made; as the outer, the one
# that quorbel-step left.
#
#   recorder.sh <log> <kind> -- <command>...
log=$1 kind=$2
shift 3
# A file's text in REPLY, its last line end kept.
read_text() {
  local text
  text=$(cat "$1"; printf x)
  REPLY=${text%x}
}
escape() {
  local text=${1//\\/\\\\}
  text=${text//$'\n'/\\n}
  printf '%s' "${text//$'\r'/\\r}"
}
{
  printf 'record=%s\n' "$kind"
  printf 'directory=%s\n' "$(escape "$PWD")"
  index=0
  for argument in "$@"; do
    printf 'argument=%s\n' "$(escape "$argument")"
    if [[ $argument == @* && -f ${argument#@} ]]; then
      read_text "${argument#@}"
      printf 'response.%d=%s\n' "$index" "$(escape "$REPLY")"
    fi
    index=$((index + 1))
  done
} >> "$log"
"$@"
status=$?
if [[ $kind == *-compile ]]; then
  previous=
  for argument in "$@"; do
    if [[ $previous == -MF && -f $argument ]]; then
      read_text "$argument"
      printf 'depfile=%s\n' "$(escape "$REPLY")" >> "$log"
    fi
    previous=$argument
  done
fi
exit $status
