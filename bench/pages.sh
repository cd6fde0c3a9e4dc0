# Sourced by every benchmark script: what the scripts share.
#
#   need_tools TOOL...     ends the script, saying which, when a tool compared
#                          is not installed (pillow: Python's PIL module)
#   bench_header TOOL...   prints what a result needs to be read later: the
#                          date, the commit (and whether the tree had changes),
#                          the versions of the tools compared, the cores and
#                          the load average. Every RESULTS table starts from it.
#   page_picture DIR       -> DIR/page.ppm, the A4 300-dpi test picture
#                          (2480 x 3508: gradients with text-like detail), made
#                          once per folder
#   make_pages DIR         -> DIR/a4_{1,8,24}.bmp, DIR/a4_1.pbm, a4_8.pgm, a4_24.ppm:
#                          the picture as BMP at 1, 8 and 24 bits per pixel and
#                          the same pixels as PBM / PGM / PPM (vips reads BMP
#                          only through ImageMagick)
#   median CMD...          median wall time in seconds of $RUNS runs of CMD;
#                          fails, saying which, when a run of CMD fails, so an
#                          error is never timed as a fast run
#   release_borvane_img    sets BORVANE_IMG to the borvane-img to time
#   release_target T...    builds targets of a Release build with the
#                          benchmarks in $BUILD (default REPO/build-release)
#   bench_program T [ARG...]  builds the benchmark program T, prints the
#                          header (tools: $BENCH_TOOLS), runs it with ARGs
#                          (widgets offscreen) and prints the load after it
#
# The scripts run with `set -euo pipefail` and take `x=$(median ...)`: a
# failed run then ends the script.
# Needs ImageMagick's convert for the pages.

need_tools() {
  local tool
  for tool in "$@"; do
    if [ "$tool" = pillow ]; then
      "${PYTHON:-/usr/bin/python3}" -c 'import PIL' 2>/dev/null || { echo "missing python3-pil" >&2; exit 1; }
    else
      command -v "$tool" >/dev/null || { echo "missing $tool" >&2; exit 1; }
    fi
  done
}

bench_header() {
  local commit dirty=""
  commit=$(git -C "$REPO" rev-parse --short HEAD 2>/dev/null || echo unknown)
  git -C "$REPO" diff --quiet HEAD 2>/dev/null || dirty=" (with uncommitted changes)"
  echo "date: $(date -u '+%Y-%m-%d %H:%M UTC')"
  echo "commit: $commit$dirty"
  local tool
  for tool in "$@"; do
    echo "$tool: $(tool_version "$tool")"
  done
  echo "cores: $(nproc); load average: $(cut -d' ' -f1-3 /proc/loadavg)"
}

# The first line a tool gives about its version, or "missing".
tool_version() {
  case $1 in
    convert) convert -version 2>/dev/null | head -1 | sed 's/^Version: //' ;;
    vips) vips --version 2>/dev/null | head -1 ;;
    pillow) "${PYTHON:-/usr/bin/python3}" -c 'import PIL; print("Pillow", PIL.__version__)' 2>/dev/null ;;
    gbak) gbak -z 2>/dev/null | head -1 ;;
    isql-fb) isql-fb -z </dev/null 2>/dev/null | head -1 ;;
    scanimage) scanimage --version 2>/dev/null | head -1 ;;
    perf) perf --version 2>/dev/null | head -1 ;;
    *) "$1" --version 2>/dev/null | head -1 ;;
  esac || true
  command -v "$1" >/dev/null 2>&1 || [ "$1" = pillow ] || echo missing
}

page_picture() {
  local src=$1/page.ppm
  if [ ! -f "$src" ]; then
    convert -size 2480x3508 gradient:white-steelblue \
      \( -size 2480x3508 pattern:checkerboard -blur 0x2 \) -compose multiply -composite \
      -depth 8 "$src"
  fi
}

make_pages() {
  local dir=$1
  page_picture "$dir"
  local src=$dir/page.ppm
  convert "$src" -type truecolor BMP3:"$dir/a4_24.bmp"
  convert "$src" -colorspace gray -type palette -colors 256 -compress none BMP3:"$dir/a4_8.bmp"
  convert "$src" -threshold 60% -type bilevel BMP3:"$dir/a4_1.bmp"
  convert "$dir/a4_24.bmp" "$dir/a4_24.ppm"
  convert "$dir/a4_8.bmp" -colorspace gray "$dir/a4_8.pgm"
  convert "$dir/a4_1.bmp" "$dir/a4_1.pbm"
}

median() {
  local times=()
  for _ in $(seq "$RUNS"); do
    local t0 t1
    t0=$(date +%s.%N)
    if ! "$@" >/dev/null 2>&1; then
      echo "timed command failed: $*" >&2
      return 1
    fi
    t1=$(date +%s.%N)
    times+=("$(awk -v a="$t0" -v b="$t1" 'BEGIN {printf "%.6f", b - a}')")
  done
  printf '%s\n' "${times[@]}" | sort -g | awk '{a[NR]=$1} END {printf "%.4f", a[int((NR+1)/2)]}'
}

release_target() {
  BUILD=${BUILD:-$REPO/build-release}
  cmake -S "$REPO" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBORVANE_SANITIZE=OFF -DBORVANE_BENCH=ON >/dev/null
  cmake --build "$BUILD" -j2 --target "$@" >/dev/null
}

# BORVANE_IMG: the one given, or else a Release build of this checkout.
release_borvane_img() {
  if [ -z "${BORVANE_IMG:-}" ]; then
    release_target borvane-img
    BORVANE_IMG=$BUILD/bin/borvane-img
  fi
}

bench_program() {
  local target=$1
  shift
  release_target "$target"
  # shellcheck disable=SC2086
  bench_header ${BENCH_TOOLS:-}
  QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} "$BUILD/bin/$target" "$@"
  echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
}
