// In-process timing of the viewer's Image menu operations on A4 300-dpi pages
// (2480 x 3508), 24-bit and 1-bit: ApplyOnDest from the undo copy into the
// shown image, as the viewer runs them, median of RUNS runs in milliseconds.
//
//   bench_transforms [RUNS]
//
// Build it Release (-DCMAKE_BUILD_TYPE=Release -DBORVANE_SANITIZE=OFF).
#include "transforms/brightness.h"
#include "transforms/contrast.h"
#include "transforms/convolution.h"
#include "transforms/crop.h"
#include "transforms/flip.h"
#include "transforms/gamma.h"
#include "transforms/gray.h"
#include "transforms/negative.h"
#include "transforms/rotate.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <vector>

namespace {

// Both test pages use this size, which is A4 at 300 dpi.
constexpr int kWidth = 2480, kHeight = 3508;

// A page-like picture: smooth gradients with a fine pattern and some noise.
void MakeColourPage(TDibGraphic &page)
{
    // The colour page is 24 bits a pixel with no palette, at 300 dpi both ways; a fixed seed gives
    // every run and every build the same pixels.
    page.NewImage(kWidth, kHeight, ifRgb24, nullptr, 300, 300);
    std::mt19937 rng(1);
    for (int y = 0; y < kHeight; ++y) {
        uint8_t *row = page.ScanLine(y);
        for (int x = 0; x < kWidth; ++x) {
            // Squares of 6 x 6 pixels alternate: the low bit of the XOR of the block coordinates
            // picks them, so x=7, y=0 gives blocks 1 and 0 and takes 40 off.
            const int check = ((x / 6) ^ (y / 6)) & 1 ? 40 : 0;
            // The first byte falls from 255 at the top; at the last row it is 255 - 199 - 40 = 16,
            // so it never wraps below 0.
            row[3 * x] = uint8_t(255 - y * 200 / kHeight - check);
            row[3 * x + 1] = uint8_t(x * 255 / kWidth);
            // The third byte stays between 140 and 243: 180 plus noise of 0 to 63, minus up to 40.
            row[3 * x + 2] = uint8_t(180 + (rng() & 63) - check);
        }
    }
}

// A scanned text page: lines of word-like runs of black on white.
void MakeBlackWhitePage(TDibGraphic &page)
{
    page.NewImage(kWidth, kHeight, ifBlackWhite, nullptr, 300, 300);
    // Setting every byte to 0xFF gives every pixel index 1, the background; the words are then
    // drawn by clearing pixels to index 0.
    std::memset(page.Bits(), 0xFF, page.ImageSize());
    std::mt19937 rng(2);
    // Text lines start every 60 rows and are 30 rows tall, kept inside 150-pixel margins.
    for (int line = 150; line + 40 < kHeight - 150; line += 60)
        for (int x = 150; x < kWidth - 150;) {
            // Each word is 40 to 239 pixels wide, with a 25-pixel gap after it; the inner loop
            // clips a word at the right margin.
            const int word = 40 + int(rng() % 200);
            for (int y = line; y < line + 30; ++y)
                for (int i = x; i < std::min(x + word, kWidth - 150); ++i)
                    if (rng() % 3)
                        page.SetPixelIndex(i, y, 0);
            x += word + 25;
        }
}

// Calls run once per run and returns the middle time; main keeps runs at 1 or more, so the list is
// never empty.
double MedianMs(const std::function<void()> &run, int runs)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        run();
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    std::sort(times.begin(), times.end());
    // With 5 runs this is index 2, the third fastest; with an even count it is the upper of the
    // two middle times.
    return times[times.size() / 2];
}

// Returns a factory that builds a new T, applies the optional setter, and hands it back as the
// base transform.
template <class T> std::function<std::unique_ptr<TImageTransform>()> Make(std::function<void(T &)> set = nullptr)
{
    return [set] {
        auto t = std::make_unique<T>();
        if (set)
            set(*t);
        return std::unique_ptr<TImageTransform>(std::move(t));
    };
}

} // namespace

int main(int argc, char **argv)
{
    // atoi gives 0 for text that is not a number, which is then raised to 1 run.
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    TDibGraphic colour, bw;
    MakeColourPage(colour);
    MakeBlackWhitePage(bw);
    const struct {
        const char *name;
        std::function<std::unique_ptr<TImageTransform>()> make;
    } operations[] = {
        {"rotate 90", Make<TRotateTransform>([](auto &t) { t.Degrees = 90; })},
        {"rotate 180", Make<TRotateTransform>([](auto &t) { t.Degrees = 180; })},
        {"rotate 270", Make<TRotateTransform>([](auto &t) { t.Degrees = 270; })},
        {"rotate 30 (arbitrary)", Make<TRotateTransform>([](auto &t) { t.Degrees = 30; })},
        {"flip horizontal", Make<TFlipHorizontalTransform>()},
        {"flip vertical", Make<TFlipVerticalTransform>()},
        {"negative", Make<TNegativeTransform>()},
        {"crop 100 px margins",
         Make<TCropTransform>([](auto &t) { t.CutLeft = t.CutTop = t.CutRight = t.CutBottom = 100; })},
        {"sharpen", Make<TSharpenTransform>()},
        {"smooth", Make<TSmoothTransform>()},
        {"brightness +3", Make<TBrightnessTransform>([](auto &t) { t.SetLightnessStep(3); })},
        {"brightness -3", Make<TBrightnessTransform>([](auto &t) { t.SetLightnessStep(-3); })},
        {"contrast more", Make<TContrastTransform>([](auto &t) { t.MoreContrast = true; })},
        {"contrast less", Make<TContrastTransform>([](auto &t) { t.MoreContrast = false; })},
        {"edge detection", Make<TEdgeTransform>()},
        {"emboss", Make<TEmbossTransform>()},
        {"gamma 2.0", Make<TGammaTransform>([](auto &t) { t.SetGammaValue(2.0); })},
        {"convert to grey", Make<TConvertToGrayTransform>()},
    };
    std::printf("| operation | 24-bit A4 (ms) | 1-bit A4 (ms) |\n|---|---:|---:|\n");
    for (const auto &op : operations) {
        double ms[2];
        int k = 0;
        // Each page gets a transform of its own from make.
        for (const TDibGraphic *page : {&colour, &bw}) {
            const std::unique_ptr<TImageTransform> t = op.make();
            ms[k++] = MedianMs(
                [&] {
                    // The destination is made inside the timed call, so its setup and release
                    // count, and each run writes into an empty image.
                    TDibGraphic shown;
                    t->ApplyOnDest(*page, shown);
                },
                runs);
        }
        // ms[0] is the colour page and ms[1] the 1-bit page, in the order of the page list above.
        std::printf("| %s | %.1f | %.1f |\n", op.name, ms[0], ms[1]);
    }
    std::printf("\nmedian of %d runs each, ApplyOnDest into a new image\n", runs);
    return 0;
}
