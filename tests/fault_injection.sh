#!/usr/bin/env bash
# Kills Quorbel, and separately fails a system call with ENOSPC and with EIO,
# at every open, stat, lock, read, write, cut and close of a run in turn, for
# headers of several shapes, and checks the exact outcome of each: the
# status, the message, the header's bytes (the old ones after every failure
# but one, the new ones after success) and what tmpfile.txt holds. A killed
# run must leave a header that is the old one or begins with the complete
# new one. No run may touch the header after its close, which ends its lock.
# The calls of an undisturbed run must be the ones its shape's table lists,
# so that a fault site that comes or goes cannot pass unseen.
#
# Usage: fault_injection.sh <path to Quorbel>
set -uo pipefail

quorbel=$(realpath "$1")
syscalls=(openat newfstatat flock read pread64 pwrite64 ftruncate close)
traced=$(IFS=,; echo "${syscalls[*]}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The header Quorbel writes for a version text, exactly.
header_of() {  # version
  printf '#define FILEVER        %s\n#define PRODUCTVER     %s\n#define STRFILEVER     "%s\\0"\n#define STRPRODUCTVER  "%s\\0"\n\n' \
    "$1" "$1" "$1" "$1"
}

# Bash strings cannot end in a line feed when made with $(...): each holds
# an "x" after the last byte while it is built.
repeat() { printf "%$2s" '' | tr ' ' "$1"; }  # character count
long_field=$(repeat f 5000)
comments=$(for i in $(seq 80); do printf '// comment %02d that makes the old header longer than the new one\n' "$i"; done; echo x)
comments=${comments%x}

# The shapes: the name, the old header and the version it holds. (The
# 4097-byte first line's block boundary falls inside its build number too.) The first
# three are shorter than, as long as and longer than the new header (the
# last over 4 KiB); then first lines that need a second and a third read, a
# build number whose digits a block boundary splits, and fields that make
# both headers longer than a block.
shapes=(short same longer first_line_4097 first_line_8193 number_across_a_block long_fields)
declare -A old_header version
version[short]=1,4,0,41
old_header[short]=$'#define FILEVER        1,4,0,41\n'
version[same]=1,4,0,41
old_header[same]=$(header_of 1,4,0,41; echo x)
version[longer]=1,4,0,41
old_header[longer]=$(header_of 1,4,0,41; printf '%s' "$comments"; echo x)
# "#define", filler, " FILEVER 1,4,0,41": 7 + n + 17 bytes before the line feed.
version[first_line_4097]=1,4,0,41
old_header[first_line_4097]="#define$(repeat x 4073) FILEVER 1,4,0,41"$'\n'
version[first_line_8193]=1,4,0,41
old_header[first_line_8193]="#define$(repeat x 8169) FILEVER 1,4,0,41"$'\n'
# "123" of the build number ends the first block, "45" begins the next.
version[number_across_a_block]=1,4,0,12345
old_header[number_across_a_block]="#define$(repeat x 4071) FILEVER 1,4,0,12345"$'\n'"#define PRODUCTVER 1,4,0,12345"$'\n'
version[long_fields]=1,4,$long_field,41
old_header[long_fields]=$(header_of "1,4,$long_field,41"; echo x)
for shape in same longer long_fields; do old_header[$shape]=${old_header[$shape]%x}; done

# The calls of an undisturbed run from the header's open on, by the file
# they are on (H the header, T tmpfile.txt); "lock" for either, since the
# two are locked in the order of their identities. A read or a write of the
# copy is a block of up to 256 KiB.
common_start='open H|stat H|open T|stat T|lock|lock'
lines_written='write T|write T|write T|write T|write T|cut T'
copy_end='read T|write H|close T|cut H|close H'
declare -A expected_calls
expected_calls[short]="$common_start|read H|$lines_written|read H|read H|$copy_end"
# A header shorter than the new one is read to its end for the copy to keep:
# a second read finds the end.
expected_calls[same]="$common_start|read H|$lines_written|read H|$copy_end"
expected_calls[longer]="$common_start|read H|$lines_written|read H|$copy_end"
expected_calls[first_line_4097]="$common_start|read H|read H|$lines_written|read H|$copy_end"
expected_calls[first_line_8193]="$common_start|read H|read H|read H|$lines_written|read H|$copy_end"
expected_calls[number_across_a_block]="$common_start|read H|read H|$lines_written|read H|$copy_end"
expected_calls[long_fields]="$common_start|read H|read H|$lines_written|read H|$copy_end"

open_failure=$'Ooops! Something went wrong!\nEither failed to open version.h or failed to create tmpfile.txt\n'
no_version=$'No version found in the first line of version.h\n'
write_failure=$'Something went wrong when writing tmpfile.txt\n'
copy_failure=$'Something went wrong when copying tmpfile.txt to version.h\n'

faults=0
wrong=0

bumped() {  # version: the same with its build number one higher
  echo "${1%,*},$((${1##*,} + 1))"
}

fail() {
  wrong=$((wrong + 1))
  echo "WRONG $*"
}

# Runs Quorbel on the shape's old header in a fresh folder, tracing the calls
# of interest into $work/trace.out; further arguments are strace's.
run_traced() {  # shape, strace arguments...
  local shape=$1
  shift
  rm -rf "$work/run" && mkdir "$work/run" && printf '%s' "${old_header[$shape]}" > "$work/run/version.h"
  # The braces keep the shell's own report of a killed run out of the output.
  # A run that hangs ends after 20 s, with timeout's status, 124.
  { (cd "$work/run" && exec timeout -s KILL 20 strace -qq -o "$work/trace.out" -e trace="$traced" \
      "$@" "$quorbel" version.h) >"$work/stdout" 2>"$work/stderr"; } 2>/dev/null
}

# The descriptors that the header and tmpfile.txt got in the last trace, in
# header_fd and temporary_fd (the caller's own where it has them as locals).
descriptors_of_trace() {
  header_fd=$(sed -n 's/^openat(AT_FDCWD, "version.h", .*) = \([0-9]*\)$/\1/p' "$work/trace.out" | head -1)
  temporary_fd=$(sed -n 's/^openat(AT_FDCWD, "tmpfile.txt", .*) = \([0-9]*\)$/\1/p' "$work/trace.out" | head -1)
}

# The last trace's calls from the header's open on, one "call role" a line.
calls_by_role() {
  descriptors_of_trace
  awk -v h="$header_fd" -v t="$temporary_fd" '
    /^openat\(AT_FDCWD, "version.h"/ { started = 1 }
    !started { next }
    {
      name = $0; sub(/\(.*/, "", name)
      if (name == "openat") { role = ($0 ~ /"version.h"/) ? "H" : "T" }
      else { fd = $0; sub(/^[a-z0-9]*\(/, "", fd); sub(/[,)].*/, "", fd)
             role = (fd == h) ? "H" : (fd == t) ? "T" : "fd " fd }
      split("openat open newfstatat stat flock lock read read pread64 read pwrite64 write ftruncate cut close close", words, " ")
      for (i = 1; i < 16; i += 2) if (words[i] == name) name = words[i + 1]
      print (name == "lock") ? name : name " " role
    }' "$work/trace.out"
}

# No call may touch the header once its close has ended its lock: another
# run may be updating it by then. Until a later open reuses its number.
check_nothing_after_the_headers_close() {  # what was injected
  local header_fd temporary_fd
  descriptors_of_trace
  [[ -z $header_fd ]] && return
  local after
  after=$(awk -v h="$header_fd" '
    closed && $0 ~ ("^openat.* = " h "$") { exit }
    closed && ($0 ~ "\"version.h\"" || $0 ~ ("^[a-z0-9]*\\(" h "[,)]")) { print }
    $0 ~ ("^close\\(" h "\\)") { closed = 1 }' "$work/trace.out")
  [[ -n $after ]] && fail "after $1: calls on the header after its close: $after"
}

# What must follow when `call`, a line of the undisturbed trace, fails:
# "status|output|header|tmpfile.txt", the header "old" or "new", tmpfile.txt
# "new", "empty" or "absent". "loader" marks the dynamic loader's own calls,
# before the tool runs: it works round their failure or reports it itself,
# on standard error, with status 127.
expected_failure() {  # call, whether the header's open has been seen
  local call=$1 seen_header=$2 fd
  fd=$(sed -n 's/^[a-z0-9]*(\([0-9]*\)[,)].*/\1/p' <<<"$call")
  case $call in
    openat*'"version.h"'*) echo "253|$copy_failure|old|new" ;;  # opened read-only instead
    openat*'"tmpfile.txt"'*) echo "254|$open_failure|old|absent" ;;
    openat*) [[ -z $seen_header ]] && echo "loader" || echo "unknown" ;;
    flock*) echo "0||new|new" ;;  # the run goes on without the lock
    *) if [[ -z $seen_header ]]; then echo "loader"
       elif [[ $fd == "$header_fd" ]]; then
         case $call in
           newfstatat*) echo "254|$open_failure|old|empty" ;;
           read*) echo "252|$no_version|old|empty" ;;
           close*) echo "253|$copy_failure|new|new" ;;  # the one failure that keeps the new header
           *) echo "253|$copy_failure|old|new" ;;
         esac
       elif [[ $fd == "$temporary_fd" ]]; then
         case $call in
           newfstatat*) echo "254|$open_failure|old|empty" ;;
           pread64*) echo "253|$copy_failure|old|new" ;;
           close*) echo "252|$write_failure|old|new" ;;
           *) echo "252|$write_failure|old|empty" ;;  # no part of a header is left
         esac
       else
         echo "unknown"
       fi ;;
  esac
}

