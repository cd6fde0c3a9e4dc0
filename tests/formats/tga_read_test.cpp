// The Targa codec and TTgaGraphic on files built byte by byte.
#include "formats/gbmglue.h"
#include "formats/tgagraphic.h"

#include <gtest/gtest.h>

#include "tests/support/throws.h"

#include <random>

namespace {

// The fields of the 18-byte Targa header plus the bytes that follow it. The defaults describe an
// uncompressed true-colour image (type 2) of 2 x 2 pixels at 24 bits, so each test sets only what
// it needs to change.
struct TgaSpec {
    uint8_t idLength = 0, cmapType = 0, type = 2;
    uint16_t cmapFirst = 0, cmapLength = 0;
    uint8_t cmapBits = 0;
    uint16_t width = 2, height = 2;
    uint8_t depth = 24, descriptor = 0;
    std::vector<uint8_t> cmap; // as stored
    std::vector<uint8_t> data; // as stored
};

// Writes the header with every 16-bit field little-endian, leaving bytes 8 to 11 at zero. It then
// appends idLength bytes of ID text, the colour map and the pixel data exactly as given. Nothing
// is checked, so a test can build headers that disagree with their data on purpose.
std::vector<uint8_t> BuildTga(const TgaSpec &s)
{
    std::vector<uint8_t> f = {s.idLength,
                              s.cmapType,
                              s.type,
                              uint8_t(s.cmapFirst),
                              uint8_t(s.cmapFirst >> 8),
                              uint8_t(s.cmapLength),
                              uint8_t(s.cmapLength >> 8),
                              s.cmapBits,
                              0,
                              0,
                              0,
                              0,
                              uint8_t(s.width),
                              uint8_t(s.width >> 8),
                              uint8_t(s.height),
                              uint8_t(s.height >> 8),
                              s.depth,
                              s.descriptor};
    // The ID field is filled with 'i' bytes, so a reader that fails to skip idLength bytes takes
    // them for map or pixel data.
    f.insert(f.end(), s.idLength, 'i');
    f.insert(f.end(), s.cmap.begin(), s.cmap.end());
    f.insert(f.end(), s.data.begin(), s.data.end());
    return f;
}

// Copies the bytes into a memory stream and decodes the whole file into g, so a decoding failure
// surfaces as the exception LoadFromStream raises.
void ReadTga(const std::vector<uint8_t> &bytes, TTgaGraphic &g)
{
    TMemoryStream s{std::vector<uint8_t>(bytes)};
    g.LoadFromStream(s);
}

// Runs only the codec's header check on the built file and returns its error code, without reading
// any pixel data.
GBM_ERR HeaderCode(const TgaSpec &spec)
{
    TMemoryStream s{BuildTga(spec)};
    GBM gbm{};
    return gbm_read_header("File.tga", &s, 2, &gbm, "");
}

// A colour map of n entries stored blue, green, red: entry i = (i, 2i, 3i).
std::vector<uint8_t> Map(int n)
{
    // The values are cut to uint8_t, so from entry 86 on the blue byte wraps: for example entry
    // 100 is stored as blue 44 (300 mod 256), green 200, red 100. The expectations below wrap in
    // the same way.
    std::vector<uint8_t> m;
    for (int i = 0; i < n; ++i)
        m.insert(m.end(), {uint8_t(3 * i), uint8_t(2 * i), uint8_t(i)});
    return m;
}

} // namespace

