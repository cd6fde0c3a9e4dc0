/*
 * Tests the resize transform on both its filtered and stretch paths. Small grey ramps are built as
 * two-row true-colour images and checked against hand-worked values. Random images in every format
 * are compared byte for byte with a two-pass per-pixel resample built on Contributors. Further
 * tests cover the filter table, format change to a palette, error messages and the state dest is
 * left in, unfiltered stretching, progress phases and a handler that throws mid-run.
 */
#include <gtest/gtest.h>

#include "tests/support/randomimage.h"
#include "transforms/resize.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

// A grey ramp as a true-colour image of two equal rows.
void MakeRow(TDibGraphic &g, const std::vector<int> &values)
{
    // Two identical rows let the vertical pass run while keeping height 2, so each output row must
    // equal the other.
    g.NewImage(int(values.size()), 2, ifRgb24, nullptr, 300, 300);
    for (int y = 0; y < 2; ++y)
        for (size_t x = 0; x < values.size(); ++x)
            g.SetPixelRgb(int(x), y, Rgb(uint8_t(values[x]), uint8_t(values[x]), uint8_t(values[x])));
}

// Returns the blue byte of row 0 after checking that both rows match and that red equals blue.
std::vector<int> Resized(const std::vector<int> &values, int width, int filter)
{
    TDibGraphic src, dst;
    MakeRow(src, values);
    TResizeTransform t;
    t.Filtered = true;
    t.FilterIndex = uint8_t(filter);
    t.NewWidth = width;
    t.NewHeight = 2;
    t.ApplyOnDest(src, dst);
    std::vector<int> row;
    for (int x = 0; x < width; ++x) {
        const uint32_t c = dst.GetPixelRgb(x, 0);
        EXPECT_EQ(c, dst.GetPixelRgb(x, 1));
        EXPECT_EQ(c & 0xFF, (c >> 16) & 0xFF);
        row.push_back(int(c & 0xFF));
    }
    return row;
}

// The order must match ResizeFilters, as FilterTableNamesAndSupports checks.
enum { kTriangle, kHermite, kBell, kBSpline, kLanczos3, kMitchell };

TEST(ResizeFilteredTest, RampsAndUniformRows)
{
    const struct {
        const char *name;
        std::vector<int> source;
        int width, filter;
        std::vector<int> expected;
    } cases[] = {
        {"two pixels to three: 127.5 rounds to the even 128", {0, 255}, 3, kTriangle, {0, 128, 255}},
        {"four-pixel ramp enlarged", {0, 85, 170, 255}, 7, kTriangle, {0, 42, 85, 128, 170, 212, 255}},
        {"four-pixel ramp reduced: mirrored edges weigh in", {0, 85, 170, 255}, 2, kTriangle, {76, 208}},
        {"weights are not normalised when reducing",
         std::vector<int>(11, 250),
         5,
         kTriangle,
         {255, 240, 255, 240, 255}},
        {"Lanczos3 enlarging a uniform row",
         std::vector<int>(10, 200),
         19,
         kLanczos3,
         {200, 199, 200, 199, 200, 199, 200, 199, 200, 199, 200, 199, 200, 199, 200, 199, 200, 199, 200}},
    };
    // Results are clamped to 255, so a 255 produced from a uniform 250 means the weights at that
    // pixel summed to more than 1.02.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Resized(c.source, c.width, c.filter), c.expected);
    }
}

TEST(ResizeFilteredTest, EnlargingKeepsUniformImagesUniform)
{
    // Lanczos3 is left out here because it drops to 199 on uniform rows, as shown in the case
    // above.
    for (int filter : {kTriangle, kHermite, kBell, kBSpline, kMitchell})
        for (int value : {0, 1, 137, 254, 255}) {
            SCOPED_TRACE(testing::Message() << ResizeFilters[size_t(filter)].Name << " value " << value);
            EXPECT_EQ(Resized(std::vector<int>(10, value), 23, filter), std::vector<int>(23, value));
        }
}

TEST(ResizeFilteredTest, FilterTableNamesAndSupports)
{
    const std::vector<std::pair<std::string, float>> expected = {{"Triangle", 1.0f}, {"Hermite", 1.0f},
                                                                 {"Bell", 1.5f},     {"B-Spline", 2.0f},
                                                                 {"Lanczos3", 3.0f}, {"Mitchell", 2.0f}};
    ASSERT_EQ(ResizeFilters.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(expected[i].first);
        const TResizeFilter &f = ResizeFilters[i];
        EXPECT_EQ(f.Name, expected[i].first);
        EXPECT_EQ(f.Support, expected[i].second);
        // Zero at and beyond the support, and continuous there.
        EXPECT_EQ(f.Weight(f.Support), 0.0f);
        EXPECT_EQ(f.Weight(-f.Support - 0.5f), 0.0f);
        EXPECT_NEAR(f.Weight(f.Support - 1e-4f), 0.0f, 1e-3f);
        EXPECT_GT(f.Weight(0.0f), 0.5f);
    }
}

