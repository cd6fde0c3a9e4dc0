// The PCX codec, TPcxGraphic and TDcxGraphic on files built byte by byte.
#include "formats/dcxgraphic.h"
#include "formats/formats.h"
#include "formats/gbmglue.h"
#include "formats/tgagraphic.h"
#include "image/registry.h"

#include <gtest/gtest.h>

#include "tests/support/throws.h"

#include <algorithm>
#include <cstring>
#include <random>

namespace {

// By default the spec describes an 8-bit, single-plane, version 5, run-length coded 4 x 2 image at
// 300 x 200 dpi, with a grey 256-entry trailer.
struct PcxSpec {
    uint8_t manufacturer = 10, version = 5, encoding = 1, bitsPerPlane = 8, planes = 1;
    int xmin = 0, width = 4, height = 2;
    uint16_t xdpi = 300, ydpi = 200;
    int bytesPerLine = -1;          // -1: the width's bytes per plane, rounded up to even
    std::vector<uint8_t> palette16; // 48 bytes at offset 16 (zero when empty)
    std::vector<uint8_t> data;      // run-length data from offset 128
    bool trailer = true;            // 8 bits: 769-byte palette trailer
    uint8_t trailerMark = 12;
    std::vector<uint8_t> trailerPalette; // 768 bytes; grey when empty
};

// Writes into an existing position rather than appending, so the vector must already reach at + 1.
void Put16(std::vector<uint8_t> &v, size_t at, int value)
{
    v[at] = uint8_t(value);
    v[at + 1] = uint8_t(value >> 8);
}

std::vector<uint8_t> BuildPcx(const PcxSpec &s)
{
    // The 128-byte header is zero wherever the spec sets nothing.
    std::vector<uint8_t> f(128, 0);
    f[0] = s.manufacturer;
    f[1] = s.version;
    f[2] = s.encoding;
    f[3] = s.bitsPerPlane;
    Put16(f, 4, s.xmin);
    Put16(f, 6, 0);
    // Corners are stored inclusive: width 4 from xmin 0 gives Xmax 3. The top edge is always 0, so
    // Ymax is height - 1.
    Put16(f, 8, s.xmin + s.width - 1);
    Put16(f, 10, s.height - 1);
    Put16(f, 12, s.xdpi);
    Put16(f, 14, s.ydpi);
    if (!s.palette16.empty())
        std::memcpy(f.data() + 16, s.palette16.data(), 48);
    f[65] = s.planes;
    // The default rounds width x bits up to whole 16-bit words. 13 pixels at 4 bits is 52 bits,
    // (52 + 15) / 16 = 4 words = 8 bytes; at 1 bit, (13 + 15) / 16 = 1 word = 2 bytes.
    const int bpl = s.bytesPerLine >= 0 ? s.bytesPerLine : ((s.width * s.bitsPerPlane + 15) / 16) * 2;
    Put16(f, 66, bpl);
    f.insert(f.end(), s.data.begin(), s.data.end());
    // Only 8-bit single-plane files get a trailer: the mark byte and then 256 RGB triples, grey
    // (i, i, i) unless a palette is given.
    if (s.bitsPerPlane == 8 && s.planes == 1 && s.trailer) {
        f.push_back(s.trailerMark);
        for (int i = 0; i < 256; ++i)
            for (int c = 0; c < 3; ++c)
                f.push_back(s.trailerPalette.empty() ? uint8_t(i) : s.trailerPalette[size_t(3 * i + c)]);
    }
    return f;
}

// Every byte as a run of one, so any value (also 192 and above) is coded.
std::vector<uint8_t> RunsOfOne(const std::vector<uint8_t> &raw)
{
    std::vector<uint8_t> out;
    for (uint8_t b : raw) {
        // 0xC1 has the two top bits set, which marks a count byte, with a count of 1; the next
        // byte is then taken literally even when it is 0xC0 or above.
        out.push_back(0xC1);
        out.push_back(b);
    }
    return out;
}

void ReadPcx(const std::vector<uint8_t> &bytes, TDibGraphic &g)
{
    // The bytes are copied into a memory stream, and image 1 is read from it.
    TMemoryStream s{std::vector<uint8_t>(bytes)};
    g.LoadImageFromStream(s, 1);
}

// Runs only the GBM header parse, with type 1 (PCX) and no options, and returns its code.
GBM_ERR HeaderCode(const std::vector<uint8_t> &bytes)
{
    TMemoryStream s{std::vector<uint8_t>(bytes)};
    GBM gbm{};
    return gbm_read_header("File.pcx", &s, 1, &gbm, "");
}

// Copies the first n bytes of scan line y; n is not checked against the line length.
std::vector<uint8_t> Row(const TDibGraphic &g, int y, int n) { return {g.ScanLine(y), g.ScanLine(y) + n}; }

} // namespace

