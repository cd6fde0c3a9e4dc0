/*
 * Checks BMP reading at three depths. gbm_read_header and gbm_read_data are called directly for
 * their error codes. GbmReadGraphic is driven through FrameRead with an explicit options string.
 * TBitmapGraphic::LoadImageFromStream is driven through BitmapRead, and it hands the layouts the
 * frame refuses to the platform reader. Every input is built in memory by BuildBmp from a BmpSpec
 * whose unset fields keep their defaults. Results are compared as colours, as palette indices, or
 * as whole padded scan lines through Row, and the run-length tables go through ExpectRleRows.
 */
#include "bmpbuilder.h"
#include "formats/bitmapgraphic.h"
#include "formats/gbmglue.h"

#include "tests/support/throws.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// The bytes are copied into a vector the stream owns, so the caller's vector may be a temporary.
TMemoryStream StreamOf(const std::vector<uint8_t> &bytes) { return TMemoryStream(std::vector<uint8_t>(bytes)); }

// Reads through the frame only (no fallback), with the options TBitmapGraphic uses.
void FrameRead(const std::vector<uint8_t> &bytes, TDibGraphic &g, const char *options = "inv")
{
    TMemoryStream s = StreamOf(bytes);
    // The file name's extension picks the codec: "File.xyz" fails at gbm_guess_filetype and
    // "File.pcx" makes the PCX reader refuse BMP bytes.
    GbmReadGraphic(s, g, "File.bmp", options);
}

void BitmapRead(const std::vector<uint8_t> &bytes, TBitmapGraphic &g)
{
    TMemoryStream s = StreamOf(bytes);
    g.LoadImageFromStream(s, 1);
}

std::vector<uint8_t> Quads(std::initializer_list<uint32_t> colours)
{
    std::vector<uint8_t> t;
    for (uint32_t c : colours)
        Put(t, c, 4); // 0x00RRGGBB little-endian is blue, green, red, 0
    return t;
}

// Returns the whole scan line including its padding, since rows are padded to four bytes. A
// 6-pixel 4-bit row holds 3 bytes of pixels but compares as 4. ScanLine(0) is the top row.
std::vector<uint8_t> Row(const TDibGraphic &g, int y) { return {g.ScanLine(y), g.ScanLine(y) + g.BytesPerLine()}; }

} // namespace

TEST(BmpRead, OneBitColourTableKeepsFileOrder)
{
    BmpSpec s;
    s.width = 3;
    s.bpp = 1;
    s.colourTable = Quads({0xFFFFFF, 0x000000});
    // The most significant bit is pixel 0, so 0x40 (01000000) sets only pixel 1; the other three
    // bytes pad the row.
    s.data = {0x40, 0, 0, 0}; // pixel 1 set
    TBitmapGraphic g;
    BitmapRead(BuildBmp(s), g);
    EXPECT_EQ(g.ImageFormat(), ifBlackWhite);
    EXPECT_EQ(g.LogPalette().palNumEntries, 2);
    // With "inv" the table keeps file order: pixel 0 has index 0 (white) and pixel 1 has index 1
    // (black).
    EXPECT_EQ(g.GetPixelRgb(0, 0), 0xFFFFFFu);
    EXPECT_EQ(g.GetPixelRgb(1, 0), 0x000000u);

    // Without "inv" the frame exchanges entries 0 and 1.
    TDibGraphic plain;
    FrameRead(BuildBmp(s), plain, "");
    EXPECT_EQ(plain.GetPixelRgb(0, 0), 0x000000u);
    EXPECT_EQ(plain.GetPixelRgb(1, 0), 0xFFFFFFu);
    // "invb" inverts the pixel bytes.
    FrameRead(BuildBmp(s), plain, "inv,invb");
    // The palette stays in file order here, but each pixel bit is flipped, so pixel 0 reads index
    // 1 and pixel 1 reads index 0.
    EXPECT_EQ(plain.GetPixelIndex(0, 0), 1u);
    EXPECT_EQ(plain.GetPixelIndex(1, 0), 0u);
}

