#!/usr/bin/env bash
# start.sh BORVANE BORVANE-ADMIN with-database|without-database|no-data-folder
# Copies the program into a fresh folder (its own program folder), makes the
# database there when asked, starts it under Xvfb with a data folder of its
# own ($XDG_DATA_HOME) and checks that it is still running after a few
# seconds: a crash or an early exit fails the test. It is then stopped with
# SIGTERM, as a desktop session ending stops it, and must end by itself; one
# that has to be killed would lose what the user left pending.
#   with-database     the archive beside the program is used; the data folder
#                     gets nothing
#   without-database  the first start makes the archive in the data folder;
#                     nothing is written beside the program
#   no-data-folder    the data folder cannot be made: the program shows the
#                     error and keeps running
set -u
program=$1 admin=$2 mode=$3
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
mkdir "$dir/bin"
cp "$program" "$dir/bin/borvane"
case "$mode" in
  with-database) "$admin" create "$dir/bin" || exit 1 ;;
  no-data-folder) touch "$dir/data" ;; # a file where the folder should be
esac
export XDG_DATA_HOME="$dir/data" XDG_CONFIG_HOME="$dir/config"
export QT_QPA_PLATFORM=xcb
xvfb-run -a -s "-screen 0 1280x800x24" timeout -k 30 -s TERM 10 "$dir/bin/borvane" >"$dir/out.txt" 2>&1
rc=$?
cat "$dir/out.txt"
if [ "$rc" -eq 137 ]; then
  echo "borvane did not end on SIGTERM and had to be killed"
  exit 1
fi
if [ "$rc" -ne 124 ]; then
  echo "borvane ended by itself (status $rc) instead of running until stopped"
  exit 1
fi
if grep -q -E "AddressSanitizer|runtime error" "$dir/out.txt"; then
  echo "sanitizer report while starting"
  exit 1
fi
beside=$(ls "$dir/bin" | grep -v -x -e borvane -e TAMBRA.GDB)
if [ -n "$beside" ]; then
  echo "written beside the program: $beside"
  exit 1
fi
case "$mode" in
  with-database)
    if [ ! -s "$dir/bin/TAMBRA.GDB" ]; then echo "database missing after the run"; exit 1; fi
    if [ -e "$dir/data/Borvane/TAMBRA.GDB" ]; then echo "an archive was made in the data folder"; exit 1; fi ;;
  without-database)
    if [ -e "$dir/bin/TAMBRA.GDB" ]; then echo "an archive was made beside the program"; exit 1; fi
    if [ ! -s "$dir/data/Borvane/TAMBRA.GDB" ]; then echo "no archive made in the data folder"; exit 1; fi ;;
esac
echo "borvane stayed up ($mode)"
exit 0
