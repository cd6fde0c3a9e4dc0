#!/usr/bin/env bash
# Fills an archive with PAGES pages of made-up Thai text (no OCR) and times
# ten two-word queries on the embedded engine and through a private Firebird
# server, and storing one page's text. Build first:
#   cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DBORVANE_BENCH=ON
#   cmake --build build-release --target bench_search
# Run again on the same folder to measure without filling.
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
REPO=$here
out=${1:-/tmp/borvane-bench-search}
pages=${2:-100000}
. "$REPO/bench/pages.sh"
bench_header isql-fb
mkdir -p "$out"
nice -n 10 "$here/build-release/bin/bench_search" "$out" "$pages"
