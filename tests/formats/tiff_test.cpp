// TTiffGraphic on files written by ImageMagick and libtiff's tools
// (tests/data/tiff, see tests/data/README.md) and on small directories
// written here with libtiff where a case needs fields no tool writes.
#include "formats/tiff/tiffgraphic.h"
#include "tests/formats/codec_test_support.h"
#include "tests/support/testname.h"
#include "tests/support/throws.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <tiffio.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

// Decodes one page of a fixture file. The index counts pages from 1.
void LoadFile(TTiffGraphic &g, const char *file, int index = 1)
{
    TFileStream in(CodecData("tiff", file), TFileStream::fmOpenRead);
    g.LoadImageFromStream(in, index);
}

// One file for the parameterised check: the format and compression it should load as, the picture
// it is compared with, and the largest channel difference allowed.
struct Fixture {
    const char *file;
    TImageFormat format;
    TTiffCompression compression;
    const char *reference; // what ImageMagick reads, or the source picture
    int tolerance;
    bool negative; // fax pages marked black-is-zero read as white-is-zero
};

class TiffFixture : public ::testing::TestWithParam<Fixture> {};

} // namespace

// LargestDifference is negative when the sizes differ; otherwise it is the greatest difference
// between the two images. Lossy JPEG strips are allowed 6 and the CMYK and 16-bit grey conversions
// 1.
TEST_P(TiffFixture, ReadsThePixelsOtherProgramsWrote)
{
    const Fixture &c = GetParam();
    TTiffGraphic g;
    LoadFile(g, c.file);
    EXPECT_EQ(c.format, g.ImageFormat());
    EXPECT_EQ(c.compression, g.Compression());
    const int difference = LargestDifference(g, QImage(CodecData("tiff", c.reference)), c.negative);
    EXPECT_GE(difference, 0) << "size differs from " << c.reference;
    EXPECT_LE(difference, c.tolerance) << c.reference;
}

INSTANTIATE_TEST_SUITE_P(
    Files, TiffFixture,
    ::testing::Values(Fixture{"rgb_none.tif", ifRgb24, tcNone, "../bmp/src.ppm", 0, false},
                      Fixture{"rgb_packbits.tif", ifRgb24, tcPackbits, "../bmp/src.ppm", 0, false},
                      Fixture{"rgb_zip.tif", ifRgb24, tcZLib, "../bmp/src.ppm", 0, false},
                      Fixture{"rgb_tiled.tif", ifRgb24, tcNone, "../bmp/src.ppm", 0, false},
                      Fixture{"rgba.tif", ifRgb24, tcNone, "../bmp/src.ppm", 0, false},
                      Fixture{"rgb16.tif", ifRgb24, tcNone, "../bmp/src.ppm", 0, false},
                      Fixture{"rgb_jpeg.tif", ifRgb24, tcJpeg, "rgb_jpeg.ppm", 6, false},
                      Fixture{"cmyk.tif", ifRgb24, tcNone, "cmyk.ppm", 1, false},
                      Fixture{"gray16.tif", ifRgb24, tcNone, "gray16.ppm", 1, false}, // high byte against rounding
                      Fixture{"gray8.tif", ifGray256, tcNone, "gray8.ppm", 0, false},
                      Fixture{"gray8_miniswhite.tif", ifGray256, tcNone, "gray8_miniswhite.ppm", 0, false},
                      Fixture{"gray8_miniswhite_jpeg.tif", ifGray256, tcJpeg, "gray8_miniswhite_jpeg.ppm", 0, false},
                      Fixture{"gray4.tif", ifGray16, tcNone, "gray4.ppm", 0, false},
                      Fixture{"palette8.tif", ifColor256, tcNone, "palette8.ppm", 0, false},
                      Fixture{"palette8_zip.tif", ifColor256, tcZLib, "palette8.ppm", 0, false},
                      Fixture{"palette4.tif", ifColor16, tcNone, "palette4.ppm", 0, false},
                      Fixture{"bw_none.tif", ifBlackWhite, tcNone, "bw_none.ppm", 0, false},
                      Fixture{"bw_packbits.tif", ifBlackWhite, tcPackbits, "bw_none.ppm", 0, false},
                      Fixture{"bw_g3.tif", ifBlackWhite, tcCcitt3_1D, "bw_none.ppm", 0, true},
                      Fixture{"bw_g3_2d.tif", ifBlackWhite, tcCcitt3_2D, "bw_none.ppm", 0, true},
                      Fixture{"bw_g4.tif", ifBlackWhite, tcCcitt4, "bw_none.ppm", 0, true},
                      Fixture{"fax2tiff_g3.tif", ifBlackWhite, tcCcitt3_1D, "fax2tiff_g3.pbm", 0, false}),
    [](const auto &info) { return TestNameOf(info.param.file); });

