// Flips, rotations and crop.
#include <gtest/gtest.h>

#include "tests/support/throws.h"

#include "reference.h"

#include "transforms/crop.h"
#include "transforms/flip.h"
#include "transforms/rotate.h"

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>

namespace {

struct Size {
    int w, h;
};
// One pixel, one column, one row, widths around the byte and word edges, one
// tall enough for the rows to be shared between two threads, and one wide
// enough for a quarter turn's result rows to be shared.
const Size kSizes[] = {{1, 1}, {1, 5}, {6, 1}, {7, 3}, {8, 4}, {9, 5}, {33, 6}, {17, 33}, {2, 2}, {41, 150}, {131, 37}};

// One transform under test together with its per-pixel definition. `reference` builds the expected
// image and records into Progress the percentages the transform must report.
struct GeometryCase {
    const char *name;
    std::function<std::unique_ptr<TImageTransform>()> make;
    std::function<void(const TDibGraphic &, TDibGraphic &, reference::Progress &)> reference;
    // A crop is only run on sizes that keep at least one pixel. "crop odd margins" cuts 3 + 2
    // columns and 1 + 1 rows, so it needs 6 x 3 and leaves 1 x 1.
    int minWidth = 1, minHeight = 1;
};

// The fill defaults to white, but the quarter-turn and whole-turn references pass 0. The test
// therefore expects those angles to never show the fill colour.
std::unique_ptr<TImageTransform> Rotation(double degrees, uint32_t fill = Rgb(255, 255, 255))
{
    auto t = std::make_unique<TRotateTransform>();
    t->Degrees = degrees;
    t->FillColor = fill;
    return t;
}

// The argument order is top, left, bottom, right, the same order reference::Crop takes.
std::unique_ptr<TImageTransform> Cut(int top, int left, int bottom, int right)
{
    auto t = std::make_unique<TCropTransform>();
    t->CutTop = top;
    t->CutLeft = left;
    t->CutBottom = bottom;
    t->CutRight = right;
    return t;
}

const GeometryCase kGeometry[] = {
    {"flip horizontal", [] { return std::make_unique<TFlipHorizontalTransform>(); }, reference::FlipHorizontal},
    {"flip vertical", [] { return std::make_unique<TFlipVerticalTransform>(); }, reference::FlipVertical},
    {"rotate 90", [] { return Rotation(90); },
     [](const TDibGraphic &s, TDibGraphic &d, reference::Progress &p) { reference::Rotate(s, d, 90, 0, p); }},
    {"rotate 180", [] { return Rotation(180); },
     [](const TDibGraphic &s, TDibGraphic &d, reference::Progress &p) { reference::Rotate(s, d, 180, 0, p); }},
    {"rotate -90", [] { return Rotation(-90); },
     [](const TDibGraphic &s, TDibGraphic &d, reference::Progress &p) { reference::Rotate(s, d, -90, 0, p); }},
    {"rotate 30 white", [] { return Rotation(30); },
     [](const TDibGraphic &s, TDibGraphic &d, reference::Progress &p) {
         reference::Rotate(s, d, 30, Rgb(255, 255, 255), p);
     }},
    {"rotate -123.4 red", [] { return Rotation(-123.4, Rgb(255, 0, 0)); },
     [](const TDibGraphic &s, TDibGraphic &d, reference::Progress &p) {
         reference::Rotate(s, d, -123.4, Rgb(255, 0, 0), p);
     }},
    {"rotate 45", [] { return Rotation(45, Rgb(10, 200, 30)); },
     [](const TDibGraphic &s, TDibGraphic &d, reference::Progress &p) {
         reference::Rotate(s, d, 45, Rgb(10, 200, 30), p);
     }},
    {"rotate 360", [] { return Rotation(360); },
     [](const TDibGraphic &s, TDibGraphic &d, reference::Progress &p) { reference::Rotate(s, d, 360, 0, p); }},
    {"crop left and top", [] { return Cut(0, 1, 0, 0); },
     [](const TDibGraphic &s, TDibGraphic &d, reference::Progress &p) { reference::Crop(s, d, 0, 1, 0, 0, p); }, 2, 1},
    {"crop odd margins", [] { return Cut(1, 3, 1, 2); },
     [](const TDibGraphic &s, TDibGraphic &d, reference::Progress &p) { reference::Crop(s, d, 1, 3, 1, 2, p); }, 6, 3},
    {"crop nothing", [] { return Cut(0, 0, 0, 0); },
     [](const TDibGraphic &s, TDibGraphic &d, reference::Progress &p) { reference::Crop(s, d, 0, 0, 0, 0, p); }},
};

// Every fast path against the per-pixel definition: all six formats, odd
// sizes, random pixels and palettes, garbage in the row padding.
TEST(GeometryTest, EqualsThePerPixelDefinitionOnRandomImages)
{
    // A fixed seed makes failures reproducible. The one generator is shared across all loops, so
    // each case, format and size draws different pixels, and changing the loop order changes the
    // images.
    std::mt19937 rng(14);
    for (const GeometryCase &c : kGeometry)
        for (TImageFormat format : kAllFormats)
            for (Size size : kSizes) {
                SCOPED_TRACE(testing::Message()
                             << c.name << ", " << ImageFormatDescription(format) << ", " << size.w << " x " << size.h);
                if (c.minWidth > size.w || c.minHeight > size.h)
                    continue; // a crop that would leave nothing: see CropTest
                TDibGraphic source;
                RandomImage(source, size.w, size.h, format, rng);
                TDibGraphic expected, actual;
                reference::Progress p;
                // The reference runs first and fills p.seen with the percentages expected from the
                // fast path.
                c.reference(source, expected, p);
                const std::unique_ptr<TImageTransform> t = c.make();
                std::vector<int> seen;
                // The whole sequence is compared, so both the values and the number of reports
                // must match the definition.
                t->OnProgress = [&seen](TImageTransform *, uint8_t pct) { seen.push_back(pct); };
                t->ApplyOnDest(source, actual);
                EXPECT_TRUE(SameImage(expected, actual));
                EXPECT_EQ(seen, p.seen);
            }
}

// A random image whose row padding is zero, as every transform leaves it.
void CleanRandomImage(TDibGraphic &image, Size size, TImageFormat format, std::mt19937 &rng)
{
    TDibGraphic noisy;
    RandomImage(noisy, size.w, size.h, format, rng);
    // Only ifRgb24 has no palette. Every other format takes the random image's palette, so copied
    // indices keep their colours.
    image.NewImage(size.w, size.h, format, format == ifRgb24 ? nullptr : &noisy.LogPalette(), 300, 300);
    for (int y = 0; y < size.h; ++y)
        for (int x = 0; x < size.w; ++x)
            if (format == ifRgb24)
                image.SetPixelRgb(x, y, noisy.GetPixelRgb(x, y));
            else
                image.SetPixelIndex(x, y, noisy.GetPixelIndex(x, y));
}

TEST(GeometryTest, FlipTwiceAndFourQuarterTurnsAreTheIdentity)
{
    std::mt19937 rng(3);
    for (TImageFormat format : kAllFormats)
        for (Size size : kSizes) {
            SCOPED_TRACE(testing::Message() << ImageFormatDescription(format) << ", " << size.w << " x " << size.h);
            TDibGraphic original;
            CleanRandomImage(original, size, format, rng);
            TFlipHorizontalTransform h;
            TFlipVerticalTransform v;
            // One rotation is reused for all three angles, and Degrees is set again before each
            // set of turns.
            TRotateTransform r; // 90 by default
            for (TImageTransform *t : {static_cast<TImageTransform *>(&h), static_cast<TImageTransform *>(&v)}) {
                TDibGraphic g;
                // Assign gives each transform its own copy of the same start image, since Apply
                // works in place.
                g.Assign(&original);
                t->Apply(g);
                t->Apply(g);
                EXPECT_TRUE(SameImage(original, g)) << t->ClassName();
            }
            // Four quarter turns swap width and height twice, so a 7 x 3 image comes back as 7 x
            // 3. Both 270 and -90 are tried so that both directions reach the identity.
            for (double degrees : {90.0, 270.0, -90.0}) {
                r.Degrees = degrees;
                TDibGraphic g;
                g.Assign(&original);
                for (int i = 0; i < 4; ++i)
                    r.Apply(g);
                EXPECT_TRUE(SameImage(original, g)) << degrees;
            }
        }
}

// Records which of the four overridable operations a rotation chose.
class RecordingRotation : public TRotateTransform {
public:
    // Stays empty when none of the four overrides runs, which the cases below use to mean the
    // rotation was a plain copy.
    std::string chosen;
    // The comma operator records the choice, then still delegates so that a result is produced.
    void Rotate90(const TDibGraphic &s, TDibGraphic &d) override { chosen = "90", TRotateTransform::Rotate90(s, d); }
    void Rotate180(const TDibGraphic &s, TDibGraphic &d) override { chosen = "180", TRotateTransform::Rotate180(s, d); }
    void Rotate270(const TDibGraphic &s, TDibGraphic &d) override { chosen = "270", TRotateTransform::Rotate270(s, d); }
    void RotateArbitrary(const TDibGraphic &s, TDibGraphic &d) override
    {
        chosen = "arbitrary", TRotateTransform::RotateArbitrary(s, d);
    }
};

TEST(RotateTest, WholeAnglesChooseTheQuarterTurns)
{
    const struct {
        double degrees;
        const char *chosen; // "" for the copy
    } cases[] = {
        {360, ""},           {0, ""},        {-720, ""},          {-270, "90"},          {450, "90"},
        {90.004, "90"},      {89.996, "90"}, {90.5, "arbitrary"}, {-90, "270"},          {180, "180"},
        {-180, "180"},       {540, "180"},   {45, "arbitrary"},   {90.006, "arbitrary"}, {0.004, ""},
        {1e17, "arbitrary"},
    };
    TDibGraphic source;
    // The pixel content does not matter here; only the operation that gets chosen is checked.
    source.NewImage(5, 3, ifGray256, nullptr, 96, 96);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.degrees);
        RecordingRotation t;
        t.Degrees = c.degrees;
        TDibGraphic dest;
        t.ApplyOnDest(source, dest);
        EXPECT_EQ(t.chosen, c.chosen);
    }
    // WholeDegrees gives -270 as 90, gives -1 for the non-whole 90.5, and keeps 30 as 30.
    EXPECT_EQ(WholeDegrees(-270), 90);
    EXPECT_EQ(WholeDegrees(90.5), -1);
    EXPECT_EQ(WholeDegrees(30), 30);
    // Rounds to three decimals: 90.0044 becomes 90.004.
    EXPECT_DOUBLE_EQ(RoundTo3(90.0044), 90.004);
}

