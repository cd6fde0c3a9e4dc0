// Straightening: the skew found on pages drawn at known angles, what the
// turned page keeps, and pages it must leave alone.
#include "tests/clean/pagemaker.h"
#include "transforms/skew.h"
#include "transforms/straighten.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

// A4 at 150 dpi: large enough for lines of text, quick to draw.
constexpr int kDpi = 150;
constexpr int kWidth = 1240, kHeight = 1754;

struct SkewCase {
    TScript script;
    TImageFormat format;
    double degrees;
};

class StraightenAngles : public ::testing::TestWithParam<SkewCase> {};

TEST_P(StraightenAngles, FindsTheAngleAndTurnsThePageBack)
{
    const SkewCase c = GetParam();
    QImage sheet = Sheet(kWidth, kHeight);
    DrawText(sheet, kDpi, c.script, c.degrees);
    const auto page = ToPage(sheet, c.format, kDpi);

    TStraightenTransform t;
    std::vector<int> reports;
    t.OnProgress = [&](TImageTransform *, uint8_t percent) { reports.push_back(percent); };
    TDibGraphic level;
    t.ApplyOnDest(*page, level);

    ASSERT_TRUE(t.Measured.Found);
    EXPECT_NEAR(t.Measured.Degrees, c.degrees, 0.1);
    // The page keeps its size, format, palette and resolution.
    EXPECT_EQ(level.Width(), kWidth);
    EXPECT_EQ(level.Height(), kHeight);
    EXPECT_EQ(level.ImageFormat(), c.format);
    EXPECT_EQ(level.XDotsPerInch(), kDpi);
    EXPECT_EQ(level.YDotsPerInch(), kDpi);
    EXPECT_EQ(0, std::memcmp(&level.LogPalette(), &page->LogPalette(), sizeof(TMaxLogPalette)));
    // And its lines are level now.
    const TSkewMeasure again = MeasureSkew(level);
    ASSERT_TRUE(again.Found);
    EXPECT_NEAR(again.Degrees, 0, 0.1);
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports.front(), 0);
    EXPECT_EQ(reports.back(), 100);
}

INSTANTIATE_TEST_SUITE_P(Pages, StraightenAngles,
                         ::testing::Values(SkewCase{TScript::Thai, ifBlackWhite, -6.5},
                                           SkewCase{TScript::Thai, ifGray256, 2.3},
                                           SkewCase{TScript::English, ifBlackWhite, 4.1},
                                           SkewCase{TScript::English, ifGray256, -0.7},
                                           SkewCase{TScript::Thai, ifGray16, 1.2},
                                           SkewCase{TScript::English, ifBlackWhite, 7.0}));

TEST(Straighten, LeavesPagesWithoutLinesAsTheyAre)
{
    std::mt19937 random(5);
    QImage level = Sheet(kWidth, kHeight);
    DrawText(level, kDpi, TScript::English, 0);
    QImage speckled = Sheet(kWidth, kHeight);
    AddSpeckle(speckled, random, 3000);
    const QImage cases[] = {Sheet(kWidth, kHeight), speckled, level};
    for (const QImage &sheet : cases) {
        const auto page = ToPage(sheet, ifBlackWhite, kDpi);
        TStraightenTransform t;
        TDibGraphic out;
        t.ApplyOnDest(*page, out);
        EXPECT_LT(std::abs(t.Measured.Degrees), t.MinDegrees);
        ASSERT_EQ(out.ImageSize(), page->ImageSize());
        EXPECT_EQ(0, std::memcmp(out.Bits(), page->Bits(), page->ImageSize()));
    }
}

TEST(Straighten, RefusesAnEmptyImage)
{
    TDibGraphic empty, out;
    TStraightenTransform t;
    EXPECT_THROW(t.ApplyOnDest(empty, out), EVantrelError);
}

