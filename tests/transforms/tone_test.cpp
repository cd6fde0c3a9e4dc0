// Negative, contrast, brightness, gamma and grey conversion.
#include <gtest/gtest.h>

#include "reference.h"

#include "transforms/brightness.h"
#include "transforms/contrast.h"
#include "transforms/gamma.h"
#include "transforms/gray.h"
#include "transforms/hsl.h"
#include "transforms/negative.h"

#include <functional>
#include <memory>

namespace {

// Width and height of a test image in pixels.
struct Size {
    int w, h;
};
// Odd sizes, and one tall enough to be shared between two threads.
const Size kSizes[] = {{1, 1}, {1, 4}, {5, 1}, {7, 3}, {8, 2}, {9, 5}, {33, 4}, {13, 300}};

// One tone operation. make builds a fresh transform with the case's settings. reference writes
// into the second image what the per-pixel definition gives for the first, and records into the
// Progress the percentages the transform must report.
struct ToneCase {
    const char *name;
    std::function<std::unique_ptr<TImageTransform>()> make;
    std::function<void(const TDibGraphic &, TDibGraphic &, reference::Progress &)> reference;
};

// Builds a T and lets set adjust its fields. The template argument is spelt out at each call
// because T cannot be deduced from a lambda through std::function.
template <class T> std::unique_ptr<TImageTransform> Make(std::function<void(T &)> set)
{
    auto t = std::make_unique<T>();
    set(*t);
    return t;
}

// The in-place definitions applied to a copy.
std::function<void(const TDibGraphic &, TDibGraphic &, reference::Progress &)> InPlace(
    std::function<void(TDibGraphic &, reference::Progress &)> f)
{
    // f is captured by value, so the returned function outlives the argument. Assign first gives
    // the destination the source's pixels and format, and the in-place definition then changes
    // them.
    return [f](const TDibGraphic &s, TDibGraphic &d, reference::Progress &p) {
        d.Assign(&s);
        f(d, p);
    };
}

// A grey conversion with the given channel weights and result format, for the cases that vary
// both.
std::unique_ptr<TImageTransform> Gray(double r, double g, double b, TImageFormat format)
{
    auto t = std::make_unique<TConvertToGrayTransform>();
    t->RedWeight = r, t->GreenWeight = g, t->BlueWeight = b, t->ResultFormat = format;
    return t;
}

// Negative, contrast and brightness references run in place on a copy. Gamma and grey write to a
// separate destination because their result can have another format than the source; the gamma
// test below shows a 16-colour image becoming RGB. The default cases hold the brightness step to
// 5, and the grey weights and format to 0.299, 0.587, 0.114 and 256 greys.
const ToneCase kTone[] = {
    {"negative", [] { return std::make_unique<TNegativeTransform>(); }, InPlace(reference::Negative)},
    {"more contrast", [] { return Make<TContrastTransform>([](auto &t) { t.MoreContrast = true; }); },
     InPlace([](TDibGraphic &g, reference::Progress &p) { reference::Contrast(g, true, p); })},
    {"less contrast", [] { return Make<TContrastTransform>([](auto &t) { t.MoreContrast = false; }); },
     InPlace([](TDibGraphic &g, reference::Progress &p) { reference::Contrast(g, false, p); })},
    {"brighter by 3", [] { return Make<TBrightnessTransform>([](auto &t) { t.SetLightnessStep(3); }); },
     InPlace([](TDibGraphic &g, reference::Progress &p) { reference::Brightness(g, 3, p); })},
    {"darker by 3", [] { return Make<TBrightnessTransform>([](auto &t) { t.SetLightnessStep(-3); }); },
     InPlace([](TDibGraphic &g, reference::Progress &p) { reference::Brightness(g, -3, p); })},
    {"brightness default", [] { return std::make_unique<TBrightnessTransform>(); },
     InPlace([](TDibGraphic &g, reference::Progress &p) { reference::Brightness(g, 5, p); })},
    {"gamma 2", [] { return Make<TGammaTransform>([](auto &t) { t.SetGammaValue(2); }); },
     [](const TDibGraphic &s, TDibGraphic &d, reference::Progress &p) { reference::Gamma(s, d, 2, p); }},
    {"gamma 0.45", [] { return Make<TGammaTransform>([](auto &t) { t.SetGammaValue(0.45); }); },
     [](const TDibGraphic &s, TDibGraphic &d, reference::Progress &p) { reference::Gamma(s, d, 0.45, p); }},
    {"grey default", [] { return std::make_unique<TConvertToGrayTransform>(); },
     [](const TDibGraphic &s, TDibGraphic &d, reference::Progress &p) {
         reference::Gray(s, d, 0.299, 0.587, 0.114, ifGray256, p);
     }},
};

// The fixed seed makes every run build the same random images, so a failure repeats.
TEST(ToneTest, EqualsThePerPixelDefinitionOnRandomImages)
{
    std::mt19937 rng(1402);
    // A copy of the table, so the per-format grey cases can be appended. Their weights sum to 1.2,
    // so a bright pixel's weighted sum passes 255, and the transform must handle that excess as
    // the reference does.
    std::vector<ToneCase> cases(std::begin(kTone), std::end(kTone));
    // Grey conversion into every result format, with other weights.
    for (TImageFormat result : kAllFormats)
        cases.push_back({"grey into each format", [result] { return Gray(0.2, 0.7, 0.3, result); },
                         [result](const TDibGraphic &s, TDibGraphic &d, reference::Progress &p) {
                             reference::Gray(s, d, 0.2, 0.7, 0.3, result, p);
                         }});
    // Every case runs on every format and every one of the eight sizes.
    for (const ToneCase &c : cases)
        for (TImageFormat format : kAllFormats)
            for (Size size : kSizes) {
                SCOPED_TRACE(testing::Message()
                             << c.name << ", " << ImageFormatDescription(format) << ", " << size.w << " x " << size.h);
                TDibGraphic source;
                RandomImage(source, size.w, size.h, format, rng);
                TDibGraphic expected, actual, inPlace;
                reference::Progress p;
                // The reference fills expected and records in p.seen, in order, the percentages
                // the transform must report.
                c.reference(source, expected, p);
                const std::unique_ptr<TImageTransform> t = c.make();
                std::vector<int> seen;
                // The handler appends each reported percentage, so the comparison below holds the
                // transform to the same values in the same order.
                t->OnProgress = [&seen](TImageTransform *, uint8_t pct) { seen.push_back(pct); };
                // The same transform object runs twice, first into a separate destination and then
                // in place, and both results must equal the reference.
                t->ApplyOnDest(source, actual);
                EXPECT_TRUE(SameImage(expected, actual));
                EXPECT_EQ(seen, p.seen);
                // In place, the same result.
                inPlace.Assign(&source);
                t->Apply(inPlace);
                EXPECT_TRUE(SameImage(expected, inPlace)) << "Apply";
            }
}

// For 16- and 256-colour images the negative inverts the palette and leaves the pixel indices
// alone. For every other format the stored indices or colours themselves change, so the bits must
// differ. Applying it twice must restore the original exactly.
TEST(NegativeTest, TwiceRestoresEveryFormatAndPaletteColourImagesChangeOnlyTheirPalette)
{
    std::mt19937 rng(5);
    for (TImageFormat format : kAllFormats) {
        SCOPED_TRACE(ImageFormatDescription(format));
        TDibGraphic original, g;
        RandomImage(original, 11, 5, format, rng);
        g.Assign(&original);
        TNegativeTransform t;
        t.Apply(g);
        const bool paletteColour = format == ifColor16 || format == ifColor256;
        // memcmp covers ImageSize bytes, row padding included.
        EXPECT_EQ(std::memcmp(g.Bits(), original.Bits(), g.ImageSize()) == 0, paletteColour);
        if (paletteColour) {
            const TPaletteEntry &before = original.LogPalette().palPalEntry[3];
            const TPaletteEntry &after = g.LogPalette().palPalEntry[3];
            EXPECT_EQ(after.peRed, 255 - before.peRed);
            EXPECT_EQ(after.peBlue, 255 - before.peBlue);
        }
        t.Apply(g);
        EXPECT_TRUE(SameImage(original, g));
    }
}

// Indices invert against the format's top index and RGB channels against 255. So 1 of 1 becomes 0,
// 3 of 15 becomes 12, 200 of 255 becomes 55, and (200, 100, 0) becomes (55, 155, 255).
TEST(NegativeTest, InvertsPixelValues)
{
    const struct {
        TImageFormat format;
        uint32_t in, out; // index, or packed colour for true colour
    } cases[] = {
        {ifBlackWhite, 1, 0},
        {ifGray16, 3, 12},
        {ifGray256, 200, 55},
        {ifRgb24, Rgb(200, 100, 0), Rgb(55, 155, 255)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(ImageFormatDescription(c.format));
        TDibGraphic g;
        g.NewImage(3, 2, c.format, nullptr, 96, 96);
        if (c.format == ifRgb24)
            g.SetPixelRgb(1, 1, c.in);
        else
            g.SetPixelIndex(1, 1, c.in);
        TNegativeTransform().Apply(g);
        EXPECT_EQ(c.format == ifRgb24 ? g.GetPixelRgb(1, 1) : g.GetPixelIndex(1, 1), c.out);
    }
}

// Runs t in place on a one-pixel RGB image holding colour and gives back the resulting colour.
uint32_t OnePixel(TImageTransform &t, uint32_t colour)
{
    TDibGraphic g;
    g.NewImage(1, 1, ifRgb24, nullptr, 96, 96);
    g.SetPixelRgb(0, 0, colour);
    t.Apply(g);
    return g.GetPixelRgb(0, 0);
}

// On greys, more contrast moves 64 and 192 by 13 away from 128, and less contrast moves them by 13
// toward it. 128, black and white stay put either way.
TEST(ContrastTest, SCurveExamples)
{
    const struct {
        bool more;
        uint32_t in, out;
    } cases[] = {
        {true, Rgb(64, 64, 64), Rgb(51, 51, 51)},
        {true, Rgb(192, 192, 192), Rgb(205, 205, 205)},
        {false, Rgb(64, 64, 64), Rgb(77, 77, 77)},
        {false, Rgb(192, 192, 192), Rgb(179, 179, 179)},
        {true, Rgb(128, 128, 128), Rgb(128, 128, 128)},
        {false, Rgb(128, 128, 128), Rgb(128, 128, 128)},
        {true, 0, 0},
        {false, Rgb(255, 255, 255), Rgb(255, 255, 255)},
        {true, Rgb(200, 100, 50), Rgb(199, 99, 50)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.in << (c.more ? " more" : " less"));
        TContrastTransform t;
        t.MoreContrast = c.more;
        EXPECT_EQ(OnePixel(t, c.in), c.out);
    }
}

// Step 3 moves a grey by 8 either way (0 to 8, 128 to 136, 255 to 247), and results are clamped at
// 0 and 255. The mixed colour gains 6, 8 and 9 on its three channels, so the step is not a plain
// addition to each channel.
TEST(BrightnessTest, LightnessStepExamples)
{
    const struct {
        double step;
        uint32_t in, out;
    } cases[] = {
        {3, 0, Rgb(8, 8, 8)},
        {3, Rgb(128, 128, 128), Rgb(136, 136, 136)},
        {3, Rgb(250, 250, 250), Rgb(255, 255, 255)},
        {-3, Rgb(255, 255, 255), Rgb(247, 247, 247)},
        {-3, 0, 0},
        {3, Rgb(200, 100, 50), Rgb(206, 108, 59)},
        {150, Rgb(1, 2, 3), Rgb(255, 255, 255)}, // clamped to 100
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.step << " on " << std::hex << c.in);
        TBrightnessTransform t;
        t.SetLightnessStep(c.step);
        EXPECT_EQ(OnePixel(t, c.in), c.out);
    }
}

// The figures put 16-grey entry i at 17 × i, and a lightened pixel takes the nearest entry. Index
// 8 (136) plus 51 gives 187, exactly entry 11. The second pixel, left at index 0, goes to 51,
// entry 3.
TEST(BrightnessTest, PaletteImagesTakeTheNearestEntryOfTheirOwnPalette)
{
    TDibGraphic g;
    g.NewImage(2, 1, ifGray16, nullptr, 96, 96);
    g.SetPixelIndex(0, 0, 8); // 136
    TBrightnessTransform t;
    t.SetLightnessStep(20); // + 51
    t.Apply(g);
    EXPECT_EQ(g.GetPixelIndex(0, 0), 11u); // 187
    EXPECT_EQ(g.GetPixelIndex(1, 0), 3u);  // 0 -> 51
    EXPECT_EQ(g.LogPalette().palPalEntry[15].peRed, 255);
}

// Each colour must survive RGB to HSL and back exactly, including black, white, a grey and colours
// one step from the extremes.
TEST(HslTest, RoundTrips)
{
    for (uint32_t c : {Rgb(255, 0, 0), Rgb(10, 200, 30), Rgb(200, 100, 50), Rgb(128, 128, 128), Rgb(0, 0, 0),
                       Rgb(255, 255, 255), Rgb(0, 0, 255), Rgb(255, 0, 255), Rgb(1, 254, 2)}) {
        SCOPED_TRACE(testing::Message() << std::hex << c);
        const THsl hsl = RgbToHsl(c);
        EXPECT_EQ(HslToRgb(hsl.H, hsl.S, hsl.L), c);
    }
    // Hue runs on a 0 to 1 scale here, and pure red sits at 1.0 rather than 0.
    const THsl red = RgbToHsl(Rgb(255, 0, 0));
    EXPECT_DOUBLE_EQ(red.H, 1.0); // r = max, g = min: (5 + bc) / 6 with bc = 1
    EXPECT_DOUBLE_EQ(red.S, 1.0);
    EXPECT_DOUBLE_EQ(red.L, 0.5);
    // A colour with equal channels has no hue: H comes back as -1 and S as 0.
    const THsl grey = RgbToHsl(Rgb(128, 128, 128));
    EXPECT_EQ(grey.H, -1);
    EXPECT_EQ(grey.S, 0);
    // Out-of-range input cannot produce a channel a byte does not hold.
    EXPECT_EQ(HslToRgb(-1, 0, 2.0), Rgb(255, 255, 255));
}

// The figures fit 255 × (i / 255)^(1 / gamma), rounded to the nearest integer. For gamma 2, i = 64
// gives 255 × √(64/255) ≈ 127.7, so 128. For gamma 0.5, i = 128 gives 128² / 255 ≈ 64.3, so 64.
TEST(GammaTest, Tables)
{
    const struct {
        double gamma;
        int index, value;
    } cases[] = {
        {2.0, 1, 16},  {2.0, 64, 128}, {2.0, 128, 181}, {2.0, 192, 221}, {2.0, 255, 255},
        {0.5, 64, 16}, {0.5, 128, 64}, {2.0, 0, 0},     {7.0, 1, 116},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "gamma " << c.gamma << " T[" << c.index << "]");
        TGammaTransform t;
        t.SetGammaValue(c.gamma);
        EXPECT_EQ(t.Table()[size_t(c.index)], c.value);
    }
    // A default-constructed transform's table is the identity, as a gamma of 1 gives.
    TGammaTransform identity;
    const auto table = identity.Table();
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(table[size_t(i)], i);
}

