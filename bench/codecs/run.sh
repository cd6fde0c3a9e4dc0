#!/usr/bin/env bash
# Decoding speed of the TIFF, PNG and JPEG readers: `borvane-img convert` of
# an A4 300-dpi page (2480 x 3508, the picture bench/img/run.sh makes) to BMP,
# against ImageMagick's `convert` to BMP and libvips' `vips copy` to its own
# uncompressed format, in the same run. Whole processes, median of RUNS runs.
# ratio = borvane-img / fastest other tool (at most 1.00 means borvane-img is
# at least as fast as the fastest peer).
#
#   bash bench/codecs/run.sh            # builds a release borvane-img first
#   RUNS=7 BORVANE_IMG=/path/to/borvane-img bash bench/codecs/run.sh
#
# Needs imagemagick and libvips-tools. Not part of the test suite.
set -euo pipefail
REPO=$(cd "$(dirname "$0")/../.." && pwd)
. "$REPO/bench/pages.sh"
RUNS=${RUNS:-5}
WORK=${WORK:-$(mktemp -d /tmp/borvane-bench-codecs.XXXXXX)}
mkdir -p "$WORK"
release_borvane_img
need_tools convert vips
bench_header convert vips

# The page picture of bench/img/run.sh, and the four files a filing office meets.
page_picture "$WORK"
SRC=$WORK/page.ppm
[ -f "$WORK/g4.tif" ] || convert "$SRC" -threshold 60% -type bilevel -compress Group4 "$WORK/g4.tif"
[ -f "$WORK/deflate.tif" ] || convert "$SRC" -type truecolor -compress zip "$WORK/deflate.tif"
[ -f "$WORK/q90.jpg" ] || convert "$SRC" -quality 90 "$WORK/q90.jpg"
[ -f "$WORK/rgb.png" ] || convert "$SRC" PNG24:"$WORK/rgb.png"

printf '%-22s %12s %12s %12s %8s\n' input borvane-img convert vips ratio
for f in g4.tif:"TIFF G4 1-bit" deflate.tif:"TIFF Deflate 24-bit" q90.jpg:"JPEG q90 24-bit" rgb.png:"PNG 24-bit"; do
  file=${f%%:*}
  label=${f#*:}
  ours=$(median "$BORVANE_IMG" convert "$WORK/$file" "$WORK/out_b.bmp")
  im=$(median convert "$WORK/$file" BMP3:"$WORK/out_im.bmp")
  vips=$(median vips copy "$WORK/$file" "$WORK/out_v.v")
  ratio=$(awk -v o="$ours" -v i="$im" -v v="$vips" 'BEGIN {b = i < v ? i : v; printf "%.2f", o / b}')
  printf '%-22s %11ss %11ss %11ss %8s\n' "$label" "$ours" "$im" "$vips" "$ratio"
done
echo "runs per figure: $RUNS; files in $WORK"
