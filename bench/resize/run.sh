#!/usr/bin/env bash
# Resize and colour reduction of whole A4 300-dpi pages (2480 x 3508, the
# page bench/img makes), whole process, against ImageMagick `convert`, vips
# and Pillow in the same run: median of RUNS runs, and the ratio of
# borvane-img's time to the fastest other tool's (below 1 means borvane-img
# is faster). Then MakeOptimalPalette alone, in process.
#
#   bash bench/resize/run.sh            # builds a release borvane-img first
#   RUNS=9 BUILD=/path/to/release-build bash bench/resize/run.sh
#
# Needs imagemagick, libvips-tools and python3-pil. Not part of the test suite.
set -euo pipefail
REPO=$(cd "$(dirname "$0")/../.." && pwd)
. "$REPO/bench/pages.sh"
RUNS=${RUNS:-5}
WORK=${WORK:-$(mktemp -d /tmp/borvane-bench-resize.XXXXXX)}
PYTHON=${PYTHON:-/usr/bin/python3}
mkdir -p "$WORK"
release_target borvane-img bench_colorreduce
IMG=$BUILD/bin/borvane-img
need_tools convert vips "$PYTHON" pillow
bench_header convert vips pillow

page_picture "$WORK"
SRC=$WORK/page.ppm
PAGE=$WORK/a4_24.bmp
[ -f "$PAGE" ] || convert "$SRC" -type truecolor BMP3:"$PAGE"


pil() { "$PYTHON" -c "from PIL import Image; im = Image.open('$PAGE'); $1" ; }

printf '%-26s %11s %9s %9s %9s %7s\n' operation borvane-img convert vips pillow ratio
row() { # name ours convert vips pillow (times; "-" when a tool has no such operation)
  local fastest
  fastest=$(printf '%s\n' "$3" "$4" "$5" | grep -v '^-$' | sort -g | head -1)
  printf '%-26s %11s %9s %9s %9s %7s\n' "$1" "$2" "$3" "$4" "$5" \
    "$(awk -v a="$2" -v b="$fastest" 'BEGIN {printf "%.2f", a / b}')"
}

# Each figure is taken before its row is printed: a failed run ends the script.
a=$(median "$IMG" convert "$PAGE" "$WORK/o.bmp" --resize 1240 1754 --filter lanczos3)
b=$(median convert "$PAGE" -filter Lanczos -resize '1240x1754!' BMP3:"$WORK/o_im.bmp")
c=$(median vips resize "$SRC" "$WORK/o_vips.ppm" 0.5 --kernel lanczos3)
d=$(median pil "im.resize((1240, 1754), Image.LANCZOS).save('$WORK/o_pil.bmp')")
row "resize 50% Lanczos3" "$a" "$b" "$c" "$d"
a=$(median "$IMG" convert "$PAGE" "$WORK/o.bmp" --resize 1240 1754 --filter triangle)
b=$(median convert "$PAGE" -filter Triangle -resize '1240x1754!' BMP3:"$WORK/o_im.bmp")
c=$(median vips resize "$SRC" "$WORK/o_vips.ppm" 0.5 --kernel linear)
d=$(median pil "im.resize((1240, 1754), Image.BILINEAR).save('$WORK/o_pil.bmp')")
row "resize 50% Triangle" "$a" "$b" "$c" "$d"
a=$(median "$IMG" convert "$PAGE" "$WORK/o.bmp" --reduce color256 --quantize --dither)
b=$(median convert "$PAGE" -dither FloydSteinberg -colors 256 BMP3:"$WORK/o_im.bmp")
d=$(median pil "im.quantize(256, dither=Image.Dither.FLOYDSTEINBERG).save('$WORK/o_pil.bmp')")
row "256 colours, optimal, FS" "$a" "$b" "-" "$d"
a=$(median "$IMG" convert "$PAGE" "$WORK/o.bmp" --reduce bw --dither)
b=$(median convert "$PAGE" -dither FloydSteinberg -monochrome BMP3:"$WORK/o_im.bmp")
d=$(median pil "im.convert('1').save('$WORK/o_pil.bmp')")
row "black and white, FS" "$a" "$b" "-" "$d"
"$BUILD/bin/bench_colorreduce" "$PAGE" 256