// Types 1 and 9 (colour-mapped) need 8-bit pixels and a 24-bit map, types 2 and 10 (true colour)
// accept 16, 24 or 32 bits, and types 3 and 11 (grey) accept 8 bits. Types 32 and 33 are refused
// as a bad type even with a valid depth.
TEST(TgaHeader, AcceptsTypesWithTheirDepthsAndRefusesTheRest)
{
    const struct {
        uint8_t type, depth, cmapBits;
        GBM_ERR code;
    } cases[] = {
        {1, 8, 24, GBM_ERR_OK},
        {9, 8, 24, GBM_ERR_OK},
        {2, 16, 0, GBM_ERR_OK},
        {2, 24, 0, GBM_ERR_OK},
        {10, 32, 0, GBM_ERR_OK},
        {3, 8, 0, GBM_ERR_OK},
        {11, 8, 0, GBM_ERR_OK},
        {32, 8, 24, GBM_ERR_TGA_BAD_TYPE},
        {33, 8, 24, GBM_ERR_TGA_BAD_TYPE},
        {0, 8, 0, GBM_ERR_TGA_BAD_TYPE},
        {3, 16, 0, GBM_ERR_TGA_BAD_BPP},
        {2, 8, 0, GBM_ERR_TGA_BAD_BPP},
        {10, 15, 0, GBM_ERR_TGA_BAD_BPP},
        {1, 16, 24, GBM_ERR_TGA_BAD_BPP},
        {1, 8, 16, GBM_ERR_TGA_BAD_PAL},
        {9, 8, 32, GBM_ERR_TGA_BAD_PAL},
    };
    for (const auto &c : cases) {
        TgaSpec s;
        s.type = c.type;
        s.depth = c.depth;
        s.cmapBits = c.cmapBits;
        // Sixteen bytes is enough for 2 x 2 pixels at the largest depth, 32 bits, so no case fails
        // for lack of data.
        s.data.assign(4 * 4, 0);
        EXPECT_EQ(HeaderCode(s), c.code) << "type " << int(c.type) << ", depth " << int(c.depth);
    }
    // An otherwise valid default header whose width is zero must be refused as a bad size.
    TgaSpec zero;
    zero.width = 0;
    EXPECT_EQ(HeaderCode(zero), GBM_ERR_BAD_SIZE);
    // Pins the exact message text for a bad type, since users see it.
    EXPECT_STREQ(gbm_err(GBM_ERR_TGA_BAD_TYPE), "unsupported compression type for bits per pixel");
}

TEST(TgaRead, RowOrderFollowsDescriptorBitFive)
{
    TgaSpec s;
    s.width = 1;
    s.height = 2;
    // Stored pixels are blue, green, red, so the bytes 1, 2, 3 read back as Rgb(3, 2, 1).
    s.data = {1, 2, 3, 4, 5, 6}; // stored rows: (3,2,1) then (6,5,4)
    TTgaGraphic bottomUp, topDown;
    ReadTga(BuildTga(s), bottomUp);
    // With bit 5 of the descriptor (0x20) set, the first stored row becomes the top row. With it
    // clear (the default 0), it becomes the bottom row.
    s.descriptor = 0x20;
    ReadTga(BuildTga(s), topDown);
    ASSERT_EQ(bottomUp.ImageFormat(), ifRgb24);
    EXPECT_EQ(bottomUp.GetPixelRgb(0, 1), Rgb(3, 2, 1)); // first stored row at the bottom
    EXPECT_EQ(bottomUp.GetPixelRgb(0, 0), Rgb(6, 5, 4));
    EXPECT_EQ(topDown.GetPixelRgb(0, 0), Rgb(3, 2, 1));
    EXPECT_EQ(topDown.GetPixelRgb(0, 1), Rgb(6, 5, 4));
}

// Each 16-bit pixel is little-endian 5-5-5, with bit 15 ignored and each five-bit field shifted
// left by three. So 0xFFFF gives 31 << 3 = 248 in every channel, 0x7C00 is pure red, 0x03E0 pure
// green and 0x001F pure blue.
TEST(TgaRead, SixteenAndThirtyTwoBitPixelsBecomeTwentyFourBits)
{
    TgaSpec s16;
    s16.depth = 16;
    s16.width = 4;
    s16.height = 1;
    // all 31 (bit 15 set too), red, green, blue
    s16.data = {0xFF, 0xFF, 0x00, 0x7C, 0xE0, 0x03, 0x1F, 0x00};
    TTgaGraphic g;
    ReadTga(BuildTga(s16), g);
    ASSERT_EQ(g.ImageFormat(), ifRgb24);
    EXPECT_EQ(g.GetPixelRgb(0, 0), Rgb(248, 248, 248));
    EXPECT_EQ(g.GetPixelRgb(1, 0), Rgb(248, 0, 0));
    EXPECT_EQ(g.GetPixelRgb(2, 0), Rgb(0, 248, 0));
    EXPECT_EQ(g.GetPixelRgb(3, 0), Rgb(0, 0, 248));

    TgaSpec s32;
    s32.depth = 32;
    s32.width = 2;
    s32.height = 1;
    // The fourth byte of each 32-bit pixel (0x80, then 0xFF) is dropped, so both pixels read the
    // same as their 24-bit form.
    s32.data = {1, 2, 3, 0x80, 4, 5, 6, 0xFF};
    ReadTga(BuildTga(s32), g);
    ASSERT_EQ(g.ImageFormat(), ifRgb24);
    EXPECT_EQ(g.GetPixelRgb(0, 0), Rgb(3, 2, 1));
    EXPECT_EQ(g.GetPixelRgb(1, 0), Rgb(6, 5, 4));
    // Two 24-bit pixels fill bytes 0 to 5 of the row. Byte 6 lies in the padding after them and
    // must read zero.
    EXPECT_EQ(g.ScanLine(0)[6], 0) << "row padding";
}

