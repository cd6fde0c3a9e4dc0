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
RUNS=${RUNS:-5}
WORK=${WORK:-$(mktemp -d /tmp/borvane-bench-resize.XXXXXX)}
BUILD=${BUILD:-$REPO/build-release}
PY=${PY:-/usr/bin/python3}
mkdir -p "$WORK"
if [ ! -x "$BUILD/bin/borvane-img" ] || [ ! -x "$BUILD/bin/bench_colorreduce" ]; then
  cmake -S "$REPO" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBORVANE_SANITIZE=OFF >/dev/null
  cmake --build "$BUILD" -j2 --target borvane-img bench_colorreduce >/dev/null
fi
IMG=$BUILD/bin/borvane-img
for tool in convert vips "$PY"; do
  command -v "$tool" >/dev/null || { echo "missing $tool" >&2; exit 1; }
done
"$PY" -c 'import PIL' || { echo "missing python3-pil" >&2; exit 1; }

# The page of bench/img/run.sh: gradients with text-like detail.
SRC=$WORK/page.ppm
if [ ! -f "$SRC" ]; then
  convert -size 2480x3508 gradient:white-steelblue \
    \( -size 2480x3508 pattern:checkerboard -blur 0x2 \) -compose multiply -composite \
    -depth 8 "$SRC"
fi
PAGE=$WORK/a4_24.bmp
[ -f "$PAGE" ] || convert "$SRC" -type truecolor BMP3:"$PAGE"

median() {
  local times=()
  for _ in $(seq "$RUNS"); do
    local t0 t1
    t0=$(date +%s.%N)
    "$@" >/dev/null 2>&1 || { echo "failed: $*" >&2; exit 1; }
    t1=$(date +%s.%N)
    times+=("$(awk -v a="$t0" -v b="$t1" 'BEGIN {printf "%.6f", b - a}')")
  done
  printf '%s\n' "${times[@]}" | sort -g | awk '{a[NR]=$1} END {printf "%.4f", a[int((NR+1)/2)]}'
}

pil() { "$PY" -c "from PIL import Image; im = Image.open('$PAGE'); $1" ; }

printf '%-26s %11s %9s %9s %9s %7s\n' operation borvane-img convert vips pillow ratio
row() { # name ours convert vips pillow (times; "-" when a tool has no such operation)
  local fastest
  fastest=$(printf '%s\n' "$3" "$4" "$5" | grep -v '^-$' | sort -g | head -1)
  printf '%-26s %11s %9s %9s %9s %7s\n' "$1" "$2" "$3" "$4" "$5" \
    "$(awk -v a="$2" -v b="$fastest" 'BEGIN {printf "%.2f", a / b}')"
}

row "resize 50% Lanczos3" \
  "$(median "$IMG" convert "$PAGE" "$WORK/o.bmp" --resize 1240 1754 --filter lanczos3)" \
  "$(median convert "$PAGE" -filter Lanczos -resize '1240x1754!' BMP3:"$WORK/o_im.bmp")" \
  "$(median vips resize "$SRC" "$WORK/o_vips.ppm" 0.5 --kernel lanczos3)" \
  "$(median pil "im.resize((1240, 1754), Image.LANCZOS).save('$WORK/o_pil.bmp')")"
row "resize 50% Triangle" \
  "$(median "$IMG" convert "$PAGE" "$WORK/o.bmp" --resize 1240 1754 --filter triangle)" \
  "$(median convert "$PAGE" -filter Triangle -resize '1240x1754!' BMP3:"$WORK/o_im.bmp")" \
  "$(median vips resize "$SRC" "$WORK/o_vips.ppm" 0.5 --kernel linear)" \
  "$(median pil "im.resize((1240, 1754), Image.BILINEAR).save('$WORK/o_pil.bmp')")"
row "256 colours, optimal, FS" \
  "$(median "$IMG" convert "$PAGE" "$WORK/o.bmp" --reduce color256 --quantize --dither)" \
  "$(median convert "$PAGE" -dither FloydSteinberg -colors 256 BMP3:"$WORK/o_im.bmp")" \
  "-" \
  "$(median pil "im.quantize(256, dither=Image.Dither.FLOYDSTEINBERG).save('$WORK/o_pil.bmp')")"
row "black and white, FS" \
  "$(median "$IMG" convert "$PAGE" "$WORK/o.bmp" --reduce bw --dither)" \
  "$(median convert "$PAGE" -dither FloydSteinberg -monochrome BMP3:"$WORK/o_im.bmp")" \
  "-" \
  "$(median pil "im.convert('1').save('$WORK/o_pil.bmp')")"
"$BUILD/bin/bench_colorreduce" "$PAGE" 256
