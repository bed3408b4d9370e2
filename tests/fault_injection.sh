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
# Usage: fault_injection.sh <path to Quorbel> [case...]
#        fault_injection.sh --list
set -uo pipefail

quorbel_argument=$1
shift
quorbel=""
[[ $quorbel_argument != --list ]] && quorbel=$(realpath "$quorbel_argument")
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
# last over 4 KiB); then a first line whose line feed is the last byte of
# the first read block, which needs no second read; first lines that need a
# second and a third read, a build number whose digits a block boundary
# splits, and fields that make both headers longer than a 4 KiB block; a new
# first line just within the first page, which must go out in one write; a
# field longer than a copy block (256 KiB), which goes to tmpfile.txt in
# writes of its own, and whose old header the copy keeps in two blocks; a
# new first line that is a copy block exactly, before its line end, which
# goes to tmpfile.txt in one write; and old and new headers over two copy
# blocks each.
shapes=(short same longer first_line_4095 first_line_4097 first_line_8193 number_across_a_block
  long_fields near_a_page field_over_a_block line_of_a_copy_block both_over_two_blocks)
declare -A old_header version
version[short]=1,4,0,41
old_header[short]=$'#define FILEVER        1,4,0,41\n'
version[same]=1,4,0,41
old_header[same]=$(header_of 1,4,0,41; echo x)
version[longer]=1,4,0,41
old_header[longer]=$(header_of 1,4,0,41; printf '%s' "$comments"; echo x)
# "#define", filler, " FILEVER 1,4,0,41": 7 + n + 17 bytes before the line feed.
version[first_line_4095]=1,4,0,41
old_header[first_line_4095]="#define$(repeat x 4071) FILEVER 1,4,0,41"$'\n'
version[first_line_4097]=1,4,0,41
old_header[first_line_4097]="#define$(repeat x 4073) FILEVER 1,4,0,41"$'\n'
version[first_line_8193]=1,4,0,41
old_header[first_line_8193]="#define$(repeat x 8169) FILEVER 1,4,0,41"$'\n'
# "123" of the build number ends the first block, "45" begins the next.
version[number_across_a_block]=1,4,0,12345
old_header[number_across_a_block]="#define$(repeat x 4071) FILEVER 1,4,0,12345"$'\n'"#define PRODUCTVER 1,4,0,12345"$'\n'
version[long_fields]=1,4,$long_field,41
old_header[long_fields]=$(header_of "1,4,$long_field,41"; echo x)
# "#define FILEVER        1,4,", the field, ",42" and the line end: 4094 bytes.
version[near_a_page]=1,4,$(repeat p 4063),41
old_header[near_a_page]="#define FILEVER 1,4,$(repeat p 4063),41"$'\n'
version[field_over_a_block]=1,4,$(repeat g 307200),41
old_header[field_over_a_block]="#define FILEVER 1,4,$(repeat g 307200),41"$'\n'
# "#define FILEVER        1,4,", the field and ",42": 262144 bytes.
version[line_of_a_copy_block]=1,4,$(repeat c 262114),41
old_header[line_of_a_copy_block]="#define FILEVER 1,4,$(repeat c 262114),41"$'\n'
version[both_over_two_blocks]=1,4,$(repeat h 204800),41
old_header[both_over_two_blocks]=$(header_of "${version[both_over_two_blocks]}"; echo x)
for shape in same longer long_fields both_over_two_blocks; do
  old_header[$shape]=${old_header[$shape]%x}
done