// The default 90-degree turn makes a 3 x 2 image 2 x 3, and the source's (0, 0) lands at (1, 0),
// the result's top-right corner.
TEST(RotateTest, QuarterTurnMovesTheTopLeftPixelToTheTopRight)
{
    TDibGraphic source, dest;
    source.NewImage(3, 2, ifRgb24, nullptr, 150, 200);
    source.SetPixelRgb(0, 0, Rgb(1, 2, 3));
    TRotateTransform t;
    t.ApplyOnDest(source, dest);
    ASSERT_EQ(dest.Width(), 2);
    ASSERT_EQ(dest.Height(), 3);
    EXPECT_EQ(dest.GetPixelRgb(1, 0), Rgb(1, 2, 3));
    // The resolutions stay on their own axes: X keeps 150 and Y keeps 200 even though the pixel
    // axes swap.
    EXPECT_EQ(dest.XDotsPerInch(), 150);
    EXPECT_EQ(dest.YDotsPerInch(), 200);
}

// The exact result sizes are pinned down, so any change to how the canvas of an arbitrary angle is
// sized shows up here. A 3 x 3 image turned by 10 degrees stays 3 x 3.
TEST(RotateTest, ArbitrarySizes)
{
    const struct {
        int w, h;
        double degrees;
        int w2, h2;
    } cases[] = {
        {4, 2, 45, 3, 4},
        {10, 10, 45, 13, 14},
        {100, 50, 30, 111, 93},
        {3, 3, 10, 3, 3},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << " x " << c.h << " by " << c.degrees);
        TDibGraphic source, dest;
        source.NewImage(c.w, c.h, ifBlackWhite, nullptr, 96, 96);
        TRotateTransform t;
        t.Degrees = c.degrees;
        t.ApplyOnDest(source, dest);
        EXPECT_EQ(dest.Width(), c.w2);
        EXPECT_EQ(dest.Height(), c.h2);
    }
}

