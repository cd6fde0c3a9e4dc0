#!/usr/bin/env bash
# One A4 (210 x 297 mm) 300-dpi colour page from SANE's test backend, through
# TScanner into memory against `scanimage` writing the same page to a file:
# median of 5 runs each and their ratio (target: at most 1.5). Release build.
#
#   bash bench/scan/run.sh            # builds build-release first
#   BUILD=/path/to/release-build bash bench/scan/run.sh
#
# Needs sane-utils (scanimage). Not part of the test suite.
set -euo pipefail
REPO=$(cd "$(dirname "$0")/../.." && pwd)
. "$REPO/bench/pages.sh"
BENCH_TOOLS=scanimage bench_program scan_bench "$@"
