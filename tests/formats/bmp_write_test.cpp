/*
 * Writes TDibGraphic images as BMP files through TBitmapGraphic, checks the stored bytes field by
 * field, and reads each result back to compare resolution, format and pixels. Write copies an
 * image into a TBitmapGraphic with Assign and saves it to a memory stream, so every test sees
 * exactly the bytes SaveToStream produces. Get32 decodes the little-endian header fields from
 * those bytes. The last test empties and refills the global format registry, so it unregisters
 * both before and after its checks.
 */
#include "bmpbuilder.h"
#include "formats/bitmapgraphic.h"
#include "formats/formats.h"
#include "image/registry.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cstring>
#include <random>

namespace {

// Assembles four bytes least significant first, the order BMP header fields are stored in; p must
// point at four readable bytes.
uint32_t Get32(const uint8_t *p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// The image goes through Assign into a separate TBitmapGraphic, so the source is left as it was;
// TakeBytes returns what SaveToStream wrote.
std::vector<uint8_t> Write(TDibGraphic &g)
{
    TMemoryStream s;
    TBitmapGraphic bmp;
    bmp.Assign(&g);
    bmp.SaveToStream(s);
    return s.TakeBytes();
}

} // namespace

TEST(BmpWrite, OnePixelWhiteImageIsFiftyEightBytes)
{
    TDibGraphic g;
    g.NewImage(1, 1, ifRgb24, nullptr, 96, 96);
    // A single white pixel gives pixel bytes that cannot be mistaken for padding zeros.
    g.SetPixelRgb(0, 0, 0xFFFFFF);
    const std::vector<uint8_t> bytes = Write(g);
    // 58 bytes in all: a 14-byte file header, a 40-byte info header and one row of 3 pixel bytes
    // padded to 4. The pixel offset is 14 + 40 = 54. 96 dpi is stored as 3780 pixels per metre (96
    // / 0.0254 ≈ 3779.5), which is 0x0EC4 little-endian.
    const uint8_t expected[58] = {
        'B',  'M',  58,   0, 0, 0, 0, 0, 0,    0,    54, 0, 0,    0,           // file header
        40,   0,    0,    0, 1, 0, 0, 0, 1,    0,    0,  0, 1,    0,    24, 0, // size, width, height, planes, bits
        0,    0,    0,    0, 4, 0, 0, 0, 0xC4, 0x0E, 0,  0, 0xC4, 0x0E, 0,  0, // compression, image size, 3780 x 2
        0,    0,    0,    0, 0, 0, 0, 0,                                       // colours used, important
        0xFF, 0xFF, 0xFF, 0};
    // This is an ASSERT so that a short buffer stops the test before memcmp reads past its end.
    ASSERT_EQ(bytes.size(), 58u);
    EXPECT_EQ(std::memcmp(bytes.data(), expected, 58), 0);

    TBitmapGraphic back;
    TMemoryStream s{std::vector<uint8_t>(bytes)};
    // Image index 1 is the first and only image in the file.
    back.LoadImageFromStream(s, 1);
    EXPECT_EQ(back.XDotsPerInch(), 96);
    EXPECT_EQ(back.YDotsPerInch(), 96);
    EXPECT_EQ(back.GetPixelRgb(0, 0), 0xFFFFFFu);
}

TEST(BmpWrite, EveryFormatRoundTripsWithItsPixelOffset)
{
    // Each case gives the expected pixel offset: 54 header bytes plus 4 bytes for each
    // colour-table entry.
    const struct {
        TImageFormat format;
        uint32_t offset;
        TImageFormat readBack; // grey formats come back as colour formats
    } cases[] = {{ifBlackWhite, 62, ifBlackWhite}, {ifGray16, 118, ifColor16},     {ifColor16, 118, ifColor16},
                 {ifGray256, 1078, ifColor256},    {ifColor256, 1078, ifColor256}, {ifRgb24, 54, ifRgb24}};
    // A fixed seed makes any failure repeat with the same pixels.
    std::mt19937 rng(42);
    for (const auto &c : cases) {
        SCOPED_TRACE(ImageFormatDescription(c.format));
        TDibGraphic g;
        // 13 pixels per row leaves rows that must be padded to four bytes at every depth, and the
        // unequal 300 and 200 dpi show the two axes are not swapped.
        g.NewImage(13, 5, c.format, nullptr, 300, 200);
        const int bits = ImageFormatBitCount(c.format);
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 13; ++x) {
                // 24-bit pixels take an RGB value masked to 24 bits; indexed formats take an index
                // below 2^bits, for example below 16 at 4 bits.
                if (bits == 24)
                    g.SetPixelRgb(x, y, rng() & 0xFFFFFF);
                else
                    g.SetPixelIndex(x, y, rng() % (1u << bits));
            }
        const std::vector<uint8_t> bytes = Write(g);
        // 2 entries give 54 + 8 = 62, 16 give 118 and 256 give 1078; 24-bit has no table and stays
        // at 54.
        EXPECT_EQ(Get32(&bytes[10]), c.offset);
        // The field at offset 2 must equal the whole file length.
        EXPECT_EQ(Get32(&bytes[2]), bytes.size());
        EXPECT_EQ(bytes.size(), c.offset + g.ImageSize());
        // The 40-byte info header is written from offset 14 exactly as the image holds it in
        // memory.
        EXPECT_EQ(std::memcmp(&bytes[14], &g.BitmapInfo().bmiHeader, 40), 0);
        EXPECT_EQ(std::memcmp(&bytes[c.offset], g.Bits(), g.ImageSize()), 0);

        TBitmapGraphic back;
        TMemoryStream s{std::vector<uint8_t>(bytes)};
        back.LoadImageFromStream(s, 1);
        // A grey image comes back as the colour format of the same depth, yet the palette
        // comparison below shows the entries still match.
        EXPECT_EQ(back.ImageFormat(), c.readBack);
        EXPECT_EQ(back.XDotsPerInch(), 300);
        EXPECT_EQ(back.YDotsPerInch(), 200);
        ASSERT_EQ(back.ImageSize(), g.ImageSize());
        EXPECT_EQ(std::memcmp(back.Bits(), g.Bits(), g.ImageSize()), 0);
        // Compares palNumEntries entries of 4 bytes each from the written image's palette.
        EXPECT_EQ(
            std::memcmp(back.LogPalette().palPalEntry, g.LogPalette().palPalEntry, 4 * g.LogPalette().palNumEntries),
            0);
    }
}

