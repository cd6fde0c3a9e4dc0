#!/usr/bin/env python3
"""Writes the metafiles of the clipping benchmark: a WMF and an EMF whose
clip region is cut by N distinct ExcludeClipRect records before a few
rectangles are drawn, and a long EMF of plain drawing records.

    python3 make_files.py OUTDIR [N]
"""
import struct
import sys


def wmf(n, path):
    recs = []

    def rec(func, *params):
        recs.append(struct.pack('<IH', 3 + len(params), func) + struct.pack('<%dh' % len(params), *params))

    rec(0x020B, 0, 0)          # SetWindowOrg (y, x)
    rec(0x020C, 2000, 2000)    # SetWindowExt (y, x)
    for i in range(n):
        x, y = (i % 80) * 24 + 8, (i // 80) * 24 + 8
        rec(0x0415, y + 10 + i % 7, x + 10 + i % 5, y, x)  # ExcludeClipRect (bottom, right, top, left)
    for i in range(20):
        rec(0x041B, 1990 - i, 1990 - i, 10 + i * 40, 10 + i * 40)  # Rectangle
    recs.append(struct.pack('<IH', 3, 0))
    body = b''.join(recs)
    biggest = max(len(r) for r in recs) // 2
    header = struct.pack('<HHHIHIH', 1, 9, 0x300, (18 + len(body)) // 2, 0, biggest, 0)
    placeable = struct.pack('<IHhhhhHI', 0x9AC6CDD7, 0, 0, 0, 2000, 2000, 96, 0)  # 96 units an inch: 2000 pixels
    checksum = 0
    for (w,) in struct.iter_unpack('<H', placeable[:20]):
        checksum ^= w
    placeable += struct.pack('<H', checksum)
    open(path, 'wb').write(placeable + header + body)


def emf(records, path, extent=2000):
    body = b''.join(records) + struct.pack('<IIIII', 14, 20, 0, 16, 20)  # EOF
    count = len(records) + 2
    size = 108 + len(body)
    header = struct.pack('<II4i4iIIIIHHIIIii', 1, 108, 0, 0, extent, extent, 0, 0, extent * 26, extent * 26,
                         0x464D4520, 0x10000, size, count, 1, 0, 0, 0, 0, 1000, 1000)
    header += struct.pack('<ii', 254, 254)  # millimetres of the reference device
    header += struct.pack('<III', 0, 0, 0)  # no pixel format, no OpenGL
    header += struct.pack('<ii', 254000, 254000)  # micrometres
    assert len(header) == 108, len(header)
    open(path, 'wb').write(header + body)


def emf_clip(n, path):
    recs = []
    for i in range(n):
        x, y = (i % 80) * 24 + 8, (i // 80) * 24 + 8
        recs.append(struct.pack('<II4i', 29, 24, x, y, x + 10 + i % 5, y + 10 + i % 7))  # EXCLUDECLIPRECT
    for i in range(20):
        recs.append(struct.pack('<II4i', 43, 24, 10 + i * 40, 10 + i * 40, 1990 - i, 1990 - i))  # RECTANGLE
    emf(recs, path)


def emf_long(n, path):
    recs = []
    for i in range(n):
        x, y = (i * 37) % 1900, (i * 53) % 1900
        recs.append(struct.pack('<II4i', 43, 24, x, y, x + 60, y + 40))  # RECTANGLE
    emf(recs, path)


if __name__ == '__main__':
    out = sys.argv[1]
    n = int(sys.argv[2]) if len(sys.argv) > 2 else 4000
    wmf(n, f'{out}/exclude{n}.wmf')
    emf_clip(n, f'{out}/exclude{n}.emf')
    emf_long(200000, f'{out}/long200000.emf')
