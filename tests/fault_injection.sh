#!/usr/bin/env bash
# Kills Quorbel, and separately fails a system call, at every open, read,
# write, close and truncate of a run in turn, and checks that the header is
# never lost: its first line is always the old version or the new one, a
# failed run says so, and a run that reports success left the new header.
#
# Usage: fault_injection.sh <path to Quorbel>
set -uo pipefail

quorbel=$(realpath "$1")
syscalls=(openat read write close truncate)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

old_line='#define FILEVER        1,4,0,41'
new_line='#define FILEVER        1,4,0,42'
new_header=$(printf '%s\n#define PRODUCTVER     1,4,0,42\n#define STRFILEVER     "1,4,0,42\\0"\n#define STRPRODUCTVER  "1,4,0,42\\0"\n\nx' "$new_line")
new_header=${new_header%x}
comments=$(printf '// %.0s a comment that makes the old header longer than the new one\n' {1..40})
# The new header is longer than, as long as, and shorter than the old one.
old_headers=(
  "$old_line"$'\n'
  "${new_header//42/41}"
  "${new_header//42/41}$comments"
)

faults=0
lost=0
unreported=0

first_line() { head -n 1 "$1"; }

# Counts the calls of one system call in an undisturbed run.
count_calls() {
  local dir=$work/count
  rm -rf "$dir" && mkdir "$dir" && printf '%s' "$1" > "$dir/version.h"
  (cd "$dir" && exec strace -f -qq -o "$dir/../trace" -e trace="$2" "$quorbel" version.h >/dev/null 2>&1)
  grep -c "^[0-9]* *$2(" "$work/trace" || true
}

check_run() {  # what was injected, status, stdout, stderr
  local dir=$work/run what=$1 status=$2 out=$3 err=$4 line
  line=$(first_line "$dir/version.h")
  faults=$((faults + 1))
  [[ -n ${VERBOSE:-} ]] && echo "$what: status $status, output '$out', errors '$err'"
  if [[ $line != "$old_line" && $line != "$new_line" ]]; then
    lost=$((lost + 1))
    echo "LOST after $what: first line now '$line'"
  elif [[ -n $err && $status != 127 ]]; then
    # Only the loader, failing to open a library (status 127), may speak there.
    unreported=$((unreported + 1))
    echo "STANDARD ERROR after $what: status $status, '$err'"
  elif [[ $status == 0 ]]; then
    if [[ $(cat "$dir/version.h"; echo x) != "${new_header}x" || -n $out ]]; then
      unreported=$((unreported + 1))
      echo "SUCCESS REPORTED after $what, but the header is not the new one"
    fi
  elif [[ $status != 137 && -z $out && -z $err ]]; then
    # A killed run cannot speak; any other failure must leave a message:
    # Quorbel's, or the loader's when a library could not be opened.
    unreported=$((unreported + 1))
    echo "SILENT FAILURE after $what: status $status"
  fi
}

for old in "${old_headers[@]}"; do
  for syscall in "${syscalls[@]}"; do
    calls=$(count_calls "$old" "$syscall")
    for ((n = 1; n <= calls; n++)); do
      for fault in signal=SIGKILL error=ENOSPC; do
        dir=$work/run
        rm -rf "$dir" && mkdir "$dir" && printf '%s' "$old" > "$dir/version.h"
        # The braces keep the shell's own report of a killed run out of the output.
        { (cd "$dir" && exec strace -f -qq -o /dev/null -e trace="$syscall" \
            -e inject="$syscall:$fault:when=$n" "$quorbel" version.h) \
            >"$work/stdout" 2>"$work/stderr"; } 2>/dev/null
        status=$?
        check_run "$fault at $syscall call $n" "$status" \
          "$(cat "$work/stdout")" "$(cat "$work/stderr")"
      done
    done
  done
done

echo "faults injected: $faults, headers lost: $lost, failures not reported: $unreported"
[[ $faults -gt 0 && $lost == 0 && $unreported == 0 ]]
