#include "transforms/rows.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace transforms_rows {

namespace {

constexpr std::array<uint8_t, 256> BuildBitReversal()
{
    std::array<uint8_t, 256> t{};
    for (int v = 0; v < 256; ++v) {
        int r = 0;
        for (int b = 0; b < 8; ++b)
            if (v & (1 << b))
                r |= 0x80 >> b;
        t[size_t(v)] = uint8_t(r);
    }
    return t;
}
constexpr std::array<uint8_t, 256> BuildNibbleSwap()
{
    std::array<uint8_t, 256> t{};
    for (int v = 0; v < 256; ++v)
        t[size_t(v)] = uint8_t((v << 4 | v >> 4) & 0xFF);
    return t;
}
constexpr std::array<uint8_t, 256> kBitReversal = BuildBitReversal();
constexpr std::array<uint8_t, 256> kNibbleSwap = BuildNibbleSwap();

// Clears the bits of the last pixel byte that lie beyond the last pixel.
void ClearTail(uint8_t *row, int width, int bits)
{
    const int used = int((int64_t(width) * bits) % 8);
    if (used)
        row[PixelBytes(width, bits) - 1] &= uint8_t(0xFF << (8 - used));
}

} // namespace

void CopyRowSpan(uint8_t *dest, const uint8_t *source, int sourceBytes, int first, int width, int bits)
{
    if (bits >= 8) {
        const size_t bytes = size_t(bits / 8);
        std::memcpy(dest, source + size_t(first) * bytes, size_t(width) * bytes);
        return;
    }
    const int64_t offset = int64_t(first) * bits;
    const int64_t byteOffset = offset / 8;
    const int shift = int(offset % 8);
    const int n = PixelBytes(width, bits);
    if (shift == 0) {
        std::memcpy(dest, source + byteOffset, size_t(n));
    } else {
        for (int k = 0; k < n; ++k) {
            const int64_t at = byteOffset + k;
            const uint8_t next = at + 1 < sourceBytes ? uint8_t(source[at + 1] >> (8 - shift)) : 0;
            dest[k] = uint8_t(source[at] << shift) | next;
        }
    }
    ClearTail(dest, width, bits);
}

void CopyRowPixels(uint8_t *dest, const uint8_t *source, int width, int bits)
{
    CopyRowSpan(dest, source, PixelBytes(width, bits), 0, width, bits);
}

void ReverseRow(uint8_t *dest, const uint8_t *source, int width, int bits)
{
    if (bits == 24) {
        // The source row's last pixel (read first) and the result's last
        // pixel (written last) as bytes, the ones between as words.
        const uint8_t *last = source + 3 * ptrdiff_t(width - 1);
        MovePixelBytes(dest, last);
        for (int x = 1; x < width - 1; ++x)
            MovePixelWord(dest + 3 * ptrdiff_t(x), last - 3 * ptrdiff_t(x));
        if (width > 1)
            MovePixelBytes(dest + 3 * ptrdiff_t(width - 1), source);
        return;
    }
    if (bits == 8) {
        std::reverse_copy(source, source + width, dest);
        return;
    }
    // 1 and 4 bits: reverse the pixel bytes with their pixels mirrored inside
    // each byte, then move the row left over the bits that came from the
    // padding of the last source byte.
    const auto &mirror = bits == 1 ? kBitReversal : kNibbleSwap;
    const int n = PixelBytes(width, bits);
    for (int k = 0; k < n; ++k)
        dest[k] = mirror[source[n - 1 - k]];
    const int lead = (8 - int(int64_t(width) * bits % 8)) % 8;
    if (lead) {
        for (int k = 0; k + 1 < n; ++k)
            dest[k] = uint8_t(dest[k] << lead) | uint8_t(dest[k + 1] >> (8 - lead));
        dest[n - 1] = uint8_t(dest[n - 1] << lead);
    }
}

} // namespace transforms_rows
