/*
 * Turns a 1-bit image into a 16-grey image using a 256-entry table built once. Each source byte
 * pair (one byte from a row and the matching byte from the row below) is split into nibbles, and
 * each pair of nibbles is looked up to give four grey pixels. Each grey pixel counts the set bits
 * of itself and its right neighbour in both rows, scaled to 0..15. The last row is paired with
 * itself.
 */
#include "transforms/antialias.h"

#include <cmath>

namespace {

uint16_t Level(double scale, int count)
{
    // Halves go to even: 3.75 * 2 = 7.5 gives 8, 7.5 * 1 gives 8.
    return static_cast<uint16_t>(std::nearbyint(scale * count));
}

std::array<uint16_t, 256> BuildAntiAliasTable()
{
    // In an index, bits 7..4 are four pixels of the upper row and bits 3..0 are the same four
    // pixels of the lower row. The first three output nibbles each sum a 2x2 block, so 4 set bits
    // give 15. The fourth has no right neighbour within the nibble, so it sums only its own
    // column, scaled by 7.5. For example, 0xC0 gives 0x8400 and 0xFF gives 0xFFFF.
    std::array<uint16_t, 256> table{};
    for (int v = 0; v < 256; ++v) {
        auto bit = [v](int n) { return (v >> n) & 1; };
        table[size_t(v)] = uint16_t(
            Level(3.75, bit(7) + bit(6) + bit(3) + bit(2)) << 12 | Level(3.75, bit(6) + bit(5) + bit(2) + bit(1)) << 8
            | Level(3.75, bit(5) + bit(4) + bit(1) + bit(0)) << 4 | Level(7.5, bit(4) + bit(0)));
    }
    return table;
}

inline void AntiAliasBytes(uint8_t e, uint8_t f, uint8_t *d)
{
    const uint16_t w1 = AntiAliasTable[(e & 0xF0) | (f >> 4)];
    const uint16_t w2 = AntiAliasTable[((e & 0x0F) << 4) | (f & 0x0F)];
    d[0] = uint8_t(w1 >> 8);
    d[1] = uint8_t(w1);
    d[2] = uint8_t(w2 >> 8);
    d[3] = uint8_t(w2);
}

} // namespace

const std::array<uint16_t, 256> AntiAliasTable = BuildAntiAliasTable();

void TAntiAliasTransform::Apply(TDibGraphic &graphic)
{
    // Only a non-empty black-and-white image is converted; any other image is left unchanged.
    if (graphic.ImageFormat() == ifBlackWhite && !graphic.Empty())
        TImageTransform::Apply(graphic);
}

void TAntiAliasTransform::ApplyOnDest(const TDibGraphic &source, TDibGraphic &dest)
{
    if (&source == &dest) {
        // The result is built into a new image; reading from the image being
        // rebuilt would read freed rows.
        Apply(dest);
        return;
    }
    // Images in other formats, and empty images, are copied across unchanged.
    if (source.ImageFormat() != ifBlackWhite || source.Empty()) {
        dest.Assign(&source);
        return;
    }
    const int width = source.Width();
    const int height = source.Height();
    dest.NewImage(width, height, ifGray16, nullptr, source.XDotsPerInch(), source.YDotsPerInch());

    BeginRun();
    Report(0, 0, 100);
    // n is the number of source bytes per row, rounded up. For example, a width of 10 gives 2.
    const int n = width / 8 + (width % 8 != 0 ? 1 : 0);
    // n source bytes give 4 * n destination bytes, exactly a 16-grey row.
    for (int y = 0; y + 1 < height; ++y) {
        const uint8_t *s1 = source.ScanLine(y);
        const uint8_t *s2 = source.ScanLine(y + 1);
        uint8_t *d = dest.ScanLine(y);
        for (int j = 0; j < n; ++j)
            AntiAliasBytes(s1[j], s2[j], d + 4 * j);
        Report(y, 0, height - 1);
    }
    // The last row has no row below it, so it is paired with itself. A one-row image is handled
    // only here.
    const uint8_t *last = source.ScanLine(height - 1);
    uint8_t *d = dest.ScanLine(height - 1);
    for (int j = 0; j < n; ++j)
        AntiAliasBytes(last[j], last[j], d + 4 * j);
    Report(100, 0, 100);
}
