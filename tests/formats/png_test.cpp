// TPngGraphic on files written by netpbm's pnmtopng and ImageMagick
// (tests/data/png, see tests/data/README.md). Where Borvane's rules differ
// from other viewers (gamma 0.5 for files without gAMA or sRGB, composition
// onto black) the expected pixels are computed here from the source picture.
#include "formats/png/pnggraphic.h"
#include "tests/formats/codec_test_support.h"
#include "tests/support/testname.h"

#include <gtest/gtest.h>

#include <QFile>

#include <algorithm>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

// libpng's 8-bit gamma correction for file gamma g and display gamma 2.2.
uint8_t Corrected(int v, double fileGamma)
{
    const double exponent = std::floor(100000 / (fileGamma * kDisplayGamma) + 0.5) / 100000; // libpng's fixed point
    return uint8_t(std::floor(255 * std::pow(v / 255.0, exponent) + 0.5));
}

std::vector<uint8_t> Bytes(const char *folder, const char *file)
{
    QFile f(CodecData(folder, file));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray b = f.readAll();
    return {b.begin(), b.end()};
}

std::string Load(TPngGraphic &g, std::vector<uint8_t> bytes)
{
    TMemoryStream in(std::move(bytes));
    try {
        g.LoadImageFromStream(in, 1);
    } catch (const std::exception &e) {
        return e.what();
    }
    return "";
}

// Expected colour of pixel (x, y) from the reference picture's colour there.
using Rule = std::function<uint32_t(int x, int y, QRgb reference)>;

uint32_t Same(int, int, QRgb c) { return Rgb(qRed(c), qGreen(c), qBlue(c)); }
uint32_t HalfGamma(int, int, QRgb c)
{
    return Rgb(Corrected(qRed(c), 0.5), Corrected(qGreen(c), 0.5), Corrected(qBlue(c), 0.5));
}
// Opaque in the left seven columns, transparent (composed onto black) right of them.
uint32_t LeftOpaque(int x, int y, QRgb c) { return x < 7 ? HalfGamma(x, y, c) : 0; }

struct Case {
    const char *file;
    TImageFormat format;
    const char *reference;
    Rule rule;
    int tolerance;
};

class PngFixture : public ::testing::TestWithParam<Case> {};

} // namespace

TEST_P(PngFixture, ReadsEveryColourTypeAndDepthByBorvanesRules)
{
    const Case &c = GetParam();
    TPngGraphic g;
    ASSERT_EQ("", Load(g, Bytes("png", c.file)));
    EXPECT_EQ(c.format, g.ImageFormat());
    const QImage reference(CodecData("png", c.reference));
    ASSERT_EQ(reference.width(), g.Width());
    ASSERT_EQ(reference.height(), g.Height());
    int worst = 0;
    for (int y = 0; y < g.Height(); ++y)
        for (int x = 0; x < g.Width(); ++x) {
            const uint32_t want = c.rule(x, y, reference.pixel(x, y)), got = g.GetPixelRgb(x, y);
            for (int shift : {0, 8, 16})
                worst = std::max(worst, std::abs(int(want >> shift & 255) - int(got >> shift & 255)));
        }
    EXPECT_LE(worst, c.tolerance);
}

INSTANTIATE_TEST_SUITE_P(Files, PngFixture,
                         ::testing::Values(Case{"gray1.png", ifBlackWhite, "gray1.ppm", Same, 0},
                                           Case{"palette1.png", ifBlackWhite, "palette1.ppm", Same, 0},
                                           Case{"palette2.png", ifColor16, "palette2.ppm", Same, 0},
                                           Case{"palette4.png", ifColor16, "palette4.ppm", HalfGamma, 0},
                                           Case{"palette8.png", ifColor256, "palette8.ppm", HalfGamma, 0},
                                           Case{"gray8.png", ifGray256, "gray8.pgm", HalfGamma, 0},
                                           Case{"gray16.png", ifGray256, "gray8.pgm", HalfGamma, 1},
                                           Case{"gray_alpha8.png", ifGray256, "gray8.pgm", LeftOpaque, 0},
                                           Case{"rgb8.png", ifRgb24, "../bmp/src.ppm", HalfGamma, 0},
                                           Case{"rgb8_interlaced.png", ifRgb24, "../bmp/src.ppm", HalfGamma, 0},
                                           Case{"rgb16.png", ifRgb24, "../bmp/src.ppm", HalfGamma, 1},
                                           Case{"rgba8.png", ifRgb24, "../bmp/src.ppm", LeftOpaque, 0},
                                           Case{"rgba16.png", ifRgb24, "../bmp/src.ppm", LeftOpaque, 1},
                                           Case{"rgb8_srgb.png", ifRgb24, "../bmp/src.ppm", Same, 0},
                                           Case{"rgb8_gama.png", ifRgb24, "../bmp/src.ppm", Same, 0}),
                         [](const auto &info) { return TestNameOf(info.param.file); });

