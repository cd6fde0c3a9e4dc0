#!/usr/bin/env bash
# Takes about.png from the real program under Xvfb, laid out as an installed
# Borvane is: a program folder without an archive and a user whose home is
# /tmp/borvane-home/somchai, so the first start makes the archive in
# ~/.local/share/Borvane and the About window names it.
#   bash docs/screenshots/about.sh BUILD_BIN_DIR
set -euo pipefail
bin=$(cd "$1" && pwd)
out=$(cd "$(dirname "$0")" && pwd)
dir=$(mktemp -d)
home=/tmp/borvane-home/somchai
pids=()
trap 'kill "${pids[@]}" 2>/dev/null || true; rm -rf "$dir" /tmp/borvane-home' EXIT
rm -rf /tmp/borvane-home
mkdir -p "$home"
cp "$bin/borvane" "$dir/"
export HOME=$home ASAN_OPTIONS=detect_leaks=0 QT_QPA_PLATFORM=xcb
unset XDG_DATA_HOME XDG_CONFIG_HOME
export DISPLAY=:78
Xvfb :78 -screen 0 1280x800x24 -nolisten tcp &
pids+=($!)
sleep 1
"$dir/borvane" &
pids+=($!)
# The first start makes the archive; wait for it and for the window.
for _ in $(seq 60); do
  [ -s "$home/.local/share/Borvane/TAMBRA.GDB" ] && break
  sleep 1
done
sleep 8
xdotool mousemove 162 11 click 1; sleep 3; xdotool key Down Down Return
sleep 6
import -window root "$out/about.png"
xdotool key Escape