// The corners of the result lie outside the turned rectangle, so they get the fill colour mapped
// to a palette index. The centre lies inside and keeps index 1.
TEST(RotateTest, PaletteImageCornersTakeTheNearestEntryAndKeepThePalette)
{
    TDibGraphic source, dest;
    source.NewImage(20, 10, ifColor256, nullptr, 96, 96);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x)
            source.SetPixelIndex(x, y, 1); // (0, 0, 170)
    TRotateTransform t;
    t.Degrees = 30;
    t.FillColor = Rgb(250, 5, 5); // nearest default entry: 40, (255, 0, 0)
    t.ApplyOnDest(source, dest);
    // The whole TMaxLogPalette is compared, including unused entries, so the rotation must not
    // rebuild the palette.
    EXPECT_EQ(std::memcmp(&source.LogPalette(), &dest.LogPalette(), sizeof(TMaxLogPalette)), 0);
    EXPECT_EQ(dest.GetPixelIndex(0, 0), 40u);
    EXPECT_EQ(dest.GetPixelIndex(dest.Width() - 1, dest.Height() - 1), 40u);
    EXPECT_EQ(dest.GetPixelIndex(dest.Width() / 2, dest.Height() / 2), 1u);
}

TEST(RotateTest, RefusesAnglesThatAreNotNumbersAndSizesBeyondTheLimit)
{
    TDibGraphic source, dest;
    source.NewImage(4, 4, ifRgb24, nullptr, 96, 96);
    dest.NewImage(2, 2, ifGray256, nullptr, 96, 96);
    for (double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                       -std::numeric_limits<double>::infinity()}) {
        TRotateTransform t;
        t.Degrees = bad;
        int reports = 0;
        // Counts reports to show that the angle is rejected before the first progress call.
        t.OnProgress = [&](TImageTransform *, uint8_t) { ++reports; };
        EXPECT_TRUE(
            Throws<EVantrelError>([&] { t.ApplyOnDest(source, dest); }, "Rotation angle must be a finite number"))
            << "no exception for " << bad;
        EXPECT_EQ(reports, 0);
        // The destination still has its earlier 2 x 2 size, so nothing was written before the
        // throw.
        EXPECT_EQ(dest.Width(), 2); // untouched
    }

    // A long thin strip turned by 45 degrees needs a square canvas far beyond
    // the limit: the image's own error, before anything is allocated.
    const size_t limit = ImageMemoryLimit();
    // The limit is lowered so that the canvas for the turned strip exceeds it. It is restored at
    // the end so later tests see the old limit.
    SetImageMemoryLimit(1 << 20);
    TDibGraphic strip;
    strip.NewImage(200000, 1, ifBlackWhite, nullptr, 96, 96);
    TRotateTransform t;
    t.Degrees = 45;
    EXPECT_TRUE(Throws<EVantrelError>([&] { t.ApplyOnDest(strip, dest); }, "CreateDibSection failed"));
    SetImageMemoryLimit(limit);
}