TEST(PngGraphic, TwoBitGreysLandOnFourOfTheSixteenLevels)
{
    const QImage source(CodecData("png", "gray8.pgm"));
    for (const char *file : {"gray2.png", "gray2_interlaced.png"}) {
        TPngGraphic g;
        ASSERT_EQ("", Load(g, Bytes("png", file)));
        ASSERT_EQ(ifGray16, g.ImageFormat());
        for (int y = 0; y < g.Height(); ++y)
            for (int x = 0; x < g.Width(); ++x) {
                // netpbm's pamdepth 3: (v * 3 + 127) / 255
                const int level = (qGray(source.pixel(x, y)) * 3 + 127) / 255;
                EXPECT_EQ(uint32_t(level * 5), g.GetPixelIndex(x, y)) << file << " " << x << "," << y;
                EXPECT_EQ(Rgb(level * 85, level * 85, level * 85), g.GetPixelRgb(x, y));
            }
    }
}

TEST(PngGraphic, KeepsTheFileGammaAndItsResolution)
{
    TPngGraphic g;
    ASSERT_EQ("", Load(g, Bytes("png", "rgb8_gama.png")));
    EXPECT_NEAR(0.45455, g.Gamma, 1e-5);
    ASSERT_EQ("", Load(g, Bytes("png", "rgb8_srgb.png")));
    EXPECT_NEAR(0.45455, g.Gamma, 1e-5); // sRGB: no correction, Gamma left alone
    ASSERT_EQ("", Load(g, Bytes("png", "rgb8.png")));
    EXPECT_EQ(0.5, g.Gamma);
    EXPECT_EQ(ScreenLogicalDpiX(), g.XDotsPerInch());
    ASSERT_EQ("", Load(g, Bytes("png", "rgb8_phys.png")));
    EXPECT_EQ(300, g.XDotsPerInch());
    EXPECT_EQ(300, g.YDotsPerInch());
}

TEST(PngGraphic, ComposesTransparencyOntoTheFileOrOwnBackground)
{
    TPngGraphic g;
    ASSERT_EQ("", Load(g, Bytes("png", "rgba8_bkgd.png")));
    // bKGD (255, 0, 128) in file gamma, shown for display gamma 2.2.
    EXPECT_EQ(Rgb(255, 0, Corrected(128, 0.5)), g.GetPixelRgb(12, 3));

    TPngGraphic own;
    own.BackgroundColor = Rgb(0, 255, 0);
    ASSERT_EQ("", Load(own, Bytes("png", "rgba8.png")));
    EXPECT_EQ(Rgb(0, 255, 0), own.GetPixelRgb(12, 3));
    own.UseOwnBackground = true;
    ASSERT_EQ("", Load(own, Bytes("png", "rgba8_bkgd.png")));
    EXPECT_EQ(Rgb(0, 255, 0), own.GetPixelRgb(12, 3));

    // The palette entry tRNS makes transparent becomes the (black) background.
    const QImage raw(CodecData("png", "palette8_trns.ppm"));
    TPngGraphic trns;
    ASSERT_EQ("", Load(trns, Bytes("png", "palette8_trns.png")));
    ASSERT_EQ(ifColor256, trns.ImageFormat());
    EXPECT_EQ(0u, trns.GetPixelRgb(0, 0));
    for (int x = 0; x < trns.Width(); ++x) {
        if (raw.pixel(x, 6) != raw.pixel(0, 0)) {
            EXPECT_EQ(HalfGamma(x, 6, raw.pixel(x, 6)), trns.GetPixelRgb(x, 6));
        }
    }
}

TEST(PngGraphic, ReportsBadFilesWithItsOwnOrLibpngsText)
{
    TPngGraphic g;
    EXPECT_EQ("PNG file is not valid or corrupted", Load(g, Bytes("png", "not_png.png")));
    EXPECT_EQ("PNG file is not valid or corrupted", Load(g, {}));

    std::vector<uint8_t> crc = Bytes("png", "rgb8.png");
    crc[crc.size() - 20] ^= 1; // the zlib check value at the end of IDAT
    EXPECT_EQ("IDAT: incorrect data check", Load(g, crc));

    std::vector<uint8_t> cut = Bytes("png", "rgb8.png");
    cut.resize(60);
    EXPECT_EQ("Read Error", Load(g, cut));
    // A chunk claiming far more bytes than the file holds ends at the end of
    // the file instead of being read and checked at length.
    std::vector<uint8_t> longChunk = Bytes("png", "rgb8.png");
    longChunk.resize(33);
    const uint8_t claim[] = {0x7F, 0xFF, 0xFF, 0xF0, 'z', 'z', 'Z', 'z', 1, 2, 3};
    longChunk.insert(longChunk.end(), std::begin(claim), std::end(claim));
    EXPECT_EQ("Read Error", Load(g, longChunk));

    g.NewImage(3, 3, ifGray16, nullptr, 0, 0);
    std::vector<uint8_t> header = Bytes("png", "rgb8.png");
    header[16 + 8] = 3; // IHDR bit depth 3: libpng refuses it before Borvane looks
    EXPECT_FALSE(Load(g, header).empty());
    EXPECT_EQ(3, g.Width()); // the previous image stays
}

