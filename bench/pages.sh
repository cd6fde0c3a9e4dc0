# Sourced by the benchmark scripts: builds the borvane-img to time
# (release_borvane_img), times commands (median) and makes the A4
# 300-dpi test pages
# (2480 x 3508) once in a folder, as BMP at 1, 8 and 24 bits per pixel and
# the same pixels as PBM / PGM / PPM (vips reads BMP only through ImageMagick).
#
#   make_pages DIR     -> DIR/a4_{1,8,24}.bmp, DIR/a4_1.pbm, a4_8.pgm, a4_24.ppm
#
# Needs ImageMagick's convert.
make_pages() {
  local dir=$1
  # A page-like test picture: gradients with text-like detail.
  local src=$dir/page.ppm
  if [ ! -f "$src" ]; then
    convert -size 2480x3508 gradient:white-steelblue \
      \( -size 2480x3508 pattern:checkerboard -blur 0x2 \) -compose multiply -composite \
      -depth 8 "$src"
  fi
  convert "$src" -type truecolor BMP3:"$dir/a4_24.bmp"
  convert "$src" -colorspace gray -type palette -colors 256 -compress none BMP3:"$dir/a4_8.bmp"
  convert "$src" -threshold 60% -type bilevel BMP3:"$dir/a4_1.bmp"
  convert "$dir/a4_24.bmp" "$dir/a4_24.ppm"
  convert "$dir/a4_8.bmp" -colorspace gray "$dir/a4_8.pgm"
  convert "$dir/a4_1.bmp" "$dir/a4_1.pbm"
}

# median wall time in seconds of RUNS runs of the command (output discarded)
median() {
  local times=()
  for _ in $(seq "$RUNS"); do
    local t0 t1
    t0=$(date +%s.%N)
    "$@" >/dev/null 2>&1
    t1=$(date +%s.%N)
    times+=("$(awk -v a="$t0" -v b="$t1" 'BEGIN {printf "%.6f", b - a}')")
  done
  printf '%s\n' "${times[@]}" | sort -g | awk '{a[NR]=$1} END {printf "%.4f", a[int((NR+1)/2)]}'
}

# Sets BORVANE_IMG to the borvane-img to time: the one given, or else a Release
# build of this checkout in $BUILD (default REPO/build-release).
release_borvane_img() {
  if [ -z "${BORVANE_IMG:-}" ]; then
    BUILD=${BUILD:-$REPO/build-release}
    cmake -S "$REPO" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBORVANE_SANITIZE=OFF >/dev/null
    cmake --build "$BUILD" -j2 --target borvane-img >/dev/null
    BORVANE_IMG=$BUILD/bin/borvane-img
  fi
}