// Palette entry 0 must be black and entry 1 white, with the margin reading as white. The fax
// resolution of 204 x 196 dots per inch must come through.
TEST(TiffGraphic, FaxPagesShowWhitePaperWhiteWithTheBlackWhitePalette)
{
    // fax2tiff writes white-is-zero; the page is inverted so index 1 is white.
    TTiffGraphic g;
    LoadFile(g, "fax2tiff_g3.tif");
    const TMaxLogPalette &p = g.LogPalette();
    ASSERT_EQ(2, p.palNumEntries);
    EXPECT_EQ(0, p.palPalEntry[0].peRed);
    EXPECT_EQ(255, p.palPalEntry[1].peRed);
    EXPECT_EQ(0xFFFFFFu & 0xFFFFFF, g.GetPixelRgb(0, 0)); // the margin is paper
    EXPECT_EQ(204, g.XDotsPerInch());
    EXPECT_EQ(196, g.YDotsPerInch());
}

// The page count comes first. Each page is then loaded on the same graphic, after rewinding the
// stream to 0 each time.
TEST(TiffGraphic, CountsAndReadsEachPageOfAMultiPageFile)
{
    TFileStream in(CodecData("tiff", "three_pages.tif"), TFileStream::fmOpenRead);
    TTiffGraphic g;
    EXPECT_EQ(3, g.GetImageCount(in));
    const int widths[] = {13, 40, 24}, heights[] = {7, 30, 10};
    for (int page = 1; page <= 3; ++page) {
        in.SetPosition(0);
        g.LoadImageFromStream(in, page);
        EXPECT_EQ(widths[page - 1], g.Width());
        EXPECT_EQ(heights[page - 1], g.Height());
    }
    in.SetPosition(0);
    g.LoadImageFromStream(in, 2);
    EXPECT_EQ(0, LargestDifference(g, QImage(CodecData("tiff", "page2.pbm"))));

    // The same file after other data: offsets count from the TIFF's own start.
    TMemoryStream whole;
    // "leading bytes" is exactly 13 characters long, so the TIFF starts at position 13.
    whole.WriteBuffer("leading bytes", 13);
    in.SetPosition(0);
    whole.CopyFrom(in, in.Size());
    whole.SetPosition(13);
    EXPECT_EQ(3, g.GetImageCount(whole));
    whole.SetPosition(13);
    g.LoadImageFromStream(whole, 2);
    EXPECT_EQ(0, LargestDifference(g, QImage(CodecData("tiff", "page2.pbm"))));
}

// Each file must raise the listed exception type with the listed message. LZW is refused with
// EVantrelError, other cases with ETiffError, and a PNG file already fails at TIFFOpen.
TEST(TiffGraphic, RefusesWhatItCannotShowWithItsMessages)
{
    struct Case {
        const char *file;
        const std::type_info &raised;
        const char *message;
    } cases[] = {
        {"rgb_lzw.tif", typeid(EVantrelError), "LZW compression not supported"},
        {"gray2.tif", typeid(ETiffError), "ETiffError Unsupported bit count: 2"},
        {"gray_alpha.tif", typeid(ETiffError), "ETiffError Unsupported bit count: 16"},
        {"../png/rgb8.png", typeid(ETiffError), "ETiffError TIFFOpen"},
    };
    for (const Case &c : cases) {
        TTiffGraphic g;
        const auto load = [&] { LoadFile(g, c.file); };
        EXPECT_TRUE(Throws(c.raised, load, c.message)) << c.file;
    }
}

