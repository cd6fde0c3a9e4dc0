/*
 * Tests the image stretch against ExpectedPixel, a per-pixel reference. ColorOnColor takes the one
 * source pixel under the centre of each destination pixel. Halftone averages the box of source
 * pixels that the destination pixel covers. The checks run for every format, into the same format
 * with the same palette and into 24-bit colour. They also cover stretching only some rows, zero
 * row padding in 1- and 4-bit results, and the Draw path.
 */
#include <gtest/gtest.h>

#include "image/stretch.h"
#include "tests/support/randomimage.h"

#include <QImage>
#include <QPainter>

#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

namespace {

// The stretch by its definition, one destination pixel at a time.
uint32_t ExpectedPixel(const TDibGraphic &src, int dw, int dh, int x, int y, TStretchMode mode)
{
    const int sw = src.Width(), sh = src.Height();
    if (mode == TStretchMode::ColorOnColor) {
        // The centre of destination column x lies at source (x + 0.5) * sw / dw, computed in
        // integers as (2x + 1) * sw / (2 dw). For example, sw 13, dw 5, x 2 gives 65 / 10 = 6. The
        // min keeps the result inside the source.
        const int sx = std::min<int>((2 * x + 1) * sw / (2 * dw), sw - 1);
        const int sy = std::min<int>((2 * y + 1) * sh / (2 * dh), sh - 1);
        return src.GetPixelRgb(sx, sy);
    }
    // Halftone box [x * sw / dw, (x + 1) * sw / dw), forced at least one pixel wide when
    // enlarging. With sw 13, dw 31: x 3 gives x0 = 39/31 = 1 and 52/31 = 1, widened to x1 = 2. x 2
    // gives [0, 1).
    const int x0 = std::min(x * sw / dw, sw - 1), x1 = std::max((x + 1) * sw / dw, x0 + 1);
    const int y0 = std::min(y * sh / dh, sh - 1), y1 = std::max((y + 1) * sh / dh, y0 + 1);
    double r = 0, g = 0, b = 0;
    for (int sy = y0; sy < y1; ++sy)
        for (int sx = x0; sx < x1; ++sx) {
            const uint32_t c = src.GetPixelRgb(sx, sy);
            // A colour is packed with red in bits 16 to 23, green in bits 8 to 15 and blue in bits
            // 0 to 7.
            r += (c >> 16) & 0xFF;
            g += (c >> 8) & 0xFF;
            b += c & 0xFF;
        }
    const double n = double(x1 - x0) * (y1 - y0);
    // Each channel mean rounds to nearest, with ties to even under the default rounding mode.
    return Rgb(uint8_t(std::nearbyint(r / n)), uint8_t(std::nearbyint(g / n)), uint8_t(std::nearbyint(b / n)));
}

TEST(StretchTest, EqualsThePerPixelDefinitionForEveryFormatAndMode)
{
    // A fixed seed, so a failure reproduces with the same images.
    std::mt19937 rng(11);
    const struct {
        int sw, sh, dw, dh;
    } sizes[] = {{13, 9, 5, 4},  {13, 9, 31, 20}, {8, 8, 8, 8},        {1, 7, 9, 3},
                 {40, 3, 17, 1}, {9, 5, 24, 11},  {300, 250, 280, 240}, // large enough for two threads
                 // zooms of a page: boxes of 3 x 3, of powers of two, of uneven widths
                 {250, 180, 83, 60}, {256, 128, 64, 32}, {517, 301, 129, 75},
                 // boxes of up to 16 x 16 (the largest summed in 16 bits), 20 x 21, and of more
                 // than 65535 pixels
                 {160, 155, 10, 10}, {200, 150, 10, 7}, {600, 400, 2, 1}};
    for (TImageFormat format : kAllFormats)
        for (const auto &s : sizes)
            for (TStretchMode mode : {TStretchMode::ColorOnColor, TStretchMode::Halftone}) {
                SCOPED_TRACE(testing::Message() << "format " << int(format) << " " << s.sw << "x" << s.sh << " to "
                                                << s.dw << "x" << s.dh << " mode " << int(mode));
                TDibGraphic src, dst;
                FillRandomImage(src, s.sw, s.sh, format, rng);
                // Same format and palette: colour on colour copies indexes.
                dst.NewImage(s.dw, s.dh, format, format == ifRgb24 ? nullptr : &src.LogPalette(), 0, 0);
                StretchImage(src, dst, mode);
                // Into true colour: the colours themselves.
                TDibGraphic rgb;
                // A 24-bit target compares colours directly, without any palette in between.
                rgb.NewImage(s.dw, s.dh, ifRgb24, nullptr, 0, 0);
                StretchImage(src, rgb, mode);
                int wrong = 0;
                for (int y = 0; y < s.dh; ++y)
                    for (int x = 0; x < s.dw; ++x) {
                        const uint32_t expected = ExpectedPixel(src, s.dw, s.dh, x, y, mode);
                        wrong += rgb.GetPixelRgb(x, y) != expected;
                        // For palette formats, colour-on-colour results are compared as colours.
                        // Halftone results are compared as the index nearest to the averaged
                        // reference colour in the destination palette.
                        TRgbToPaletteConverter nearest(dst.LogPalette());
                        if (format == ifRgb24)
                            wrong += dst.GetPixelRgb(x, y) != expected;
                        else if (mode == TStretchMode::ColorOnColor)
                            wrong += dst.GetPixelRgb(x, y) != expected;
                        else
                            wrong += dst.GetPixelIndex(x, y) != uint32_t(nearest.NearestIndex(expected));
                    }
                EXPECT_EQ(wrong, 0);
            }
}

TEST(StretchTest, RowsOfAPartAreTheRowsOfTheWholeStretch)
{
    // The page view makes the rows it paints first: any run of rows equals
    // those rows of the whole stretch, for every format and both modes.
    std::mt19937 rng(17);
    for (TImageFormat format : kAllFormats)
        for (TStretchMode mode : {TStretchMode::ColorOnColor, TStretchMode::Halftone}) {
            SCOPED_TRACE(testing::Message() << "format " << int(format) << " mode " << int(mode));
            TDibGraphic src, whole;
            FillRandomImage(src, 311, 207, format, rng);
            whole.NewImage(227, 151, ifRgb24, nullptr, 0, 0);
            StretchImage(src, whole, mode);
            // Three bytes per pixel with no padding: the buffer below is laid out tightly, and the
            // row callback hands StretchRowsBgr each row's address.
            const int bytes = 3 * 227;
            for (auto [first, last] : {std::pair{0, 151}, std::pair{37, 38}, std::pair{64, 150}, std::pair{5, 5}}) {
                // Filled with 0xA5 so rows outside [first, last) must come back untouched. {5, 5}
                // must write nothing at all.
                std::vector<uint8_t> rows(size_t(bytes) * 151, 0xA5);
                StretchRowsBgr(src, 227, 151, mode, first, last,
                               [&](int y) { return rows.data() + ptrdiff_t(bytes) * y; });
                int wrong = 0;
                for (int y = 0; y < 151; ++y) {
                    const bool made = y >= first && y < last;
                    for (int i = 0; i < bytes; ++i)
                        wrong += rows[size_t(bytes * y + i)] != (made ? whole.ScanLine(y)[i] : 0xA5);
                }
                EXPECT_EQ(wrong, 0) << "rows " << first << " .. " << last;
            }
        }
}

TEST(StretchTest, IndexCopyKeepsRowPaddingZero)
{
    // BMP files are written straight from the image memory: the padding bits
    // of a stretched 1- and 4-bit row must stay zero.
    std::mt19937 rng(3);
    for (TImageFormat format : {ifBlackWhite, ifGray16}) {
        TDibGraphic src, dst;
        FillRandomImage(src, 21, 6, format, rng);
        // Every pixel is set to the largest index, so all used bits are 1. Any bit that spilled
        // into the padding would then show as a 1.
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 21; ++x)
                src.SetPixelIndex(x, y, format == ifBlackWhite ? 1 : 15);
        dst.NewImage(11, 5, format, &src.LogPalette(), 0, 0);
        StretchImage(src, dst, TStretchMode::ColorOnColor);
        // Bits in use per row: 11 for black and white, 44 for 16-grey. Every later bit up to
        // BytesPerLine * 8 must be 0.
        const int usedBits = 11 * ImageFormatBitCount(format);
        for (int y = 0; y < 5; ++y) {
            const uint8_t *row = dst.ScanLine(y);
            // Bit numbering runs from the high bit of each byte, which is how 1- and 4-bit rows
            // pack their pixels.
            for (int bit = usedBits; bit < dst.BytesPerLine() * 8; ++bit)
                EXPECT_EQ((row[bit / 8] >> (7 - bit % 8)) & 1, 0) << "row " << y << " bit " << bit;
        }
    }
}

TEST(StretchTest, DrawShowsTheSameStretchAsTheResize)
{
    // Draw: colour on colour for true colour, halftone for palette images.
    std::mt19937 rng(5);
    for (TImageFormat format : {ifGray256, ifRgb24}) {
        TDibGraphic src;
        FillRandomImage(src, 37, 23, format, rng);
        // A black canvas with a 19 x 30 target at (3, 2). Only pixels inside the target are
        // compared with the reference, in the mode chosen per format below.
        QImage canvas(60, 40, QImage::Format_RGB32);
        canvas.fill(Qt::black);
        {
            QPainter painter(&canvas);
            src.Draw(painter, QRect(3, 2, 19, 30));
        }
        const TStretchMode mode = format == ifRgb24 ? TStretchMode::ColorOnColor : TStretchMode::Halftone;
        int wrong = 0;
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 19; ++x)
                wrong += (canvas.pixel(3 + x, 2 + y) & 0xFFFFFF) != ExpectedPixel(src, 19, 30, x, y, mode);
        EXPECT_EQ(wrong, 0) << "format " << int(format);
    }
}

} // namespace