TEST(PcxHeader, AcceptsAndRefusesAsTheCodesSay)
{
    // Versions 0, 2, 3 and 5 are accepted, 4 and 6 refused. Of the bits-and-planes combinations,
    // only those the read tests use (1x1, 4x1, 1x4, 8x1, 8x3) pass; the others listed here are
    // refused.
    const struct {
        const char *what;
        PcxSpec spec;
        GBM_ERR code;
    } cases[] = {
        {"version 0",
         [] {
             PcxSpec s;
             s.version = 0;
             return s;
         }(),
         GBM_ERR_OK},
        {"version 2",
         [] {
             PcxSpec s;
             s.version = 2;
             return s;
         }(),
         GBM_ERR_OK},
        {"version 3",
         [] {
             PcxSpec s;
             s.version = 3;
             return s;
         }(),
         GBM_ERR_OK},
        {"version 5", PcxSpec{}, GBM_ERR_OK},
        {"version 4",
         [] {
             PcxSpec s;
             s.version = 4;
             return s;
         }(),
         GBM_ERR_PCX_BAD_VERSION},
        {"version 6",
         [] {
             PcxSpec s;
             s.version = 6;
             return s;
         }(),
         GBM_ERR_PCX_BAD_VERSION},
        {"manufacturer",
         [] {
             PcxSpec s;
             s.manufacturer = 11;
             return s;
         }(),
         GBM_ERR_BAD_MAGIC},
        {"encoding 0",
         [] {
             PcxSpec s;
             s.encoding = 0;
             return s;
         }(),
         GBM_ERR_PCX_BAD_ENCMODE},
        {"2 bits, 1 plane",
         [] {
             PcxSpec s;
             s.bitsPerPlane = 2;
             return s;
         }(),
         GBM_ERR_PCX_BAD_BITS},
        {"1 bit, 2 planes",
         [] {
             PcxSpec s;
             s.bitsPerPlane = 1;
             s.planes = 2;
             return s;
         }(),
         GBM_ERR_PCX_BAD_BITS},
        {"1 bit, 3 planes",
         [] {
             PcxSpec s;
             s.bitsPerPlane = 1;
             s.planes = 3;
             return s;
         }(),
         GBM_ERR_PCX_BAD_BITS},
        {"8 bits, 4 planes",
         [] {
             PcxSpec s;
             s.planes = 4;
             return s;
         }(),
         GBM_ERR_PCX_BAD_BITS},
        {"4 bits, 4 planes",
         [] {
             PcxSpec s;
             s.bitsPerPlane = 4;
             s.planes = 4;
             return s;
         }(),
         GBM_ERR_PCX_BAD_BITS},
        {"Xmax < Xmin",
         [] {
             // Width 0 from xmin 5 stores Xmax 4, which is below Xmin.
             PcxSpec s;
             s.xmin = 5;
             s.width = 0;
             return s;
         }(),
         GBM_ERR_BAD_SIZE},
        {"corners not at 0",
         [] {
             PcxSpec s;
             // A nonzero Xmin is accepted as long as Xmax is not below it.
             s.xmin = 100;
             return s;
         }(),
         GBM_ERR_OK},
    };
    for (const auto &c : cases)
        EXPECT_EQ(HeaderCode(BuildPcx(c.spec)), c.code) << c.what;
    // 69 bytes, all 10, end before the 128-byte header does.
    EXPECT_EQ(HeaderCode(std::vector<uint8_t>(69, 10)), GBM_ERR_READ) << "header cut short";
    EXPECT_STREQ(gbm_err(GBM_ERR_PCX_BAD_VERSION), "version number not 4 or 5");
    EXPECT_STREQ(gbm_err(GBM_ERR_PCX_BAD_TRAILER), "corrupt file trailer");
}