namespace {

// A one-strip 8-bit TIFF written by libtiff, with fields set by the caller.
std::vector<uint8_t> WriteTiff(const std::function<void(TIFF *)> &fields, int width, int height, int bytesPerRow)
{
    // The file lives in a temporary directory that is removed when the function returns, so its
    // bytes are read back before then.
    QTemporaryDir dir;
    const QByteArray name = dir.filePath("t.tif").toLocal8Bit();
    TIFF *tif = TIFFOpen(name.constData(), "w");
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(width));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(height));
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, uint16_t(1));
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    // All rows go into a single strip. The caller's fields are set after these common ones and can
    // override them.
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, uint32_t(height));
    fields(tif);
    std::vector<uint8_t> row(static_cast<size_t>(bytesPerRow), 0);
    for (int y = 0; y < height; ++y) {
        for (int i = 0; i < bytesPerRow; ++i)
            row[size_t(i)] = uint8_t(y * 16 + i);
        TIFFWriteScanline(tif, row.data(), uint32_t(y), 0);
    }
    // The file is read only after TIFFClose has written the directory.
    TIFFClose(tif);
    QFile f(QString::fromLocal8Bit(name));
    f.open(QIODevice::ReadOnly);
    const QByteArray bytes = f.readAll();
    return {bytes.begin(), bytes.end()};
}

void Grey8(TIFF *tif)
{
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, uint16_t(8));
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
}

// Overwrites the value of a SHORT field of the first directory (little-endian files).
void PatchShortField(std::vector<uint8_t> &file, uint16_t tag, uint16_t value)
{
    // Bytes 4 to 7 hold the little-endian offset of the first directory, which starts with a
    // 2-byte entry count. Each entry is 12 bytes: tag, type, count, then a 4-byte value whose
    // first two bytes hold a SHORT value.
    const uint32_t ifd = file[4] | file[5] << 8 | file[6] << 16 | uint32_t(file[7]) << 24;
    const int count = file[ifd] | file[ifd + 1] << 8;
    for (int i = 0; i < count; ++i) {
        uint8_t *e = file.data() + ifd + 2 + 12 * i;
        if ((e[0] | e[1] << 8) == tag) {
            e[8] = uint8_t(value);
            e[9] = uint8_t(value >> 8);
            return;
        }
    }
    FAIL() << "no field " << tag;
}

// The bytes are moved into a memory stream and page 1 is decoded.
void LoadBytes(TTiffGraphic &g, std::vector<uint8_t> bytes)
{
    TMemoryStream in(std::move(bytes));
    g.LoadImageFromStream(in, 1);
}

} // namespace

