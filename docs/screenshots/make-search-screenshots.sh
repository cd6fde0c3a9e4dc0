#!/usr/bin/env bash
# make-search-screenshots.sh BUILD-DIR
# Runs the real program under Xvfb and takes the search window with Thai
# results (search-window.png), the first result opened in the page viewer
# with the words found marked (viewer-search-hits.png; F3 has made the first
# one current) and the page's read text (viewer-page-text.png). Three pages of Thai text are drawn with
# ImageMagick, filed with borvane-admin add-pages and read with
# borvane-admin ocr; a fourth page is left unread, so the window says that
# results may be incomplete. Then: the search menu's third entry, type the
# query; Tab to the results, Enter; F3; Ctrl+T.
set -euo pipefail
build=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
export ASAN_OPTIONS=detect_leaks=0
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cp "$build/bin/borvane" "$dir/"
"$build/bin/borvane-admin" create "$dir"
page() { # FILE TEXT...
  local file=$1; shift
  convert -size 1000x400 xc:white -font Loma -pointsize 36 -fill black \
    -annotate +40+80 "$1" -annotate +40+160 "$2" -annotate +40+240 "$3" -type Grayscale "BMP3:$file"
}
page "$dir/p1.bmp" "ใบเสร็จรับเงิน เลขที่ 0457" "ร้านวัสดุก่อสร้าง กรุงเทพมหานคร" "รวมเป็นเงิน 12,500 บาท"
page "$dir/p2.bmp" "ใบแจ้งหนี้ ค่าขนส่ง" "ส่งของที่ คลังสินค้า กรุงเทพ" "ครบกำหนดชำระ 30 วัน"
page "$dir/p3.bmp" "สัญญาเช่าอาคาร" "ผู้เช่า บริษัท สยามค้าไม้ จำกัด" "สถานที่ เขตบางรัก กรุงเทพ"
page "$dir/p4.bmp" "หน้าที่ยังไม่ได้อ่าน" "กรุงเทพ" "-"
"$build/bin/borvane-admin" add-pages "$dir" "ตู้เอกสารบัญชี" "ใบเสร็จและใบแจ้งหนี้ 2567" "$dir/p1.bmp" "$dir/p2.bmp"
"$build/bin/borvane-admin" add-pages "$dir" "ตู้เอกสารโครงการ" "สัญญาเช่า" "$dir/p3.bmp"
"$build/bin/borvane-admin" ocr "$dir"
"$build/bin/borvane-admin" add-pages "$dir" "ตู้เอกสารโครงการ" "เอกสารรอสแกน" "$dir/p4.bmp"

cat > "$dir/drive.sh" <<'DRIVE'
set -eu
cd "$1"
QT_QPA_PLATFORM=xcb ./borvane >out.txt 2>&1 &
prog=$!
sleep 6
xdotool mousemove 103 11 click 1; sleep 1           # the search menu
xdotool key Down Down Down Return; sleep 3           # its third entry
win=$(xdotool search --name "ค้นหาข้อความในหน้าเอกสาร" | head -1)
xdotool windowfocus --sync "$win"; sleep 1
xdotool type --delay 150 "กรุงเทพ"; sleep 5
import -window root search-window.png
xdotool key Tab Tab Return; sleep 5                  # open the first result
xdotool key F3; sleep 2
import -window root viewer-search-hits.png
xdotool key ctrl+t; sleep 3
import -window root viewer-page-text.png
# The embedded engine takes SIGTERM for itself: the program is killed.
kill -9 $prog 2>/dev/null || true
wait $prog 2>/dev/null || true
DRIVE
xvfb-run -a -s "-screen 0 1280x800x24" bash "$dir/drive.sh" "$dir"
cp "$dir/search-window.png" "$dir/viewer-search-hits.png" "$dir/viewer-page-text.png" "$here/"
if grep -q -E "AddressSanitizer|runtime error" "$dir/out.txt"; then cat "$dir/out.txt"; exit 1; fi
echo "screenshot written to $here"
