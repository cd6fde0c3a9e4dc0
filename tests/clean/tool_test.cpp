// Page cleaning from outside: borvane-img blank and convert --deskew /
// --upright as a script runs them, the command-line scan with its cleaning
// options against SANE's test backend, and turning pages upright.
#include "formats/bitmapgraphic.h"
#include "formats/formats.h"
#include "formats/fileload.h"
#include "ocr/upright.h"
#include "scan/pagecleaning.h"
#include "tests/clean/cleantest.h"
#include "tests/clean/pagemaker.h"
#include "tests/support/borvaneimg.h"
#include "tools/borvane-img/scancommand.h"
#include "transforms/rotate.h"
#include "transforms/skew.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>


#include <cstring>

namespace {

// A4 at 150 dpi.
constexpr int kDpi = 150;
constexpr int kWidth = 1240, kHeight = 1754;

// Writes the page as BMP into dir and returns its path. The file is gone once dir is destroyed.
QString Save(const QTemporaryDir &dir, const char *name, const TDibGraphic &page)
{
    const QString path = dir.filePath(QString::fromLatin1(name));
    TFileStream out(path, TFileStream::fmCreate);
    WriteBmp(page, out);
    return path;
}

// A full page of running text, turned by degrees.
std::unique_ptr<TDibGraphic> TextPage(TScript script, double degrees, TImageFormat format = ifBlackWhite)
{
    QImage sheet = Sheet(kWidth, kHeight);
    DrawText(sheet, kDpi, script, degrees);
    return ToPage(sheet, format, kDpi);
}

// ---------------------------------------------------------------- borvane-img

TEST(BlankCommand, PrintsOneLinePerPage)
{
    QTemporaryDir dir;
    std::mt19937 random(4);
    QImage noisy = Sheet(kWidth, kHeight);
    AddPunchHoles(noisy, kDpi, random);
    AddDarkBorders(noisy, kDpi, random);
    QImage signed_ = Sheet(kWidth, kHeight);
    DrawSignature(signed_, kDpi, random);
    // The blank sheet goes in as 1-bit and the signed one as 256 greys, so the command reads both
    // formats.
    const QString blank = Save(dir, "blank.bmp", *ToPage(noisy, ifBlackWhite, kDpi));
    const QString content = Save(dir, "signed.bmp", *ToPage(signed_, ifGray256, kDpi));

    const TToolRun run = RunBorvaneImg({"blank", blank, content});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    // Each output line is path, page number, verdict and score, separated by tabs. SkipEmptyParts
    // drops the empty piece after the last newline.
    const QStringList lines = run.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2);
    const QStringList first = lines[0].split(QLatin1Char('\t'));
    const QStringList second = lines[1].split(QLatin1Char('\t'));
    ASSERT_EQ(first.size(), 4);
    ASSERT_EQ(second.size(), 4);
    EXPECT_EQ(first[0], blank);
    // Page numbers count from 1.
    EXPECT_EQ(first[1], QStringLiteral("1"));
    EXPECT_EQ(first[2], QStringLiteral("blank"));
    EXPECT_EQ(second[0], content);
    EXPECT_EQ(second[2], QStringLiteral("content"));
    bool ok = false;
    const double score = second[3].toDouble(&ok);
    ASSERT_TRUE(ok);
    // The signature's score must exceed the default threshold, so the threshold test below is
    // meaningful.
    EXPECT_GT(score, TBlankTest::kDefaultThreshold);

    // A threshold above the signature's ink calls it blank.
    const TToolRun high = RunBorvaneImg({"blank", "--threshold", QString::number(score + 1), content});
    EXPECT_EQ(high.exitCode, 0);
    EXPECT_TRUE(high.out.contains(QStringLiteral("\tblank\t"))) << high.out.toStdString();
}

// Every image of a multi-image file gets its line; a metafile is drawn first.
TEST(BlankCommand, EveryPageOfEveryFormat)
{
    const QString tiff = QStringLiteral(BORVANE_TEST_DATA "/tiff/three_pages.tif");
    const QString wmf = QStringLiteral(BORVANE_TEST_DATA "/metafile/libreoffice.wmf");
    const TToolRun run = RunBorvaneImg({"blank", tiff, wmf});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QStringList lines = run.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Three TIFF pages plus one drawn metafile make four lines, in argument order.
    ASSERT_EQ(lines.size(), 4);
    for (int page = 1; page <= 3; ++page)
        EXPECT_TRUE(lines[page - 1].startsWith(tiff + QStringLiteral("\t%1\t").arg(page))) << lines[page - 1].toStdString();
    EXPECT_TRUE(lines[3].startsWith(wmf + QStringLiteral("\t1\t"))) << lines[3].toStdString();
    for (const QString &line : lines)
        EXPECT_EQ(line.split(QLatin1Char('\t')).size(), 4);
}