// The three maps cover all 256 entries, start at entry 10 with 5 entries, and start at 250 with 10
// entries. In the last case the entries that would fall at 256 to 259 have no slot and are
// dropped. The 3-byte ID also checks that the ID field is skipped before the map.
TEST(TgaRead, ColourMapsStartAtTheirFirstEntryAndDropEntriesPast255)
{
    const struct {
        uint16_t first, length;
    } cases[] = {{0, 256}, {10, 5}, {250, 10}};
    for (const auto &c : cases) {
        TgaSpec s;
        s.type = 1;
        s.cmapType = 1;
        s.cmapBits = 24;
        s.idLength = 3;
        s.cmapFirst = c.first;
        s.cmapLength = c.length;
        s.cmap = Map(c.length);
        s.depth = 8;
        // With descriptor 0 the first stored row (first, 0) is the bottom row y = 1, and the
        // second stored row (255, first + 1) is the top row y = 0.
        s.data = {uint8_t(c.first), 0, 255, uint8_t(c.first + 1)};
        TTgaGraphic g;
        ReadTga(BuildTga(s), g);
        ASSERT_EQ(g.ImageFormat(), ifColor256);
        const TMaxLogPalette &p = g.LogPalette();
        ASSERT_EQ(p.palNumEntries, 256);
        for (int i = 0; i < 256; ++i) {
            // k is the position in the stored map that palette entry i takes. Entries outside
            // first to first + length - 1 are expected to stay black.
            const int k = i - c.first;
            const bool stored = k >= 0 && k < c.length;
            const TPaletteEntry want =
                stored ? TPaletteEntry{uint8_t(k), uint8_t(2 * k), uint8_t(3 * k), 0} : TPaletteEntry{0, 0, 0, 0};
            EXPECT_EQ(p.palPalEntry[i].peRed, want.peRed) << "entry " << i << " of a map from " << c.first;
            EXPECT_EQ(p.palPalEntry[i].peBlue, want.peBlue) << "entry " << i << " of a map from " << c.first;
        }
        // The pixels follow the whole map, also the entries that were dropped.
        EXPECT_EQ(g.GetPixelIndex(0, 1), c.first);
        EXPECT_EQ(g.GetPixelIndex(1, 0), (c.first + 1) & 0xFF);
    }
}

TEST(TgaRead, GreyIsPaletteImageAndTrueColourSkipsAnAttachedMap)
{
    // Grey pixels become indexes into a 256-entry grey palette in which entry i is (i, i, i). The
    // checks at entry 99 and at pixel value 200 rely on this.
    TgaSpec grey;
    grey.type = 3;
    grey.depth = 8;
    grey.width = 2;
    grey.height = 1;
    grey.data = {7, 200};
    TTgaGraphic g;
    ReadTga(BuildTga(grey), g);
    ASSERT_EQ(g.ImageFormat(), ifColor256);
    EXPECT_EQ(g.GetPixelRgb(1, 0), Rgb(200, 200, 200));
    EXPECT_EQ(g.LogPalette().palPalEntry[99].peGreen, 99);

    // 24-bit and 15-bit maps (15 counted as 16 bits) before true-colour pixels.
    for (const auto &[bits, bytes] : {std::pair<uint8_t, int>{24, 9}, {15, 6}, {32, 12}}) {
        TgaSpec s;
        s.cmapType = 1;
        s.cmapBits = bits;
        s.cmapLength = 3;
        s.cmap.assign(size_t(bytes), 0x77);
        s.width = 1;
        s.height = 1;
        s.data = {1, 2, 3};
        ReadTga(BuildTga(s), g);
        EXPECT_EQ(g.GetPixelRgb(0, 0), Rgb(3, 2, 1)) << int(bits) << "-bit map";
    }
}

