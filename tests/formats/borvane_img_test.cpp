// The borvane-img program on fixture files.
#include "formats/bitmapgraphic.h"
#include "formats/formats.h"
#include "image/registry.h"
#include "tests/support/borvaneimg.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

// BORVANE_TEST_DATA is a string literal, and the "/bmp/" suffix is joined to it at compile time.
const QString kData = QStringLiteral(BORVANE_TEST_DATA "/bmp/");

} // namespace

TEST(BorvaneImg, InfoPrintsEachImageAndTheCount)
{
    // BorvaneImg runs the tool with these arguments and returns its exit code together with its
    // standard output and error text.
    const ToolRun r = BorvaneImg({"info", kData + "nb_win_4.bmp"});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    // Only containment is checked, so other lines may surround this one; the image-count line,
    // however, must close the output.
    EXPECT_TRUE(r.out.contains("image 1: TBitmapGraphic 13 x 7, 16 color (4 bits), 0 x 0 dpi")) << r.out.toStdString();
    EXPECT_TRUE(r.out.endsWith("images: 1\n")) << r.out.toStdString();
}

TEST(BorvaneImg, ConvertWritesThePageBmp)
{
    QTemporaryDir dir;
    // Every input in the loop is converted to this same output path, overwriting the previous
    // result.
    const QString out = dir.filePath("page.bmp");
    // A format without a registered class (PPM) goes through Qt's readers.
    for (const QString &in : {kData + "im_bmp3_8_rle.bmp", kData + "im_v5_32.bmp", kData + "src.ppm"}) {
        // The inputs cover an 8-bit run-length BMP, a 32-bit BMP with a later header, and a PPM,
        // which has no registered class.
        const ToolRun r = BorvaneImg({"convert", in, out});
        ASSERT_EQ(r.exitCode, 0) << in.toStdString() << r.err.toStdString();
        TBitmapGraphic expected;
        // For the PPM, the expected pixels come from a BMP fixture that holds the same picture.
        if (in.endsWith(".bmp"))
            expected.LoadFromFile(in);
        else
            expected.LoadFromFile(kData + "im_bmp3_24.bmp"); // the same pixels
        TMemoryStream written;
        // Holding the raw bytes in memory allows both decoding them and inspecting the stored
        // header size below.
        written.LoadFromFile(out);
        TBitmapGraphic back;
        back.LoadImageFromStream(written, 1);
        // The sizes are asserted first so that memcmp never reads past either buffer.
        ASSERT_EQ(back.ImageSize(), expected.ImageSize()) << in.toStdString();
        EXPECT_EQ(std::memcmp(back.Bits(), expected.Bits(), back.ImageSize()), 0) << in.toStdString();
        // the stored layout: a Windows 3.x header
        EXPECT_EQ(written.Memory()[14], 40);
    }
}

TEST(BorvaneImg, RefusesMissingImagesAndOtherOutputs)
{
    QTemporaryDir dir;
    // Failures to read input, such as a second image of a one-image file or a missing file, expect
    // code 1; a non-BMP output and missing arguments expect code 2.
    const struct {
        QStringList args;
        int exitCode;
    } cases[] = {
        {{"convert", kData + "nb_win_1.bmp", dir.filePath("x.bmp"), "--image", "2"}, 1},
        {{"convert", kData + "nb_win_1.bmp", dir.filePath("x.png")}, 2},
        {{"convert", kData + "missing.bmp", dir.filePath("x.bmp")}, 1},
        {{"convert", kData + "nb_win_1.bmp"}, 2},
        {{"info"}, 2},
    };
    for (const auto &c : cases)
        EXPECT_EQ(BorvaneImg(c.args).exitCode, c.exitCode) << c.args.join(' ').toStdString();
    // None of the failed runs may leave an output file behind, even where the output path was
    // x.bmp.
    EXPECT_FALSE(QFile::exists(dir.filePath("x.bmp")));
}

TEST(BorvaneImg, ReadsMetafilesWithTextWithoutADisplay)
{
    // Metafile text needs a font database; the tool must find one without an
    // X server, as it runs from cron and scripts.
    QTemporaryDir dir;
    // Each metafile is converted by a separate process of the tool, so the font lookup it does on
    // its own is what gets exercised.
    for (const char *name : {"libreoffice.emf", "libreoffice.wmf"}) {
        const QString in = QStringLiteral(BORVANE_TEST_DATA "/metafile/") + QLatin1String(name);
        const ToolRun r = BorvaneImg({"convert", in, dir.filePath("page.bmp")});
        ASSERT_EQ(r.exitCode, 0) << name << r.err.toStdString();
        TBitmapGraphic back;
        back.LoadFromFile(dir.filePath("page.bmp"));
        EXPECT_EQ(back.ImageFormat(), ifRgb24) << name;
        // The width check only bounds the rendered page from below; it shows that a page was drawn
        // at all.
        EXPECT_GT(back.Width(), 300) << name;
    }
}

