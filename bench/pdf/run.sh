#!/usr/bin/env bash
# PDF export: size against the tools an office would otherwise use, speed of
# whole-process exports of stored folders, and how many of the words the
# search finds a PDF reader finds too.
#
#   size   a 1-bit A4 300-dpi page of text against `tiffcp -c g4` of the same page,
#          a colour A4 page at quality 85 against `cjpeg -quality 85`
#          (target: at most 1.05x each)
#   speed  `borvane-admin export-pdf` of a stored folder of 50 1-bit A4 text pages
#          (target under 2 s) and of 20 colour A4 pages (under 5 s), median
#          of RUNS runs
#   text   pages of Thai and English text filed, read (`borvane-admin ocr`)
#          and exported; of the words `borvane-admin search --exact` finds on
#          them, the share `pdftotext` finds in the PDF (target 95 %)
#
#   bash bench/pdf/run.sh                       # builds release tools first
#   RUNS=5 BUILD=/path/to/build bash bench/pdf/run.sh
#
# Needs imagemagick, libtiff-tools, libjpeg-turbo-progs, poppler-utils,
# fonts-thai-tlwg and the Tesseract data. Not part of the test suite.
set -euo pipefail
REPO=$(cd "$(dirname "$0")/../.." && pwd)
RUNS=${RUNS:-5}
WORK=${WORK:-$(mktemp -d /tmp/borvane-bench-pdf.XXXXXX)}
mkdir -p "$WORK"
. "$REPO/bench/pages.sh"
# Always brought up to date (a no-op when it is), so the figures are never
# those of an older build.
release_target borvane-img borvane-admin
IMG=$BUILD/bin/borvane-img
ADMIN=$BUILD/bin/borvane-admin
export QT_QPA_PLATFORM=offscreen

bench_header convert qpdf
make_pages "$WORK"
size() { stat -c %s "$1"; }

# Office pages: lines of Thai and English text over an A4 300-dpi page, 1-bit.
TEXT=$WORK/words.txt
cat >"$TEXT" <<'WORDS'
สัญญา ซื้อขาย ที่ดิน ระหว่าง ผู้ขาย และ ผู้ซื้อ
ใบแจ้งหนี้ ค่าบริการ ประจำเดือน มกราคม
Invoice number 2567 payment received
จำนวนเงิน ทั้งสิ้น บาท ถ้วน
Contract between seller and buyer
หนังสือ รับรอง การ ทำงาน
WORDS
for i in 1 2 3; do
  convert -size 2480x3508 xc:white -font Garuda -pointsize 56 -fill black \
    -annotate +200+$((300 + 40 * i)) "$(cat "$TEXT")" -annotate +200+1300 "$(cat "$TEXT")" \
    -annotate +200+2300 "$(cat "$TEXT")" \
    -threshold 50% -type bilevel -density 300 -units PixelsPerInch BMP3:"$WORK/text$i.bmp"
done
convert "$WORK/text1.bmp" -compress none "$WORK/text1.tif"

echo "== size (bytes)"
tiffcp -c g4 "$WORK/text1.tif" "$WORK/text1_g4.tif"
"$IMG" pdf "$WORK/text1.pdf" "$WORK/text1.bmp" >/dev/null
cjpeg -quality 85 "$WORK/a4_24.ppm" >"$WORK/a4_24.jpg"
"$IMG" pdf "$WORK/a4_24.pdf" "$WORK/a4_24.bmp" >/dev/null
printf '%-22s %10s %10s %7s\n' page borvane-pdf other ratio
for p in "1-bit text1.pdf text1_g4.tif" "colour-q85 a4_24.pdf a4_24.jpg"; do
  set -- $p
  printf '%-22s %10d %10d %6.3fx\n' "$1 vs ${3##*.}" "$(size "$WORK/$2")" "$(size "$WORK/$3")" \
    "$(awk -v a="$(size "$WORK/$2")" -v b="$(size "$WORK/$3")" 'BEGIN {printf "%.3f", a / b}')"
done

echo "== speed (whole process, median of $RUNS)"
ARCH=$WORK/archive
rm -rf "$ARCH" && mkdir -p "$ARCH"
"$ADMIN" create "$ARCH" >/dev/null
bw=() && for i in $(seq 50); do bw+=("$WORK/text$((i % 3 + 1)).bmp"); done
col=() && for _ in $(seq 20); do col+=("$WORK/a4_24.bmp"); done
"$ADMIN" add-pages "$ARCH" bench bw "${bw[@]}" >/dev/null
"$ADMIN" add-pages "$ARCH" bench colour "${col[@]}" >/dev/null
# cpu CMD...: processor time (user + system) of one more run, beside the
# wall time, which on a busy machine is mostly waiting for a core.
cpu() {
  /usr/bin/time -f '%U %S' -o "$WORK/cpu.txt" "$@" >/dev/null 2>&1
  awk '{printf "%.2f", $1 + $2}' "$WORK/cpu.txt"
}
t_bw=$(median "$ADMIN" export-pdf "$ARCH" bench bw "$WORK/bw.pdf")
c_bw=$(cpu "$ADMIN" export-pdf "$ARCH" bench bw "$WORK/bw.pdf")
t_col=$(median "$ADMIN" export-pdf "$ARCH" bench colour "$WORK/colour.pdf")
c_col=$(cpu "$ADMIN" export-pdf "$ARCH" bench colour "$WORK/colour.pdf")
printf '%-30s %8ss wall %6ss cpu  (%s pages, %d bytes)\n' "50 1-bit A4 pages" "$t_bw" "$c_bw" \
  "$(pdfinfo "$WORK/bw.pdf" | awk '/^Pages:/ {print $2}')" "$(size "$WORK/bw.pdf")"
printf '%-30s %8ss wall %6ss cpu  (%s pages, %d bytes)\n' "20 colour A4 pages" "$t_col" "$c_col" \
  "$(pdfinfo "$WORK/colour.pdf" | awk '/^Pages:/ {print $2}')" "$(size "$WORK/colour.pdf")"

echo "== text"
# An archive of its own, so that the reading does not read the pages above.
TARCH=$WORK/text-archive
rm -rf "$TARCH" && mkdir -p "$TARCH"
"$ADMIN" create "$TARCH" >/dev/null
"$ADMIN" add-pages "$TARCH" bench text "$WORK"/text{1,2,3}.bmp >/dev/null
"$ADMIN" ocr "$TARCH" >/dev/null 2>&1
"$ADMIN" export-pdf "$TARCH" bench text "$WORK/text.pdf" >/dev/null
pdftotext "$WORK/text.pdf" "$WORK/text.pdf.txt"
found=0 both=0
for w in $(tr ' ' '\n' <"$TEXT" | sort -u); do
  if "$ADMIN" search "$TARCH" --exact "$w" 2>/dev/null | grep -q "text"; then
    found=$((found + 1))
    grep -qF -- "$w" "$WORK/text.pdf.txt" && both=$((both + 1))
  fi
done
printf 'words search finds: %d; of them pdftotext finds: %d (%s %%)\n' "$found" "$both" \
  "$(awk -v a="$both" -v b="$found" 'BEGIN {printf "%.1f", b ? 100 * a / b : 0}')"
pdftoppm -f 1 -l 1 -r 40 -png -singlefile "$WORK/text.pdf" "$WORK/text-page"
echo "first text page rendered by pdftoppm: $WORK/text-page.png"
echo "runs per figure: $RUNS; files in $WORK"