times() {  # count, text: the text that many times, joined by "|"
  local joined=$2 i
  for ((i = 1; i < $1; i++)); do joined+="|$2"; done
  echo "$joined"
}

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
expected_calls[first_line_4095]="$common_start|read H|$lines_written|read H|$copy_end"
expected_calls[first_line_4097]="$common_start|read H|read H|$lines_written|read H|$copy_end"
expected_calls[first_line_8193]="$common_start|read H|read H|read H|$lines_written|read H|$copy_end"
expected_calls[number_across_a_block]="$common_start|read H|read H|$lines_written|read H|$copy_end"
expected_calls[long_fields]="$common_start|read H|read H|$lines_written|read H|$copy_end"
expected_calls[near_a_page]="$common_start|read H|$lines_written|read H|read H|$copy_end"
# A piece longer than a block goes to tmpfile.txt on its own, between the
# rest of its line before and after it: three writes a line.
expected_calls[field_over_a_block]="$common_start|$(times 76 'read H')|$(times 13 'write T')|cut T|read H|read H|read H|$(times 5 'read T|write H')|close T|cut H|close H"
# Lines 1 and 2 go in one write each, lines 3 and 4, longer than a block, in
# two; the old header, shorter than the new one, is kept to its end; the new
# header, four copy blocks and 13 bytes, is copied in five.
expected_calls[line_of_a_copy_block]="$common_start|$(times 64 'read H')|$(times 7 'write T')|cut T|read H|read H|$(times 5 'read T|write H')|close T|cut H|close H"
expected_calls[both_over_two_blocks]="$common_start|$(times 51 'read H')|$lines_written|$(times 4 'read H')|$(times 4 'read T|write H')|close T|cut H|close H"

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
  rm -rf "$work/run" && mkdir "$work/run" && cp "$work/old.h" "$work/run/version.h"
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

# Whether the header that a killed run left is one that the copy can leave:
# the old one, or the new bytes up to the end of a copy block and the old
# ones after it, which is the new header whole where it fits in one block,
# the old one's tail beyond it still there until the cut. (The system stops
# a killed writer between pages, and a page of the new header is new whole;
# a kill by strace comes between calls, whole writes.)
killed_header_is_sound() {  # old, new, left: files
  local old=$1 new=$2 left=$3 same block=262144 new_length
  cmp -s "$left" "$old" && return 0
  new_length=$(stat -c %s "$new")
  # How many bytes of `left` are the new header's.
  same=$(cmp "$left" "$new" 2>&1 | sed -n -e 's/.* differ: byte \([0-9]*\),.*/\1/p' \
    -e 's/.*EOF on .* after byte \([0-9]*\).*/\1/p')
  if [[ -z $same ]]; then
    return 0  # the new header exactly
  fi
  if [[ $(cmp "$left" "$new" 2>&1) == *"EOF on $new"* ]]; then
    # The new header whole, and after it what the old one had there.
    cmp -s <(tail -c +$((new_length + 1)) "$left") <(tail -c +$((new_length + 1)) "$old")
    return
  fi
  [[ $(cmp "$left" "$new" 2>&1) == *" differ: "* ]] && same=$((same - 1))
  local written=$((same / block * block))
  cmp -s <(tail -c +$((written + 1)) "$left") <(tail -c +$((written + 1)) "$old")
}

# What must follow when `call`, a pread64 of the undisturbed trace, finds
# the end of its file early. Of tmpfile.txt, while the copy reads it back: the
# copy fails and the header is put back. Of the header, while the copy keeps
# the bytes it will go over: the old header only looks shorter, and the copy
# goes on.
expected_short_read() {  # call
  local fd
  fd=$(sed -n 's/^pread64(\([0-9]*\),.*/\1/p' <<<"$1")
  if [[ $fd == "$temporary_fd" ]]; then
    echo "253|$copy_failure|old|new"
  else
    echo "0||new|new"
  fi
}

# Whether the file holds what `want` names: "old" or "new" (the shape's
# headers, in $work/old.h and $work/new.h), "empty", or "absent".
holds() {  # file, want
  case $2 in
    absent) [[ ! -e $1 ]] ;;
    empty) [[ -f $1 && ! -s $1 ]] ;;
    *) [[ -f $1 ]] && cmp -s "$1" "$work/$2.h" ;;
  esac
}

