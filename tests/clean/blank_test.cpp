// The blank test on sheets made to look scanned: the noise of a blank sheet
// is left out, and a page with anything written on it is never blank.
#include "image/blankpage.h"
#include "tests/clean/pagemaker.h"

#include <gtest/gtest.h>

#include <QPainter>

#include <functional>

namespace {

constexpr int kDpi = 150;
constexpr int kWidth = 1240, kHeight = 1754;

struct SheetCase {
    const char *name;
    bool blank;
    std::function<void(QImage &, std::mt19937 &)> make;
};

const SheetCase kSheets[] = {
    {"clean", true, [](QImage &, std::mt19937 &) {}},
    // As many dots per square centimetre as the benchmark's 300-dpi pages carry.
    {"speckle", true, [](QImage &s, std::mt19937 &r) { AddSpeckle(s, r, 1500, 2); }},
    {"punch holes", true, [](QImage &s, std::mt19937 &r) { AddPunchHoles(s, kDpi, r); }},
    {"dark borders", true, [](QImage &s, std::mt19937 &r) { AddDarkBorders(s, kDpi, r); }},
    {"show-through", true, [](QImage &s, std::mt19937 &) { AddShowThrough(s, kDpi, TScript::Thai, 170); }},
    {"signature", false,
     [](QImage &s, std::mt19937 &r) {
         DrawSignature(s, kDpi, r);
         AddDarkBorders(s, kDpi, r);
     }},
    {"one line", false,
     [](QImage &s, std::mt19937 &r) {
         DrawOneLine(s, kDpi, TScript::English);
         AddPunchHoles(s, kDpi, r);
     }},
    {"stamp", false,
     [](QImage &s, std::mt19937 &r) {
         DrawStamp(s, kDpi);
         AddSpeckle(s, r, 2000);
     }},
    // A dark picture printed to the edge is not a border.
    {"picture to the edge", false, [](QImage &s, std::mt19937 &) {
         QPainter p(&s);
         p.fillRect(QRect(0, 0, s.width() * 3 / 5, s.height() / 3), QColor(60, 60, 60));
     }}};

class BlankSheets : public ::testing::TestWithParam<TImageFormat> {};

TEST_P(BlankSheets, NoiseIsBlankAndWritingIsNot)
{
    std::mt19937 random(28);
    TBlankTest test;
    for (const SheetCase &c : kSheets) {
        SCOPED_TRACE(c.name);
        QImage sheet = Sheet(kWidth, kHeight);
        c.make(sheet, random);
        const TBlankVerdict v = test.Judge(*ToPage(sheet, GetParam(), kDpi));
        EXPECT_EQ(v.Blank, c.blank) << "score " << v.Score;
        if (c.blank)
            EXPECT_LT(v.Score, test.Threshold);
        else
            EXPECT_GT(v.Score, 10 * test.Threshold);
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, BlankSheets, ::testing::Values(ifBlackWhite, ifGray16, ifGray256));

TEST(BlankTest, ThresholdDecides)
{
    std::mt19937 random(3);
    QImage sheet = Sheet(kWidth, kHeight);
    DrawSignature(sheet, kDpi, random);
    const auto page = ToPage(sheet, ifBlackWhite, kDpi);
    TBlankTest test;
    const TBlankVerdict v = test.Judge(*page);
    ASSERT_FALSE(v.Blank);
    test.Threshold = v.Score + 1;
    EXPECT_TRUE(test.Judge(*page).Blank);
}

TEST(BlankTest, PagesWithoutResolutionOrPixels)
{
    TBlankTest test;
    TDibGraphic empty;
    EXPECT_TRUE(test.Judge(empty).Blank);
    EXPECT_EQ(test.Judge(empty).Score, 0);

    // Without a resolution the page is taken as A4 wide: a line still counts.
    QImage sheet = Sheet(kWidth, kHeight);
    DrawOneLine(sheet, kDpi, TScript::Thai);
    auto page = ToPage(sheet, ifGray256, kDpi);
    page->SetXDotsPerInch(0);
    page->SetYDotsPerInch(0);
    EXPECT_FALSE(test.Judge(*page).Blank);
}

// Ink is judged against the paper: dark print on grey recycled paper counts,
// the grey itself does not.
TEST(BlankTest, GreyPaperIsPaper)
{
    QImage sheet = Sheet(kWidth, kHeight);
    sheet.fill(200);
    TBlankTest test;
    EXPECT_TRUE(test.Judge(*ToPage(sheet, ifGray256, kDpi)).Blank);
    DrawOneLine(sheet, kDpi, TScript::English);
    EXPECT_FALSE(test.Judge(*ToPage(sheet, ifGray256, kDpi)).Blank);
}

} // namespace