check_run() {  # what was injected, expected, status, shape
  local what=$1 expected=$2 status=$3 shape=$4 out err actual temporary=absent
  local old=${old_header[$shape]} new
  new=$(header_of "$(bumped "${version[$shape]}")"; echo x)
  new=${new%x}
  out=$(cat "$work/stdout"; echo x)
  out=${out%x}
  err=$(cat "$work/stderr")
  actual=$(cat "$work/run/version.h"; echo x)
  actual=${actual%x}
  if [[ -f $work/run/tmpfile.txt ]]; then
    temporary=$(cat "$work/run/tmpfile.txt"; echo x)
    temporary=${temporary%x}
  fi
  faults=$((faults + 1))
  [[ -n ${VERBOSE:-} ]] && echo "$what: expected '$expected', got $status '$out' '$err'"
  check_nothing_after_the_headers_close "$what"
  if [[ $expected == kill ]]; then
    if [[ $status != 137 || -n $out || -n $err ]] ||
       [[ $actual != "$old" && $actual != "$new"* ]]; then
      fail "after $what: status $status, header now '${actual:0:200}'"
    fi
    # The killed run's locks ended with it: the next run goes on at once.
    (cd "$work/run" && timeout 10 "$quorbel" version.h >/dev/null 2>&1)
    [[ $? == 124 ]] && fail "after $what: the next run waited for the killed run's lock"
    return
  fi
  if [[ $expected == loader ]]; then
    # The loader either finds another way and the run succeeds, or says why
    # it cannot start the tool.
    if ! [[ $status == 0 && -z $out && -z $err && $actual == "$new" ]] &&
       ! [[ $status == 127 && -n $err && $actual == "$old" ]]; then
      fail "after $what: the loader's failure gave status $status, '$err'"
    fi
    return
  fi
  IFS='|' read -r want_status want_out want_header want_temporary <<<"${expected//$'\n'/\\n}"
  want_out=${want_out//\\n/$'\n'}
  [[ $want_header == new ]] && want_header=$new || want_header=$old
  case $want_temporary in
    new) want_temporary=$new ;;
    empty) want_temporary= ;;
  esac
  if [[ $status != "$want_status" || $out != "$want_out" || -n $err || $actual != "$want_header" ||
        $temporary != "$want_temporary" ]]; then
    fail "after $what: status $status (want $want_status), output '$out' (want '$want_out'), errors '$err', header '${actual:0:200}', tmpfile.txt '${temporary:0:200}'"
  fi
}

