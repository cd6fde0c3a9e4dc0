#!/usr/bin/env bash
# Compares, in one run, `borvane-img convert` with ImageMagick's `convert` and
# libvips' `vips copy` on the same A4 300-dpi pages (2480 x 3508) at 1, 8 and
# 24 bits per pixel: whole process, median of RUNS runs, and the ratio of the
# fastest other tool to borvane-img (above 1 means borvane-img is faster).
#
# vips reads BMP only through ImageMagick, so it is given the same pixels as
# PBM / PGM / PPM and writes the same format back.
#
#   bash bench/img/run.sh            # builds a release borvane-img first
#   RUNS=11 BORVANE_IMG=/path/to/borvane-img bash bench/img/run.sh
#
# Needs imagemagick, netpbm and libvips-tools. Not part of the test suite.
set -euo pipefail
REPO=$(cd "$(dirname "$0")/../.." && pwd)
RUNS=${RUNS:-7}
WORK=${WORK:-$(mktemp -d /tmp/borvane-bench-img.XXXXXX)}
mkdir -p "$WORK"
. "$REPO/bench/pages.sh"
release_borvane_img
need_tools convert vips
bench_header convert vips

make_pages "$WORK"

printf '%-8s %12s %12s %12s %10s\n' input borvane-img convert vips ratio
for bits in 1 8 24; do
  case $bits in 1) pnm=pbm ;; 8) pnm=pgm ;; 24) pnm=ppm ;; esac
  ours=$(median "$BORVANE_IMG" convert "$WORK/a4_$bits.bmp" "$WORK/out_b.bmp")
  im=$(median convert "$WORK/a4_$bits.bmp" BMP3:"$WORK/out_im.bmp")
  vips=$(median vips copy "$WORK/a4_$bits.$pnm" "$WORK/out_v.$pnm")
  ratio=$(awk -v o="$ours" -v i="$im" -v v="$vips" 'BEGIN {b = i < v ? i : v; printf "%.2f", b / o}')
  printf '%-8s %11ss %11ss %11ss %9.2fx\n' "${bits}-bit" "$ours" "$im" "$vips" "$ratio"
  cmp -s "$WORK/a4_$bits.bmp" "$WORK/out_b.bmp" && echo "         (borvane-img output identical to its input)"
done
echo "runs per figure: $RUNS; files in $WORK"
