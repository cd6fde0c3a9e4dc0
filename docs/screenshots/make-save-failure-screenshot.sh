#!/usr/bin/env bash
# make-save-failure-screenshot.sh BUILD-DIR
# The message of a page that cannot be saved because another desk deleted its
# folder, from the real program under Xvfb (viewer-folder-gone.png), and the
# printer selection that Print opens on a desk without a printer
# (print-asks-for-printer.png). A fresh
# program folder (as make-screenshots.sh makes it) whose engine runs in
# Classic mode, so that a second program (isql-fb, the other desk) can use
# the archive while Borvane has it open. Double-click the folder, Insert,
# File > Scan, the source's Scan; then the other desk deletes the folder, and
# File > Save: the Thai message comes up over the page, which stays on screen.
# OK, then Print: with no printer the selection comes first.
# There is no window manager under Xvfb: clicks go to fixed points of the
# 1280 x 800 screen that the maximized windows fill. The program is killed
# (SIGKILL) at the end whatever happened, so that no orphan keeps the
# embedded database's lock folder.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/program-folder.sh"
make_program_folder "$1"

# The engine's own folder for both programs: Debian's engine, Classic mode.
fb=$dir/firebird
mkdir -p "$fb/lock" "$fb/tmp"
for f in plugins intl lib firebird.msg; do
  ln -s "/usr/lib/x86_64-linux-gnu/firebird/3.0/$f" "$fb/$f"
done
echo "ServerMode = Classic" > "$fb/firebird.conf"
export FIREBIRD=$fb FIREBIRD_LOCK=$fb/lock FIREBIRD_TMP=$fb/tmp

cat > "$dir/drive.sh" <<'DRIVE'
set -eu
cd "$1"
. "$2/program-folder.sh"
viewer_with_scanned_page
trap 'kill -9 $prog 2>/dev/null || true' EXIT
# The other desk deletes the folder.
isql-fb -q "$1/TAMBRA.GDB" -user SYSDBA -password masterkey >isql.txt 2>&1 <<'SQL'
DELETE FROM DOCUMENT WHERE DOCNO = 1;
COMMIT;
SQL
xdotool mousemove 640 500
xdotool key ctrl+s; sleep 4                         # File > Save
import -window root viewer-folder-gone.png
xdotool key Return; sleep 2                         # OK
xdotool mousemove 66 33 click 1; sleep 12        # the Print button (CUPS is asked first)
import -window root print-asks-for-printer.png
DRIVE
timeout -k 10 180 xvfb-run -a -s "-screen 0 1280x800x24" bash "$dir/drive.sh" "$dir" "$here" || echo "driver ended with $?"
if [ -f "$dir/prog.pid" ]; then kill -9 "$(cat "$dir/prog.pid")" 2>/dev/null || true; fi
cat "$dir/isql.txt"
cp "$dir/viewer-folder-gone.png" "$dir/print-asks-for-printer.png" "$here/"
if grep -q -E "AddressSanitizer|runtime error" "$dir/out.txt"; then cat "$dir/out.txt"; exit 1; fi
rm -rf "$dir"
echo "screenshots written to $here"
