#!/usr/bin/env bash
# Kills Quorbel, and separately fails a system call with ENOSPC and with EIO,
# at every open, stat, lock, read, write, cut and close of a run in turn, and
# checks the exact outcome of each: the status, the message, and the
# header's bytes, which are the old ones after every failure and the new
# ones after success. A killed run must leave a header that is the old one
# or begins with the complete new one.
#
# Usage: fault_injection.sh <path to Quorbel>
set -uo pipefail

quorbel=$(realpath "$1")
syscalls=(openat newfstatat flock read pread64 pwrite64 ftruncate close)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

old_line='#define FILEVER        1,4,0,41'
new_header=$(printf '#define FILEVER        1,4,0,42\n#define PRODUCTVER     1,4,0,42\n#define STRFILEVER     "1,4,0,42\\0"\n#define STRPRODUCTVER  "1,4,0,42\\0"\n\nx')
new_header=${new_header%x}
comments=$(printf '// %.0s a comment that makes the old header longer than the new one\n' {1..40})
# The new header is longer than, as long as, and shorter than the old one.
old_headers=(
  "$old_line"$'\n'
  "${new_header//42/41}"
  "${new_header//42/41}$comments"
)

open_failure=$'Ooops! Something went wrong!\nEither failed to open version.h or failed to create tmpfile.txt\n'
no_version=$'No version found in the first line of version.h\n'
write_failure=$'Something went wrong when writing tmpfile.txt\n'
copy_failure=$'Something went wrong when copying tmpfile.txt to version.h\n'

faults=0
wrong=0

# Every call of interest in an undisturbed run, in order, one line each,
# and the descriptors that the header and tmpfile.txt got.
trace_run() {  # old header
  local dir=$work/trace
  rm -rf "$dir" && mkdir "$dir" && printf '%s' "$1" > "$dir/version.h"
  (cd "$dir" && exec strace -qq -o "$work/trace.out" -e trace="$(IFS=,; echo "${syscalls[*]}")" \
    "$quorbel" version.h >/dev/null 2>&1)
  header_fd=$(sed -n 's/^openat(AT_FDCWD, "version.h", .*) = \([0-9]*\)$/\1/p' "$work/trace.out")
  temporary_fd=$(sed -n 's/^openat(AT_FDCWD, "tmpfile.txt", .*) = \([0-9]*\)$/\1/p' "$work/trace.out")
}

# What must follow when `call`, a line of the undisturbed trace, fails:
# "status|output|header", the header being "old" or "new". "loader" marks
# the dynamic loader's own calls, before the tool runs: it works round their
# failure or reports it itself, on standard error, with status 127.
expected_failure() {  # call
  local call=$1 fd
  fd=$(sed -n 's/^[a-z0-9]*(\([0-9]*\)[,)].*/\1/p' <<<"$call")
  case $call in
    openat*'"version.h"'*) echo "253|$copy_failure|old" ;;  # opened read-only instead
    openat*'"tmpfile.txt"'*) echo "254|$open_failure|old" ;;
    openat* | read*) [[ -z $seen_header ]] && echo "loader" || echo "252|$no_version|old" ;;
    flock*) echo "0||new" ;;  # the run goes on without the lock
    *) if [[ -z $seen_header ]]; then echo "loader"
       elif [[ $fd == "$header_fd" ]]; then
         case $call in
           newfstatat*) echo "254|$open_failure|old" ;;
           *) echo "253|$copy_failure|old" ;;
         esac
       elif [[ $fd == "$temporary_fd" ]]; then
         case $call in
           newfstatat*) echo "254|$open_failure|old" ;;
           pread64*) echo "253|$copy_failure|old" ;;
           *) echo "252|$write_failure|old" ;;
         esac
       else
         echo "unknown"
       fi ;;
  esac
}

check_run() {  # what was injected, expected, status, stdout, stderr, old header
  local what=$1 expected=$2 status=$3 out=${4%x} err=$5 old=$6 actual
  actual=$(cat "$work/run/version.h"; echo x)
  actual=${actual%x}
  faults=$((faults + 1))
  [[ -n ${VERBOSE:-} ]] && echo "$what: expected '$expected', got $status '$out' '$err'"
  if [[ $expected == kill ]]; then
    if [[ $status != 137 || -n $out || -n $err ]] ||
       [[ $actual != "$old" && $actual != "$new_header"* ]]; then
      wrong=$((wrong + 1))
      echo "WRONG after $what: status $status, header now '$actual'"
    fi
    return
  fi
  if [[ $expected == loader ]]; then
    # The loader either finds another way and the run succeeds, or says why
    # it cannot start the tool.
    if ! [[ $status == 0 && -z $out && -z $err && $actual == "$new_header" ]] &&
       ! [[ $status == 127 && -n $err && $actual == "$old" ]]; then
      wrong=$((wrong + 1))
      echo "WRONG after $what: the loader's failure gave status $status, '$err'"
    fi
    return
  fi
  local want_status=${expected%%|*} rest=${expected#*|}
  local want_out=${rest%|*} want_header=${rest##*|}
  [[ $want_header == new ]] && want_header=$new_header || want_header=$old
  if [[ $status != "$want_status" || $out != "$want_out" || -n $err || $actual != "$want_header" ]]; then
    wrong=$((wrong + 1))
    echo "WRONG after $what: status $status (want $want_status), output '$out' (want '$want_out'), errors '$err', header '$actual'"
  fi
}

for old in "${old_headers[@]}"; do
  trace_run "$old"
  # Each of the five lines reaches tmpfile.txt as it is produced, in a write
  # of its own.
  line_writes=$(grep -c "^pwrite64($temporary_fd," "$work/trace.out")
  if [[ $line_writes != 5 ]]; then
    wrong=$((wrong + 1))
    echo "WRONG: tmpfile.txt was written in $line_writes writes, not one per line"
  fi
  declare -A seen=()
  seen_header=
  while read -r call; do
    syscall=${call%%(*}
    n=$((${seen[$syscall]:-0} + 1))
    seen[$syscall]=$n
    # Calls before the header's open are the loader's.
    [[ $call == openat*'"version.h"'* ]] && seen_header=yes
    for fault in signal=SIGKILL error=ENOSPC error=EIO; do
      dir=$work/run
      rm -rf "$dir" && mkdir "$dir" && printf '%s' "$old" > "$dir/version.h"
      # The braces keep the shell's own report of a killed run out of the output.
      { (cd "$dir" && exec strace -qq -o /dev/null -e trace="$syscall" \
          -e inject="$syscall:$fault:when=$n" "$quorbel" version.h) \
          >"$work/stdout" 2>"$work/stderr"; } 2>/dev/null
      status=$?
      if [[ $fault == signal=SIGKILL ]]; then
        expected=kill
      else
        expected=$(expected_failure "$call")
      fi
      check_run "$fault at $syscall call $n ($call)" "$expected" "$status" \
        "$(cat "$work/stdout"; echo x)" "$(cat "$work/stderr")" "$old"
    done
  done < "$work/trace.out"
  unset seen
done

echo "faults injected: $faults, outcomes wrong: $wrong"
[[ $faults -gt 0 && $wrong == 0 ]]
