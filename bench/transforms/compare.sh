#!/usr/bin/env bash
# Two builds of borvane-img on the same operations, run alternately so both
# meet the same load: for each operation on the 24-bit A4 page (the 1-bit one
# where the operation says so), the median
# wall time and the median CPU time (user + system, all threads) of RUNS runs
# of each build, and the ratio new / old. On a shared machine, where the wall
# times of run.sh swing with other people's builds, this shows what a change
# did; run.sh shows where borvane-img stands against the other tools.
#
#   OLD=/path/to/old/borvane-img NEW=/path/to/new/borvane-img bash bench/transforms/compare.sh
#
# Needs ImageMagick's convert (to make the pages) and perf. Not part of
# the test suite.
set -euo pipefail
REPO=$(cd "$(dirname "$0")/../.." && pwd)
RUNS=${RUNS:-9}
WORK=${WORK:-$(mktemp -d /tmp/borvane-bench-compare.XXXXXX)}
: "${OLD:?set OLD to the borvane-img to compare against}"
: "${NEW:?set NEW to the borvane-img to measure}"
mkdir -p "$WORK"
. "$REPO/bench/pages.sh"
[ -f "$WORK/a4_24.bmp" ] || make_pages "$WORK"
bench_header perf
echo "old: $OLD"
echo "new: $NEW"

OPERATIONS=(
  "convert only|"
  "rotate 90|--rotate 90"
  "rotate 180|--rotate 180"
  "rotate 270|--rotate 270"
  "flip horizontal|--flip-h"
  "flip vertical|--flip-v"
  "crop 100 px margins|--crop 100 100 100 100"
  "negative|--negative"
  "gamma 2.0|--gamma 2"
  "rotate 30, white fill|--rotate 30"
  "sharpen|--sharpen"
  "smooth|--smooth"
  "edge|--edge"
  "emboss|--emboss"
  "stretch to 50 % (the viewer's zoomed copy)|--resize 1240 1754"
  "stretch to 548 x 775 (full page in the viewer)|--resize 548 775"
  "black and white, Floyd-Steinberg|--reduce bw --dither"
  "256 colours, optimal palette, Floyd-Steinberg|--reduce color256 --quantize --dither"
  "1-bit page to 256 colours, optimal palette, Floyd-Steinberg|--reduce color256 --quantize --dither|a4_1"
)

# prints "wall cpu" in seconds for one run (CPU: perf's task clock, every
# thread); fails when the command fails (perf stat gives its exit status)
one() {
  local t0 t1 stat
  stat=$WORK/perf.csv
  t0=$(date +%s.%N)
  if ! perf stat -x, -o "$stat" -e task-clock "$@" >/dev/null 2>&1; then
    echo "timed command failed: $*" >&2
    return 1
  fi
  t1=$(date +%s.%N)
  awk -v a="$t0" -v b="$t1" -F, '/task-clock/ {printf "%.6f %.6f\n", b - a, $1 / 1000}' "$stat"
}
med() { sort -g | awk '{a[NR]=$1} END {printf "%.4f", a[int((NR+1)/2)]}'; }

echo "| operation | old wall (s) | new wall (s) | new / old | old CPU (s) | new CPU (s) | new / old |"
echo "|---|---:|---:|---:|---:|---:|---:|"
for entry in "${OPERATIONS[@]}"; do
  IFS='|' read -r name ops page <<<"$entry"
  page=${page:-a4_24}
  ow=() nw=() oc=() nc=()
  for k in $(seq "$RUNS"); do
    # Each build goes first every other time.
    for which in $([ $((k % 2)) = 1 ] && echo "old new" || echo "new old"); do
      if [ "$which" = old ]; then
        # shellcheck disable=SC2086
        run=$(one "$OLD" convert "$WORK/$page.bmp" "$WORK/out_old.bmp" $ops)
        read -r w c <<<"$run"
        ow+=("$w"); oc+=("$c")
      else
        # shellcheck disable=SC2086
        run=$(one "$NEW" convert "$WORK/$page.bmp" "$WORK/out_new.bmp" $ops)
        read -r w c <<<"$run"
        nw+=("$w"); nc+=("$c")
      fi
    done
  done
  cmp -s "$WORK/out_old.bmp" "$WORK/out_new.bmp" || echo "$name: the two builds wrote different files" >&2
  a=$(printf '%s\n' "${ow[@]}" | med); b=$(printf '%s\n' "${nw[@]}" | med)
  c=$(printf '%s\n' "${oc[@]}" | med); d=$(printf '%s\n' "${nc[@]}" | med)
  awk -v n="$name" -v a="$a" -v b="$b" -v c="$c" -v d="$d" \
    'BEGIN {printf "| %s | %s | %s | %.2f | %s | %s | %.2f |\n", n, a, b, b / a, c, d, (c > 0 ? d / c : 0)}'
done
echo
echo "median of $RUNS alternate runs per figure; files in $WORK"
