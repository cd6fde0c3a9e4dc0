// BMP layouts the codec frame refuses, read by our own platform-bitmap reader:
// newer headers, top-down rows, bit fields, run lengths with skips, data cut
// short. Every pixel, the pixel format and the palette order are checked, and
// every file must decode to the same bytes whatever the heap held before.
#include "bmpbuilder.h"
#include "formats/bitmapgraphic.h"

#include <gtest/gtest.h>

#include "tests/support/borvaneimg.h"
#include "tests/support/throws.h"

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <string>

namespace {

constexpr uint32_t kRle8 = 1, kRle4 = 2, kBitFields = 3;

std::vector<uint8_t> Quads(std::initializer_list<uint32_t> colours)
{
    std::vector<uint8_t> t;
    for (uint32_t c : colours)
        Put(t, c, 4); // 0x00RRGGBB little-endian is blue, green, red, 0
    return t;
}

std::vector<uint8_t> Cut(std::vector<uint8_t> bytes, size_t n)
{
    bytes.resize(bytes.size() - n);
    return bytes;
}

struct VariantCase {
    std::string name;
    std::vector<uint8_t> file;
    TImageFormat format;
    int width, height;
    std::vector<uint32_t> palette; // expected entries in order (0x00RRGGBB), palette formats only
    // Expected colour of every pixel, top row first, left to right.
    std::vector<uint32_t> pixels;
};

std::vector<VariantCase> Cases()
{
    std::vector<VariantCase> c;

    // 24 bits, 2 x 2, the last four bytes cut off: the top row keeps its first
    // pixel and the blue byte of its second; the rest of it is zero.
    c.push_back(
        {"truncated_24",
         Cut(BuildBmp(
                 {.width = 2, .height = 2, .bpp = 24, .data = {1, 2, 3, 4, 5, 6, 0, 0, 7, 8, 9, 10, 11, 12, 0, 0}}),
             4),
         ifRgb24,
         2,
         2,
         {},
         {Rgb(9, 8, 7), Rgb(0, 0, 10), Rgb(3, 2, 1), Rgb(6, 5, 4)}});

    // 8 bits, 4 x 4, cut halfway through its rows: the two bottom rows only;
    // the missing rows are index 0.
    c.push_back({"truncated_8_half",
                 Cut(BuildBmp({.width = 4,
                               .height = 4,
                               .bpp = 8,
                               .clrUsed = 4,
                               .colourTable = Quads({0x000000, 0xFF0000, 0x00FF00, 0x0000FF}),
                               .data = {1, 2, 3, 0, 3, 2, 1, 0, 2, 2, 2, 2, 1, 1, 1, 1}}),
                     8),
                 ifColor256,
                 4,
                 4,
                 {0x000000, 0xFF0000, 0x00FF00, 0x0000FF},
                 {0, 0, 0, 0, 0, 0, 0, 0, 0x0000FF, 0x00FF00, 0xFF0000, 0, 0xFF0000, 0x00FF00, 0x0000FF, 0}});

    // V5 header, RLE8, bottom-up, 4 x 3: a run, a delta that skips, end of
    // bitmap. Skipped pixels are index 0.
    c.push_back({"v5_rle8_delta",
                 BuildBmp({.cbFix = 124,
                           .width = 4,
                           .height = 3,
                           .bpp = 8,
                           .compression = kRle8,
                           .clrUsed = 3,
                           .colourTable = Quads({0x101010, 0xFF0000, 0x0000FF}),
                           .data = {2, 1, 0, 2, 1, 1, 2, 2, 0, 1}}),
                 ifColor256,
                 4,
                 3,
                 {0x101010, 0xFF0000, 0x0000FF},
                 // bottom row: 1 1 then delta (1 right, 1 up) to column 3 of row 1: 2 2 runs into the next row
                 {0x0000FF, 0x101010, 0x101010, 0x101010, 0x101010, 0x101010, 0x101010, 0x0000FF, 0xFF0000, 0xFF0000,
                  0x101010, 0x101010}});

    // Top-down RLE8 (negative height), 3 x 2: an early end of line on the
    // first (top) row, then end of bitmap halfway through the second.
    c.push_back({"topdown_rle8_eol",
                 BuildBmp({.width = 3,
                           .height = -2,
                           .bpp = 8,
                           .compression = kRle8,
                           .clrUsed = 2,
                           .colourTable = Quads({0x000000, 0xFFFFFF}),
                           .data = {1, 1, 0, 0, 2, 1, 0, 1}}),
                 ifColor256,
                 3,
                 2,
                 {0x000000, 0xFFFFFF},
                 {0xFFFFFF, 0, 0, 0xFFFFFF, 0xFFFFFF, 0}});

    // Top-down RLE4, 4 x 2: an absolute run on the top row, an end of line,
    // a delta two pixels right, one pixel.
    c.push_back({"topdown_rle4_delta",
                 BuildBmp({.cbFix = 108,
                           .width = 4,
                           .height = -2,
                           .bpp = 4,
                           .compression = kRle4,
                           .clrUsed = 3,
                           .colourTable = Quads({0x000000, 0x00FF00, 0xFF00FF}),
                           .data = {0, 3, 0x12, 0x10, 0, 0, 0, 2, 2, 0, 1, 0x22, 0, 1}}),
                 ifColor16,
                 4,
                 2,
                 {0x000000, 0x00FF00, 0xFF00FF},
                 {0x00FF00, 0xFF00FF, 0x00FF00, 0, 0, 0, 0xFF00FF, 0}});

    // V4 header, 1 bit, table (white, black): the file's order is kept, no bit is inverted.
    c.push_back({"v4_1bit_white_black",
                 BuildBmp({.cbFix = 108,
                           .width = 3,
                           .height = 1,
                           .bpp = 1,
                           .clrUsed = 2,
                           .colourTable = Quads({0xFFFFFF, 0x000000}),
                           .data = {0b10100000, 0, 0, 0}}),
                 ifBlackWhite,
                 3,
                 1,
                 {0xFFFFFF, 0x000000},
                 {0x000000, 0xFFFFFF, 0x000000}});

    // V5, 4 bits, a full 16-entry table: ifColor16, not an 8-bit image.
    {
        std::vector<uint8_t> table;
        std::vector<uint32_t> pal;
        for (uint32_t i = 0; i < 16; ++i) {
            pal.push_back(Rgb(uint8_t(i * 16), uint8_t(255 - i), uint8_t(i)));
            Put(table, pal.back(), 4);
        }
        c.push_back(
            {"v5_4bit",
             BuildBmp(
                 {.cbFix = 124, .width = 3, .height = 1, .bpp = 4, .colourTable = table, .data = {0xF0, 0x70, 0, 0}}),
             ifColor16,
             3,
             1,
             pal,
             {pal[15], pal[0], pal[7]}});
    }

    // V5, 8 bits, top-down, three colours listed.
    c.push_back({"v5_8bit_topdown",
                 BuildBmp({.cbFix = 124,
                           .width = 2,
                           .height = -2,
                           .bpp = 8,
                           .clrUsed = 3,
                           .colourTable = Quads({0x111111, 0x222222, 0x333333}),
                           .data = {2, 1, 0, 0, 0, 2, 0, 0}}),
                 ifColor256,
                 2,
                 2,
                 {0x111111, 0x222222, 0x333333},
                 {0x333333, 0x222222, 0x111111, 0x333333}});

    // V5, 16 bits, 5-6-5 bit fields: 31 and 63 read as 255, 3 of 31 as 25, 3 of 63 as 12.
    c.push_back({"v5_16bit_565",
                 BuildBmp({.cbFix = 124,
                           .width = 3,
                           .height = 1,
                           .bpp = 16,
                           .compression = kBitFields,
                           .masks = {0xF800, 0x07E0, 0x001F},
                           .data = {0xFF, 0xFF, 0x63, 0x18, 0x00, 0x00, 0, 0}}),
                 ifRgb24,
                 3,
                 1,
                 {},
                 {0xFFFFFF, Rgb(25, 12, 25), 0x000000}});

    // 40-byte header, 16 bits without bit fields: 5-5-5, white stays white.
    c.push_back({"win_16bit_555",
                 BuildBmp({.width = 2, .height = 1, .bpp = 16, .data = {0xFF, 0x7F, 0x03, 0x00}}),
                 ifRgb24,
                 2,
                 1,
                 {},
                 {0xFFFFFF, Rgb(0, 0, 25)}});

    // 40-byte header with bit fields after it, 32 bits of 10-10-10: 1023 -> 255, 512 -> 128.
    c.push_back({"win_32bit_101010",
                 BuildBmp({.width = 2,
                           .height = 1,
                           .bpp = 32,
                           .compression = kBitFields,
                           .masks = {0x3FF00000, 0x000FFC00, 0x000003FF},
                           .data = {0xFF, 0xFF, 0xFF, 0x3F, 0x00, 0x02, 0x00, 0x00}}),
                 ifRgb24,
                 2,
                 1,
                 {},
                 {0xFFFFFF, Rgb(0, 0, 128)}});

    // V4, 32 bits, the usual 8-8-8 with alpha ignored.
    c.push_back({"v4_32bit_alpha",
                 BuildBmp({.cbFix = 108,
                           .width = 1,
                           .height = 1,
                           .bpp = 32,
                           .compression = kBitFields,
                           .masks = {0x00FF0000, 0x0000FF00, 0x000000FF},
                           .data = {0x10, 0x20, 0x30, 0x80}}),
                 ifRgb24,
                 1,
                 1,
                 {},
                 {Rgb(0x30, 0x20, 0x10)}});
    return c;
}

class BmpVariant : public ::testing::TestWithParam<VariantCase> {};

} // namespace

