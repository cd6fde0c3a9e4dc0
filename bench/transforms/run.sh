#!/usr/bin/env bash
# Whole-process times of `borvane-img convert IN OUT.bmp OPERATION` against
# ImageMagick's `convert`, `vips` and Pillow doing the same operation on the
# same A4 300-dpi pages (2480 x 3508, 24-bit and 1-bit), in one run: median of
# RUNS runs, and the ratio borvane-img / fastest other tool (below 1 means
# borvane-img is faster), with the target for that ratio.
#
# vips is given the same pixels as PPM / PBM (it reads BMP only through
# ImageMagick); the 3 x 3 filters run as the same kernels in every tool
# (vips conv, convert -morphology Convolve, Pillow ImageFilter.Kernel).
# Contrast and brightness are HSL per pixel; their peer is convert -modulate.
#
#   bash bench/transforms/run.sh            # builds a release borvane-img first
#   RUNS=7 BORVANE_IMG=/path/to/borvane-img bash bench/transforms/run.sh
#
# Needs imagemagick, libvips-tools and python3-pil (for /usr/bin/python3).
# Not part of the test suite.
set -euo pipefail
REPO=$(cd "$(dirname "$0")/../.." && pwd)
HERE=$REPO/bench/transforms
RUNS=${RUNS:-5}
WORK=${WORK:-$(mktemp -d /tmp/borvane-bench-transforms.XXXXXX)}
PYTHON=${PYTHON:-/usr/bin/python3}
mkdir -p "$WORK"
. "$REPO/bench/pages.sh"
release_borvane_img
for tool in convert vips "$PYTHON"; do
  command -v "$tool" >/dev/null || { echo "missing $tool" >&2; exit 1; }
done
"$PYTHON" -c 'import PIL' || { echo "missing python3-pil" >&2; exit 1; }
bench_header convert vips pillow

[ -f "$WORK/a4_1.pbm" ] || make_pages "$WORK"

# The kernels as vips matrix files: size, scale, offset, then the weights.
printf '3 3 25 0\n-1 -2 -1\n-2 37 -2\n-1 -2 -1\n' >"$WORK/sharpen.mat"
printf '3 3 47 0\n1 2 1\n2 35 2\n1 2 1\n' >"$WORK/smooth.mat"
printf '3 3 1 0\n1 1 1\n1 -8 1\n1 1 1\n' >"$WORK/edge.mat"
printf '3 3 1 0\n-1 -1 0\n-1 1 1\n0 1 1\n' >"$WORK/emboss.mat"

# name | borvane-img operation | convert options | vips command (IN OUT added) | Pillow op | target
OPERATIONS=(
  "rotate 90|--rotate 90|-rotate 90|rot @IN @OUT d90|rot90|0.6"
  "rotate 180|--rotate 180|-rotate 180|rot @IN @OUT d180|rot180|0.6"
  "rotate 270|--rotate 270|-rotate 270|rot @IN @OUT d270|rot270|0.6"
  "flip horizontal|--flip-h|-flop|flip @IN @OUT horizontal|flip-h|0.6"
  "flip vertical|--flip-v|-flip|flip @IN @OUT vertical|flip-v|0.6"
  "crop 100 px margins|--crop 100 100 100 100|-crop 2280x3308+100+100 +repage|crop @IN @OUT 100 100 2280 3308|crop|0.6"
  "negative|--negative|-negate|invert @IN @OUT|negative|0.6"
  "gamma 2.0|--gamma 2|-gamma 2.0|gamma @IN @OUT --exponent 2|gamma|0.6"
  "grey|--gray|-colorspace gray -type grayscale|colourspace @IN @OUT b-w|gray|0.6"
  "rotate 30, white fill|--rotate 30|-background white -rotate 30|rotate @IN @OUT 330 --background 255|rot30|0.8"
  "sharpen|--sharpen|-morphology Convolve 3x3:-1,-2,-1,-2,37,-2,-1,-2,-1 |conv @IN @OUT @WORK/sharpen.mat --precision integer|sharpen|0.8"
  "smooth|--smooth|-morphology Convolve 3x3:1,2,1,2,35,2,1,2,1|conv @IN @OUT @WORK/smooth.mat --precision integer|smooth|0.8"
  "edge|--edge|-morphology Convolve 3x3:1,1,1,1,-8,1,1,1,1|conv @IN @OUT @WORK/edge.mat --precision integer|edge|0.8"
  "emboss|--emboss|-morphology Convolve 3x3:-1,-1,0,-1,1,1,0,1,1|conv @IN @OUT @WORK/emboss.mat --precision integer|emboss|0.8"
  "brightness +3|--brightness 3|-modulate 103,100,100|||1.0"
  "contrast more|--contrast more|-modulate 100,100,100|||1.0"
)
# The operations that also run on the 1-bit page.
ONE_BIT="rotate 90|rotate 180|rotate 270|flip horizontal|flip vertical|crop 100 px margins|negative"

echo "| page | operation | borvane-img (s) | convert (s) | vips (s) | Pillow (s) | ratio to fastest | target |"
echo "|---|---|---:|---:|---:|---:|---:|---:|"
for bits in 24 1; do
  case $bits in 1) pnm=pbm ;; 24) pnm=ppm ;; esac
  bmp=$WORK/a4_$bits.bmp
  for entry in "${OPERATIONS[@]}"; do
    IFS='|' read -r name ours im vipsop pil target <<<"$entry"
    if [ "$bits" = 1 ] && ! grep -qx -- "$name" <<<"$(tr '|' '\n' <<<"$ONE_BIT")"; then continue; fi
    # shellcheck disable=SC2086
    t_ours=$(median "$BORVANE_IMG" convert "$bmp" "$WORK/out_b.bmp" $ours)
    # shellcheck disable=SC2086
    t_im=$(median convert "$bmp" $im BMP3:"$WORK/out_im.bmp")
    t_vips=-
    if [ -n "$vipsop" ]; then
      cmd=${vipsop//@IN/$WORK/a4_$bits.$pnm}
      cmd=${cmd//@OUT/$WORK/out_v.$pnm}
      cmd=${cmd//@WORK/$WORK}
      # shellcheck disable=SC2086
      t_vips=$(median vips $cmd)
    fi
    t_pil=-
    [ -n "$pil" ] && t_pil=$(median "$PYTHON" "$HERE/pil_op.py" "$pil" "$bmp" "$WORK/out_p.bmp")
    ratio=$(awk -v o="$t_ours" -v a="$t_im" -v b="$t_vips" -v c="$t_pil" 'BEGIN {
      best = a; if (b != "-" && b + 0 < best) best = b; if (c != "-" && c + 0 < best) best = c;
      printf "%.2f", o / best }')
    echo "| ${bits}-bit | $name | $t_ours | $t_im | $t_vips | $t_pil | $ratio | $target |"
  done
done
echo
echo "median of $RUNS runs per figure; files in $WORK"