TEST(BlankCommand, ReportsBadInputAndGoesOn)
{
    QTemporaryDir dir;
    const QString blank = Save(dir, "white.bmp", *ToPage(Sheet(300, 400), ifBlackWhite, kDpi));
    // A missing file gives exit code 1 and names the file on stderr, yet the next file is still
    // judged and printed.
    const TToolRun missing = RunBorvaneImg({"blank", dir.filePath("none.bmp"), blank});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_TRUE(missing.err.contains(QStringLiteral("none.bmp")));
    EXPECT_TRUE(missing.out.startsWith(blank + QStringLiteral("\t1\tblank\t"))) << missing.out.toStdString();
    const struct {
        QStringList args;
    } usage[] = {{{"blank"}}, {{"blank", "--threshold", "much", blank}}, {{"blank", "--threshold", "-1", blank}},
                 {{"blank", "--fast", blank}}};
    for (const auto &u : usage)
        EXPECT_EQ(RunBorvaneImg(u.args).exitCode, 2) << u.args.join(' ').toStdString();
}

TEST(ConvertCommand, DeskewAndUpright)
{
    QTemporaryDir dir;
    const auto crooked = TextPage(TScript::Thai, 3.4);
    const QString in = Save(dir, "crooked.bmp", *crooked);
    const QString out = dir.filePath("level.bmp");
    const TToolRun run = RunBorvaneImg({"convert", in, out, "--deskew"});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    RegisterAllFormats();
    const auto level = LoadGraphicFile(out, 1);
    EXPECT_EQ(level->Width(), kWidth);
    EXPECT_EQ(level->Height(), kHeight);
    EXPECT_EQ(level->ImageFormat(), ifBlackWhite);
    EXPECT_EQ(level->XDotsPerInch(), kDpi);
    // The skew left after --deskew must be within 0.1 degrees.
    EXPECT_NEAR(MeasureSkew(*level).Degrees, 0, 0.1);

    // A page on its side comes back upright, every pixel as it was.
    const auto upright = TextPage(TScript::English, 0);
    // Quarter turns move whole pixels, so turning back must reproduce the page exactly.
    TRotateTransform turn;
    turn.Degrees = 90;
    TDibGraphic sideways;
    turn.ApplyOnDest(*upright, sideways);
    const QString side = Save(dir, "side.bmp", sideways);
    const QString back = dir.filePath("back.bmp");
    const TToolRun turned = RunBorvaneImg({"convert", side, back, "--upright"});
    ASSERT_EQ(turned.exitCode, 0) << turned.err.toStdString();
    EXPECT_TRUE(SamePixels(*LoadGraphicFile(back, 1), *upright));
}

// ---------------------------------------------------------------- upright

struct UprightCase {
    TScript script;
    TImageFormat format;
    double turned;
};

TEST(Upright, TurnsEachQuarterBack)
{
    const UprightCase cases[] = {{TScript::Thai, ifBlackWhite, 90},
                                 {TScript::Thai, ifGray256, 180},
                                 {TScript::English, ifGray256, 270},
                                 {TScript::English, ifBlackWhite, 0}};
    // One transform serves all cases, so Measured always holds the result of the latest
    // ApplyOnDest.
    TUprightTransform upright;
    for (const UprightCase &c : cases) {
        SCOPED_TRACE(c.turned);
        const auto page = TextPage(c.script, 0, c.format);
        TRotateTransform turn;
        turn.Degrees = c.turned;
        TDibGraphic crooked, back;
        turn.ApplyOnDest(*page, crooked);
        upright.ApplyOnDest(crooked, back);
        EXPECT_TRUE(upright.Measured.Found || c.turned == 0);
        // The correction undoes the turn: 90 gives 270, 180 gives 180, 270 gives 90 and 0 gives 0.
        // For 0, Found may be false.
        EXPECT_EQ(upright.Measured.Degrees, int(360 - c.turned) % 360);
        EXPECT_TRUE(SamePixels(back, *page));
    }
}

TEST(Upright, LeavesPagesWithoutTextAlone)
{
    std::mt19937 random(2);
    QImage signature = Sheet(kWidth, kHeight);
    DrawSignature(signature, kDpi, random);
    QImage speckle = Sheet(kWidth, kHeight);
    AddSpeckle(speckle, random, 1500, 2);
    TUprightTransform upright;
    for (const QImage *sheet : {&signature, &speckle}) {
        const auto page = ToPage(*sheet, ifBlackWhite, kDpi);
        TRotateTransform turn;
        turn.Degrees = 180;
        TDibGraphic upsideDown, out;
        turn.ApplyOnDest(*page, upsideDown);
        upright.ApplyOnDest(upsideDown, out);
        // With no text, the finder may fail or report 0, but must never turn the page.
        EXPECT_FALSE(upright.Measured.Found && upright.Measured.Degrees != 0);
        EXPECT_TRUE(SamePixels(out, upsideDown));
    }
}

// ---------------------------------------------------------------- settings

