#!/usr/bin/env bash
# The page viewer on a folder of stored A4 300-dpi pages, black-and-white and
# true colour by turns: opening it (small and whole folder) and moving to the
# next page (targets: next 1-bit page < 60 ms, next colour page < 250 ms),
# against the same bytes through a plain file. Release build.
#
#   bash bench/viewer/run.sh [PAGES]     # default 500; a colour page is 26 MB
#
# Not part of the test suite. The Image menu has its own: run-image-menu.sh.
set -euo pipefail
REPO=$(cd "$(dirname "$0")/../.." && pwd)
. "$REPO/bench/pages.sh"
bench_program bench_viewer "$@"