// 100 - 10 - 20 = 70 wide and 80 - 0 - 5 = 75 high. Source pixel (10, 0) becomes (0, 0), and the
// resolution is carried over.
TEST(CropTest, CutsTheMarginsOff)
{
    TDibGraphic source, dest;
    source.NewImage(100, 80, ifRgb24, nullptr, 300, 300);
    source.SetPixelRgb(10, 0, Rgb(9, 8, 7));
    TCropTransform t;
    t.CutLeft = 10;
    t.CutRight = 20;
    t.CutTop = 0;
    t.CutBottom = 5;
    t.ApplyOnDest(source, dest);
    EXPECT_EQ(dest.Width(), 70);
    EXPECT_EQ(dest.Height(), 75);
    EXPECT_EQ(dest.GetPixelRgb(0, 0), Rgb(9, 8, 7));
    EXPECT_EQ(dest.XDotsPerInch(), 300);
}

// The cases cover: cuts that together equal the width or height (60 + 40, 80, 40 + 40), a single
// cut equal to the width, negative cuts, INT32_MIN, and two INT32_MAX cuts whose sum does not fit
// in an int. After each refusal, the destination's size, format and pixel must be untouched.
TEST(CropTest, RefusesCutsThatLeaveNothingOrReachOutside)
{
    const struct {
        int top, left, bottom, right;
    } cases[] = {
        {0, 60, 0, 40},
        {0, 0, 80, 0},
        {40, 0, 40, 0},
        {0, 100, 0, 0},
        {-1, 0, 0, 0},
        {0, -5, 0, 10},
        {0, 0, -1, 0},
        {0, 0, 0, -1},
        {0, INT32_MIN, 0, 0},
        {0, 0, 0, INT32_MIN},
        {INT32_MAX, 0, INT32_MAX, 0},
    };
    TDibGraphic source;
    source.NewImage(100, 80, ifColor16, nullptr, 96, 96);
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.top << " " << c.left << " " << c.bottom << " " << c.right);
        TCropTransform t;
        t.CutTop = c.top;
        t.CutLeft = c.left;
        t.CutBottom = c.bottom;
        t.CutRight = c.right;
        TDibGraphic dest;
        dest.NewImage(3, 3, ifGray16, nullptr, 96, 96);
        dest.SetPixelIndex(1, 1, 9);
        EXPECT_TRUE(Throws<EVantrelError>([&] { t.ApplyOnDest(source, dest); }, "Invalid crop parameters"));
        EXPECT_EQ(dest.Width(), 3);
        EXPECT_EQ(dest.ImageFormat(), ifGray16);
        EXPECT_EQ(dest.GetPixelIndex(1, 1), 9u);
    }
}