TEST(PcxRead, OneBitIsBlackAndWhiteWhateverTheHeaderPaletteSays)
{
    PcxSpec s;
    s.bitsPerPlane = 1;
    s.width = 8;
    s.height = 1;
    // A header palette of all 0x55 must have no effect on a 1-bit image.
    s.palette16.assign(48, 0x55);
    // 0x0F is below 0xC0, so it is one literal byte: pixels 0 to 3 are 0 and pixels 4 to 7 are 1.
    // The 0 fills the second byte of the 2-byte line.
    s.data = {0x0F, 0};
    TPcxGraphic g;
    ReadPcx(BuildPcx(s), g);
    ASSERT_EQ(g.ImageFormat(), ifBlackWhite);
    EXPECT_EQ(g.GetPixelRgb(0, 0), Rgb(0, 0, 0));
    EXPECT_EQ(g.GetPixelRgb(7, 0), Rgb(255, 255, 255));
    EXPECT_EQ(g.LogPalette().palNumEntries, 2);
}

TEST(PcxRead, FourBitPlanesGiveThePixelsOfOneFourBitPlane)
{
    // An odd width leaves a partial last byte in every plane line.
    const int width = 13, height = 5;
    // A fixed seed keeps the pixel values repeatable.
    std::mt19937 rng(18);
    std::vector<int> pixels(size_t(width * height));
    for (int &p : pixels)
        p = int(rng() % 16);
    PcxSpec packed, planar;
    packed.bitsPerPlane = 4;
    planar.bitsPerPlane = 1;
    planar.planes = 4;
    packed.width = planar.width = width;
    packed.height = planar.height = height;
    // Entry i is (16i, 16i + 1, 16i + 2), so a pixel's colour reveals its index.
    for (int i = 0; i < 16; ++i)
        for (int c = 0; c < 3; ++c)
            packed.palette16.push_back(uint8_t(i * 16 + c));
    planar.palette16 = packed.palette16;
    // These match BuildPcx's default: 13 nibbles round up to 8 bytes, and 13 bits to 2 bytes per
    // plane line.
    const int packedBpl = 8, planeBpl = 2;
    std::vector<uint8_t> packedRaw, planarRaw;
    for (int y = 0; y < height; ++y) {
        std::vector<uint8_t> line(packedBpl, 0);
        for (int x = 0; x < width; ++x)
            line[size_t(x / 2)] |= uint8_t(pixels[size_t(y * width + x)] << ((x & 1) ? 0 : 4));
        packedRaw.insert(packedRaw.end(), line.begin(), line.end());
        // Plane k holds bit k of each index, most significant bit first: pixel x sits at 0x80 >>
        // (x % 8) in byte x / 8.
        for (int k = 0; k < 4; ++k) {
            std::vector<uint8_t> plane(planeBpl, 0);
            for (int x = 0; x < width; ++x)
                if (pixels[size_t(y * width + x)] >> k & 1)
                    plane[size_t(x / 8)] |= uint8_t(0x80 >> (x % 8));
            // 0x07 sets the bits of x = 13, 14 and 15 in every plane.
            plane[1] |= 0x07; // bits of pixels past the width must not count
            planarRaw.insert(planarRaw.end(), plane.begin(), plane.end());
        }
    }
    // Both files are coded as runs of one, so every value passes through unchanged.
    packed.data = RunsOfOne(packedRaw);
    planar.data = RunsOfOne(planarRaw);
    TPcxGraphic a, b;
    ReadPcx(BuildPcx(packed), a);
    ReadPcx(BuildPcx(planar), b);
    ASSERT_EQ(a.ImageFormat(), ifColor16);
    ASSERT_EQ(b.ImageFormat(), ifColor16);
    for (int y = 0; y < height; ++y) {
        // Whole lines, padding included, must match; since the packed line has zeros past the
        // width, the planar reader must drop the set padding bits.
        EXPECT_EQ(Row(a, y, a.BytesPerLine()), Row(b, y, b.BytesPerLine())) << "row " << y;
        for (int x = 0; x < width; ++x)
            EXPECT_EQ(a.GetPixelIndex(x, y), pixels[size_t(y * width + x)]);
    }
    // Pixel 0's colour is its palette entry: index p gives (16p, 16p + 1, 16p + 2).
    EXPECT_EQ(a.GetPixelRgb(0, 0),
              Rgb(uint8_t(pixels[0] * 16), uint8_t(pixels[0] * 16 + 1), uint8_t(pixels[0] * 16 + 2)));
}