// Resample by its definition, one pixel at a time through GetPixelRgb and
// SetPixelRgb, with the contributor lists of each output column and row.
void ReferenceResample(const TDibGraphic &src, TDibGraphic &dst, const TResizeFilter &filter)
{
    const int sw = src.Width(), sh = src.Height(), dw = dst.Width(), dh = dst.Height();
    const float xscale = sw == 1 ? float(dw) / float(sw) : float(dw - 1) / float(sw - 1);
    const float yscale = sh == 1 ? float(dh) / float(sh) : float(dh - 1) / float(sh - 1);
    // Intermediate values are clamped and rounded to bytes after the first pass, so the fast
    // version must round at the same point to match byte for byte.
    auto toByte = [](float s) { return s > 255 ? 255 : s < 0 ? 0 : int(std::nearbyint(s)); };
    std::vector<uint32_t> temp(size_t(dw) * size_t(sh));
    for (int k = 0; k < sh; ++k)
        for (int i = 0; i < dw; ++i) {
            float r = 0, g = 0, b = 0;
            for (const TContributor &c : Contributors(i, xscale, sw, filter)) {
                const uint32_t p = src.GetPixelRgb(c.Pixel, k);
                r += float((p >> 16) & 0xFF) * c.Weight;
                g += float((p >> 8) & 0xFF) * c.Weight;
                b += float(p & 0xFF) * c.Weight;
            }
            temp[size_t(k) * size_t(dw) + size_t(i)] = Rgb(uint8_t(toByte(r)), uint8_t(toByte(g)), uint8_t(toByte(b)));
        }
    for (int k = 0; k < dw; ++k)
        for (int i = 0; i < dh; ++i) {
            float r = 0, g = 0, b = 0;
            for (const TContributor &c : Contributors(i, yscale, sh, filter)) {
                const uint32_t p = temp[size_t(c.Pixel) * size_t(dw) + size_t(k)];
                r += float((p >> 16) & 0xFF) * c.Weight;
                g += float((p >> 8) & 0xFF) * c.Weight;
                b += float(p & 0xFF) * c.Weight;
            }
            dst.SetPixelRgb(k, i, Rgb(uint8_t(toByte(r)), uint8_t(toByte(g)), uint8_t(toByte(b))));
        }
}

TEST(ResizeFilteredTest, EqualsThePerPixelReferenceOnRandomImages)
{
    std::mt19937 rng(17);
    const struct {
        int sw, sh, dw, dh;
    } sizes[] = {{37, 23, 19, 11},
                 {37, 23, 70, 41},
                 {1, 9, 5, 2},
                 {300, 5, 43, 7},
                 {6, 6, 6, 6},
                 // large enough for both passes to share out their work
                 {300, 250, 410, 170}};
    for (TImageFormat format : kAllFormats)
        for (const auto &s : sizes)
            for (size_t filter = 0; filter < ResizeFilters.size(); ++filter) {
                SCOPED_TRACE(testing::Message() << "format " << int(format) << " " << s.sw << "x" << s.sh << " to "
                                                << s.dw << "x" << s.dh << " " << ResizeFilters[filter].Name);
                TDibGraphic src, fast, reference;
                FillRandomImage(src, s.sw, s.sh, format, rng);
                TResizeTransform t;
                t.Filtered = true;
                t.FilterIndex = uint8_t(filter);
                t.NewWidth = s.dw;
                t.NewHeight = s.dh;
                t.ApplyOnDest(src, fast);
                ASSERT_EQ(fast.ImageFormat(), format);
                // For palette formats the reference keeps the source palette, so indices can be
                // compared bytewise.
                reference.NewImage(s.dw, s.dh, format, format == ifRgb24 ? nullptr : &src.LogPalette(), 0, 0);
                ReferenceResample(src, reference, ResizeFilters[filter]);
                ASSERT_EQ(fast.ImageSize(), reference.ImageSize());
                EXPECT_EQ(std::memcmp(fast.Bits(), reference.Bits(), fast.ImageSize()), 0);
            }
}