// With a 40 x 30 image, right 25 and bottom 17 (both exclusive) become CutRight 40 - 25 = 15 and
// CutBottom 30 - 17 = 13. This leaves a 20 x 10 piece whose (19, 9) is source (24, 16).
TEST(CropTest, RectangleOfAQuickSelection)
{
    TDibGraphic source, piece;
    source.NewImage(40, 30, ifGray256, nullptr, 96, 96);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            source.SetPixelIndex(x, y, uint32_t(x + 40 * y) & 0xFF);
    TCropTransform t;
    t.SetRectangle(5, 7, 25, 17, 40, 30); // left, top, right, bottom (exclusive)
    EXPECT_EQ(t.CutTop, 7);
    EXPECT_EQ(t.CutLeft, 5);
    EXPECT_EQ(t.CutBottom, 13);
    EXPECT_EQ(t.CutRight, 15);
    t.ApplyOnDest(source, piece);
    ASSERT_EQ(piece.Width(), 20);
    ASSERT_EQ(piece.Height(), 10);
    EXPECT_EQ(piece.GetPixelIndex(0, 0), source.GetPixelIndex(5, 7));
    EXPECT_EQ(piece.GetPixelIndex(19, 9), source.GetPixelIndex(24, 16));
}

// Results that equal the source (a 1-wide horizontal flip, a 1-high vertical flip, an empty crop)
// report nothing. A 360-degree turn still reports 0 and 100. Otherwise one report is made per unit
// of work: 5 columns or 5 source rows give 0, 25, 50, 75, 100, and the 3 result rows of a 3 x 3
// turned by 10 give 0, 50, 100.
TEST(GeometryTest, CopiesReportNothingAndWholeTurnsReportAroundTheCopy)
{
    const struct {
        const char *name;
        int w, h;
        std::function<std::unique_ptr<TImageTransform>()> make;
        std::vector<int> progress;
    } cases[] = {
        {"flip horizontal of a column", 1, 9, [] { return std::make_unique<TFlipHorizontalTransform>(); }, {}},
        {"flip vertical of a row", 9, 1, [] { return std::make_unique<TFlipVerticalTransform>(); }, {}},
        {"crop by nothing", 9, 9, [] { return Cut(0, 0, 0, 0); }, {}},
        {"rotate by 360", 9, 9, [] { return Rotation(360); }, {0, 100}},
        {"flip horizontal of a row: per row",
         9,
         1,
         [] { return std::make_unique<TFlipHorizontalTransform>(); },
         {0, 100}},
        {"flip vertical: per column",
         5,
         2,
         [] { return std::make_unique<TFlipVerticalTransform>(); },
         {0, 25, 50, 75, 100}},
        {"rotate 90: per source row", 2, 5, [] { return Rotation(90); }, {0, 25, 50, 75, 100}},
        {"rotate 10: per result row", 3, 3, [] { return Rotation(10); }, {0, 50, 100}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TDibGraphic source, dest;
        source.NewImage(c.w, c.h, ifRgb24, nullptr, 96, 96);
        source.SetPixelRgb(0, 0, Rgb(1, 2, 3));
        const std::unique_ptr<TImageTransform> t = c.make();
        std::vector<int> seen;
        t->OnProgress = [&seen](TImageTransform *, uint8_t p) { seen.push_back(p); };
        t->ApplyOnDest(source, dest);
        EXPECT_EQ(seen, c.progress);
        // Only the cases that report nothing are copies, so only they are compared with the
        // source.
        if (c.progress.empty()) {
            EXPECT_TRUE(SameImage(source, dest));
        }
    }
}

} // namespace
