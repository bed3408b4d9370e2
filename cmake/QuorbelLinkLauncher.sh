# The launcher of every command of a link rule that bumps, on POSIX systems,
# ahead of QuorbelBumpStep.cmake: a command that names none of the bump's
# stand-ins (the rm and the ranlib of an archive) runs as it is, without
# the cost of starting CMake; any other, or one with a response file, goes
# through the step, which tells them apart for sure.
#
#   sh QuorbelLinkLauncher.sh <cmake> <step script> <data folder> <command>...
#
# The link rule hands it to sh, so it is installed as data, with no #! line.
cmake=$1
step=$2
data=$3
shift 3
for argument in "$@"; do
  case $argument in
    */quorbel/* | @*) exec "$cmake" -P "$step" -- link "$data" "$@" ;;
  esac
done
exec "$@"