TEST(BmpRead, ColoursUsedBelowTheFullTableLeavesTheRestBlack)
{
    BmpSpec s;
    s.width = 4;
    s.bpp = 8;
    // clrUsed tells the reader that only 100 table entries precede the pixel data.
    s.clrUsed = 100;
    std::vector<uint8_t> table;
    for (int i = 0; i < 100; ++i)
        Put(table, Rgb(uint8_t(i), 10, 200), 4);
    s.colourTable = table;
    s.data = {99, 0, 5, 0};
    TBitmapGraphic g;
    BitmapRead(BuildBmp(s), g);
    EXPECT_EQ(g.ImageFormat(), ifColor256);
    EXPECT_EQ(g.LogPalette().palNumEntries, 256);
    EXPECT_EQ(g.GetPixelRgb(0, 0), Rgb(99, 10, 200));
    EXPECT_EQ(g.GetPixelRgb(2, 0), Rgb(5, 10, 200));
    for (int i = 100; i < 256; ++i)
        ASSERT_EQ(std::memcmp(&g.LogPalette().palPalEntry[i], "\0\0\0\0", 4), 0) << i;
}

TEST(BmpRead, Os2HeaderWithThreeByteColourTable)
{
    BmpSpec s;
    s.cbFix = 12;
    s.width = 2;
    s.height = 2;
    s.bpp = 4;
    for (int i = 0; i < 16; ++i) {
        s.colourTable.push_back(uint8_t(i));     // blue
        s.colourTable.push_back(uint8_t(2 * i)); // green
        s.colourTable.push_back(uint8_t(3 * i)); // red
    }
    s.data = {0x12, 0, 0, 0, 0xF0, 0, 0, 0}; // bottom row first
    TBitmapGraphic g;
    BitmapRead(BuildBmp(s), g);
    EXPECT_EQ(g.ImageFormat(), ifColor16);
    // Three-byte entries are blue, green, red with no fourth byte. The bottom row (y = 1) holds
    // 0x12, so pixel 0 is index 1, which gives blue 1, green 2, red 3, that is Rgb(3, 2, 1). Index
    // 15 on the top row gives Rgb(45, 30, 15).
    EXPECT_EQ(g.GetPixelRgb(0, 1), Rgb(3, 2, 1));
    EXPECT_EQ(g.GetPixelRgb(1, 1), Rgb(6, 4, 2));
    EXPECT_EQ(g.GetPixelRgb(0, 0), Rgb(45, 30, 15));
}

TEST(BmpRead, BitmapArrayReadsItsFirstBitmap)
{
    BmpSpec s;
    s.width = 1;
    s.data = {1, 2, 3, 0};
    std::vector<uint8_t> bm = BuildBmp(s);
    std::vector<uint8_t> file = {'B', 'A'};
    Put(file, 40, 4); // size of this array header
    Put(file, 0, 4);  // no next bitmap
    Put(file, 0, 4);  // display size
    // Pixel offsets count from the start of the stream.
    const uint32_t offset = 14 + 14 + 40;
    // The array header adds 14 bytes before the embedded 14-byte file header and 40-byte info
    // header, so the pixels sit at 68. Only the low byte of the offset field at byte 10 is
    // rewritten, and 68 fits in it.
    bm[10] = uint8_t(offset);
    file.insert(file.end(), bm.begin(), bm.end());
    TDibGraphic g;
    FrameRead(file, g);
    EXPECT_EQ(g.GetPixelRgb(0, 0), Rgb(3, 2, 1));
}

TEST(BmpRead, HeaderSizesTheFrameAccepts)
{
    const struct {
        uint32_t cbFix;
        bool accepted;
    } cases[] = {{12, true}, {16, true}, {20, true},  {40, true}, {42, true},  {44, false},
                 {46, true}, {64, true}, {14, false}, {8, false}, {66, false}, {124, false}};
    for (const auto &c : cases) {
        BmpSpec s;
        s.cbFix = c.cbFix;
        s.width = 1;
        s.data = {10, 20, 30, 0};
        const std::vector<uint8_t> bytes = BuildBmp(s);
        TMemoryStream st = StreamOf(bytes);
        GBM gbm{};
        // Reading the header alone makes a refused size surface as GBM_ERR_BMP_CBFIX rather than
        // as a later data error.
        const GBM_ERR rc = gbm_read_header("File.bmp", &st, 0, &gbm, "");
        EXPECT_EQ(rc, c.accepted ? GBM_ERR_OK : GBM_ERR_BMP_CBFIX) << c.cbFix;
        if (c.accepted) {
            TDibGraphic g;
            FrameRead(bytes, g);
            // An accepted size must also lead the reader to the pixels, with the bytes 10, 20, 30
            // stored blue first.
            EXPECT_EQ(g.GetPixelRgb(0, 0), Rgb(30, 20, 10)) << c.cbFix;
        }
    }
}

