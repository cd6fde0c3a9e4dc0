#!/usr/bin/env bash
# The zoom of the page view on an A4 300-dpi colour page, without the filing
# store (bench_zoom): the zoom change and repaint of a 1280 x 800 view (target
# under 15 ms) and the whole-page box average at four zooms, wall and
# processor time. Release build; ROUNDS rounds, median.
#
#   bash bench/viewer/run-zoom.sh            # builds build-release first
#   ROUNDS=15 bash bench/viewer/run-zoom.sh
#
# Not part of the test suite.
set -euo pipefail
REPO=$(cd "$(dirname "$0")/../.." && pwd)
. "$REPO/bench/pages.sh"
bench_program bench_zoom "${ROUNDS:-7}" 2>/dev/null