TEST(BorvaneImg, ConvertsPcxDcxAndTargaToTheImagesTheirClassesRead)
{
    QTemporaryDir dir;
    const QString out = dir.filePath("page.bmp");
    const QString data = QStringLiteral(BORVANE_TEST_DATA "/");
    // Each case pairs the image number to convert with the info line expected for that image; the
    // DCX case takes its second image.
    const struct {
        const char *file;
        int image;
        const char *info;
    } cases[] = {
        {"pcx/nb_4_planes.pcx", 1, "image 1: TPcxGraphic 13 x 7, 16 color (4 bits)"},
        {"pcx/im_3.dcx", 2, "image 2: TDcxGraphic 13 x 7, 256 color (8 bits)"},
        {"tga/im_24_rle_top.tga", 1, "image 1: TTgaGraphic 13 x 7, True color (24 bits)"},
    };
    for (const auto &c : cases) {
        const QString in = data + QLatin1String(c.file);
        const ToolRun info = BorvaneImg({"info", in});
        EXPECT_EQ(info.exitCode, 0) << c.file << info.err.toStdString();
        EXPECT_TRUE(info.out.contains(QLatin1String(c.info))) << info.out.toStdString();
        // --image selects the same image number whose info line was just checked.
        const ToolRun r = BorvaneImg({"convert", in, out, "--image", QString::number(c.image)});
        ASSERT_EQ(r.exitCode, 0) << c.file << r.err.toStdString();
        TBitmapGraphic back;
        back.LoadFromFile(out);
        ASSERT_GT(back.Width(), 0) << c.file;
        // The pixels the file's own class reads.
        RegisterStartupFormats();
        std::unique_ptr<TDibGraphic> direct = CreateGraphicForFile(in);
        UnregisterFormats();
        // ImageIndex picks the same image the tool was asked for, so both sides decode the same
        // page.
        direct->ImageIndex = c.image;
        direct->LoadFromFile(in);
        ASSERT_EQ(back.ImageSize(), direct->ImageSize()) << c.file;
        // The tool's output must match, byte for byte, what the file's own class reads.
        EXPECT_EQ(std::memcmp(back.Bits(), direct->Bits(), back.ImageSize()), 0) << c.file;
    }
}

TEST(BorvaneImg, ReadsEachPageOfATiffAndPrintsPngWarnings)
{
    const QString tiff = QStringLiteral(BORVANE_TEST_DATA "/tiff/three_pages.tif");
    const ToolRun info = BorvaneImg({"info", tiff});
    EXPECT_EQ(info.exitCode, 0) << info.err.toStdString();
    // The second of the three pages is reported as 40 x 30 black and white.
    EXPECT_TRUE(info.out.contains("image 2: TTiffGraphic 40 x 30, Black and white (1 bits)")) << info.out.toStdString();
    EXPECT_TRUE(info.out.endsWith("images: 3\n")) << info.out.toStdString();

    QTemporaryDir dir;
    const QString out = dir.filePath("page.bmp");
    // --image 2 converts the middle page, the one whose pixels are checked below.
    const ToolRun convert = BorvaneImg({"convert", tiff, out, "--image", "2"});
    ASSERT_EQ(convert.exitCode, 0) << convert.err.toStdString();
    TBitmapGraphic page;
    page.LoadFromFile(out);
    EXPECT_EQ(page.Width(), 40);
    EXPECT_EQ(page.GetPixelRgb(0, 0), 0xFFFFFFu); // white paper
    EXPECT_EQ(page.GetPixelRgb(10, 10), 0u);      // the black rectangle

    // A PNG whose pHYs chunk fails its CRC: read, with libpng's warning on stderr.
    QFile source(QStringLiteral(BORVANE_TEST_DATA "/png/rgb8_phys.png"));
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    QByteArray png = source.readAll();
    // The byte four past the "pHYs" type is the first data byte of that chunk; flipping all its
    // bits makes the stored CRC disagree.
    png[png.indexOf("pHYs") + 4] = char(png[png.indexOf("pHYs") + 4] ^ 0xFF);
    const QString spoilt = dir.filePath("spoilt.png");
    QFile target(spoilt);
    ASSERT_TRUE(target.open(QIODevice::WriteOnly));
    target.write(png);
    target.close();
    const ToolRun warned = BorvaneImg({"convert", spoilt, out});
    // A failed CRC in this chunk is not fatal: the conversion succeeds and only the warning
    // appears on standard error.
    EXPECT_EQ(warned.exitCode, 0) << warned.err.toStdString();
    EXPECT_TRUE(warned.err.contains("PNG Error: pHYs: CRC error")) << warned.err.toStdString();
}