TEST(BmpRead, HeaderChecksAnswerTheirCodes)
{
    const struct {
        const char *what;
        BmpSpec spec;
        GBM_ERR rc;
    } cases[] = {
        {"width 0", {.width = 0}, GBM_ERR_BAD_SIZE},
        {"height 0", {.height = 0}, GBM_ERR_BAD_SIZE},
        {"planes 2", {.planes = 2}, GBM_ERR_BMP_PLANES},
        {"16 bits", {.bpp = 16}, GBM_ERR_BMP_BITCOUNT},
        {"32 bits", {.bpp = 32}, GBM_ERR_BMP_BITCOUNT},
        {"2 bits", {.bpp = 2}, GBM_ERR_BMP_BITCOUNT},
        {"os2 planes", {.cbFix = 12, .planes = 0}, GBM_ERR_BMP_PLANES},
        {"data missing", {.width = 1000, .height = 1000}, GBM_ERR_READ},
    };
    for (const auto &c : cases) {
        const std::vector<uint8_t> bytes = BuildBmp(c.spec);
        TMemoryStream st = StreamOf(bytes);
        GBM gbm{};
        EXPECT_EQ(gbm_read_header("File.bmp", &st, 0, &gbm, ""), c.rc) << c.what;
    }
    std::vector<uint8_t> bad = BuildBmp({});
    // Bytes 0 and 1 are the magic, so this turns it into "BX".
    bad[1] = 'X';
    TMemoryStream st = StreamOf(bad);
    GBM gbm{};
    EXPECT_EQ(gbm_read_header("File.bmp", &st, 0, &gbm, ""), GBM_ERR_BAD_MAGIC);
    const std::vector<uint8_t> whole = BuildBmp({});
    // Every prefix up to 30 bytes fails alike, whether the cut falls inside the file header or the
    // info header.
    for (size_t cut : {0, 1, 5, 17, 20, 30}) {
        TMemoryStream shortStream = StreamOf(std::vector<uint8_t>(whole.begin(), whole.begin() + long(cut)));
        EXPECT_EQ(gbm_read_header("File.bmp", &shortStream, 0, &gbm, ""), GBM_ERR_READ) << cut;
    }
    BmpSpec bitfields;
    bitfields.compression = 3;
    bitfields.data = {0, 0, 0, 0};
    TMemoryStream bf = StreamOf(BuildBmp(bitfields));
    ASSERT_EQ(gbm_read_header("File.bmp", &bf, 0, &gbm, ""), GBM_ERR_OK);
    uint8_t px[4];
    // Bit-field compression passes the header check and is refused only when the data is read.
    EXPECT_EQ(gbm_read_data(&bf, 0, &gbm, px), GBM_ERR_BMP_COMP);
}

namespace {

// A run-length coded image and the bottom and top rows it decodes to.
struct RleCase {
    const char *what;
    int width, height;
    std::vector<uint8_t> data;
    // Each expected row is the full padded scan line, as Row returns it.
    std::vector<uint8_t> bottom, top;
};

// Each case's data read by the frame reader as the pixels of `coding` (its
// depth, compression and colour table).
void ExpectRleRows(const BmpSpec &coding, const std::vector<RleCase> &cases)
{
    for (const RleCase &c : cases) {
        BmpSpec s = coding;
        s.width = c.width;
        s.height = c.height;
        s.data = c.data;
        TDibGraphic g;
        // Overflowing or truncated data must be clipped, not thrown. The assertion ends the loop
        // at the first failing case.
        ASSERT_NO_THROW(FrameRead(BuildBmp(s), g)) << c.what;
        EXPECT_EQ(Row(g, c.height - 1), c.bottom) << c.what;
        EXPECT_EQ(Row(g, 0), c.top) << c.what;
    }
}

} // namespace

TEST(BmpRead, Rle8DecodesRunsEscapesAndCutsOverflows)
{
    const std::vector<RleCase> cases = {
        {"run, end of line, end of bitmap", 4, 2, {3, 5, 0, 0, 0, 1}, {5, 5, 5, 0}, {0, 0, 0, 0}},
        {"absolute with pad byte", 4, 2, {0, 3, 7, 8, 9, 0xEE, 0, 0, 1, 4}, {7, 8, 9, 0}, {4, 0, 0, 0}},
        {"delta into the top row", 4, 2, {0, 2, 1, 1, 2, 6, 0, 1}, {0, 0, 0, 0}, {0, 6, 6, 0}},
        {"truncated after the first row", 4, 2, {4, 9, 0, 0, 2}, {9, 9, 9, 9}, {0, 0, 0, 0}},
        {"run past the end of the memory", 4, 2, {255, 3}, {3, 3, 3, 3}, {3, 3, 3, 3}},
        {"absolute past the end", 4, 1, {0, 9, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0}, {1, 2, 3, 4}, {1, 2, 3, 4}},
        {"delta past the end", 4, 2, {0, 2, 255, 255, 7, 7}, {0, 0, 0, 0}, {0, 0, 0, 0}},
        {"end of line past the last row", 4, 1, {1, 1, 0, 0, 0, 0, 2, 2}, {1, 0, 0, 0}, {1, 0, 0, 0}},
    };
    // The table has one entry, yet the data uses indices up to 9. Rows compare raw index bytes, so
    // no index is looked up. For example, {0, 2, 1, 1} is a delta one right and one up, and {2, 6}
    // then writes two 6s at columns 1 and 2 of the top row.
    ExpectRleRows({.bpp = 8, .compression = 1, .clrUsed = 1, .colourTable = Quads({0})}, cases);
}

