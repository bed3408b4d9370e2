#!/usr/bin/env bash
# Keeps the READMEs' code true. In README.md and examples/*/README.md, a
# fenced block right after the line "<!-- runnable -->" is a command a reader
# may type, and one right after "<!-- file: PATH -->" shows the file PATH
# (relative to the README) as it stands.
#
#   readme_blocks.sh files <source dir>
#       checks that every file block is its file's text, byte for byte
#   readme_blocks.sh count <source dir> <readme>
#       prints how many runnable blocks the README has
#   readme_blocks.sh run <source dir> <readme> <n> <build dir>
#       runs the README's runnable block n (from 1) with bash, as a reader
#       would on a fresh clone: in a fresh copy of the source tree, with a
#       new HOME where the build dir's Quorbel is installed under ~/.local,
#       as the README installs it, and a new user's PATH with what the
#       README's install adds to it (its line `export PATH=...`). An
#       example's block must leave the clone as it found it: git status
#       clean.
set -euo pipefail

# Prints block n (from 1) of those after a line matching `marker` (an awk
# pattern), or for n = 0 the path each file block names, one a line.
blocks_after() {  # readme, marker, n
  awk -v marker="$2" -v want="$3" '
    fence && /^```/ { fence = 0; if (found == want) exit; next }
    fence { if (found == want) print; next }
    armed && /^```/ { fence = 1; found++; armed = 0; next }
    { armed = ($0 ~ marker) }
    want == 0 && $0 ~ marker { sub(/^<!-- file: /, ""); sub(/ -->$/, ""); print }
  ' "$1"
}

readmes() {  # source dir
  ls "$1/README.md" "$1"/examples/*/README.md
}

case $1 in
  files)
    source=$2
    wrong=0
    for readme in $(readmes "$source"); do
      n=0
      while read -r path; do
        n=$((n + 1))
        file=$(dirname "$readme")/$path
        if ! diff <(blocks_after "$readme" '^<!-- file: ' "$n") "$file" >/dev/null; then
          echo "${readme#$source/}: the block for $path is not that file as it stands"
          wrong=1
        fi
      done < <(blocks_after "$readme" '^<!-- file: ' 0)
      echo "${readme#$source/}: $n file blocks checked"
    done
    exit $wrong
    ;;
  count)
    awk '/^<!-- runnable -->$/ { n++ } END { print n + 0 }' "$3"
    ;;
  run)
    source=$2 readme=$3 n=$4 build=$5
    work=$(mktemp -d)
    trap 'chmod -R u+w "$work"; rm -rf "$work"' EXIT
    mkdir "$work/clone" "$work/home"
    tar -C "$source" --exclude=./build --exclude=./.git -cf - . | tar -C "$work/clone" -xf -
    cd "$work/clone"
    git init -q && git add -A && git -c user.name=reader -c user.email=reader@example.invalid commit -qm clone
    cmake --install "$build" --prefix "$work/home/.local" >/dev/null
    path_line=$(grep -m1 '^export PATH=' "$source/README.md" || true)
    block=$(blocks_after "$readme" '^<!-- runnable -->$' "$n")
    echo "$block"
    HOME=$work/home PATH=/usr/local/bin:/usr/bin:/bin bash -euo pipefail -c "$path_line
$block"
    if [[ $readme == */examples/* ]]; then
      cd "$work/clone"
      left=$(git status --porcelain)
      if [[ -n $left ]]; then
        echo "the block left the clone changed:"; echo "$left"
        exit 1
      fi
    fi
    ;;
  *)
    echo "usage: readme_blocks.sh files|count|run ..." >&2
    exit 2
    ;;
esac
