#include "image/dibrle.h"

#include <algorithm>
#include <cstring>

// ---- RLE8: byte pairs, writing from the first row in memory onward.
void DecodeRle8(TStream &fd, uint8_t *data, size_t stride, int height)
{
    AheadReader ahead(fd);
    const size_t total = stride * size_t(height);
    size_t pos = 0;    // write position in data, never past total
    size_t column = 0; // bytes written into the current row
    int row = 0;
    // Zero-fills n bytes from pos, cut at the end of the data.
    auto zero = [&](size_t n) {
        n = std::min(n, total - pos);
        std::memset(data + pos, 0, n);
        pos += n;
    };
    for (;;) {
        const int c = ahead.get();
        const int d = c < 0 ? -1 : ahead.get();
        if (d < 0)
            break; // end of the data: as an end of bitmap
        if (c > 0) {
            const size_t n = std::min(size_t(c), total - pos);
            std::memset(data + pos, d, n);
            pos += n;
            column += size_t(c);
            continue;
        }
        switch (d) {
        case 0: // end of line
            if (column < stride)
                zero(stride - column);
            column = 0;
            if (++row >= height)
                return;
            pos = size_t(row) * stride;
            break;
        case 1: // end of bitmap
            zero(total - pos);
            return;
        case 2: { // delta
            const int dx = ahead.get();
            const int dy = dx < 0 ? -1 : ahead.get();
            if (dy < 0) {
                zero(total - pos);
                return;
            }
            zero(size_t(dx) + size_t(dy) * stride);
            column += size_t(dx);
            row += dy;
            if (row >= height)
                return;
            break;
        }
        default: { // absolute run of d bytes, padded to a whole word
            for (int i = 0; i < d; ++i) {
                const int b = ahead.get();
                if (b < 0) {
                    zero(total - pos);
                    return;
                }
                if (pos < total)
                    data[pos++] = uint8_t(b);
            }
            column += size_t(d);
            if (d & 1)
                ahead.get();
            break;
        }
        }
    }
    zero(total - pos);
    return;
}

// ---- RLE4: pixels are ORed into zeroed memory; column counts pixels, and a
// pixel's byte is row * stride + column / 2 (a run may pass the row's end into
// the next row's bytes, but never the end of the data).
void DecodeRle4(TStream &fd, uint8_t *data, size_t stride, int height)
{
    AheadReader ahead(fd);
    const size_t total = stride * size_t(height);
    std::memset(data, 0, total);
    size_t column = 0;
    int row = 0;
    auto byteAt = [&](size_t col) -> uint8_t * {
        const size_t at = size_t(row) * stride + col / 2;
        return at < total ? data + at : nullptr;
    };
    auto orPixel = [&](size_t col, int nibble) {
        if (uint8_t *p = byteAt(col))
            *p |= (col & 1) ? uint8_t(nibble) : uint8_t(nibble << 4);
    };
    for (;;) {
        const int c = ahead.get();
        const int d = c < 0 ? -1 : ahead.get();
        if (d < 0)
            return;
        if (c > 0) {
            for (int i = 0; i < c; ++i)
                orPixel(column + size_t(i), (i & 1) ? (d & 0x0F) : (d >> 4));
            column += size_t(c);
            continue;
        }
        switch (d) {
        case 0:
            column = 0;
            if (++row >= height)
                return;
            break;
        case 1: return;
        case 2: {
            const int dx = ahead.get();
            const int dy = dx < 0 ? -1 : ahead.get();
            if (dy < 0)
                return;
            column += size_t(dx);
            row += dy;
            if (row >= height)
                return;
            break;
        }
        default: {
            const int bytes = (d + 1) / 2;
            for (int i = 0; i < bytes; ++i) {
                const int b = ahead.get();
                if (b < 0)
                    return;
                const size_t col = column + 2 * size_t(i);
                if (!(column & 1)) {
                    // Even column: the byte is stored whole.
                    if (uint8_t *p = byteAt(col))
                        *p = uint8_t(b);
                } else {
                    // Odd column: the byte straddles two bytes of the row.
                    if (uint8_t *p = byteAt(col))
                        *p |= uint8_t(b >> 4);
                    if (uint8_t *p = byteAt(col + 1))
                        *p |= uint8_t((b & 0x0F) << 4);
                }
            }
            column += size_t(d);
            if (bytes & 1)
                ahead.get();
            break;
        }
        }
    }
}