TEST(ResizeFilteredTest, ChangeFormatMapsResampledColoursToTheTargetPalette)
{
    std::mt19937 rng(4);
    TDibGraphic src, grey, rgb;
    FillRandomImage(src, 30, 20, ifRgb24, rng);
    TResizeTransform t;
    t.Filtered = true;
    t.FilterIndex = kMitchell;
    t.NewWidth = 17;
    t.NewHeight = 25;
    t.ApplyOnDest(src, rgb);
    // The same resize is rerun with ChangeFormat. Each grey index must be the nearest default
    // Gray256 entry to the colour the unconverted run produced, so conversion happens per pixel
    // after resampling.
    t.ChangeFormat = true;
    t.TargetFormat = ifGray256;
    t.ApplyOnDest(src, grey);
    ASSERT_EQ(grey.ImageFormat(), ifGray256);
    EXPECT_EQ(grey.LogPalette().palNumEntries, 256);
    EXPECT_EQ(grey.XDotsPerInch(), 150);
    EXPECT_EQ(grey.YDotsPerInch(), 200);
    TRgbToPaletteConverter nearest(DefaultPalette(ifGray256));
    int wrong = 0;
    for (int y = 0; y < 25; ++y)
        for (int x = 0; x < 17; ++x)
            wrong += grey.GetPixelIndex(x, y) != uint32_t(nearest.NearestIndex(rgb.GetPixelRgb(x, y)));
    EXPECT_EQ(wrong, 0);
}

// Returns the message of an EVantrelError, or "no error" when nothing is thrown.
std::string ErrorOf(TResizeTransform &t, const TDibGraphic &src, TDibGraphic &dst)
{
    try {
        t.ApplyOnDest(src, dst);
    } catch (const EVantrelError &e) {
        return e.what();
    }
    return "no error";
}

TEST(ResizeErrorsTest, SizesAndFiltersThatCannotBeResized)
{
    TDibGraphic src;
    src.NewImage(8, 6, ifRgb24, nullptr, 0, 0);
    const struct {
        const char *name;
        bool filtered;
        int width, height, filter;
        const char *message;
        int destWidth, destHeight; // dest after the failure, 0 = empty
    } cases[] = {
        {"width 1, after dest is rebuilt", true, 1, 5, 0, "Destination graphic too small", 1, 5},
        {"height 1", true, 5, 1, 4, "Destination graphic too small", 5, 1},
        {"width 0", false, 0, 5, 0, "CreateDibSection failed", 0, 0},
        {"negative height", true, 5, -3, 0, "CreateDibSection failed", 0, 0},
        {"beyond the image memory", false, 1 << 20, 1 << 20, 0, "CreateDibSection failed", 0, 0},
        {"filter beyond the table", true, 5, 5, 6, "Invalid filter index", 3, 3},
        {"filter far beyond the table", true, 5, 5, 255, "Invalid filter index", 3, 3},
    };
    // From the expected sizes: dest is rebuilt before the too-small check, so it comes out 1x5 or
    // 5x1. A bad filter index is caught before dest is touched, so dest keeps its 3x3. Failed
    // image creation leaves dest empty.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TDibGraphic dst;
        // Presetting dest to 3x3 shows whether a failure rebuilt it.
        dst.NewImage(3, 3, ifGray16, nullptr, 0, 0);
        TResizeTransform t;
        t.Filtered = c.filtered;
        t.NewWidth = c.width;
        t.NewHeight = c.height;
        t.FilterIndex = uint8_t(c.filter);
        EXPECT_EQ(ErrorOf(t, src, dst), c.message);
        EXPECT_EQ(dst.Width(), c.destWidth);
        EXPECT_EQ(dst.Height(), c.destHeight);
    }
}

TEST(ResizeErrorsTest, EmptySource)
{
    TDibGraphic src, dst;
    TResizeTransform t;
    t.Filtered = true;
    EXPECT_EQ(ErrorOf(t, src, dst), "Source graphic too small");
    // Unfiltered there is nothing to stretch: the new image stays blank.
    t.Filtered = false;
    EXPECT_EQ(ErrorOf(t, src, dst), "no error");
    ASSERT_EQ(dst.Width(), 300);
    ASSERT_EQ(dst.Height(), 200);
    EXPECT_TRUE(std::all_of(dst.Bits(), dst.Bits() + dst.ImageSize(), [](uint8_t b) { return b == 0; }));
}