TEST_P(BmpVariant, ReadsExactPixelsFormatAndPaletteOrder)
{
    const VariantCase &v = GetParam();
    TBitmapGraphic g;
    TMemoryStream s{std::vector<uint8_t>(v.file)};
    g.LoadImageFromStream(s, 1);
    ASSERT_EQ(g.ImageFormat(), v.format);
    ASSERT_EQ(g.Width(), v.width);
    ASSERT_EQ(g.Height(), v.height);
    if (v.format != ifRgb24) {
        ASSERT_GE(g.LogPalette().palNumEntries, v.palette.size());
        for (size_t i = 0; i < v.palette.size(); ++i) {
            const TPaletteEntry &e = g.LogPalette().palPalEntry[i];
            EXPECT_EQ(Rgb(e.peRed, e.peGreen, e.peBlue), v.palette[i]) << "entry " << i;
        }
    }
    for (int y = 0; y < v.height; ++y)
        for (int x = 0; x < v.width; ++x)
            EXPECT_EQ(g.GetPixelRgb(x, y), v.pixels[size_t(y * v.width + x)]) << "pixel " << x << ", " << y;
}

INSTANTIATE_TEST_SUITE_P(Crafted, BmpVariant, ::testing::ValuesIn(Cases()),
                         [](const auto &info) { return info.param.name; });