TEST(BmpRead, Rle4DecodesNibblesAtOddAndEvenColumns)
{
    const std::vector<uint8_t> sixteen = Quads({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15});
    const std::vector<RleCase> cases = {
        // one column right, then three pixels 1 2 1: pixels 0, 1, 2, 1
        {"delta then run", 4, 1, {0, 2, 1, 0, 3, 0x12}, {0x01, 0x21, 0, 0}, {0x01, 0x21, 0, 0}},
        {"absolute on even column", 4, 2, {0, 3, 0x12, 0x30, 0, 0, 2, 0xAB, 0, 1}, {0x12, 0x30, 0, 0}, {0xAB, 0, 0, 0}},
        {"absolute on odd column", 6, 1, {1, 0xF0, 0, 4, 0x12, 0x34}, {0xF1, 0x23, 0x40, 0}, {0xF1, 0x23, 0x40, 0}},
        {"truncated", 4, 2, {4, 0x56, 0, 0, 0}, {0x56, 0x56, 0, 0}, {0, 0, 0, 0}},
        {"run past the end", 2, 1, {255, 0x77}, {0x77, 0x77, 0x77, 0x77}, {0x77, 0x77, 0x77, 0x77}},
        {"absolute past the end", 2, 1, {0, 20, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, {1, 2, 3, 4}, {1, 2, 3, 4}},
    };
    ExpectRleRows({.bpp = 4, .compression = 2, .colourTable = sixteen}, cases);
    // The worked example: pixels 0, 1, 2, 1.
    BmpSpec s;
    s.width = 4;
    s.bpp = 4;
    s.compression = 2;
    s.colourTable = sixteen;
    s.data = {0, 2, 1, 0, 3, 0x12};
    TDibGraphic g;
    FrameRead(BuildBmp(s), g);
    // Indices are read high nibble first, so byte 0x01 gives pixels 0 and 1.
    EXPECT_EQ(g.GetPixelIndex(0, 0), 0u);
    EXPECT_EQ(g.GetPixelIndex(1, 0), 1u);
    EXPECT_EQ(g.GetPixelIndex(2, 0), 2u);
    EXPECT_EQ(g.GetPixelIndex(3, 0), 1u);
}

TEST(BmpRead, VariantsTheFrameRefusesGoThroughThePlatformReader)
{
    // 16 bits, 5-5-5: pure red and pure blue.
    BmpSpec s16;
    s16.width = 2;
    s16.bpp = 16;
    // The little-endian words 0x7C00 and 0x001F set every red bit and every blue bit respectively.
    s16.data = {0x00, 0x7C, 0x1F, 0x00};
    // 32 bits: blue, green, red, unused.
    BmpSpec s32;
    s32.width = 2;
    s32.bpp = 32;
    // 11811 pixels per metre times 0.0254 is 299.99, which gives 300 dpi.
    s32.xppm = 11811;
    s32.data = {0x10, 0x20, 0x30, 0, 0xFF, 0xFE, 0xFD, 0};
    // Top-down rows (negative height).
    BmpSpec down;
    down.width = 1;
    down.height = -2;
    down.data = {1, 2, 3, 0, 4, 5, 6, 0};

    // One graphic is reused, and each load replaces the previous image.
    TBitmapGraphic g;
    BitmapRead(BuildBmp(s16), g);
    EXPECT_EQ(g.ImageFormat(), ifRgb24);
    // Five-bit components are scaled to the full range: 31 -> 255, not 248.
    EXPECT_EQ(g.GetPixelRgb(0, 0), 0xFF0000u);
    EXPECT_EQ(g.GetPixelRgb(1, 0), 0x0000FFu);

    BitmapRead(BuildBmp(s32), g);
    EXPECT_EQ(g.ImageFormat(), ifRgb24);
    EXPECT_EQ(g.GetPixelRgb(0, 0), Rgb(0x30, 0x20, 0x10));
    EXPECT_EQ(g.GetPixelRgb(1, 0), Rgb(0xFD, 0xFE, 0xFF));
    EXPECT_EQ(g.XDotsPerInch(), 300); // from offset 38, whichever reader read it

    BitmapRead(BuildBmp(down), g);
    EXPECT_EQ(g.Height(), 2);
    // With negative height the first stored row is row 0, so its bytes 1, 2, 3 give Rgb(3, 2, 1).
    EXPECT_EQ(g.GetPixelRgb(0, 0), Rgb(3, 2, 1));
    EXPECT_EQ(g.GetPixelRgb(0, 1), Rgb(6, 5, 4));
}

TEST(BmpRead, BadDataFailsCleanly)
{
    // What the frame refuses goes to Qt's reader, whose refusal is the one
    // reported.
    const struct {
        std::vector<uint8_t> bytes;
        const char *message;
    } cases[] = {
        {{}, "Bitmap image is not valid"},
        {{'B', 'M'}, "Bitmap image is not valid"},
        {{'x', 'y', 'z'}, "Bitmap image is not valid"},
        {BuildBmp({.width = 60000, .height = 60000}), "Bitmap image is not valid"}, // claims 10 GB, holds 4 bytes
        {BuildBmp({.cbFix = 12, .width = 65535, .height = 65535, .bpp = 1}), "Bitmap image is not valid"},
    };
    for (const auto &c : cases) {
        TBitmapGraphic g;
        TMemoryStream s = StreamOf(c.bytes);
        // The input's byte count serves as the case's label.
        EXPECT_TRUE(Throws<EInvalidGraphic>([&] { g.LoadImageFromStream(s, 1); }, c.message)) << c.bytes.size();
    }
}

TEST(BmpRead, ReadsFromTheStreamsPositionAndTakesTheResolution)
{
    BmpSpec s;
    s.width = 1;
    s.xppm = 2835; // 72 dpi
    s.yppm = 3937; // 99.99 -> 100
    s.data = {7, 8, 9, 0};
    std::vector<uint8_t> bytes = {'j', 'u', 'n', 'k'};
    const std::vector<uint8_t> bmp = BuildBmp(s);
    bytes.insert(bytes.end(), bmp.begin(), bmp.end());
    TMemoryStream st = StreamOf(bytes);
    // The header's pixel offset must count from position 4, where the BMP begins. Counting from
    // byte 0 would read four bytes too early.
    st.SetPosition(4);
    TBitmapGraphic g;
    g.LoadImageFromStream(st, 1);
    EXPECT_EQ(g.GetPixelRgb(0, 0), Rgb(9, 8, 7));
    EXPECT_EQ(g.XDotsPerInch(), 72);
    // 3937 pixels per metre is 99.9998 dpi; this is rounded, where truncation would give 99.
    EXPECT_EQ(g.YDotsPerInch(), 100);
}

TEST(GbmReadGraphic, ReportsEachStepWithItsFixedMessage)
{
    BmpSpec bitfields;
    bitfields.compression = 3;
    bitfields.data = {0, 0, 0, 0};
    // With no colour table, the header step fails even though the magic and sizes are well formed.
    BmpSpec noPalette; // 8 bits, but the colour table is missing
    noPalette.bpp = 8;
    noPalette.data = {0, 0, 0, 0};
    const struct {
        const char *fileName;
        std::vector<uint8_t> bytes;
        const char *message;
    } cases[] = {
        {"File.xyz", BuildBmp({}), "gbm_guess_filetype failed."},
        {"File.bmp", {'B', 'M', 0}, "gbm_read_header failed."},
        {"File.bmp", BuildBmp(noPalette), "gbm_read_header failed."},
        {"File.bmp", BuildBmp(bitfields), "gbm_read_data failed."},
        {"File.pcx", BuildBmp({}), "gbm_read_header failed."}, // BMP bytes are no PCX
    };
    for (const auto &c : cases) {
        TMemoryStream s = StreamOf(c.bytes);
        TDibGraphic g;
        // Each failing step throws EGbmError with a fixed text naming the gbm call, whatever the
        // input's own fault.
        EXPECT_TRUE(Throws<EGbmError>([&] { GbmReadGraphic(s, g, c.fileName, "inv"); }, c.message)) << c.message;
    }
}