// A decoding of the same pixels with and without packets must agree index for index.
TEST(TgaRead, RunLengthPacketsMatchTheUncompressedTwin)
{
    // 3 x 2, 8 bits colour-mapped, top row first; the packets run across rows.
    TgaSpec raw;
    raw.type = 1;
    raw.cmapType = 1;
    raw.cmapBits = 24;
    raw.cmapLength = 16;
    raw.cmap = Map(16);
    raw.depth = 8;
    raw.width = 3;
    raw.height = 2;
    raw.descriptor = 0x20;
    raw.data = {5, 5, 5, 5, 9, 8};
    TgaSpec rle = raw;
    rle.type = 9;
    // 0x83 is a run packet (bit 7 set) repeating the value 5 four times. 0x01 is a raw packet of
    // two literal values, 9 then 8. The run of four fills the top row and spills into the second
    // row.
    rle.data = {0x83, 5, 0x01, 9, 8};
    TTgaGraphic a, b;
    ReadTga(BuildTga(raw), a);
    ReadTga(BuildTga(rle), b);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(a.GetPixelIndex(x, y), b.GetPixelIndex(x, y)) << x << "," << y;
    EXPECT_EQ(b.GetPixelIndex(0, 0), 5);
    EXPECT_EQ(b.GetPixelIndex(2, 1), 8);
}

// Truncated or overlong packet data in a 3 x 1 true-colour image. Bytes missing from a pixel read
// as 0xFF. A packet that runs past the last pixel is cut off. Data that ends where the next packet
// header is due makes the read fail.
TEST(TgaRead, RunLengthEndsOfData)
{
    const struct {
        const char *what;
        uint8_t depth;
        std::vector<uint8_t> data;
        std::vector<uint32_t> pixels; // bottom row first (descriptor 0), left to right; empty: fails
    } cases[] = {
        {"end inside a raw packet", 24, {0x02, 1, 2, 3, 4}, {Rgb(3, 2, 1), Rgb(255, 255, 4), Rgb(255, 255, 255)}},
        {"end inside a run's value", 16, {0x82, 0x1F}, {Rgb(248, 192, 248)}}, // 0xFF1F
        {"packet past the last row is cut", 24, {0x87, 1, 2, 3}, {Rgb(3, 2, 1), Rgb(3, 2, 1), Rgb(3, 2, 1)}},
        {"end where a header is due", 24, {0x80, 1, 2, 3}, {}},
    };
    for (const auto &c : cases) {
        TgaSpec s;
        s.type = 10;
        s.depth = c.depth;
        s.width = 3;
        s.height = 1;
        s.data = c.data;
        TTgaGraphic g;
        if (c.pixels.empty()) {
            EXPECT_TRUE(Throws<EGbmError>([&] { ReadTga(BuildTga(s), g); }, "gbm_read_data failed.")) << c.what;
            continue;
        }
        ReadTga(BuildTga(s), g);
        for (size_t x = 0; x < 3; ++x) {
            // A case that lists one colour expects that colour at all three pixels.
            const uint32_t want = c.pixels.size() == 1 ? c.pixels[0] : c.pixels[x];
            EXPECT_EQ(g.GetPixelRgb(int(x), 0), want) << c.what << ", pixel " << x;
        }
    }
}

// A 65535 x 65535 header backed by only 180 bytes must be refused while the header is read, with
// the graphic left empty. This holds for both plain and run-length true colour and grey.
TEST(TgaRead, HugeHeadersInTinyFilesFailBeforeAllocating)
{
    for (const uint8_t type : {2, 10, 3, 11}) {
        TgaSpec s;
        s.type = type;
        s.depth = type == 2 || type == 10 ? 24 : 8;
        s.width = 65535;
        s.height = 65535;
        s.data.assign(180, 0x81);
        TTgaGraphic g;
        EXPECT_TRUE(Throws<EGbmError>([&] { ReadTga(BuildTga(s), g); }, "gbm_read_header failed."))
            << "type " << int(type) << " was read";
        EXPECT_TRUE(g.Empty());
    }
}

// Seven bytes come before the file and the stream is positioned past them, so the reader must
// start at the current position. LoadAllImages and ImageIndex are set, yet the graphic is expected
// to end up as one image with no frames.
TEST(TgaRead, LoadsFromTheStreamsPositionIgnoringImageNumbers)
{
    TgaSpec s;
    s.width = 1;
    s.height = 1;
    s.data = {1, 2, 3};
    std::vector<uint8_t> bytes(7, 0xEE);
    const std::vector<uint8_t> tga = BuildTga(s);
    bytes.insert(bytes.end(), tga.begin(), tga.end());
    TMemoryStream in{std::move(bytes)};
    in.SetPosition(7);
    TTgaGraphic g;
    g.LoadAllImages = true;
    g.ImageIndex = 5;
    g.LoadFromStream(in);
    EXPECT_EQ(g.FrameCount(), 0);
    EXPECT_EQ(g.GetPixelRgb(0, 0), Rgb(3, 2, 1));
}

