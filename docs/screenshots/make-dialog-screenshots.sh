#!/usr/bin/env bash
# make-dialog-screenshots.sh BUILD-DIR
# Runs the real program under Xvfb and takes the pictures of three dialogs into
# this folder: the new-cabinet input box with a long Thai name typed in
# (cabinet-name-box.png), the viewer's Print Setup, the printer selection
# dialog (printer-selection.png) and the viewer's Open dialog with its list in
# detail (open-dialog.png). A fresh program folder gets its database and
# a cabinet with one folder of pages (made with isql-fb) and two pictures to
# list. There is no window manager under Xvfb: clicks go to fixed points of
# the 1280 x 800 screen that the maximized windows fill.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/program-folder.sh"
make_program_folder "$1"
mkdir "$dir/scans"
convert -size 850x1100 xc:white -fill black -draw "rectangle 100,100 750,160" "$dir/scans/สัญญาหน้า1.png"
convert -size 850x1100 xc:white -fill black -draw "rectangle 100,200 750,260" "$dir/scans/สัญญาหน้า2.bmp"

cat > "$dir/drive.sh" <<'DRIVE'
set -eu
cd "$1/scans"
QT_QPA_PLATFORM=xcb ../borvane >../out.txt 2>&1 &
prog=$!
sleep 5
# เพิ่ม > เพิ่มตู้เอกสาร, then a name of 50 Thai characters over the offered text.
xdotool mousemove 20 11 click 1; sleep 1; xdotool key Down Return; sleep 2
xdotool key ctrl+a
xdotool type --delay 40 'ตู้เอกสารสัญญาเช่าอาคารสำนักงานใหญ่กรุงเทพฝ่ายบัญชีแล'
sleep 1
import -window root cabinet-name-box.png
xdotool key Escape; sleep 1
# The folder of pages; File > Print Setup (the print support asks CUPS for
# printers first).
xdotool mousemove 500 92 click --repeat 2 --delay 80 1; sleep 4
xdotool key alt+f; sleep 2; xdotool key r; sleep 12
import -window root printer-selection.png
xdotool key Escape; sleep 2
# Insert, File > Open.
xdotool mousemove 1169 33 click 1; sleep 1
xdotool key ctrl+o; sleep 3
import -window root open-dialog.png
xdotool key Escape; sleep 1
# The database engine may hold up a plain kill: it ends after a few seconds.
kill $prog 2>/dev/null || true
sleep 3
kill -9 $prog 2>/dev/null || true
wait $prog 2>/dev/null || true
DRIVE
xvfb-run -a -s "-screen 0 1280x800x24" bash "$dir/drive.sh" "$dir"
cp "$dir/scans/cabinet-name-box.png" "$dir/scans/open-dialog.png" "$dir/scans/printer-selection.png" "$here/"
if grep -q -E "AddressSanitizer|runtime error" "$dir/out.txt"; then cat "$dir/out.txt"; exit 1; fi
rm -rf "$dir"
echo "screenshots written to $here"