TEST(PcxRead, TwentyFourBitsComeFromRedGreenBluePlaneLines)
{
    PcxSpec s;
    s.planes = 3;
    s.width = 2;
    s.height = 1;
    // Each plane line is 2 bytes ((2 x 8 + 15) / 16 x 2): red 1, 2, then green 3, 4, then blue 5,
    // 6. Three planes get no trailer.
    s.data = {1, 2, 3, 4, 5, 6};
    TPcxGraphic g;
    ReadPcx(BuildPcx(s), g);
    ASSERT_EQ(g.ImageFormat(), ifRgb24);
    EXPECT_EQ(g.GetPixelRgb(0, 0), Rgb(1, 3, 5));
    EXPECT_EQ(g.GetPixelRgb(1, 0), Rgb(2, 4, 6));
}

TEST(PcxRead, EightBitsTakeTheTrailerPaletteAndRefuseABadMark)
{
    PcxSpec s;
    // Two rows of 4 literal bytes; values below 0xC0 need no count byte.
    s.data = {1, 2, 3, 4, 5, 6, 7, 8};
    TPcxGraphic g;
    ReadPcx(BuildPcx(s), g);
    ASSERT_EQ(g.ImageFormat(), ifColor256);
    EXPECT_EQ(g.LogPalette().palNumEntries, 256);
    // With the default grey trailer, index 3 gives (3, 3, 3).
    EXPECT_EQ(g.GetPixelRgb(2, 0), Rgb(3, 3, 3)); // grey palette
    EXPECT_EQ(g.GetPixelRgb(3, 1), Rgb(8, 8, 8));

    // Any mark other than 12 must be refused.
    s.trailerMark = 13;
    TMemoryStream bad{BuildPcx(s)};
    GBM gbm{};
    // The header still reads; the mark is checked only when the palette is read.
    ASSERT_EQ(gbm_read_header("File.pcx", &bad, 1, &gbm, ""), GBM_ERR_OK);
    GBMRGB pal[256];
    EXPECT_EQ(gbm_read_palette(&bad, 1, &gbm, pal), GBM_ERR_PCX_BAD_TRAILER);
    // Through TPcxGraphic, the same bad mark surfaces as EGbmError with this message.
    EXPECT_TRUE(Throws<EGbmError>([&] { ReadPcx(BuildPcx(s), g); }, "gbm_read_header failed."))
        << "a trailer without 12 was read";
}