TEST(TiffGraphic, ChecksTheCompressionAgainstThePixelFormat)
{
    std::vector<uint8_t> fax = WriteTiff(Grey8, 8, 2, 8);
    PatchShortField(fax, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
    TTiffGraphic g;
    // A Group 4 page of 8 bits per sample: refused by the compression rule
    // (libtiff's fax decoder would not decode it either).
    const auto loadFax = [&] { LoadBytes(g, fax); };
    const ::testing::AssertionResult byTheRule =
        Throws<EVantrelError>(loadFax, "CCITT Group 4 compression not supported with 256 shades of gray images");
    EXPECT_TRUE(byTheRule || Throws<ETiffError>(loadFax, "ETiffError TIFFOpen")) << byTheRule.message();

    std::vector<uint8_t> odd = WriteTiff(Grey8, 8, 2, 8);
    // Compression 6 has no TTiffCompression value, so it must be refused with the numeric tag in
    // the message.
    PatchShortField(odd, TIFFTAG_COMPRESSION, 6); // old-style JPEG
    EXPECT_TRUE(Throws<ETiffError>([&] { LoadBytes(g, odd); }, "Unsupported compression tag, 6"));

    // The rule itself, format by format.
    struct Case {
        TImageFormat format;
        TTiffCompression compression;
        bool allowed;
    } cases[] = {
        {ifBlackWhite, tcCcitt4, true},  {ifBlackWhite, tcJpeg, false}, {ifGray256, tcJpeg, true},
        {ifGray256, tcCcitt4, false},    {ifRgb24, tcJpeg, true},       {ifRgb24, tcCcitt3_2D, false},
        {ifColor256, tcZLib, true},      {ifColor256, tcJpeg, false},   {ifGray16, tcPackbits, true},
        {ifColor16, tcCcitt3_1D, false},
    };
    // Each pairing is tried on a freshly made 2 x 2 image. An allowed compression must be kept; a
    // refused one must raise an error whose message is built from the names of the compression and
    // the format.
    for (const Case &c : cases) {
        TTiffGraphic t;
        t.NewImage(2, 2, c.format, nullptr, 0, 0);
        if (c.allowed) {
            t.SetCompression(c.compression);
            EXPECT_EQ(c.compression, t.Compression());
        } else {
            EXPECT_TRUE(Throws<EVantrelError>([&] { t.SetCompression(c.compression); },
                                              std::string(TiffCompressionName(c.compression))
                                                  + " compression not supported with "
                                                  + ImageFormatDescription(c.format) + " images"));
        }
    }
    // Spells the message out in full once, so a change to either name function cannot pass
    // unnoticed.
    EXPECT_TRUE(Throws<EVantrelError>(
        [] {
            TTiffGraphic t;
            t.NewImage(1, 1, ifGray256, nullptr, 0, 0);
            t.SetCompression(tcCcitt4);
        },
        "CCITT Group 4 compression not supported with 256 shades of gray images"));
}

TEST(TiffGraphic, ScalesSixteenBitColorMapsAndKeepsEightBitOnes)
{
    // Builds a colour map in which red is i, green is 255 - i and blue is 7, except that red at
    // entry 255 takes top. The arrays are static so they stay valid while libtiff holds the map,
    // and each call rewrites them.
    auto palette = [](uint16_t top) {
        return [top](TIFF *tif) {
            TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, uint16_t(8));
            TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_PALETTE);
            static uint16_t r[256], gr[256], b[256];
            for (int i = 0; i < 256; ++i) {
                r[i] = uint16_t(i);
                gr[i] = uint16_t(255 - i);
                b[i] = 7;
            }
            r[255] = top;
            TIFFSetField(tif, TIFFTAG_COLORMAP, r, gr, b);
        };
    };
    TTiffGraphic g;
    // With no value above 255 the map is taken as 8-bit as it stands. Pixel (1, 1) holds 16 + 1 =
    // 17, which gives red 17, green 238 and blue 7.
    EXPECT_NO_THROW(LoadBytes(g, WriteTiff(palette(255), 4, 2, 4)));
    ASSERT_EQ(ifColor256, g.ImageFormat());
    EXPECT_EQ(200, g.LogPalette().palPalEntry[200].peRed); // taken as 8-bit values
    EXPECT_EQ(55, g.LogPalette().palPalEntry[200].peGreen);
    EXPECT_EQ(Rgb(17, 238, 7), g.GetPixelRgb(1, 1)); // row 1 holds 16 + x
    // One value of 65535 makes the whole map 16-bit, and each value is scaled by 255 / 65535 with
    // integer division. So 200 and 7 both fall to 0.
    EXPECT_NO_THROW(LoadBytes(g, WriteTiff(palette(65535), 4, 2, 4)));
    EXPECT_EQ(255, g.LogPalette().palPalEntry[255].peRed); // 65535 * 255 / 65535
    EXPECT_EQ(0, g.LogPalette().palPalEntry[200].peRed);   // 200 * 255 / 65535
    EXPECT_EQ(0, g.LogPalette().palPalEntry[200].peBlue);
}

