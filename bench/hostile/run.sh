#!/usr/bin/env bash
# Files that once cost minutes or gigabytes, read by `borvane-img`:
#  - a TIFF of 20,000 chained directories (1 x 1 pages): `info`, which reads
#    every image (target under 2 s), `blank`, which loads and judges every
#    image, and `pdf`, which loads every image into a page of a PDF file
#    (loading every image: target under 10 s), and `convert --image 20000`,
#    which counts and reads the last;
#  - PNGs of 49 bytes whose text, sPLT, pCAL, sCAL or eXIf chunk claims
#    0x7FFFFFF0 bytes: each must be refused quickly in little memory.
# Wall time, processor time (user + system) and peak memory from
# /usr/bin/time -v, one run each; written as a table to standard output.
#
#   bash bench/hostile/run.sh                 # builds a release borvane-img first
#   BORVANE_IMG=/path/to/borvane-img bash bench/hostile/run.sh
#
# Not part of the test suite.
set -euo pipefail
REPO=$(cd "$(dirname "$0")/../.." && pwd)
WORK=${WORK:-$(mktemp -d /tmp/borvane-bench-hostile.XXXXXX)}
. "$REPO/bench/pages.sh"
release_borvane_img

python3 - "$WORK" <<'PY'
import struct, sys, zlib
work = sys.argv[1]
# 20,000 directories of a 1 x 1 black-and-white page, chained, little-endian.
entries = [(256,3,1),(257,3,1),(258,3,1),(259,3,1),(262,3,1),(273,4,None),(277,3,1),(278,3,1),(279,4,1),(284,3,1)]
ifd = 2 + 12 * len(entries) + 4
data = bytearray(b'II*\x00' + struct.pack('<I', 8))
n = 20000
for i in range(n):
    strip = len(data) + ifd
    nxt = 0 if i == n - 1 else strip + 2
    d = struct.pack('<H', len(entries))
    for tag, typ, val in entries:
        v = strip if val is None else val
        d += struct.pack('<HHIHH', tag, typ, 1, v, 0) if typ == 3 else struct.pack('<HHII', tag, typ, 1, v)
    data += d + struct.pack('<I', nxt) + bytes([0x80 if i % 2 else 0, 0])
open(work + '/dirs20000.tif', 'wb').write(data)
# A 1 x 1 grey PNG cut after a chunk header that claims 0x7FFFFFF0 bytes.
def chunk(t, d):
    return struct.pack('>I', len(d)) + t + d + struct.pack('>I', zlib.crc32(t + d) & 0xffffffff)
head = b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', 1, 1, 8, 0, 0, 0, 0))
for name in ['tEXt', 'zTXt', 'iTXt', 'sPLT', 'pCAL', 'sCAL', 'eXIf']:
    open('%s/claim_%s.png' % (work, name), 'wb').write(head + struct.pack('>I', 0x7ffffff0) + name.encode() + b'abcd')
PY

# run NAME ARGS...: one line "NAME wall cpu peak-MB exit-status".
run() {
  local name=$1; shift
  local status=0
  /usr/bin/time -v -o "$WORK/time.txt" "$BORVANE_IMG" "$@" >"$WORK/out.txt" 2>&1 || status=$?
  local wall cpu rss
  wall=$(awk -F': ' '/Elapsed \(wall clock\)/ {print $2}' "$WORK/time.txt")
  cpu=$(awk -F': ' '/User time|System time/ {s += $2} END {printf "%.2f s", s}' "$WORK/time.txt")
  rss=$(awk -F': ' '/Maximum resident set size/ {printf "%.1f", $2 / 1024}' "$WORK/time.txt")
  printf '| %-34s | %10s | %8s | %8s | %6s |\n' "$name" "$wall" "$cpu" "$rss" "$status"
}

bench_header
printf '| %-34s | %10s | %8s | %8s | %6s |\n' "file, command" "wall" "cpu" "peak MB" "status"
printf '|%s|%s|%s|%s|%s|\n' "------------------------------------" "------------" "----------" "----------" "--------"
run "dirs20000.tif info" info "$WORK/dirs20000.tif"
grep -q '^images: 20000$' "$WORK/out.txt" || { echo "info did not list 20000 images" >&2; cat "$WORK/out.txt" | tail -3 >&2; exit 1; }
run "dirs20000.tif blank" blank "$WORK/dirs20000.tif"
[ "$(grep -c $'\tblank\t' "$WORK/out.txt")" = 20000 ] || { echo "blank did not judge 20000 pages" >&2; tail -3 "$WORK/out.txt" >&2; exit 1; }
run "dirs20000.tif pdf" pdf "$WORK/dirs20000.pdf" "$WORK/dirs20000.tif"
grep -q 'wrote 20000 page' "$WORK/out.txt" || { echo "pdf did not write 20000 pages" >&2; cat "$WORK/out.txt" >&2; exit 1; }
run "dirs20000.tif convert --image 20000" convert "$WORK/dirs20000.tif" "$WORK/last.bmp" --image 20000
for name in tEXt zTXt iTXt sPLT pCAL sCAL eXIf; do
  run "claim_$name.png info" info "$WORK/claim_$name.png"
  grep -q 'Read Error' "$WORK/out.txt" || { echo "claim_$name.png was not refused" >&2; cat "$WORK/out.txt" >&2; exit 1; }
done
rm -rf "$WORK"