TEST(PcxRead, RunLengthLinesAcrossLinesShortLongAndCutData)
{
    // 8-bit cases carry their trailer after the data; the cut case is 4-bit,
    // which has none, so its data really ends early.
    const struct {
        const char *what;
        uint8_t bits;
        int width, height, bytesPerLine;
        std::vector<uint8_t> data;
        std::vector<std::vector<uint8_t>> rows; // top row first, leading bytes of each row
    } cases[] = {
        {"run carried into the next line", 8, 3, 2, 4, {0xC6, 7, 1, 2}, {{7, 7, 7}, {7, 7, 1}}},
        {"runs of 0 write nothing", 8, 2, 1, 2, {0xC0, 9, 5, 6}, {{5, 6}}},
        {"long lines are decoded in full, the rest dropped",
         8,
         2,
         2,
         6,
         {1, 2, 9, 9, 9, 9, 3, 4, 9, 9, 9, 9},
         {{1, 2}, {3, 4}}},
        {"short lines leave the rest of the row zero", 8, 4, 2, 2, {1, 2, 3, 4}, {{1, 2, 0, 0}, {3, 4, 0, 0}}},
        {"the end of the data reads as bytes 255",
         4,
         6,
         3,
         4,
         {0x12, 0xC2},
         {{0x12, 0xFF, 0xFF}, {0xFF, 0xFF, 0xFF}, {0xFF, 0xFF, 0xFF}}},
        {"a count byte at the very end", 4, 2, 2, 2, {0x34, 0x56, 0xC3}, {{0x34}, {0xFF}}},
    };
    // First case: 0xC6 is a run of six 7s. Four fill row 0's 4-byte line and two carry into row 1,
    // followed by 1 and 2, so row 1 begins 7, 7, 1. In the cut case, 0x12 is literal and 0xC2 is a
    // count whose value byte is missing, so from there every byte reads as 255.
    for (const auto &c : cases) {
        PcxSpec s;
        s.bitsPerPlane = c.bits;
        s.width = c.width;
        s.height = c.height;
        s.bytesPerLine = c.bytesPerLine;
        s.data = c.data;
        TPcxGraphic g;
        ReadPcx(BuildPcx(s), g);
        // Only the leading bytes listed for each row are compared; bytes beyond them are not
        // checked.
        for (int y = 0; y < c.height; ++y)
            EXPECT_EQ(Row(g, y, int(c.rows[size_t(y)].size())), c.rows[size_t(y)]) << c.what << ", row " << y;
    }
}

TEST(PcxRead, RandomRunsAcrossLinesMatchAByteByByteReading)
{
    // A random stream of decoded bytes (plane lines one after another) coded
    // as random runs that ignore line ends, against each decoded byte put in
    // its place by the plain rules, for every depth and for short and long
    // lines.
    std::mt19937 rng(700);
    // These are every depth-and-plane combination the header test accepts.
    const struct {
        uint8_t bits, planes;
    } kinds[] = {{1, 1}, {4, 1}, {1, 4}, {8, 1}, {8, 3}};
    for (const auto &kind : kinds)
        for (const int extra : {-1, 0, 3}) {
            const int width = 9 + int(rng() % 40), height = 1 + int(rng() % 6);
            // Bytes one plane line needs: width 13 at 1 bit gives (13 + 7) / 8 = 2.
            const int need = (width * kind.bits + 7) / 8;
            const int bpl = std::max(1, need + extra);
            // The decoded stream holds bpl bytes per plane line, planes lines per row, and rows in
            // order.
            std::vector<uint8_t> decoded(size_t(bpl) * kind.planes * size_t(height));
            std::vector<uint8_t> coded;
            for (size_t i = 0; i < decoded.size();) {
                const uint8_t v = uint8_t(rng());
                // About a third of the values become runs of 1 to 63, the largest count six bits
                // can hold; the rest are single bytes.
                const size_t run = (rng() % 3 == 0) ? 1 + rng() % 63 : 1;
                // A single byte below 0xC0 is stored bare; a byte of 0xC0 or above, or any longer
                // run, needs a count byte.
                if (run == 1 && v < 0xC0) {
                    coded.push_back(v);
                } else {
                    coded.push_back(uint8_t(0xC0 | run));
                    coded.push_back(v);
                }
                // The last run may reach past the decoded size; its surplus stays in the coded
                // data but is never placed, so the reader also sees data after the image.
                for (size_t k = 0; k < run && i < decoded.size(); ++k)
                    decoded[i++] = v;
            }
            PcxSpec s;
            s.bitsPerPlane = kind.bits;
            s.planes = kind.planes;
            s.width = width;
            s.height = height;
            s.bytesPerLine = bpl;
            s.data = coded;
            TPcxGraphic g;
            ReadPcx(BuildPcx(s), g);
            // The expected byte of plane k in row y comes from the stream while it lies within the
            // line, and is 0 past it, which is what a short line leaves.
            auto plane = [&](int y, int k, int byte) -> int {
                return byte < bpl ? decoded[size_t((y * kind.planes + k) * bpl + byte)] : 0;
            };
            int mismatches = 0;
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x) {
                    uint32_t want = 0, got = 0;
                    // Three planes hold one byte per pixel each, in the order red, green, blue.
                    if (kind.planes == 3) {
                        want = Rgb(uint8_t(plane(y, 0, x)), uint8_t(plane(y, 1, x)), uint8_t(plane(y, 2, x)));
                        got = g.GetPixelRgb(x, y);
                    } else if (kind.planes == 4) {
                        // Four planes give bit k of the index from plane k, with pixel x at bit 7
                        // - x % 8.
                        for (int k = 0; k < 4; ++k)
                            want |= uint32_t((plane(y, k, x / 8) >> (7 - x % 8)) & 1) << k;
                        got = uint32_t(g.GetPixelIndex(x, y));
                    } else {
                        // Packed depths hold 8 / bits pixels per byte, the first in the high bits;
                        // at 4 bits, x = 3 is in byte 1 with shift 8 - 4 x 2 = 0.
                        const int perByte = 8 / kind.bits;
                        const int b = plane(y, 0, x / perByte);
                        const int shift = 8 - kind.bits * (x % perByte + 1);
                        want = uint32_t((b >> shift) & ((1 << kind.bits) - 1));
                        got = uint32_t(g.GetPixelIndex(x, y));
                    }
                    // Only the first three mismatches are reported in detail; the count covers all
                    // of them.
                    if (got != want && mismatches++ < 3)
                        ADD_FAILURE() << int(kind.bits) << " x " << int(kind.planes) << ", bytes per line " << bpl
                                      << ": pixel " << x << "," << y << " " << got << " != " << want;
                }
            EXPECT_EQ(mismatches, 0);
        }
}

