#!/usr/bin/env bash
# Reads made-up Thai office pages (grey and scanner-like 1-bit, A4 at 300 dpi,
# TLWG fonts) in this process and with the tesseract command, then counts the
# words `search` finds. Build first:
#   cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DBORVANE_BENCH=ON
#   cmake --build build-release --target bench_ocr
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
REPO=$here
out=${1:-/tmp/borvane-bench-ocr}
pages=${2:-6}
. "$REPO/bench/pages.sh"
bench_header tesseract
nice -n 10 "$here/build-release/bin/bench_ocr" "$out" "$pages"