TEST(TiffGraphic, ResolutionInCentimetresBecomesDotsPerInch)
{
    TTiffGraphic g;
    EXPECT_NO_THROW(LoadBytes(g, WriteTiff(
                                     [](TIFF *tif) {
                                         Grey8(tif);
                                         TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_CENTIMETER);
                                         // 118.11 pixels per centimetre times 2.54 is 300.0. 39.37
                                         // times 2.54 is 99.9998, which must come out as 100, so
                                         // the conversion rounds rather than truncates.
                                         TIFFSetField(tif, TIFFTAG_XRESOLUTION, 118.11f);
                                         TIFFSetField(tif, TIFFTAG_YRESOLUTION, 39.37f);
                                     },
                                     3, 1, 3)));
    EXPECT_EQ(300, g.XDotsPerInch());
    EXPECT_EQ(100, g.YDotsPerInch());
}

TEST(TiffGraphic, RefusesAnRgbaRasterLargerThanTheImageMemoryLimit)
{
    // Sixteen-bit greys take the RGBA path.
    std::vector<uint8_t> grey16 = WriteTiff(
        [](TIFF *tif) {
            // 64 pixels of 16 bits make the 128 bytes per row passed below.
            TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, uint16_t(16));
            TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
        },
        64, 64, 128);
    const size_t saved = ImageMemoryLimit();
    // Room for the 24-bit image (64 x 64 x 3) and a strip, not for 64 x 64 x 4.
    SetImageMemoryLimit(14000);
    TTiffGraphic g;
    const ::testing::AssertionResult refused =
        ThrowsContaining<EOutOfResources>([&] { LoadBytes(g, grey16); }, "Not enough memory");
    // The old limit is put back before the result is checked, so other tests run with the usual
    // limit.
    SetImageMemoryLimit(saved);
    EXPECT_TRUE(refused);
}

TEST(TiffGraphic, AStripThatCannotBeDecodedFailsWithTheCallsName)
{
    std::vector<uint8_t> bytes = WriteTiff(
        [](TIFF *tif) {
            Grey8(tif);
            TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE);
        },
        64, 64, 64);
    // Spoil the compressed data (it follows the 8-byte header).
    for (size_t i = 8; i < 40 && i < bytes.size(); ++i)
        bytes[i] ^= 0x5A;
    TTiffGraphic g;
    EXPECT_TRUE(Throws<ETiffError>([&] { LoadBytes(g, bytes); }, "ETiffError TIFFReadEncodedStrip"));
}

// A 1-bit palette image with a 2-colour map must load as a 16-colour image with only 2 palette
// entries. Each bit becomes an index.
TEST(TiffGraphic, OneBitPaletteRowsBecomeIndexesOfASixteenColourImage)
{
    TTiffGraphic g;
    EXPECT_NO_THROW(LoadBytes(g, WriteTiff(
                                     [](TIFF *tif) {
                                         TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, uint16_t(1));
                                         TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_PALETTE);
                                         static uint16_t r[2] = {65535, 0}, gr[2] = {0, 0}, b[2] = {0, 65535};
                                         TIFFSetField(tif, TIFFTAG_COLORMAP, r, gr, b);
                                     },
                                     10, 2, 2)));
    // 10 pixels at one bit each take 2 bytes per row, matching the bytesPerRow of 2 passed above.
    ASSERT_EQ(ifColor16, g.ImageFormat());
    ASSERT_EQ(2, g.LogPalette().palNumEntries);
    // Row 1 of the file holds the bytes 16, 17: bits 00010000 00(010001).
    const int expected[10] = {0, 0, 0, 1, 0, 0, 0, 0, 0, 0};
    for (int x = 0; x < 10; ++x)
        EXPECT_EQ(uint32_t(expected[x]), g.GetPixelIndex(x, 1)) << x;
    // Index 1 maps to red 0, green 0, blue 65535, which scales to Rgb(0, 0, 255). Index 0 maps to
    // pure red.
    EXPECT_EQ(Rgb(0, 0, 255), g.GetPixelRgb(3, 1));
    EXPECT_EQ(Rgb(255, 0, 0), g.GetPixelRgb(0, 1));
}

