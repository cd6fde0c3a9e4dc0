#!/usr/bin/env bash
# Times `borvane-img convert` on metafiles that used to freeze the program:
# a WMF and an EMF whose clip is cut by 4,000 distinct ExcludeClipRect
# records (and 20,000), and an EMF of 200,000 drawing records. Whole process,
# median of RUNS runs, Release build. Not part of the test suite.
#
#   bash bench/metafile/run.sh
#   RUNS=9 BORVANE_IMG=/path/to/borvane-img bash bench/metafile/run.sh
set -euo pipefail
REPO=$(cd "$(dirname "$0")/../.." && pwd)
. "$REPO/bench/pages.sh"
RUNS=${RUNS:-5}
WORK=${WORK:-$(mktemp -d /tmp/borvane-bench-metafile.XXXXXX)}
release_borvane_img
bench_header
python3 "$REPO/bench/metafile/make_files.py" "$WORK" 4000
python3 "$REPO/bench/metafile/make_files.py" "$WORK" 20000

printf '%-22s %10s\n' file seconds
for f in exclude4000.wmf exclude4000.emf exclude20000.wmf exclude20000.emf long200000.emf; do
  t=$(median "$BORVANE_IMG" convert "$WORK/$f" "$WORK/out.bmp")
  printf '%-22s %10s\n' "$f" "$t"
done
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
