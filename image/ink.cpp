#include "image/ink.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace {

// Brightness on 0..255, the weights of the grey conversion in integers.
inline int Brightness(uint32_t rgb)
{
    return int((77 * ((rgb >> 16) & 0xFF) + 150 * ((rgb >> 8) & 0xFF) + 29 * (rgb & 0xFF)) >> 8);
}

// Bits of the last byte of a 1-bit row that hold pixels.
inline uint8_t LastByteMask(int width)
{
    const int used = width & 7;
    return used == 0 ? 0xFF : uint8_t(0xFF << (8 - used));
}

} // namespace

TInkReader::TInkReader(const TDibGraphic &page) : page_(page), bits_(ImageFormatBitCount(page.ImageFormat()))
{
    // The paper is the bright end of a sample: the brightness that a tenth of
    // the sampled pixels reach or pass. Print rarely covers nine tenths of a
    // page, so this stays the paper's even on a full page of text.
    std::array<int64_t, 256> histogram{};
    int64_t samples = 0;
    const int rowStep = std::max(1, page.Height() / 400);
    const int columnStep = std::max(1, page.Width() / 400);
    for (int y = 0; y < page.Height(); y += rowStep)
        for (int x = 0; x < page.Width(); x += columnStep) {
            ++histogram[size_t(Brightness(page.GetPixelRgb(x, y)))];
            ++samples;
        }
    int paper = 255;
    int64_t seen = 0;
    for (int b = 255; b >= 0; --b) {
        seen += histogram[size_t(b)];
        if (seen * 10 >= samples) {
            paper = b;
            break;
        }
    }
    threshold_ = int(std::lround(kInkShare * paper));
    if (bits_ != 24) {
        const TMaxLogPalette &palette = page.LogPalette();
        for (int i = 0; i < 256; ++i) {
            const TPaletteEntry &e = palette.palPalEntry[i];
            inkIndex_[size_t(i)] = Brightness(Rgb(e.peRed, e.peGreen, e.peBlue)) < threshold_;
        }
    }
}

void TInkReader::CountRow(int y, int span, uint16_t *counts) const { Count<false>(y, span, counts); }

void TInkReader::AddRow(int y, int span, uint16_t *counts) const { Count<true>(y, span, counts); }

template <bool Add> void TInkReader::Count(int y, int span, uint16_t *counts) const
{
    const int width = page_.Width();
    const int groups = Groups(span);
    if (!Add)
        std::fill(counts, counts + groups, uint16_t(0));
    const uint8_t *row = page_.ScanLine(y);
    if (bits_ == 1) {
        // Ink bits of a byte: the byte itself when index 1 is ink, its
        // complement when index 0 is, all or none when both or neither are.
        const uint8_t one = inkIndex_[1] ? 0xFF : 0x00;
        const uint8_t zero = inkIndex_[0] ? 0xFF : 0x00;
        const int bytes = (width + 7) / 8;
        const uint8_t lastMask = LastByteMask(width);
        auto inkBits = [&](int k) {
            const uint8_t b = row[k];
            uint8_t v = uint8_t((b & one) | (~b & zero));
            if (k == bytes - 1)
                v &= lastMask;
            return v;
        };
        if (span % 8 == 0) {
            const int perGroup = span / 8;
            for (int g = 0; g < groups; ++g) {
                int sum = 0;
                const int end = std::min(bytes, (g + 1) * perGroup);
                for (int k = g * perGroup; k < end; ++k)
                    sum += std::popcount(inkBits(k));
                counts[g] = uint16_t(counts[g] + sum);
            }
        } else {
            // Nibbles: four pixels each, never split between groups.
            const int nibblesPerGroup = span / 4;
            for (int k = 0; k < bytes; ++k) {
                const uint8_t v = inkBits(k);
                const int first = 2 * k;
                counts[first / nibblesPerGroup] = uint16_t(counts[first / nibblesPerGroup] + std::popcount(uint8_t(v >> 4)));
                if (8 * k + 4 < width)
                    counts[(first + 1) / nibblesPerGroup] =
                        uint16_t(counts[(first + 1) / nibblesPerGroup] + std::popcount(uint8_t(v & 0x0F)));
            }
        }
        return;
    }
    for (int g = 0; g < groups; ++g) {
        const int end = std::min(width, (g + 1) * span);
        int sum = 0;
        for (int x = g * span; x < end; ++x) {
            switch (bits_) {
            case 4: sum += inkIndex_[(x & 1) ? row[x >> 1] & 0x0F : row[x >> 1] >> 4]; break;
            case 8: sum += inkIndex_[row[x]]; break;
            default: {
                const uint8_t *p = row + 3 * ptrdiff_t(x);
                sum += ((77 * p[2] + 150 * p[1] + 29 * p[0]) >> 8) < threshold_;
            }
            }
        }
        counts[g] = uint16_t(counts[g] + sum);
    }
}
