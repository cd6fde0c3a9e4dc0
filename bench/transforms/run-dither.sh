#!/usr/bin/env bash
# The colour reductions of the Image menu in process, on the viewer
# benchmarks' A4 page: the viewer's "256 colours, quantize + dither" whole and
# in its two parts (palette, dither), and the other dithers beside it. Release
# build; fastest and median of RUNS runs, wall and processor time.
#
#   bash bench/transforms/run-dither.sh            # builds build-release first
#   RUNS=9 BUILD=/path/to/release-build bash bench/transforms/run-dither.sh
#
# Not part of the test suite.
set -euo pipefail
REPO=$(cd "$(dirname "$0")/../.." && pwd)
RUNS=${RUNS:-7}
. "$REPO/bench/pages.sh"
bench_program bench_dither "$RUNS"
