#!/usr/bin/env bash
# Compares, in one run, `borvane-img convert` of PCX, DCX and Targa files to
# BMP with ImageMagick's `convert` of the same file to BMP, on an A4 300-dpi
# page (2480 x 3508, made as bench/img/run.sh makes it) written by ImageMagick
# as 24-bit PCX, 8-bit PCX, run-length 24-bit Targa and a 3-page DCX: whole
# process, median of RUNS runs. ratio = borvane-img / convert (the target is
# at most 0.7).
#
#   bash bench/codecs-pcx/run.sh            # builds a release borvane-img first
#   RUNS=7 BORVANE_IMG=/path/to/borvane-img bash bench/codecs-pcx/run.sh
#
# Needs imagemagick. Not part of the test suite.
set -euo pipefail
REPO=$(cd "$(dirname "$0")/../.." && pwd)
. "$REPO/bench/pages.sh"
RUNS=${RUNS:-5}
WORK=${WORK:-$(mktemp -d /tmp/borvane-bench-pcx.XXXXXX)}
mkdir -p "$WORK"
release_borvane_img
need_tools convert
bench_header convert

page_picture "$WORK"
SRC=$WORK/page.ppm
convert "$SRC" -type truecolor PCX:"$WORK/a4_24.pcx"
# ImageMagick writes an 8-bit PCX only from a palette image.
convert "$SRC" -colorspace gray -colors 256 "$WORK/a4_8.gif"
convert "$WORK/a4_8.gif" PCX:"$WORK/a4_8.pcx"
convert "$SRC" -type truecolor -compress RLE TGA:"$WORK/a4_24_rle.tga"
convert "$SRC" "$WORK/a4_8.gif" "$SRC" DCX:"$WORK/a4_3.dcx"

printf '| %-16s | %12s | %12s | %6s |\n' input borvane-img convert ratio
printf '|%s|%s|%s|%s|\n' ------------------ -------------- -------------- --------
for f in a4_24.pcx a4_8.pcx a4_24_rle.tga a4_3.dcx; do
  # borvane-img converts the first image of a file; so does convert with [0].
  ours=$(median "$BORVANE_IMG" convert "$WORK/$f" "$WORK/out_b.bmp")
  im=$(median convert "$WORK/$f[0]" BMP3:"$WORK/out_im.bmp")
  ratio=$(awk -v o="$ours" -v i="$im" 'BEGIN {printf "%.2f", o / i}')
  printf '| %-16s | %11ss | %11ss | %6s |\n' "$f" "$ours" "$im" "$ratio"
done
echo
echo "runs per figure: $RUNS; files in $WORK"