TEST(PageCleaning, SettingsRoundTripAndDefaults)
{
    QTemporaryDir dir;
    QSettings settings(dir.filePath("Borvane.conf"), QSettings::IniFormat);
    // Empty settings read back as the default choices, with nothing enabled.
    EXPECT_EQ(ReadPageCleaning(settings), TPageCleaning{});
    EXPECT_FALSE(ReadPageCleaning(settings).Any());
    const TPageCleaning chosen{true, false, true, 7.5};
    WritePageCleaning(settings, chosen);
    EXPECT_EQ(ReadPageCleaning(settings), chosen);
    // A threshold that is not a number keeps the default.
    settings.setValue(QStringLiteral("Scan/BlankThreshold"), QStringLiteral("lots"));
    EXPECT_EQ(ReadPageCleaning(settings).BlankThreshold, TBlankTest::kDefaultThreshold);
}

// With nothing chosen a page is kept exactly as it came; the choices apply
// in order and blank pages are counted.
TEST(PageCleaning, CleanerKeepsCountsAndLeavesOut)
{
    const auto crooked = TextPage(TScript::English, -2.5);
    const auto blank = ToPage(Sheet(kWidth, kHeight), ifBlackWhite, kDpi);

    // Clean returns true when the page is kept. Assign gives each call a fresh copy, because
    // cleaning may change the page in place.
    TPageCleaner none{TPageCleaning{}};
    TDibGraphic copy;
    copy.Assign(crooked.get());
    EXPECT_TRUE(none.Clean(copy));
    EXPECT_TRUE(SamePixels(copy, *crooked));
    copy.Assign(blank.get());
    EXPECT_TRUE(none.Clean(copy));
    EXPECT_EQ(none.Kept(), 2);
    EXPECT_EQ(none.LeftOut(), 0);

    TPageCleaner all{TPageCleaning{true, true, true, TBlankTest::kDefaultThreshold}};
    copy.Assign(blank.get());
    // The blank page is refused and counted as left out. The crooked page is kept, and its skew is
    // straightened.
    EXPECT_FALSE(all.Clean(copy));
    copy.Assign(crooked.get());
    EXPECT_TRUE(all.Clean(copy));
    EXPECT_NEAR(MeasureSkew(copy).Degrees, 0, 0.1);
    EXPECT_EQ(all.Kept(), 1);
    EXPECT_EQ(all.LeftOut(), 1);
}

// ---------------------------------------------------------------- scanning

struct ScanCase {
    const char *name;
    const char *picture;
    QStringList options;
    // files is how many page files the scan must write; said is its exact stdout.
    int files;
    const char *said;
};

class ScanCleaning : public ::testing::TestWithParam<ScanCase> {};

TEST_P(ScanCleaning, WritesTheKeptPagesAndCountsTheOthers)
{
    const ScanCase &c = GetParam();
    // The backend's config is rewritten before each scan so it shows this case's picture.
    SanePicture(c.picture);
    QTemporaryDir out;
    const QString prefix = out.filePath("page");
    ::testing::internal::CaptureStdout();
    const int status = RunScanCommand(QStringList(c.options) << "--type" << "gray" << "--resolution" << "100" << prefix);
    const std::string said = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(status, 0);
    EXPECT_EQ(said, c.said);
    // Pages are written as prefix-N.bmp. The first exists only when a page is expected, and none
    // exists past the expected count.
    EXPECT_EQ(QFile::exists(prefix + "-1.bmp"), c.files >= 1);
    EXPECT_FALSE(QFile::exists(prefix + QStringLiteral("-%1.bmp").arg(c.files + 1)));
}

// Solid white is kept unless blank pages are left out. The grid counts as content until the
// threshold is raised to 100000. The summary mentions left-out pages only when --leave-out-blank
// is given.
INSTANTIATE_TEST_SUITE_P(
    Cases, ScanCleaning,
    ::testing::Values(ScanCase{"BlankKeptByDefault", "Solid white", {}, 1, "1 page(s) scanned\n"},
                      ScanCase{"BlankLeftOut", "Solid white", {"--leave-out-blank"}, 0,
                               "0 page(s) scanned, 1 blank page(s) left out\n"},
                      ScanCase{"GridKept", "Grid", {"--leave-out-blank", "--straighten"}, 1,
                               "1 page(s) scanned, 0 blank page(s) left out\n"},
                      ScanCase{"ThresholdAboveTheGrid", "Grid", {"--leave-out-blank", "--blank-threshold", "100000"},
                               0, "0 page(s) scanned, 1 blank page(s) left out\n"},
                      ScanCase{"AllChoices", "Grid", {"--straighten", "--upright"}, 1, "1 page(s) scanned\n"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ScanCleaningOptions, BadThresholdIsRefused)
{
    // A threshold that is not a number, or an option missing its value, exits with 2.
    EXPECT_EQ(RunScanCommand({"--leave-out-blank", "--blank-threshold", "many", "prefix"}), 2);
    EXPECT_EQ(RunScanCommand({"--blank-threshold"}), 2);
}

} // namespace