// Even with the identity table, gamma turns a 16-colour image into 24-bit RGB, keeping each
// pixel's colour and the resolution.
TEST(GammaTest, OneStillMakesTrueColourAndSettersClamp)
{
    TDibGraphic g;
    g.NewImage(3, 3, ifColor16, nullptr, 120, 120);
    g.SetPixelIndex(1, 1, 4);
    TGammaTransform t;
    t.Apply(g);
    EXPECT_EQ(g.ImageFormat(), ifRgb24);
    EXPECT_EQ(g.GetPixelRgb(1, 1), Rgb(170, 0, 0));
    EXPECT_EQ(g.XDotsPerInch(), 120);

    // The setters clamp gamma into 0.1 to 7 and the brightness step into -100 to 100.
    t.SetGammaValue(0);
    EXPECT_EQ(t.GammaValue, 0.1);
    t.SetGammaValue(10);
    EXPECT_EQ(t.GammaValue, 7.0);
    TBrightnessTransform b;
    b.SetLightnessStep(150);
    EXPECT_EQ(b.LightnessStep, 100);
    b.SetLightnessStep(-150);
    EXPECT_EQ(b.LightnessStep, -100);
}

// Apply must throw on a gamma that is zero, negative, NaN or infinite, on a NaN brightness step,
// and on a grey weight that is NaN or 1e12. After every throw the image must be as it was. NaN
// given through the setters must still be refused at Apply.
TEST(ToneTest, RefusesParametersThatAreNotNumbers)
{
    TDibGraphic g;
    g.NewImage(2, 2, ifRgb24, nullptr, 96, 96);
    g.SetPixelRgb(0, 0, Rgb(1, 2, 3));
    const double nan = std::numeric_limits<double>::quiet_NaN();
    TGammaTransform gamma;
    for (double bad : {0.0, -2.0, nan, std::numeric_limits<double>::infinity()}) {
        // Assigning the field directly skips the setter's clamp, so these values reach Apply as
        // they are.
        gamma.GammaValue = bad;
        EXPECT_THROW(gamma.Apply(g), EVantrelError) << bad;
    }
    gamma.SetGammaValue(nan);
    EXPECT_THROW(gamma.Apply(g), EVantrelError);
    TBrightnessTransform brightness;
    brightness.SetLightnessStep(nan);
    EXPECT_THROW(brightness.Apply(g), EVantrelError);
    TConvertToGrayTransform grey;
    grey.RedWeight = nan;
    EXPECT_THROW(grey.Apply(g), EVantrelError);
    grey.RedWeight = 1e12;
    EXPECT_THROW(grey.Apply(g), EVantrelError);
    // The image is as it was.
    EXPECT_EQ(g.ImageFormat(), ifRgb24);
    EXPECT_EQ(g.GetPixelRgb(0, 0), Rgb(1, 2, 3));
}