TEST(ResizeUnfilteredTest, TrueColourAbove1024PixelsIsAveraged)
{
    // A checkerboard halved: colour on colour keeps whole black or white
    // pixels, halftone averages each 2 x 2 box to grey.
    const struct {
        int width, height;
        bool averaged;
    } cases[] = {{32, 32, false}, {33, 32, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        TDibGraphic src, dst;
        src.NewImage(c.width, c.height, ifRgb24, nullptr, 0, 0);
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x)
                src.SetPixelRgb(x, y, (x + y) % 2 ? 0xFFFFFF : 0);
        TResizeTransform t;
        t.NewWidth = 16;
        t.NewHeight = 16;
        t.ApplyOnDest(src, dst);
        int grey = 0;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                grey += dst.GetPixelRgb(x, y) != 0 && dst.GetPixelRgb(x, y) != 0xFFFFFF;
        EXPECT_EQ(grey > 0, c.averaged);
    }
}

TEST(ResizeUnfilteredTest, PaletteImagesKeepFormatAndPalette)
{
    std::mt19937 rng(9);
    for (TImageFormat format : kAllFormats) {
        SCOPED_TRACE(int(format));
        TDibGraphic src, dst;
        FillRandomImage(src, 50, 40, format, rng);
        TResizeTransform t;
        t.NewWidth = 20;
        t.NewHeight = 90;
        t.ApplyOnDest(src, dst);
        EXPECT_EQ(dst.ImageFormat(), format);
        EXPECT_EQ(dst.Width(), 20);
        EXPECT_EQ(dst.Height(), 90);
        EXPECT_EQ(std::memcmp(&dst.LogPalette(), &src.LogPalette(), sizeof(TMaxLogPalette)), 0);
        EXPECT_EQ(dst.XDotsPerInch(), 150);
        if (format != ifRgb24) { // whole pixels: a source index at the nearest place
            // The sample is taken at the pixel centre with truncation: x = (2·7+1)·50/40 = 18 and
            // y = (2·33+1)·40/180 = 14.
            EXPECT_EQ(dst.GetPixelIndex(7, 33), src.GetPixelIndex((2 * 7 + 1) * 50 / 40, (2 * 33 + 1) * 40 / 180));
        }
    }
}

TEST(ResizeProgressTest, PhasesOfBothPaths)
{
    TDibGraphic src, dst;
    src.NewImage(200, 150, ifRgb24, nullptr, 0, 0);
    for (bool filtered : {false, true}) {
        SCOPED_TRACE(filtered ? "filtered" : "stretch");
        std::vector<int> seen;
        TResizeTransform t;
        t.Filtered = filtered;
        t.NewWidth = 120;
        t.NewHeight = 260;
        t.OnProgress = [&](TImageTransform *sender, uint8_t p) {
            EXPECT_EQ(sender, &t);
            seen.push_back(p);
        };
        t.ApplyOnDest(src, dst);
        if (!filtered) {
            // The stretch path reports just 0, 50 and 100.
            EXPECT_EQ(seen, (std::vector<int>{0, 50, 100}));
            continue;
        }
        // Every percentage once, in order: columns' contributors to 20,
        // rows to 40, rows' contributors to 60, columns to 100.
        std::vector<int> all;
        for (int p = 0; p <= 100; ++p)
            all.push_back(p);
        EXPECT_EQ(seen, all);
    }
}

TEST(ResizeProgressTest, HandlerExceptionEndsTheRun)
{
    // Small images run on one thread, large ones share rows and columns
    // with a helper; either way the exception passes and the run stops.
    const struct {
        int size, stopAt;
    } cases[] = {{50, 30}, {50, 70}, {400, 30}, {400, 70}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.size << " stopping at " << c.stopAt);
        TDibGraphic src, dst;
        src.NewImage(c.size, c.size, ifRgb24, nullptr, 0, 0);
        TResizeTransform t;
        t.Filtered = true;
        t.NewWidth = c.size * 3 / 4;
        t.NewHeight = c.size * 3 / 4;
        std::vector<int> seen;
        t.OnProgress = [&](TImageTransform *, uint8_t p) {
            seen.push_back(p);
            if (p == c.stopAt)
                throw EVantrelError("stop");
        };
        // The handler's exception leaves ApplyOnDest unchanged in type.
        EXPECT_THROW(t.ApplyOnDest(src, dst), EVantrelError);
        // Nothing is reported after the throw, and even with a helper thread the percentages never
        // go backward or repeat.
        EXPECT_EQ(seen.back(), c.stopAt);
        EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
        EXPECT_EQ(std::adjacent_find(seen.begin(), seen.end()), seen.end());
    }
}

} // namespace
