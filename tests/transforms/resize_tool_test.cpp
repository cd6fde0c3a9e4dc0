// borvane-img convert with --resize and --reduce: the file it writes holds
// what the transforms make in process.
#include "formats/bitmapgraphic.h"
#include "transforms/imageformat.h"
#include "transforms/resize.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>

#include <cstring>
#include <functional>

namespace {

// Runs the built tool with the given arguments and gives its exit code, or -1 if it has not
// finished within 60 seconds. That value cannot be mistaken for the 0 and 2 the tests expect.
int BorvaneImg(const QStringList &args)
{
    QProcess p;
    p.start(QStringLiteral(BORVANE_BIN_DIR "/borvane-img"), args);
    if (!p.waitForFinished(60000))
        return -1;
    return p.exitCode();
}

const QString kSource = QStringLiteral(BORVANE_TEST_DATA "/bmp/im_bmp3_24.bmp");

TEST(BorvaneImgResize, OperationsGiveWhatTheTransformsGive)
{
    QTemporaryDir dir;
    const QString out = dir.filePath("out.bmp");
    // Loaded once and copied into each case's expected image, so every transform chain starts from
    // the same decoded pixels the tool reads.
    TBitmapGraphic source;
    source.LoadFromFile(kSource);
    // Each case pairs the tool's options with the transforms that should give the same image, and
    // so fixes the mapping the tool is held to. lanczos3 selects FilterIndex 4 and b-spline
    // selects 3, and --target sets ChangeFormat with that format. Given --quantize and --dither,
    // OptimizePalette and ErrorDiffusion keep their defaults; when a flag is absent, its field is
    // set false.
    const struct {
        QStringList options;
        std::function<void(TDibGraphic &)> apply;
    } cases[] = {
        {{"--resize", "23", "9"},
         [](TDibGraphic &g) {
             TResizeTransform t;
             t.NewWidth = 23;
             t.NewHeight = 9;
             t.Apply(g);
         }},
        {{"--resize", "40", "31", "--filter", "lanczos3", "--target", "gray16"},
         [](TDibGraphic &g) {
             TResizeTransform t;
             t.NewWidth = 40;
             t.NewHeight = 31;
             t.Filtered = true;
             t.FilterIndex = 4;
             t.ChangeFormat = true;
             t.TargetFormat = ifGray16;
             t.Apply(g);
         }},
        {{"--reduce", "color16", "--quantize", "--dither"},
         [](TDibGraphic &g) {
             TImageFormatTransform t;
             t.TargetFormat = ifColor16;
             t.Apply(g);
         }},
        {{"--reduce", "bw"},
         [](TDibGraphic &g) {
             TImageFormatTransform t;
             t.TargetFormat = ifBlackWhite;
             t.OptimizePalette = false;
             t.ErrorDiffusion = false;
             t.Apply(g);
         }},
        {{"--resize", "30", "20", "--filter", "b-spline", "--reduce", "color256", "--dither"},
         [](TDibGraphic &g) {
             TResizeTransform r;
             r.NewWidth = 30;
             r.NewHeight = 20;
             r.Filtered = true;
             r.FilterIndex = 3;
             r.Apply(g);
             TImageFormatTransform t;
             t.TargetFormat = ifColor256;
             t.OptimizePalette = false;
             t.Apply(g);
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.options.join(' ').toStdString());
        // ASSERT ends the whole test at the first case the tool refuses. The output path is
        // reused, so each case overwrites the previous file.
        ASSERT_EQ(BorvaneImg(QStringList{"convert", kSource, out} + c.options), 0);
        TBitmapGraphic written, expected;
        written.LoadFromFile(out);
        expected.Assign(&source);
        c.apply(expected);
        ASSERT_EQ(written.Width(), expected.Width());
        ASSERT_EQ(written.Height(), expected.Height());
        // Only whether both images are 24-bit RGB is compared, not the exact format; the pixel and
        // palette bytes below carry the rest.
        ASSERT_EQ(written.ImageFormat() == ifRgb24, expected.ImageFormat() == ifRgb24);
        EXPECT_EQ(std::memcmp(written.Bits(), expected.Bits(), expected.ImageSize()), 0);
        // Four bytes per palette entry, times the expected image's entry count; an image with no
        // entries compares zero bytes.
        EXPECT_EQ(std::memcmp(written.LogPalette().palPalEntry, expected.LogPalette().palPalEntry,
                              4 * size_t(expected.LogPalette().palNumEntries)),
                  0);
    }
}

TEST(BorvaneImgResize, RefusesBadOperations)
{
    QTemporaryDir dir;
    const QString out = dir.filePath("x.bmp");
    const QStringList bad[] = {
        {"--resize", "10"},
        {"--resize", "ten", "10"},
        {"--resize", "0", "10"},
        {"--resize", "10", "10", "--filter", "cubic"},
        {"--resize", "10", "10", "--filter"},
        {"--reduce", "color512"},
        {"--reduce"},
        {"--quantize"},
    };
    for (const QStringList &options : bad)
        EXPECT_EQ(BorvaneImg(QStringList{"convert", kSource, out} + options), 2) << options.join(' ').toStdString();
    // Every refused command names the same output path, so none of them may leave a file behind.
    EXPECT_FALSE(QFile::exists(out));
}

} // namespace