for shape in "${shapes[@]}"; do
  run_traced "$shape"
  status=$?
  cp "$work/trace.out" "$work/undisturbed.out"
  check_run "nothing, $shape" "0||new|new" "$status" "$shape"
  calls=$(calls_by_role | paste -sd'|')
  if [[ $calls != "${expected_calls[$shape]}" ]]; then
    fail "$shape: the calls of an undisturbed run changed:"
    diff <(tr '|' '\n' <<<"${expected_calls[$shape]}") <(tr '|' '\n' <<<"$calls") | sed 's/^/  /'
  fi

  # A file system whose locks fail on every call: the run goes on unlocked.
  for error in ENOLCK EOPNOTSUPP; do
    run_traced "$shape" -e inject=flock:error=$error
    check_run "$error at every flock, $shape" "0||new|new" "$?" "$shape"
  done

  declare -A seen=()
  seen_header=
  while read -r call; do
    syscall=${call%%(*}
    n=$((${seen[$syscall]:-0} + 1))
    seen[$syscall]=$n
    # Calls before the header's open are the loader's.
    [[ $call == openat*'"version.h"'* ]] && seen_header=yes
    for fault in signal=SIGKILL error=ENOSPC error=EIO; do
      cp "$work/undisturbed.out" "$work/trace.out" && descriptors_of_trace
      if [[ $fault == signal=SIGKILL ]]; then
        expected=kill
      else
        expected=$(expected_failure "$call" "$seen_header")
      fi
      run_traced "$shape" -e inject="$syscall:$fault:when=$n"
      check_run "$fault at $syscall call $n ($call), $shape" "$expected" "$?" "$shape"
    done
  done < "$work/undisturbed.out"
  unset seen
done

echo "faults injected: $faults, outcomes wrong: $wrong"
[[ $faults -gt 0 && $wrong == 0 ]]