TEST(PcxRead, ResolutionComesFromTheHeaderAlsoWhenZero)
{
    // A zero resolution on either axis must stay zero and not be replaced by another value.
    for (const auto &dpi : {std::pair<uint16_t, uint16_t>{300, 200}, {0, 0}, {72, 0}}) {
        PcxSpec s;
        s.xdpi = dpi.first;
        s.ydpi = dpi.second;
        // 8 literal bytes fill the default 4 x 2 image.
        s.data.assign(8, 1);
        TPcxGraphic g;
        ReadPcx(BuildPcx(s), g);
        EXPECT_EQ(g.XDotsPerInch(), dpi.first);
        EXPECT_EQ(g.YDotsPerInch(), dpi.second);
    }
}

TEST(PcxRead, ReadsFromTheStreamsPosition)
{
    PcxSpec s;
    s.data = {1, 2, 3, 4, 5, 6, 7, 8};
    // Five filler bytes come before the file, so reading must start at the stream position rather
    // than at 0.
    std::vector<uint8_t> bytes(5, 0xEE);
    const std::vector<uint8_t> pcx = BuildPcx(s);
    bytes.insert(bytes.end(), pcx.begin(), pcx.end());
    TMemoryStream in{std::move(bytes)};
    in.SetPosition(5);
    TPcxGraphic g;
    g.LoadImageFromStream(in, 1);
    // Row 1's bytes show that the data was found relative to the start position.
    EXPECT_EQ(Row(g, 1, 4), (std::vector<uint8_t>{5, 6, 7, 8}));
    EXPECT_EQ(g.XDotsPerInch(), 300);
}

