// borvane-img convert with image operations: each runs its transform in the
// order given, with the defaults for what is not given, and the file it
// writes holds what the transforms make in process.
#include <gtest/gtest.h>

#include "tests/support/borvaneimg.h"

#include "formats/bitmapgraphic.h"
#include "transforms/antialias.h"
#include "transforms/brightness.h"
#include "transforms/contrast.h"
#include "transforms/convolution.h"
#include "transforms/crop.h"
#include "transforms/flip.h"
#include "transforms/gamma.h"
#include "transforms/gray.h"
#include "transforms/imageformat.h"
#include "transforms/negative.h"
#include "transforms/resize.h"
#include "transforms/rotate.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <cstring>
#include <functional>
#include <memory>

namespace {

// Runs borvane-img as a script would, without a session's runtime folder.
TToolRun BorvaneImg(const QStringList &args)
{
    // Starts from the caller's whole environment and drops only XDG_RUNTIME_DIR and
    // QT_QPA_PLATFORM, so each run sees neither a session runtime folder nor a platform chosen for
    // the test process.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    return RunBorvaneImg(args, env);
}

// The trailing slash lets a bare file name such as "nb_win_24.bmp" be appended directly.
const QString kData = QStringLiteral(BORVANE_TEST_DATA "/bmp/");

using Steps = std::vector<std::function<std::unique_ptr<TImageTransform>()>>;
using Apply = std::function<void(TDibGraphic &)>;

// The transforms made by the steps, each from the result of the one before.
Apply Chain(Steps steps)
{
    // The steps are moved into the lambda, and each call of make builds a new transform, so the
    // same Apply can run more than once. Each step writes into a new image that is then assigned
    // back, so the next step reads the result of the one before. An empty list leaves the image as
    // loaded.
    return [steps = std::move(steps)](TDibGraphic &image) {
        for (const auto &make : steps) {
            TDibGraphic next;
            make()->ApplyOnDest(image, next);
            image.Assign(&next);
        }
    };
}

// Stands for an option given without arguments: the transform keeps every setting it is
// constructed with.
template <class T> std::unique_ptr<TImageTransform> Default() { return std::make_unique<T>(); }

// Shared by the cases for --rotate and --image; only Degrees is set.
std::unique_ptr<TImageTransform> Rotate(double degrees)
{
    auto t = std::make_unique<TRotateTransform>();
    t->Degrees = degrees;
    return t;
}

// Each case converts one file with the tool and builds the same result in process from the loaded
// file. The two must agree in size, pixel bytes, bit depth, palette and whether the format is
// RGB24.
TEST(BorvaneImgOperations, EachRunsItsTransformInTheOrderGiven)
{
    // file is read from kData, operations follow "convert IN OUT" on the command line, and apply
    // is what the written file must equal.
    const struct {
        const char *file;
        QStringList operations;
        Apply apply;
    } cases[] = {
        {"nb_win_24.bmp", {"--rotate", "90"}, Chain({[] { return Rotate(90); }})},
        {"nb_win_24.bmp",
         {"--rotate", "-30", "--flip-h"},
         Chain({[] { return Rotate(-30); }, Default<TFlipHorizontalTransform>})},
        {"nb_win_8.bmp",
         {"--flip-v", "--negative"},
         Chain({Default<TFlipVerticalTransform>, Default<TNegativeTransform>})},
        {"nb_win_24.bmp", {"--crop", "1", "2", "3", "4"}, Chain({[] {
             auto t = std::make_unique<TCropTransform>();
             // The four numbers of --crop map in order to the left, top, right and bottom cuts.
             t->CutLeft = 1, t->CutTop = 2, t->CutRight = 3, t->CutBottom = 4;
             return std::unique_ptr<TImageTransform>(std::move(t));
         }})},
        {"nb_win_4.bmp",
         {"--brightness", "-7.5", "--contrast", "less"},
         Chain({[] {
                    auto t = std::make_unique<TBrightnessTransform>();
                    // A fractional, negative step such as -7.5 reaches the transform unchanged.
                    t->SetLightnessStep(-7.5);
                    return std::unique_ptr<TImageTransform>(std::move(t));
                },
                [] {
                    auto t = std::make_unique<TContrastTransform>();
                    // "less" is the only setting the transform gets; everything else is its
                    // default.
                    t->MoreContrast = false;
                    return std::unique_ptr<TImageTransform>(std::move(t));
                }})},
        {"nb_win_24.bmp",
         {"--gamma", "10", "--gray"},
         Chain({[] {
                    auto t = std::make_unique<TGammaTransform>();
                    t->SetGammaValue(10); // 7.0
                    return std::unique_ptr<TImageTransform>(std::move(t));
                },
                Default<TConvertToGrayTransform>})},
        {"nb_win_24.bmp",
         {"--sharpen", "--smooth", "60", "--edge", "--emboss"},
         Chain({Default<TSharpenTransform>,
                [] {
                    // --smooth takes the number that follows it. The earlier --sharpen has none,
                    // so it keeps its default strength.
                    auto t = std::make_unique<TSmoothTransform>();
                    t->Strength = 60;
                    return std::unique_ptr<TImageTransform>(std::move(t));
                },
                Default<TEdgeTransform>, Default<TEmbossTransform>})},
        {"nb_win_1.bmp",
         {"--antialias", "--sharpen", "30"},
         Chain({Default<TAntiAliasTransform>,
                [] {
                    // --sharpen 30 comes after --antialias, so the sharpening reads the grey image
                    // the antialias step made.
                    auto t = std::make_unique<TSharpenTransform>();
                    t->Strength = 30;
                    return std::unique_ptr<TImageTransform>(std::move(t));
                }})},
        {"nb_win_1.bmp", {"--image", "1", "--rotate", "270"}, Chain({[] { return Rotate(270); }})},
        // Resizing and colour reduction.
        {"im_bmp3_24.bmp",
         {"--resize", "23", "9"},
         [](TDibGraphic &g) {
             // A resize without --filter or --target sets only the two sizes; Apply changes the
             // loaded image in place.
             TResizeTransform t;
             t.NewWidth = 23;
             t.NewHeight = 9;
             t.Apply(g);
         }},
        {"im_bmp3_24.bmp",
         {"--resize", "40", "31", "--filter", "lanczos3", "--target", "gray16"},
         [](TDibGraphic &g) {
             TResizeTransform t;
             t.NewWidth = 40;
             t.NewHeight = 31;
             t.Filtered = true;
             // In this test, "lanczos3" pairs with FilterIndex 4 and "--target gray16" with
             // ChangeFormat plus ifGray16.
             t.FilterIndex = 4;
             t.ChangeFormat = true;
             t.TargetFormat = ifGray16;
             t.Apply(g);
         }},
        {"im_bmp3_24.bmp",
         {"--reduce", "color16", "--quantize", "--dither"},
         [](TDibGraphic &g) {
             // Only TargetFormat is set here, so the case holds only if --quantize and --dither
             // give what the transform does with its default palette and diffusion settings.
             TImageFormatTransform t;
             t.TargetFormat = ifColor16;
             t.Apply(g);
         }},
        {"im_bmp3_24.bmp",
         {"--reduce", "bw"},
         [](TDibGraphic &g) {
             TImageFormatTransform t;
             t.TargetFormat = ifBlackWhite;
             // Without --quantize and --dither, both the palette optimisation and the error
             // diffusion are off.
             t.OptimizePalette = false;
             t.ErrorDiffusion = false;
             t.Apply(g);
         }},
        {"im_bmp3_24.bmp",
         {"--resize", "30", "20", "--filter", "b-spline", "--reduce", "color256", "--dither"},
         [](TDibGraphic &g) {
             TResizeTransform r;
             r.NewWidth = 30;
             r.NewHeight = 20;
             r.Filtered = true;
             // In this test, "b-spline" pairs with FilterIndex 3. The reduction after it has
             // --dither but not --quantize, so only OptimizePalette is turned off and
             // ErrorDiffusion keeps its default.
             r.FilterIndex = 3;
             r.Apply(g);
             TImageFormatTransform t;
             t.TargetFormat = ifColor256;
             t.OptimizePalette = false;
             t.Apply(g);
         }},
    };
    // Every case writes to the same out path, which the next case overwrites. The folder is
    // removed when dir goes out of scope.
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("out.bmp"));
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.file << " " << c.operations.join(' ').toStdString());
        const TToolRun r = BorvaneImg(QStringList{"convert", kData + c.file, out} + c.operations);
        // A failed run stops the test here, before the comparison tries to load a file that may
        // not exist.
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        // Normal runs print nothing at all.
        EXPECT_EQ(r.err, QString());
        EXPECT_EQ(r.out, QString());

        // The expected image starts from the same input file the tool read, then gets the case's
        // transforms.
        TBitmapGraphic expected;
        expected.LoadFromFile(kData + c.file);
        c.apply(expected);
        TBitmapGraphic written;
        written.LoadFromFile(out);
        ASSERT_EQ(written.Width(), expected.Width());
        ASSERT_EQ(written.Height(), expected.Height());
        // Equal sizes are asserted first, so the memcmp below never reads past either buffer.
        ASSERT_EQ(written.ImageSize(), expected.ImageSize());
        EXPECT_EQ(std::memcmp(written.Bits(), expected.Bits(), expected.ImageSize()), 0);
        EXPECT_EQ(ImageFormatBitCount(written.ImageFormat()), ImageFormatBitCount(expected.ImageFormat()));
        // Beyond the bit count, the formats are compared only on whether each is RGB24; the
        // palette bytes below settle the rest.
        EXPECT_EQ(written.ImageFormat() == ifRgb24, expected.ImageFormat() == ifRgb24);
        // Compares as many 4-byte entries as the expected palette holds.
        EXPECT_EQ(std::memcmp(written.LogPalette().palPalEntry, expected.LogPalette().palPalEntry,
                              4 * size_t(expected.LogPalette().palNumEntries)),
                  0);
    }
}

