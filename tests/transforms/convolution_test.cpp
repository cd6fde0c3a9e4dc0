// The 3 x 3 convolution and its four filters.
#include <gtest/gtest.h>

#include "reference.h"

#include "transforms/convolution.h"

#include <memory>

namespace {

struct Size {
    int w, h;
};
// Covers 1 x 1, images two pixels wide or high, widths of 7, 8, 9 and 33 (just below, on and just
// above multiples of 8), and a tall 11 x 300 image.
const Size kSizes[] = {{3, 3}, {7, 4}, {8, 3}, {9, 5}, {33, 6}, {2, 9}, {9, 2}, {1, 1}, {11, 300}};

// Wraps each filter class in a plain function, so it fits the factory pointer of the tables.
template <class T> std::unique_ptr<TConvolutionTransform> Make() { return std::make_unique<T>(); }

TEST(ConvolutionTest, EqualsThePerPixelDefinitionOnRandomImages)
{
    // Every filter is checked on every format and every size against reference::Convolve, both for
    // pixels and for the sequence of progress reports.
    const struct {
        const char *name;
        std::unique_ptr<TConvolutionTransform> (*make)();
    } filters[] = {
        {"sharpen", Make<TSharpenTransform>},
        {"smooth", Make<TSmoothTransform>},
        {"edge", Make<TEdgeTransform>},
        {"emboss", Make<TEmbossTransform>},
        {"strong sharpen",
         [] {
             auto t = std::make_unique<TSharpenTransform>();
             t->Strength = 100;
             return std::unique_ptr<TConvolutionTransform>(std::move(t));
         }},
        {"custom kernel, divisor 0",
         [] {
             auto t = std::make_unique<TConvolutionTransform>();
             // Includes the int8 extremes 127 and -128 with a zero divisor.
             t->Kernel = {3, -7, 0, 12, 5, -1, 127, -128, 2};
             t->KernelDivisor = 0;
             return t;
         }},
        {"custom kernel, divisor 7",
         [] {
             auto t = std::make_unique<TConvolutionTransform>();
             t->Kernel = {1, 1, 1, 1, 1, 1, 1, 1, -2};
             t->KernelDivisor = 7;
             return t;
         }},
    };
    // A fixed seed keeps the random images the same from run to run.
    std::mt19937 rng(1403);
    for (const auto &f : filters)
        for (TImageFormat format : kAllFormats)
            for (Size size : kSizes) {
                SCOPED_TRACE(testing::Message()
                             << f.name << ", " << ImageFormatDescription(format) << ", " << size.w << " x " << size.h);
                TDibGraphic source, expected, actual;
                RandomImage(source, size.w, size.h, format, rng);
                // A new transform for each image, so no setting carries over from an earlier run.
                const std::unique_ptr<TConvolutionTransform> t = f.make();
                std::vector<int> seen;
                t->OnProgress = [&seen](TImageTransform *, uint8_t p) { seen.push_back(p); };
                t->ApplyOnDest(source, actual);
                // The filters have set their kernel by now.
                reference::Progress p;
                // The reference gets the kernel and divisor read back from t, and its own Progress
                // records the reports it would make, which must equal seen.
                reference::Convolve(source, expected, t->Kernel, t->KernelDivisor, p);
                EXPECT_TRUE(SameImage(expected, actual));
                EXPECT_EQ(seen, p.seen);
            }
}

TEST(ConvolutionTest, StrengthSetsCentreAndDivisor)
{
    // The values are those the transform holds after a run. Sharpening always ends with a divisor
    // 12 below the centre (37 and 25), smoothing with one 12 above it (35 and 47).
    const struct {
        bool sharpen;
        uint8_t strength;
        int centre, divisor;
    } cases[] = {
        {true, 10, 37, 25},   {false, 20, 35, 47},  {true, 0, 40, 28},
        {false, 100, 15, 27}, {true, 100, 15, 3}, // the strongest sharpening
        {true, 114, 15, 3},                       // beyond 100 counts as 100: the divisor stays positive
        {true, 255, 15, 3},   {false, 255, 15, 27}, {true, 98, 15, 3}, // 0.5 rounds to even
    };
    // A 3 x 3 RGB24 image is enough, because only the kernel and divisor set during the run are
    // read.
    TDibGraphic source, dest;
    source.NewImage(3, 3, ifRgb24, nullptr, 96, 96);
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << (c.sharpen ? "sharpen " : "smooth ") << int(c.strength));
        std::unique_ptr<TConvolutionTransform> t;
        if (c.sharpen) {
            auto s = std::make_unique<TSharpenTransform>();
            s->Strength = c.strength;
            t = std::move(s);
        } else {
            auto s = std::make_unique<TSmoothTransform>();
            s->Strength = c.strength;
            t = std::move(s);
        }
        // The kernel and divisor are read only after ApplyOnDest, because the filters set them
        // while applying.
        t->ApplyOnDest(source, dest);
        EXPECT_EQ(t->Kernel[4], c.centre);
        EXPECT_EQ(t->KernelDivisor, c.divisor);
    }
}

