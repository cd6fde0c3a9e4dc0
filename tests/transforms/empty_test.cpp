// Every transform refuses an image without pixels and leaves Dest alone, and
// works in place when it is given one image as both source and dest.
#include <gtest/gtest.h>

#include "tests/support/throws.h"

#include "tests/transforms/reference.h"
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

#include <functional>
#include <memory>

namespace {

// One of each transform with its defaults, plus rotations by each quarter turn and by 33 degrees,
// and a crop with and without a cut. The antialias, resize and format transforms are added only in
// the in-place test.
std::vector<std::unique_ptr<TImageTransform>> EveryTransform()
{
    std::vector<std::unique_ptr<TImageTransform>> all;
    all.push_back(std::make_unique<TFlipHorizontalTransform>());
    all.push_back(std::make_unique<TFlipVerticalTransform>());
    for (double degrees : {0.0, 90.0, 180.0, 270.0, 33.0}) {
        auto r = std::make_unique<TRotateTransform>();
        r->Degrees = degrees;
        all.push_back(std::move(r));
    }
    all.push_back(std::make_unique<TCropTransform>());
    auto crop = std::make_unique<TCropTransform>();
    crop->CutLeft = 1;
    all.push_back(std::move(crop));
    all.push_back(std::make_unique<TNegativeTransform>());
    all.push_back(std::make_unique<TContrastTransform>());
    all.push_back(std::make_unique<TBrightnessTransform>());
    all.push_back(std::make_unique<TGammaTransform>());
    all.push_back(std::make_unique<TConvertToGrayTransform>());
    all.push_back(std::make_unique<TConvolutionTransform>());
    all.push_back(std::make_unique<TSharpenTransform>());
    all.push_back(std::make_unique<TSmoothTransform>());
    all.push_back(std::make_unique<TEdgeTransform>());
    all.push_back(std::make_unique<TEmbossTransform>());
    return all;
}

// On an image without pixels, ApplyOnDest raises exactly EVantrelError with the fixed message and
// leaves Dest untouched. Apply raises too, the image stays empty, and no progress is reported.
TEST(EmptyImageTest, EveryTransformFailsCleanly)
{
    for (const auto &t : EveryTransform()) {
        SCOPED_TRACE(t->ClassName());
        int reports = 0;
        t->OnProgress = [&](TImageTransform *, uint8_t) { ++reports; };
        TDibGraphic empty, dest;
        // Dest gets real pixels with one marked value, so any write by the failing call would
        // show.
        dest.NewImage(2, 2, ifGray256, nullptr, 96, 96);
        dest.SetPixelIndex(1, 1, 42);
        EXPECT_TRUE(Throws<EVantrelError>([&] { t->ApplyOnDest(empty, dest); }, "Cannot transform an empty image"));
        EXPECT_EQ(dest.GetPixelIndex(1, 1), 42u);
        EXPECT_THROW(t->Apply(empty), EVantrelError);
        EXPECT_TRUE(empty.Empty());
        EXPECT_EQ(reports, 0);
    }
}

TEST(SameImageTest, EveryTransformGivenOneImageAsSourceAndDestWorksInPlace)
{
    // Building the result into the image it is read from once read freed
    // rows (the quarter turns) or copied overlapping memory (the crop).
    std::vector<std::unique_ptr<TImageTransform>> all = EveryTransform();
    // Adds the antialias transform, a resize to 23 x 9, a filtered resize with the default size,
    // and a 16-colour reduction with error diffusion.
    all.push_back(std::make_unique<TAntiAliasTransform>());
    auto resize = std::make_unique<TResizeTransform>();
    resize->NewWidth = 23;
    resize->NewHeight = 9;
    all.push_back(std::move(resize));
    auto filtered = std::make_unique<TResizeTransform>();
    filtered->Filtered = true;
    all.push_back(std::move(filtered));
    auto format = std::make_unique<TImageFormatTransform>();
    format->TargetFormat = ifColor16;
    format->ErrorDiffusion = true;
    all.push_back(std::move(format));
    // A fixed seed keeps every random image the same from run to run.
    std::mt19937 rng(29);
    for (const auto &t : all)
        for (TImageFormat f : kAllFormats) {
            SCOPED_TRACE(testing::Message() << t->ClassName() << " on format " << int(f));
            TDibGraphic image, expected;
            RandomImage(image, 37, 21, f, rng);
            // The result into a separate image is made first, because the in-place call overwrites
            // the image that both calls read.
            t->ApplyOnDest(image, expected);
            t->ApplyOnDest(image, image);
            EXPECT_TRUE(SameImage(expected, image));
        }
}

} // namespace