TEST(BorvaneImgOperations, HelpListsEveryOperation)
{
    const TToolRun r = BorvaneImg({"--help"});
    EXPECT_EQ(r.exitCode, 0);
    // Each option must appear with its argument placeholder as written, for example "--crop LEFT
    // TOP RIGHT BOTTOM".
    for (const char *name : {"--rotate DEGREES", "--flip-h", "--flip-v", "--crop LEFT TOP RIGHT BOTTOM", "--negative",
                             "--brightness STEP", "--contrast more|less", "--gamma VALUE", "--gray",
                             "--sharpen [STRENGTH]", "--smooth [STRENGTH]", "--edge", "--emboss", "--antialias"})
        EXPECT_TRUE(r.out.contains(QLatin1String(name))) << name;
    EXPECT_EQ(r.err, QString());
}

TEST(BorvaneImgOperations, BadOperationsAreUsageErrorsAndFailedTransformsAreErrors)
{
    // In this table, exit code 2 goes with options the tool cannot parse or does not know. Exit
    // code 1 goes with arguments that parse but that the transform rejects, such as a crop of 7 +
    // 7 on the test image or a rotation by nan.
    const struct {
        QStringList operations;
        int exitCode;
        const char *message; // nullptr: any text
    } cases[] = {
        {{"--spin"}, 2, "unknown operation '--spin'"},
        {{"--rotate"}, 2, "--rotate needs DEGREES"},
        {{"--rotate", "left"}, 2, "'left' is not a valid floating point value"},
        {{"--crop", "1", "2", "3"}, 2, "--crop needs LEFT TOP RIGHT BOTTOM"},
        {{"--crop", "1", "2", "x", "4"}, 2, "'x' is not a valid integer value"},
        {{"--contrast", "lots"}, 2, "--contrast takes more or less"},
        {{"--sharpen", "300"}, 2, "'300' is not a valid integer value"},
        {{"--crop", "7", "0", "7", "0"}, 1, "Invalid crop parameters"},
        {{"--crop", "-1", "0", "0", "0"}, 1, "Invalid crop parameters"},
        {{"--rotate", "nan"}, 1, "Rotation angle must be a finite number"},
        {{"--resize", "10"}, 2, nullptr},
        {{"--resize", "ten", "10"}, 2, nullptr},
        {{"--resize", "0", "10"}, 2, nullptr},
        {{"--resize", "10", "10", "--filter", "cubic"}, 2, nullptr},
        {{"--resize", "10", "10", "--filter"}, 2, nullptr},
        {{"--reduce", "color512"}, 2, nullptr},
        {{"--reduce"}, 2, nullptr},
        {{"--quantize"}, 2, nullptr},
    };
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("out.bmp"));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.operations.join(' ').toStdString());
        const TToolRun r = BorvaneImg(QStringList{"convert", kData + "nb_win_24.bmp", out} + c.operations);
        EXPECT_EQ(r.exitCode, c.exitCode);
        // A null message means only the exit code and the missing output file are checked.
        if (c.message) {
            EXPECT_TRUE(r.err.contains(QLatin1String(c.message))) << r.err.toStdString();
        }
        // A rejected or failed run leaves no output file behind. Earlier cases cannot leave one
        // either, because every run in this table fails.
        EXPECT_FALSE(QFile::exists(out));
    }
}

} // namespace