TEST(BmpWrite, ColourTableFollowsThePaletteSize)
{
    // 100 entries, fewer than the 256 an 8-bit image could use, so the table size must follow the
    // palette and not the depth.
    TMaxLogPalette pal{};
    pal.palNumEntries = 100;
    for (int i = 0; i < 100; ++i)
        pal.palPalEntry[i] = {uint8_t(i), uint8_t(2 * i), 7, 0};
    TDibGraphic g;
    g.NewImage(3, 2, ifColor256, &pal, 96, 96);
    const std::vector<uint8_t> bytes = Write(g);
    // 100 entries x 4 bytes = 400 bytes follow the 54 header bytes.
    EXPECT_EQ(Get32(&bytes[10]), 54u + 400u);
    // Offset 46 is the colours-used field (14 + 32).
    EXPECT_EQ(Get32(&bytes[46]), 100u);
    // Entry 99 starts at 54 + 396 and is stored blue, green, red: blue 7, green 2 x 99 = 198, red
    // 99.
    EXPECT_EQ(bytes[54 + 4 * 99 + 0], 7);   // blue
    EXPECT_EQ(bytes[54 + 4 * 99 + 1], 198); // green
    EXPECT_EQ(bytes[54 + 4 * 99 + 2], 99);  // red
    // 3 pixels of 8 bits pad to 4 bytes per row, and two rows give 8 bytes after the 454 bytes of
    // header and table.
    EXPECT_EQ(bytes.size(), 454u + 8u);
}

TEST(BmpWrite, EmptyImageIsRefused)
{
    TBitmapGraphic g;
    TMemoryStream s;
    // An image with nothing to write throws before any byte reaches the stream.
    EXPECT_THROW(g.SaveToStream(s), EVantrelError);
    EXPECT_EQ(s.Size(), 0);
}

TEST(BmpWrite, FilesRoundTripThroughTheRegistry)
{
    // Starting from an empty registry means the filter below lists only what this test registers.
    UnregisterFormats();
    EXPECT_EQ(GraphicClassForFile("BMP"), nullptr);
    RegisterStartupFormats();
    RegisterStartupFormats(); // a second start-up adds nothing
    RegisterBitmapGraphic();
    // The start-up formats appear in registration order, then BMP; each extension appears once in
    // the combined first entry and again in its own entry.
    EXPECT_EQ(GraphicFilter(),
              QString("All images (*.tif *.tiff *.jpg *.jpeg *.pcx *.pcc *.dcx *.tga *.vst *.afi *.png *.bmp);;"
                      "TIFF file (*.tif);;TIFF file (*.tiff);;JPEG (*.jpg);;JPEG (*.jpeg);;"
                      "ZSoft PC Paintbrush (*.pcx);;ZSoft PC Paintbrush (*.pcc);;DCX file (*.dcx);;"
                      "Truevision Targa (*.tga);;Truevision Vista (*.vst);;Truevision Targa (*.afi);;"
                      "Portable Network Graphic (*.png);;Bitmap file (*.bmp)"));

    QTemporaryDir dir;
    // The upper-case extension shows that the lookup by file name ignores case.
    const QString name = dir.filePath("page.BMP");
    TDibGraphic g;
    g.NewImage(9, 3, ifBlackWhite, nullptr, 200, 200);
    // The one set pixel is in the last column of the last row, where a 9-pixel 1-bit row spills
    // into a second byte.
    g.SetPixelIndex(8, 2, 1);
    {
        // The writer is destroyed at the end of this block, before the reader opens the file.
        std::unique_ptr<TDibGraphic> writer = CreateGraphicForFile("BMP");
        writer->Assign(&g);
        writer->SaveToFile(name);
    }
    std::unique_ptr<TDibGraphic> reader = CreateGraphicForFile(name);
    EXPECT_STREQ(reader->ClassName(), "TBitmapGraphic");
    reader->LoadAllImages = true; // one image: loaded singly
    reader->LoadFromFile(name);
    // A file with one image loads as the image itself, so no frames are created even with
    // LoadAllImages set.
    EXPECT_EQ(reader->FrameCount(), 0);
    EXPECT_EQ(reader->GetPixelIndex(8, 2), 1u);
    EXPECT_EQ(reader->GetPixelIndex(7, 2), 0u);
    EXPECT_EQ(reader->XDotsPerInch(), 200);
    // Leaves the registry empty for the tests that follow.
    UnregisterFormats();
}