TEST(PngGraphic, WarningsGoToTheHookAndTheReadGoesOn)
{
    std::vector<std::string> warnings;
    SetPngWarningHook([&](const std::string &m) { warnings.push_back(m); });
    std::vector<uint8_t> bytes = Bytes("png", "rgb8_phys.png");
    // Spoil the pHYs chunk's data: an ancillary chunk with a bad CRC is
    // dropped with a warning.
    for (size_t i = 8; i + 8 < bytes.size(); ++i)
        if (std::memcmp(bytes.data() + i, "pHYs", 4) == 0) {
            bytes[i + 4] ^= 0xFF;
            break;
        }
    TPngGraphic g;
    EXPECT_EQ("", Load(g, bytes));
    SetPngWarningHook(nullptr);
    ASSERT_EQ(1u, warnings.size());
    EXPECT_NE(std::string::npos, warnings[0].find("CRC error")) << warnings[0];
    EXPECT_EQ(ScreenLogicalDpiX(), g.XDotsPerInch());
}

namespace {

// A memory stream that records the largest single read asked of it.
class ReadWatch : public TMemoryStream {
public:
    using TMemoryStream::TMemoryStream;
    int64_t Read(void *buffer, int64_t count) override
    {
        largest = std::max(largest, count);
        return TMemoryStream::Read(buffer, count);
    }
    int64_t largest = 0;
};

// The CRC-32 of PNG chunks (ISO 3309), over one run of bytes, folded into crc.
uint32_t Crc32(uint32_t crc, const void *data, size_t size)
{
    crc = ~crc;
    for (size_t i = 0; i < size; ++i) {
        crc ^= static_cast<const uint8_t *>(data)[i];
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    return ~crc;
}

// rgb8.png with a chunk of the given type inserted after IHDR: its header
// claims length bytes, and data (with a CRC that matches a chunk of that data
// alone) follows.
std::vector<uint8_t> WithChunk(const char *type, uint32_t length, const std::string &data)
{
    std::vector<uint8_t> file = Bytes("png", "rgb8.png");
    std::vector<uint8_t> chunk = {uint8_t(length >> 24), uint8_t(length >> 16), uint8_t(length >> 8), uint8_t(length)};
    chunk.insert(chunk.end(), type, type + 4);
    chunk.insert(chunk.end(), data.begin(), data.end());
    const uint32_t crc = Crc32(Crc32(0, type, 4), data.data(), data.size());
    for (int shift : {24, 16, 8, 0})
        chunk.push_back(uint8_t(crc >> shift));
    file.insert(file.begin() + 33, chunk.begin(), chunk.end());
    return file;
}

} // namespace

// A chunk libpng would allocate at the length its header claims (2 GB in a
// file of a hundred bytes) is refused at the file's end without libpng ever
// asking for a buffer of that length; honest chunks of those kinds are
// skipped and the picture reads as without them.
TEST(PngGraphic, RefusesChunksClaimingMoreThanTheFileHoldsWithoutAllocatingThem)
{
    for (const char *type : {"tEXt", "zTXt", "iTXt", "sPLT", "pCAL", "sCAL", "eXIf"}) {
        std::vector<uint8_t> hostile = Bytes("png", "rgb8.png");
        hostile.resize(33);
        const uint8_t header[] = {0x7F, 0xFF, 0xFF, 0xF0};
        hostile.insert(hostile.end(), std::begin(header), std::end(header));
        hostile.insert(hostile.end(), type, type + 4);
        hostile.insert(hostile.end(), {'a', 'b', 'c', 'd'});
        ReadWatch in(std::move(hostile));
        TPngGraphic g;
        std::string message;
        try {
            g.LoadImageFromStream(in, 1);
        } catch (const std::exception &e) {
            message = e.what();
        }
        EXPECT_EQ("Read Error", message) << type;
        EXPECT_LE(in.largest, 64 * 1024) << type;
    }

    TPngGraphic plain;
    ASSERT_EQ("", Load(plain, Bytes("png", "rgb8.png")));
    const std::string text("Title\0A page", 12);
    const struct {
        const char *type;
        std::string data;
    } honest[] = {{"tEXt", text}, {"iTXt", std::string("Title\0\0\0\0\0A page", 16)}, {"eXIf", "MM\0*"}};
    for (const auto &c : honest) {
        TPngGraphic g;
        EXPECT_EQ("", Load(g, WithChunk(c.type, uint32_t(c.data.size()), c.data))) << c.type;
        ASSERT_EQ(plain.Width(), g.Width());
        for (int y = 0; y < g.Height(); ++y)
            for (int x = 0; x < g.Width(); ++x)
                ASSERT_EQ(plain.GetPixelRgb(x, y), g.GetPixelRgb(x, y)) << c.type;
    }
}