// A search range that is no range finds nothing and turns nothing.
TEST(Straighten, RangeWithoutAngles)
{
    QImage sheet = Sheet(kWidth, kHeight);
    DrawText(sheet, kDpi, TScript::English, 2);
    const auto page = ToPage(sheet, ifBlackWhite, kDpi);
    for (double range : {0.0, -5.0, std::nan("")}) {
        TStraightenTransform t;
        t.MaxDegrees = range;
        TDibGraphic out;
        t.ApplyOnDest(*page, out);
        EXPECT_FALSE(t.Measured.Found) << range;
        EXPECT_EQ(0, std::memcmp(out.Bits(), page->Bits(), page->ImageSize()));
    }
}

// A black page turned by 10 degrees: the uncovered corners are white in every
// format (the nearest palette entry on palette pages), the middle stays black.
TEST(TurnKeepingSize, PaintsUncoveredCornersWhite)
{
    for (TImageFormat format : {ifBlackWhite, ifGray16, ifGray256, ifColor16, ifColor256, ifRgb24}) {
        SCOPED_TRACE(int(format));
        TDibGraphic page, out;
        page.NewImage(200, 100, format, nullptr, 150, 150);
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 200; ++x)
                page.SetPixelRgb(x, y, Rgb(0, 0, 0));
        TurnKeepingSize(page, out, 10, [](int) {});
        ASSERT_EQ(out.Width(), 200);
        ASSERT_EQ(out.Height(), 100);
        EXPECT_EQ(out.GetPixelRgb(0, 0), Rgb(255, 255, 255));
        EXPECT_EQ(out.GetPixelRgb(199, 99), Rgb(255, 255, 255));
        EXPECT_EQ(out.GetPixelRgb(100, 50), Rgb(0, 0, 0));
    }
}

// No turn moves no pixel, in every format and by either way of sampling.
TEST(TurnKeepingSize, ByNothingKeepsEveryPixel)
{
    std::mt19937 random(9);
    for (TImageFormat format : {ifBlackWhite, ifGray16, ifGray256, ifColor16, ifColor256, ifRgb24}) {
        SCOPED_TRACE(int(format));
        TDibGraphic page, out;
        page.NewImage(37, 23, format, nullptr, 150, 150);
        for (size_t i = 0; i < page.ImageSize(); ++i)
            page.Bits()[i] = uint8_t(random());
        // Rows' padding is zero in every made image.
        for (int y = 0; y < 23; ++y)
            for (int x = 0; x < 37; ++x)
                page.SetPixelRgb(x, y, page.GetPixelRgb(x, y));
        TurnKeepingSize(page, out, 0, [](int) {});
        for (int y = 0; y < 23; ++y)
            for (int x = 0; x < 37; ++x)
                ASSERT_EQ(out.GetPixelRgb(x, y), page.GetPixelRgb(x, y)) << x << "," << y;
    }
}

} // namespace

namespace {

// Pages of 256 plain greys are interpolated (a turned edge gets greys in
// between), whatever their format is called; other palette pages keep their
// own entries only.
TEST(TurnKeepingSize, InterpolatesPlainGreysOnly)
{
    const struct {
        TImageFormat format;
        bool greyPalette;
        bool interpolated;
    } cases[] = {{ifGray256, true, true}, {ifColor256, true, true}, {ifColor256, false, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.format));
        TDibGraphic page, out;
        page.NewImage(64, 64, c.format, c.greyPalette ? &DefaultPalette(ifGray256) : nullptr, 150, 150);
        const auto black = uint32_t(page.ColorConverter()->NearestIndex(Rgb(0, 0, 0)));
        const auto white = uint32_t(page.ColorConverter()->NearestIndex(Rgb(255, 255, 255)));
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
                page.SetPixelIndex(x, y, x < 32 ? black : white);
        TurnKeepingSize(page, out, 5, [](int) {});
        bool between = false;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) {
                const uint32_t i = out.GetPixelIndex(x, y);
                between |= i != black && i != white;
            }
        EXPECT_EQ(between, c.interpolated);
    }
}

} // namespace