TEST(PcxRead, HugeHeadersInTinyFilesFailOrFillWithinTheMemoryLimit)
{
    const size_t limit = ImageMemoryLimit();
    // 8 MB applies to these cases, and the saved limit is restored at the end.
    SetImageMemoryLimit(size_t(8) << 20);
    // Each file is a header claiming the given size plus 72 zero bytes, 200 bytes in all. At 1 bit
    // and 4000 x 4000, a row is 500 bytes and the image 2,000,000 bytes, within the limit; once
    // the data runs out, every byte reads as 255.
    const struct {
        uint8_t bits, planes;
        int width, height;
        bool reads;
    } cases[] = {
        {8, 3, 65535, 65535, false}, // 12 GB
        {8, 1, 65535, 65535, false}, // no room for a trailer in 200 bytes
        {1, 1, 65535, 65535, false}, // 512 MB
        {1, 1, 4000, 4000, true},    // 2 MB of bytes 255
    };
    for (const auto &c : cases) {
        PcxSpec s;
        s.bitsPerPlane = c.bits;
        s.planes = c.planes;
        s.width = c.width;
        s.height = c.height;
        s.trailer = false;
        s.data.assign(72, 0x00);
        TPcxGraphic g;
        if (!c.reads) {
            // The refusal may be any Exception; continue skips the pixel checks.
            EXPECT_THROW(ReadPcx(BuildPcx(s), g), Exception) << c.width << " x " << c.height << " x " << int(c.bits);
            continue;
        }
        ReadPcx(BuildPcx(s), g);
        // The first 72 bytes are literal zeros, so pixel (0, 0) is 0 and the last pixel, read from
        // the 255 fill, is 1.
        EXPECT_EQ(g.GetPixelIndex(0, 0), 0);
        EXPECT_EQ(g.GetPixelIndex(c.width - 1, c.height - 1), 1);
        // The last row's byte 499 (4000 / 8 - 1) is all ones from the 255 fill.
        EXPECT_EQ(g.ScanLine(c.height - 1)[c.width / 8 - 1], 0xFF);
    }
    SetImageMemoryLimit(limit);
}

// ---- DCX

namespace {

// A default 4 x 2 8-bit page with every pixel equal to value and a grey trailer, so its index and
// colour both show value.
std::vector<uint8_t> PagePcx(uint8_t value)
{
    PcxSpec s;
    s.data.assign(8, value);
    return BuildPcx(s);
}

// Appends x least significant byte first.
void Put32(std::vector<uint8_t> &v, uint32_t x)
{
    for (int i = 0; i < 4; ++i)
        v.push_back(uint8_t(x >> (8 * i)));
}

// A DCX of the given pages; offsets, when given, replace the table entries
// (without the closing 0, which is always written).
std::vector<uint8_t> BuildDcx(const std::vector<std::vector<uint8_t>> &pages, std::vector<uint32_t> offsets = {})
{
    std::vector<uint8_t> f;
    // The fixed leading number of the file; the wrong-magic case flips one bit of it.
    Put32(f, 987654321);
    // The first page starts after the magic and a table with one entry per page plus the closing
    // 0; two pages give 4 + 4 x 3 = 16.
    uint32_t at = uint32_t(4 + 4 * (pages.size() + 1));
    if (offsets.empty())
        for (const auto &p : pages) {
            offsets.push_back(at);
            at += uint32_t(p.size());
        }
    for (uint32_t o : offsets)
        Put32(f, o);
    Put32(f, 0);
    for (const auto &p : pages)
        f.insert(f.end(), p.begin(), p.end());
    return f;
}

} // namespace

TEST(DcxRead, CountsPagesAndReadsEachToItsEnd)
{
    const std::vector<uint8_t> dcx = BuildDcx({PagePcx(1), PagePcx(2), PagePcx(3)});
    TMemoryStream in{std::vector<uint8_t>(dcx)};
    TDcxGraphic counter;
    // The count comes from the table entries before the closing 0.
    EXPECT_EQ(counter.GetImageCount(in), 3);
    for (uint8_t page = 1; page <= 3; ++page) {
        // Each page's palette is the last 769 bytes of its span: page 2 ends
        // where page 3 begins, the last page at the end of the stream.
        in.SetPosition(0);
        // A fresh graphic reads each page from position 0 of the same stream.
        TDcxGraphic g;
        g.LoadImageFromStream(in, page);
        EXPECT_EQ(g.GetPixelIndex(0, 0), page);
        // Colour (p, p, p) shows that each page's palette came from its own trailer, not from the
        // next page's.
        EXPECT_EQ(g.GetPixelRgb(0, 0), Rgb(page, page, page));
        EXPECT_EQ(g.XDotsPerInch(), 300);
    }
}