TEST(TgaRead, RandomRunLengthImagesMatchAPixelByPixelReading)
{
    // Random pixels cut into random run and raw packets that cross rows,
    // against each stored pixel placed on its own by the plain rules.
    std::mt19937 rng(44);
    const struct {
        uint8_t type, depth;
    } kinds[] = {{9, 8}, {11, 8}, {10, 16}, {10, 24}, {10, 32}};
    for (const auto &kind : kinds)
        for (const uint8_t descriptor : {uint8_t(0), uint8_t(0x20)}) {
            const int width = 1 + int(rng() % 70), height = 1 + int(rng() % 9);
            // Bytes per stored pixel: 1, 2, 3 or 4.
            const int bpp = kind.depth / 8;
            std::vector<uint8_t> stored; // every pixel in file order
            std::vector<uint8_t> packets;
            // Packets are added until the image is covered, so the last packet may reach past the
            // final pixel. The reader cuts such a packet off, as the earlier test shows.
            while (int(stored.size()) < width * height * bpp) {
                const int count = 1 + int(rng() % 128);
                std::vector<uint8_t> px(static_cast<size_t>(bpp), 0);
                if (rng() & 1) {
                    for (uint8_t &b : px)
                        b = uint8_t(rng());
                    // A run packet: bit 7 set, the low seven bits holding count - 1 (0 to 127),
                    // then a single pixel value.
                    packets.push_back(uint8_t(0x80 | (count - 1)));
                    packets.insert(packets.end(), px.begin(), px.end());
                    for (int i = 0; i < count; ++i)
                        stored.insert(stored.end(), px.begin(), px.end());
                } else {
                    // A raw packet: the header holds count - 1 with bit 7 clear, then count pixel
                    // values follow.
                    packets.push_back(uint8_t(count - 1));
                    for (int i = 0; i < count; ++i) {
                        for (uint8_t &b : px)
                            b = uint8_t(rng());
                        packets.insert(packets.end(), px.begin(), px.end());
                        stored.insert(stored.end(), px.begin(), px.end());
                    }
                }
            }
            TgaSpec s;
            s.type = kind.type;
            s.depth = kind.depth;
            s.width = uint16_t(width);
            s.height = uint16_t(height);
            s.descriptor = descriptor;
            if (kind.type == 9) {
                s.cmapType = 1;
                s.cmapBits = 24;
                s.cmapLength = 256;
                s.cmap = Map(256);
            }
            s.data = packets;
            TTgaGraphic g;
            ReadTga(BuildTga(s), g);
            int mismatches = 0;
            for (int i = 0; i < width * height; ++i) {
                const uint8_t *p = stored.data() + size_t(i) * size_t(bpp);
                const int row = i / width, x = i % width;
                // Pixel i lies in stored row i / width. With descriptor 0 that row is counted from
                // the bottom.
                const int y = descriptor ? row : height - 1 - row; // from the top
                uint32_t want = 0;
                // The expected colour comes from the plain rules: map entry (v, 2v, 3v) for type
                // 9, grey (v, v, v) for type 11, 5-5-5 for 16 bits, and blue, green, red order for
                // 24 and 32 bits.
                if (kind.type == 9)
                    want = Rgb(p[0], uint8_t(2 * p[0]), uint8_t(3 * p[0]));
                else if (kind.type == 11)
                    want = Rgb(p[0], p[0], p[0]);
                else if (bpp == 2) {
                    const unsigned v = p[0] | p[1] << 8;
                    want = Rgb(uint8_t((v >> 10 & 31) << 3), uint8_t((v >> 5 & 31) << 3), uint8_t((v & 31) << 3));
                } else
                    want = Rgb(p[2], p[1], p[0]);
                if (g.GetPixelRgb(x, y) != want && mismatches++ < 3)
                    ADD_FAILURE() << "type " << int(kind.type) << ", depth " << int(kind.depth) << ", descriptor "
                                  << int(descriptor) << ": pixel " << x << "," << y;
            }
            EXPECT_EQ(mismatches, 0);
        }
}
