#!/usr/bin/env bash
# The viewer's Image menu on A4 300-dpi pages (24-bit and 1-bit): time from
# the menu command (or a dialog's OK) to the repainted result, against the
# bare transform in the same process. Release build; median of RUNS.
#
#   bash bench/viewer/run-image-menu.sh            # builds build-release first
#   RUNS=9 BUILD=/path/to/release-build bash bench/viewer/run-image-menu.sh
#
# Not part of the test suite.
set -euo pipefail
REPO=$(cd "$(dirname "$0")/../.." && pwd)
RUNS=${RUNS:-5}
. "$REPO/bench/pages.sh"
release_target bench_image_menu
bench_header
QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} "$BUILD/bin/bench_image_menu" "$RUNS" 2>/dev/null
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