namespace {

// A stream that is not held in memory (like a file), counting the bytes read.
class CountingStream : public TStream {
public:
    // Forwards every call to a memory stream, adding to read the byte count each Read returns.
    // Seeks are not counted.
    explicit CountingStream(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}
    int64_t Read(void *buffer, int64_t count) override
    {
        const int64_t n = bytes_.Read(buffer, count);
        read += n;
        return n;
    }
    int64_t Write(const void *buffer, int64_t count) override { return bytes_.Write(buffer, count); }
    int64_t Seek(int64_t offset, TSeekOrigin origin) override { return bytes_.Seek(offset, origin); }
    int64_t Size() const override { return bytes_.Size(); }
    void SetSize(int64_t size) override { bytes_.SetSize(size); }
    int64_t read = 0;

private:
    TMemoryStream bytes_;
};

// pages directories of 64 x 64 greys; page n (from 1) is filled with n % 256.
std::vector<uint8_t> ManyPages(int pages)
{
    // Each page gets its own directory through TIFFWriteDirectory. The fill value is cut to 8
    // bits, so page 256 reads 0 and page 300 reads 44, matching page % 256.
    QTemporaryDir dir;
    const QByteArray name = dir.filePath("many.tif").toLocal8Bit();
    TIFF *tif = TIFFOpen(name.constData(), "w");
    std::vector<uint8_t> row(64);
    for (int page = 1; page <= pages; ++page) {
        TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(64));
        TIFFSetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(64));
        TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, uint16_t(1));
        TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, uint32_t(64));
        Grey8(tif);
        std::fill(row.begin(), row.end(), uint8_t(page));
        for (uint32_t y = 0; y < 64; ++y)
            TIFFWriteScanline(tif, row.data(), y, 0);
        TIFFWriteDirectory(tif);
    }
    TIFFClose(tif);
    QFile f(QString::fromLocal8Bit(name));
    f.open(QIODevice::ReadOnly);
    const QByteArray bytes = f.readAll();
    return {bytes.begin(), bytes.end()};
}

} // namespace

// Reading every page of a file of many directories reads the file's bytes
// once (not once per page) and finds each page's own directory.
TEST(TiffGraphic, ReadsEveryPageOfAManyDirectoryFileFromOneReadOfIt)
{
    // With 300 pages, reading the file once per page would far exceed the bound of twice the file
    // size checked below.
    const int pages = 300;
    const std::vector<uint8_t> file = ManyPages(pages);
    const int64_t size = int64_t(file.size());

    // Every image as frames, as the viewer opens a file with all pages at once.
    {
        CountingStream in(file);
        TTiffGraphic g;
        g.LoadAllImages = true;
        g.LoadFromStream(in);
        ASSERT_EQ(pages, g.FrameCount());
        for (int page : {1, 2, 150, 299, 300})
            EXPECT_EQ(uint32_t(page % 256), g.GetFrame(page).GetPixelIndex(5, 5)) << page;
        EXPECT_LT(in.read, 2 * size);
    }
    // Counting, then each page in turn on one graphic and one stream (what
    // borvane-img info does); the pages are read out of order too.
    {
        CountingStream in(file);
        TTiffGraphic g;
        ASSERT_EQ(pages, g.GetImageCount(in));
        // Loading pages out of order checks that each page is found through its own directory, not
        // by counting on from the last page read.
        for (int page : {1, 7, 300, 2, 299, 150}) {
            in.SetPosition(0);
            g.LoadImageFromStream(in, page);
            EXPECT_EQ(uint32_t(page % 256), g.GetPixelIndex(5, 5)) << page;
        }
        EXPECT_LT(in.read, 2 * size);
    }
    // The same stream with other bytes is read again, not from the old index.
    {
        // The stream is cleared and refilled with a 3-page file. The count must then be 3, so an
        // index kept from the 300-page contents must not be reused.
        TMemoryStream in{std::vector<uint8_t>(file)};
        TTiffGraphic g;
        ASSERT_EQ(pages, g.GetImageCount(in));
        in.Clear();
        const std::vector<uint8_t> three = ManyPages(3);
        in.WriteBuffer(three.data(), int64_t(three.size()));
        in.SetPosition(0);
        EXPECT_EQ(3, g.GetImageCount(in));
        in.SetPosition(0);
        g.LoadImageFromStream(in, 3);
        EXPECT_EQ(3u, g.GetPixelIndex(5, 5));
    }
}