TEST(DcxRead, MultiImageLoadReadsEveryPageFromTheStreamsPosition)
{
    std::vector<uint8_t> bytes(3, 0xAA);
    const std::vector<uint8_t> dcx = BuildDcx({PagePcx(4), PagePcx(5)});
    bytes.insert(bytes.end(), dcx.begin(), dcx.end());
    TMemoryStream in{std::move(bytes)};
    // Three filler bytes come first; the table's offsets are relative to where the DCX starts,
    // position 3.
    in.SetPosition(3);
    TDcxGraphic g;
    g.LoadAllImages = true;
    g.LoadFromStream(in);
    // Both pages are loaded as frames, numbered from 1.
    ASSERT_EQ(g.FrameCount(), 2);
    EXPECT_EQ(g.GetFrame(1).GetPixelIndex(0, 0), 4);
    EXPECT_EQ(g.GetFrame(2).GetPixelIndex(0, 0), 5);
}

TEST(DcxRead, RefusesEveryStructuralFaultWithOneMessage)
{
    const std::vector<uint8_t> page = PagePcx(1);
    const uint32_t first = 4 + 4 * 3; // two entries and the 0
    // This is the length of a two-page file; offsets beyond it point past the end.
    const uint32_t size = uint32_t(first + 2 * page.size());
    std::vector<uint8_t> badMagic = BuildDcx({page});
    badMagic[0] ^= 1;
    // The magic and one entry of 8, with no closing 0 and only a single byte after it.
    std::vector<uint8_t> noEnd;
    Put32(noEnd, 987654321);
    Put32(noEnd, 8);
    noEnd.push_back(0);
    // The first entry is 0 and the second is valid; asking for page 2 must still be refused.
    std::vector<uint8_t> zeroFirst = BuildDcx({page, page}, {0, first});
    const struct {
        const char *what;
        std::vector<uint8_t> bytes;
        int page;
    } cases[] = {
        {"page 0", BuildDcx({page, page}), 0},
        {"page past the last", BuildDcx({page, page}), 3},
        {"wrong magic", badMagic, 1},
        {"table without its closing 0", noEnd, 1},
        {"count of a table without its closing 0", noEnd, -1},
        {"zero offset before the page", zeroFirst, 2},
        {"decreasing offsets", BuildDcx({page, page}, {first + uint32_t(page.size()), first}), 1},
        {"equal offsets", BuildDcx({page, page}, {first, first}), 1},
        {"offset into the table", BuildDcx({page, page}, {4, first}), 1},
        {"offset past the end", BuildDcx({page, page}, {first, size + 10}), 2},
        {"page end past the end", BuildDcx({page, page}, {first, size + 10}), 1},
        {"huge span", BuildDcx({page, page}, {first, 0xFFFFFFF0u}), 1},
    };
    // Each fault, bad page numbers included, throws EDcxError with the same text; a page of -1
    // calls the count instead of a load.
    for (const auto &c : cases) {
        TMemoryStream in{std::vector<uint8_t>(c.bytes)};
        TDcxGraphic g;
        EXPECT_TRUE(Throws<EDcxError>(
            [&] {
                if (c.page < 0)
                    g.GetImageCount(in);
                else
                    g.LoadImageFromStream(in, c.page);
            },
            "The DCX file header is not valid"))
            << c.what;
    }
    // Two bytes cannot hold the 4-byte magic, so this fails as a read error, not as a DCX header
    // error.
    TMemoryStream shortMagic{std::vector<uint8_t>{0xB1, 0x68}};
    TDcxGraphic g;
    EXPECT_THROW(g.GetImageCount(shortMagic), EReadError);
}

TEST(PcxRegistry, StartupRegistersPcxDcxAndTargaByExtension)
{
    // Lookups accept a full file name or a bare extension, in any case.
    RegisterStartupFormats();
    EXPECT_EQ(GraphicClassForFile("scan.pcx"), GraphicClassOf<TPcxGraphic>());
    EXPECT_EQ(GraphicClassForFile("scan.PCC"), GraphicClassOf<TPcxGraphic>());
    EXPECT_EQ(GraphicClassForFile("fax.dcx"), GraphicClassOf<TDcxGraphic>());
    EXPECT_EQ(GraphicClassForFile("TGA"), GraphicClassOf<TTgaGraphic>());
    EXPECT_EQ(GraphicClassForFile("x.vst"), GraphicClassOf<TTgaGraphic>());
    EXPECT_EQ(GraphicClassForFile("x.Afi"), GraphicClassOf<TTgaGraphic>());
    // Empties the registry for later tests.
    UnregisterFormats();
}