TEST(ConvolutionTest, UniformImages)
{
    // inside is the expected colour of interior pixels; the one-pixel frame must keep the source
    // colour.
    const struct {
        const char *name;
        std::unique_ptr<TConvolutionTransform> (*make)();
        uint32_t colour, inside;
    } cases[] = {
        {"edge gives black", Make<TEdgeTransform>, Rgb(90, 120, 200), 0},
        {"emboss keeps grey", Make<TEmbossTransform>, Rgb(77, 77, 77), Rgb(77, 77, 77)},
        {"sharpen keeps a flat area", Make<TSharpenTransform>, Rgb(12, 140, 250), Rgb(12, 140, 250)},
        {"smooth keeps a flat area", Make<TSmoothTransform>, Rgb(12, 140, 250), Rgb(12, 140, 250)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TDibGraphic source, dest;
        source.NewImage(6, 5, ifRgb24, nullptr, 96, 96);
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 6; ++x)
                source.SetPixelRgb(x, y, c.colour);
        c.make()->ApplyOnDest(source, dest);
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 6; ++x) {
                // The outermost row and column on each side are copied unchanged; only pixels with
                // all eight neighbours are convolved.
                const bool border = x == 0 || y == 0 || x == 5 || y == 4;
                EXPECT_EQ(dest.GetPixelRgb(x, y), border ? c.colour : c.inside) << x << "," << y;
            }
    }
}

// Images narrower or lower than 3 pixels come out identical to the source, with no progress
// reports. A 16-colour image comes out as RGB24.
TEST(ConvolutionTest, NarrowImagesAreCopiedAndPaletteImagesBecomeTrueColour)
{
    std::mt19937 rng(9);
    for (Size size : {Size{2, 100}, Size{100, 2}, Size{1, 1}}) {
        for (TImageFormat format : kAllFormats) {
            SCOPED_TRACE(testing::Message() << ImageFormatDescription(format) << " " << size.w << " x " << size.h);
            TDibGraphic source, dest;
            RandomImage(source, size.w, size.h, format, rng);
            TEmbossTransform t;
            int reports = 0;
            t.OnProgress = [&](TImageTransform *, uint8_t) { ++reports; };
            t.ApplyOnDest(source, dest);
            EXPECT_TRUE(SameImage(source, dest));
            EXPECT_EQ(reports, 0);
        }
    }
    TDibGraphic source, dest;
    // Different horizontal and vertical resolutions show that XDotsPerInch is carried over to the
    // result.
    source.NewImage(4, 4, ifColor16, nullptr, 150, 96);
    source.SetPixelIndex(0, 0, 4);
    TSmoothTransform().ApplyOnDest(source, dest);
    EXPECT_EQ(dest.ImageFormat(), ifRgb24);
    // The corner is a frame pixel, so it keeps its palette colour, now stored as RGB.
    EXPECT_EQ(dest.GetPixelRgb(0, 0), Rgb(170, 0, 0));
    EXPECT_EQ(dest.XDotsPerInch(), 150);
}

// The quotient of every positive divisor the kernel can hold, on sums across
// the whole range (random kernels of large weights), against the plain
// division (negative divisors: NegativeDivisorGivesBlackNotWrappedBytes).
TEST(ConvolutionTest, EveryDivisorEqualsThePlainDivision)
{
    std::mt19937 rng(127);
    TDibGraphic source;
    RandomImage(source, 40, 5, ifRgb24, rng);
    std::uniform_int_distribution<int> weight(-128, 127);
    // Every positive value an int8 divisor can hold, from 1 to 127, each with its own random
    // kernel.
    for (int divisor = 1; divisor <= 127; ++divisor) {
        SCOPED_TRACE(testing::Message() << "divisor " << divisor);
        TConvolutionTransform t;
        for (int8_t &w : t.Kernel)
            w = int8_t(weight(rng));
        t.KernelDivisor = int8_t(divisor);
        TDibGraphic expected, actual;
        t.ApplyOnDest(source, actual);
        reference::Progress p;
        reference::Convolve(source, expected, t.Kernel, t.KernelDivisor, p);
        EXPECT_TRUE(SameImage(expected, actual));
    }
}

TEST(ConvolutionTest, NegativeDivisorGivesBlackNotWrappedBytes)
{
    TDibGraphic source, dest;
    source.NewImage(3, 3, ifRgb24, nullptr, 96, 96);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
            source.SetPixelRgb(x, y, Rgb(100, 100, 100));
    TConvolutionTransform t;
    t.KernelDivisor = -1; // centre weight 1: sum 100, quotient -100
    t.ApplyOnDest(source, dest);
    // The whole pixel is 0, so each channel's negative quotient became 0 rather than a wrapped
    // byte.
    EXPECT_EQ(dest.GetPixelRgb(1, 1), 0u);
}

} // namespace