// The default weights give a 256-grey image. The figures fit truncation: green gives 0.587 × 255 =
// 149.685, and the expected index is 149.
TEST(GrayTest, DefaultWeights)
{
    const struct {
        uint32_t in;
        uint32_t grey;
    } cases[] = {
        {Rgb(255, 0, 0), 76}, {Rgb(0, 255, 0), 149}, {Rgb(0, 0, 255), 29}, {Rgb(255, 255, 255), 255}, {0, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.in);
        TDibGraphic source, dest;
        source.NewImage(1, 1, ifRgb24, nullptr, 200, 200);
        source.SetPixelRgb(0, 0, c.in);
        TConvertToGrayTransform t;
        t.ApplyOnDest(source, dest);
        EXPECT_EQ(dest.ImageFormat(), ifGray256);
        EXPECT_EQ(dest.GetPixelIndex(0, 0), c.grey);
        EXPECT_EQ(dest.LogPalette().palPalEntry[c.grey].peGreen, c.grey); // the default grey ramp
    }
}

// Weights need not lie between 0 and 1 or sum to 1; the result must still be a valid grey index.
TEST(GrayTest, WeightsBeyondOneAndBelowZeroStayWithinTheGreys)
{
    TDibGraphic source, dest;
    source.NewImage(2, 1, ifRgb24, nullptr, 96, 96);
    source.SetPixelRgb(0, 0, Rgb(255, 0, 0));
    source.SetPixelRgb(1, 0, Rgb(200, 200, 200));
    TConvertToGrayTransform t;
    t.RedWeight = -1;
    t.GreenWeight = 2;
    t.BlueWeight = 0;
    t.ApplyOnDest(source, dest);
    EXPECT_EQ(dest.GetPixelIndex(0, 0), 0u);   // -255: black, not a wrapped colour
    EXPECT_EQ(dest.GetPixelIndex(1, 0), 200u); // -200 + 400
}

} // namespace
