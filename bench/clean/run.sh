#!/usr/bin/env bash
# Page cleaning benchmark: builds bench_clean in a Release folder of its own
# and runs it on generated A4 300-dpi pages (speed, skew, blank, upright).
#
#   bash bench/clean/run.sh [PAGES_PER_KIND]     # default 25
#
# The figures go to RESULTS.md by hand. Not part of the test suite.
set -euo pipefail
REPO=$(cd "$(dirname "$0")/../.." && pwd)
BUILD=${BUILD:-$REPO/build-bench-clean}
PAGES=${1:-25}
cmake -S "$REPO" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBORVANE_BENCH=ON >/dev/null
cmake --build "$BUILD" --target bench_clean
. "$REPO/bench/pages.sh"
bench_header
export QT_QPA_PLATFORM=offscreen
nice -n 10 "$BUILD/bin/bench_clean" all --pages "$PAGES"
