#!/usr/bin/env bash
# make-image-menu-screenshots.sh BUILD-DIR
# Takes the pictures of the viewer's Image menu from the real program under
# Xvfb: a fresh program folder with one cabinet and folder (as
# make-screenshots.sh makes it), SANE's test backend as the scanner. Double-
# click the folder, Insert, File > Scan, the source's Scan; then
# Image > Rotate > 90 Degrees (viewer-rotated.png) and each dialog of the menu
# in turn, closed with Escape: Rotate > Arbitrary, Crop, Gamma, Format
# Conversion, Resize (viewer-*-dialog.png).
# There is no window manager under Xvfb: clicks go to fixed points of the
# 1280 x 800 screen that the maximized windows fill. The program is killed
# (SIGKILL) at the end whatever happened, so that no orphan keeps the embedded
# database's lock folder.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/program-folder.sh"
make_program_folder "$1"

cat > "$dir/drive.sh" <<'DRIVE'
set -eu
cd "$1"
. "$2/program-folder.sh"
viewer_with_scanned_page
trap 'kill -9 $prog 2>/dev/null || true' EXIT
xdotool mousemove 640 500
xdotool key alt+i; sleep 1; xdotool key r; sleep 1; xdotool key 9; sleep 4   # Rotate > 90 Degrees
import -window root viewer-rotated.png
shot() { # picture name: taken once the dialog is up, then closed with Escape
  sleep 3
  import -window root "$1"
  xdotool key Escape; sleep 2
}
# Image menu entries by mouse, at their places in the open menu.
entry() { xdotool mousemove 151 9 click 1; sleep 1; xdotool mousemove "$1" "$2" click 1; }
xdotool key alt+i; sleep 1; xdotool key r; sleep 1; xdotool key a   # Rotate > Arbitrary
shot viewer-rotate-dialog.png
entry 176 97; shot viewer-crop-dialog.png
entry 186 251; shot viewer-gamma-dialog.png
entry 219 295; shot viewer-format-conversion-dialog.png
entry 181 317; shot viewer-resize-dialog.png
DRIVE
timeout -k 10 300 xvfb-run -a -s "-screen 0 1280x800x24" bash "$dir/drive.sh" "$dir" "$here" || echo "driver ended with $?"
# Whatever ended the X server or the driver, the program goes too.
if [ -f "$dir/prog.pid" ]; then kill -9 "$(cat "$dir/prog.pid")" 2>/dev/null || true; fi
cp "$dir"/viewer-*.png "$here/"
if grep -q -E "AddressSanitizer|runtime error" "$dir/out.txt"; then cat "$dir/out.txt"; exit 1; fi
rm -rf "$dir"
echo "screenshots written to $here"
