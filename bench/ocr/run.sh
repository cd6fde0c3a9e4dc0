#!/usr/bin/env bash
# Reads made-up Thai office pages (grey and scanner-like 1-bit, A4 at 300 dpi,
# TLWG fonts) in this process and with the tesseract command, then counts the
# words `search` finds. Builds bench_ocr into build-release first.
#   bash bench/ocr/run.sh [OUTDIR [PAGES [--reuse [TEXTDIR]]]]
# --reuse indexes again what an earlier run into OUTDIR read, without reading.
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
REPO=$here
out=${1:-/tmp/borvane-bench-ocr}
pages=${2:-6}
shift $(($# < 2 ? $# : 2))
. "$REPO/bench/pages.sh"
release_target bench_ocr
bench_header tesseract
nice -n 10 "$BUILD/bin/bench_ocr" "$out" "$pages" "$@"
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