TEST(BmpVariant, RefusesWhatCannotBeAPicture)
{
    struct Bad {
        const char *name;
        std::vector<uint8_t> file;
        const std::type_info &raised;
        const char *message;
    };
    const std::type_info &unsupported = typeid(EVantrelError);
    const std::type_info &notValid = typeid(EInvalidGraphic);
    const Bad bad[] = {
        {"2-bit", BuildBmp({.cbFix = 124, .bpp = 2, .data = {0, 0, 0, 0}}), unsupported, "Unsupported bit count"},
        {"JPEG inside", BuildBmp({.cbFix = 124, .bpp = 24, .compression = 4, .data = {0, 0, 0, 0}}), unsupported,
         "Unsupported compression"},
        {"bit fields on 8 bits", BuildBmp({.cbFix = 124, .bpp = 8, .compression = kBitFields, .data = {0, 0, 0, 0}}),
         unsupported, "Unsupported compression"},
        {"header too small", BuildBmp({.cbFix = 8, .data = {0, 0, 0, 0}}), notValid, "Bitmap image is not valid"},
        // A V5 header claiming 20000 x 20000 true colour in a file of a few bytes.
        {"hostile size", BuildBmp({.cbFix = 124, .width = 20000, .height = -20000, .data = {1, 2, 3, 0}}), notValid,
         "Bitmap image is not valid"},
    };
    for (const Bad &b : bad) {
        TBitmapGraphic g;
        g.NewImage(2, 2, ifGray16, nullptr, 0, 0);
        TMemoryStream s{std::vector<uint8_t>(b.file)};
        const auto load = [&] { g.LoadImageFromStream(s, 1); };
        EXPECT_TRUE(Throws(b.raised, load, b.message)) << b.name;
        // refused before anything was allocated: the previous image stays
        EXPECT_EQ(g.ImageFormat(), ifGray16) << b.name;
        EXPECT_EQ(g.Width(), 2) << b.name;
    }
}

// Every crafted file, converted by the program twice with the heap filled
// with different bytes: a pixel the decoder left undefined would differ.
TEST(BmpVariant, DecodesTheSameWhateverTheHeapHeld)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const auto convert = [&](const QString &in, const QString &out, int fill) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("MALLOC_PERTURB_", QString::number(fill));
        // Under AddressSanitizer its own allocator fills new blocks instead.
        env.insert("ASAN_OPTIONS",
                   env.value("ASAN_OPTIONS")
                       + QStringLiteral(":malloc_fill_byte=%1:max_malloc_fill_size=%2").arg(fill).arg(1 << 30));
        const TToolRun run = RunBorvaneImg({"convert", in, out}, env);
        EXPECT_EQ(run.exitCode, 0) << in.toStdString() << ": " << run.err.toStdString();
        QFile f(out);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    };
    for (const VariantCase &v : Cases()) {
        const QString in = dir.filePath(QString::fromStdString(v.name) + ".bmp");
        QFile f(in);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(reinterpret_cast<const char *>(v.file.data()), qint64(v.file.size()));
        f.close();
        const QByteArray a = convert(in, dir.filePath("a.bmp"), 0x55);
        const QByteArray b = convert(in, dir.filePath("b.bmp"), 0xAA);
        EXPECT_FALSE(a.isEmpty()) << v.name;
        EXPECT_EQ(a, b) << v.name;
    }
}
