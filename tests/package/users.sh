#!/usr/bin/env bash
# The users of a shared build machine that the package tests build as, and
# a folder that they can read: made once, by the package_users test, as root
# (which CI is). Users and group that exist already stay as they are.
#
#   users.sh <folder> <Quorbel's build tree> <cmake>
#
# The folder gets an installed Quorbel (prefix/), readable by all.
set -euo pipefail
folder=$1 build=$2 cmake=$3
if [[ $(id -u) != 0 ]]; then
  echo "SKIP: only root can make the users that these tests build as"
  exit 0
fi
# The tools that make users live in sbin, which a PATH may leave out.
PATH=$PATH:/usr/sbin:/sbin
getent group quorbel-share > /dev/null || groupadd quorbel-share
for user in quorbel-a quorbel-b; do
  if ! id "$user" > /dev/null 2>&1; then
    useradd --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin \
      --groups quorbel-share "$user"
  fi
  usermod --append --groups quorbel-share "$user"
done
rm -rf "$folder"
mkdir -p "$folder"
"$cmake" --install "$build" --prefix "$folder/prefix" > /dev/null
chmod -R a+rX "$folder"