check_run() {  # what was injected, expected, status, shape
  local what=$1 expected=$2 status=$3 out err
  local header=$work/run/version.h temporary=$work/run/tmpfile.txt
  out=$(cat "$work/stdout"; echo x)
  out=${out%x}
  err=$(cat "$work/stderr")
  faults=$((faults + 1))
  [[ -n ${VERBOSE:-} ]] && echo "$what: expected '$expected', got $status '$out' '$err'"
  check_nothing_after_the_headers_close "$what"
  if [[ $expected == kill ]]; then
    if [[ $status != 137 || -n $out || -n $err ]] ||
       ! killed_header_is_sound "$work/old.h" "$work/new.h" "$header"; then
      fail "after $what: status $status, header now '$(head -c 200 "$header")'"
    fi
    # The killed run's locks ended with it: the next run goes on at once.
    (cd "$work/run" && timeout 10 "$quorbel" version.h >/dev/null 2>&1)
    [[ $? == 124 ]] && fail "after $what: the next run waited for the killed run's lock"
    return
  fi
  if [[ $expected == loader ]]; then
    # The loader either finds another way and the run succeeds, or says why
    # it cannot start the tool.
    if ! [[ $status == 0 && -z $out && -z $err ]] || ! holds "$header" new; then
      if ! [[ $status == 127 && -n $err ]] || ! holds "$header" old; then
        fail "after $what: the loader's failure gave status $status, '$err'"
      fi
    fi
    return
  fi
  IFS='|' read -r want_status want_out want_header want_temporary <<<"${expected//$'\n'/\\n}"
  want_out=${want_out//\\n/$'\n'}
  if [[ $status != "$want_status" || $out != "$want_out" || -n $err ]] ||
     ! holds "$header" "$want_header" || ! holds "$temporary" "$want_temporary"; then
    fail "after $what: status $status (want $want_status), output '$out' (want '$want_out'), errors '$err', header '$(head -c 200 "$header")' (want $want_header), tmpfile.txt '$(head -c 200 "$temporary" 2>/dev/null)' (want $want_temporary)"
  fi
}

# Injects every fault at every call of a run on the shape's header.
inject_faults() {  # shape
  local shape=$1
  printf '%s' "${old_header[$shape]}" > "$work/old.h"
  new_version=$(bumped "${version[$shape]}")
  header_of "$new_version" > "$work/new.h"
  run_traced "$shape"
  status=$?
  cp "$work/trace.out" "$work/undisturbed.out"
  check_run "nothing, $shape" "0||new|new" "$status" "$shape"
  calls=$(calls_by_role | paste -sd'|')
  if [[ $calls != "${expected_calls[$shape]}" ]]; then
    fail "$shape: the calls of an undisturbed run changed:"
    diff <(tr '|' '\n' <<<"${expected_calls[$shape]}") <(tr '|' '\n' <<<"$calls") | sed 's/^/  /'
  fi
  # A new first line within the first page goes to the header in one write,
  # so that a killed run leaves it whole or not at all.
  first_line="#define FILEVER        $new_version"
  if ((${#first_line} + 1 <= 4096)); then
    descriptors_of_trace
    first_write=$(sed -n "s/^pwrite64($header_fd, .*, 0) = \([0-9]*\)$/\1/p" "$work/trace.out" | head -1)
    if ((${first_write:-0} < ${#first_line} + 1)); then
      fail "$shape: the first write to the header took ${first_write:-no} bytes of a first line of $((${#first_line} + 1))"
    fi
  fi
  reads=$(grep -c '^read(' "$work/undisturbed.out")
  # The first line is read only as far as its version, in the reads that
  # the table lists before the first write: an error at the read after
  # those changes nothing, since a run that stops in time never makes it.
  # strace counts the reads before the header's open too (a dynamic
  # loader's, of the shared libraries).
  local before_writes=${expected_calls[$shape]%%write T*}
  local other_calls=${before_writes//read H/}
  local table_reads=$(((${#before_writes} - ${#other_calls}) / 6))
  local loader_reads
  loader_reads=$(sed '/^openat(AT_FDCWD, "version.h"/q' "$work/undisturbed.out" | grep -c '^read(')
  run_traced "$shape" -e inject=read:error=EIO:when=$((loader_reads + table_reads + 1))
  check_run "EIO at the header's read $((table_reads + 1)), after the first line's, $shape" "0||new|new" "$?" "$shape"

  # A file system whose locks fail on every call: the run goes on unlocked.
  for error in ENOLCK EOPNOTSUPP; do
    run_traced "$shape" -e inject=flock:error=$error
    check_run "$error at every flock, $shape" "0||new|new" "$?" "$shape"
  done
  # A lock that a signal interrupts (EINTR) is asked for again, on the same
  # file, and taken: the run does not go on unlocked.
  for n in 1 2; do
    run_traced "$shape" -e inject=flock:error=EINTR:when=$n
    check_run "EINTR at flock call $n, $shape" "0||new|new" "$?" "$shape"
    mapfile -t locks < <(grep '^flock(' "$work/trace.out")
    if [[ ${#locks[@]} != 3 || ${locks[n - 1]} != *'EINTR'* || ${locks[n - 1]%%,*} != "${locks[n]%%,*}" ||
          ! ${locks[n]} =~ \)\ +=\ 0$ ]]; then
      fail "after EINTR at flock call $n, $shape: the locks asked for were: ${locks[*]}"
    fi
  done
  # A write that writes nothing, at every call: the run fails at once rather
  # than write again for ever.
  run_traced "$shape" -e inject=pwrite64:retval=0
  check_run "a write of nothing at every pwrite64, $shape" "252|$write_failure|old|empty" "$?" "$shape"

  declare -A seen=()
  seen_header=
  while read -r call; do
    syscall=${call%%(*}
    n=$((${seen[$syscall]:-0} + 1))
    seen[$syscall]=$n
    # Calls before the header's open are the loader's.
    [[ $call == openat*'"version.h"'* ]] && seen_header=yes
    # Each read of a first line that takes dozens fails alike: the first two
    # and the last are faulted.
    if [[ $syscall == read && $reads -gt 4 && $n -gt 2 && $n -lt $reads ]]; then
      continue
    fi
    faults_here=(signal=SIGKILL error=ENOSPC error=EIO)
    # A read that finds the end of the file before the bytes it asked for,
    # and a write that writes nothing, which fails as an error does.
    [[ $syscall == pread64 || $syscall == pwrite64 ]] && faults_here+=(retval=0)
    for fault in "${faults_here[@]}"; do
      cp "$work/undisturbed.out" "$work/trace.out" && descriptors_of_trace
      if [[ $fault == signal=SIGKILL ]]; then
        expected=kill
      elif [[ $fault == retval=0 && -z $seen_header ]]; then
        expected=loader
      elif [[ $fault == retval=0 && $syscall == pread64 ]]; then
        expected=$(expected_short_read "$call")
      else
        expected=$(expected_failure "$call" "$seen_header")
      fi
      run_traced "$shape" -e inject="$syscall:$fault:when=$n"
      check_run "$fault at $syscall call $n ($call), $shape" "$expected" "$?" "$shape"
    done
  done < "$work/undisturbed.out"
  unset seen
}

# A standard stream that the run starts without is opened on /dev/null, so
# that no file the run opens takes its number; where /dev/null cannot be
# opened (ENFILE: the system's table of open files is full), the run ends -2
# and touches nothing, rather than write messages into the header, or leave
# the header where anything written to standard error would land. With
# standard output closed the header holds no version, so that a run that
# went on would print one into it; with standard error closed it holds one,
# so that a run that went on would bump it.
standard_stream_closed() {  # what, redirection, header
  rm -rf "$work/run" && mkdir "$work/run" && printf '%s\n' "$3" > "$work/run/version.h"
  { (cd "$work/run" && exec timeout -s KILL 20 strace -qq -o "$work/trace.out" -P /dev/null \
      -e trace=openat -e inject=openat:error=ENFILE sh -c "exec \"\$0\" version.h $2" "$quorbel") \
      >"$work/stdout" 2>"$work/stderr"; } 2>/dev/null
  status=$?
  faults=$((faults + 1))
  left=$(cat "$work/run/version.h")
  if [[ $status != 254 || $left != "$3" || -e $work/run/tmpfile.txt || -s $work/stdout || -s $work/stderr ]] ||
     ! grep -q 'ENFILE' "$work/trace.out"; then
    fail "with $1 closed and /dev/null not to be opened: status $status (want 254), header now '$left', output '$(cat "$work/stdout")'"
  fi
}
standard_output_closed() { standard_stream_closed "standard output" '>&-' '#define FILEVER'; }
standard_error_closed() { standard_stream_closed "standard error" '2>&-' '#define FILEVER 1,4,0,41'; }

# A header on a file system that fills up during the copy: a write over the
# header goes in part and the next one fails (ENOSPC), on a tmpfs of 64 KiB
# in a mount namespace of this script's own. The header, a first line of
# about 3.9 KB that grows to a new header of about 15.7 KB, is put back as
# it was: -3, and the new header waits in tmpfile.txt, on another file system.
file_system_full() {
  grows_from=$'#define FILEVER        1,4,'"$(repeat q 3900)"$',41\n'
  grows_to=$(header_of "1,4,$(repeat q 3900),42"; echo x)
  grows_to=${grows_to%x}
  if unshare -m true 2>/dev/null; then
    rm -rf "$work/run" "$work/small" && mkdir "$work/run" "$work/small"
    printf '%s' "$grows_from" > "$work/grows_from.h"
    unshare -m sh -c '
      mount -t tmpfs -o size=64k quorbel "$1" || exit 99
      cp "$2" "$1/version.h"
      # Filled to all but two of its pages: the new header needs three more.
      i=0
      while head -c 4096 /dev/zero > "$1/filler$i" 2>/dev/null; do i=$((i + 1)); done
      rm "$1/filler$i" "$1/filler$((i - 1))" "$1/filler$((i - 2))"
      cd "$3" && "$4" "$1/version.h" > "$5/stdout" 2> "$5/stderr"
      echo $? > "$5/status"
      cp "$1/version.h" "$5/left.h"
    ' sh "$work/small" "$work/grows_from.h" "$work/run" "$quorbel" "$work"
    faults=$((faults + 1))
    status=$(cat "$work/status" 2>/dev/null)
    printf '%s' "$grows_to" > "$work/grows_to.h"
    out=$(cat "$work/stdout" 2>/dev/null)
    if [[ $status != 253 || $out != "Something went wrong when copying tmpfile.txt to $work/small/version.h" ||
          -s $work/stderr ]] || ! cmp -s "$work/left.h" "$work/grows_from.h" ||
       ! cmp -s "$work/run/tmpfile.txt" "$work/grows_to.h"; then
      fail "on a file system that fills up during the copy: status $status (want 253), output '$out', header now '$(head -c 200 "$work/left.h" | tr -d '\0')'"
    fi
  else
    echo "NOTE: no mount namespace here (unshare -m needs root): the full file system is left out"
  fi
}

# The cases: each shape, and the two runs above. Named on the command line,
# only those run; --list prints their names, one a line.
cases=("${shapes[@]}" standard_output_closed standard_error_closed file_system_full)
if [[ $quorbel_argument == --list ]]; then
  printf '%s\n' "${cases[@]}"
  exit 0
fi
[[ $# -gt 0 ]] && cases=("$@")
for case in "${cases[@]}"; do
  case $case in
    standard_output_closed | standard_error_closed | file_system_full) $case ;;
    *) inject_faults "$case" ;;
  esac
done

echo "faults injected: $faults, outcomes wrong: $wrong"
[[ $faults -gt 0 && $wrong == 0 ]]
