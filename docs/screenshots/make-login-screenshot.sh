#!/usr/bin/env bash
# make-login-screenshot.sh BUILD-DIR
# The log-in window asking again after the server refused: the real program
# under Xvfb, pointed at a server port where nothing listens and given a
# password in ISC_PASSWORD, so its first connection fails and the window
# shows the Thai line and the engine's reason (server-login-refused.png).
set -euo pipefail
build=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
export ASAN_OPTIONS=detect_leaks=0
dir=$(mktemp -d)
cat > "$dir/drive.sh" <<'DRIVE'
set -eu
XDG_CONFIG_HOME="$2" ISC_USER=borvane ISC_PASSWORD=wrong QT_QPA_PLATFORM=xcb \
  "$1/bin/borvane" --server 127.0.0.1/1:borvane >"$2/out.txt" 2>&1 &
prog=$!
sleep 8
import -window root "$2/server-login-refused.png"
kill $prog 2>/dev/null || true
sleep 2
kill -9 $prog 2>/dev/null || true
DRIVE
xvfb-run -a -s "-screen 0 800x500x24" bash "$dir/drive.sh" "$build" "$dir"
convert "$dir/server-login-refused.png" -trim +repage "$here/server-login-refused.png"
rm -rf "$dir"
echo "screenshot written to $here/server-login-refused.png"
