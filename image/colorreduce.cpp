#include "image/colorreduce.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace {

constexpr int64_t kDuplicateScore = 1073741824; // 2^30

struct Candidate {
    uint8_t red, green, blue;
};

// Saturating 16-bit counts of every 15-bit colour in the image, rows from the
// top. The count of a colour does not depend on the order of the pixels, so
// palette images count each row's indexes first.
std::vector<uint16_t> Histogram(const TDibGraphic &graphic)
{
    std::vector<uint32_t> counts(32768, 0);
    const int width = graphic.Width(), height = graphic.Height();
    if (graphic.ImageFormat() == ifRgb24) {
        for (int y = 0; y < height; ++y) {
            const uint8_t *p = graphic.ScanLine(y);
            for (int x = 0; x < width; ++x, p += 3)
                ++counts[(p[2] >> 3) | ((p[1] >> 3) << 5) | ((p[0] >> 3) << 10)];
        }
    } else {
        std::array<uint64_t, 256> perIndex{};
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                ++perIndex[graphic.GetPixelIndex(x, y) & 0xFF];
        const TMaxLogPalette &pal = graphic.LogPalette();
        for (int i = 0; i < 256; ++i) {
            if (perIndex[size_t(i)] == 0)
                continue;
            const TPaletteEntry &e = pal.palPalEntry[i];
            uint32_t &c = counts[Colour15(Rgb(e.peRed, e.peGreen, e.peBlue))];
            c = uint32_t(std::min<uint64_t>(uint64_t(c) + perIndex[size_t(i)], 65535));
        }
    }
    std::vector<uint16_t> histogram(32768);
    for (size_t i = 0; i < histogram.size(); ++i)
        histogram[i] = uint16_t(std::min<uint32_t>(counts[i], 65535));
    return histogram;
}

int Threshold(int distinct)
{
    if (distinct < 1250)
        return 2;
    if (distinct < 2500)
        return 5;
    if (distinct < 5000)
        return 10;
    if (distinct < 10000)
        return 15;
    return 20;
}

int SquaredDistance(const Candidate &a, const Candidate &b)
{
    const int dr = a.red - b.red, dg = a.green - b.green, db = a.blue - b.blue;
    return dr * dr + dg * dg + db * db;
}

// 2^30 div d2 for every squared distance between two candidates: components
// are multiples of 8, so d2 is 64 times a sum of three squares of 0..31.
class InverseSquareTable {
public:
    InverseSquareTable()
    {
        table_[0] = kDuplicateScore;
        for (int s = 1; s < kSize; ++s)
            table_[size_t(s)] = kDuplicateScore / (64 * s);
    }
    int64_t operator()(int d2) const { return table_[size_t(d2 / 64)]; }

private:
    static constexpr int kSize = 3 * 31 * 31 + 1;
    std::array<int64_t, kSize> table_{};
};

// Moves the chosen candidates to the front of the list, in the order chosen.
// Each remaining candidate keeps its score (the sum over the chosen ones) up
// to date as colours are added, which gives the same sums as adding them up
// anew for every choice.
void Select(std::vector<Candidate> &list, int colorCount, uint8_t &reportedPercent,
            const TTransformProgressEvent &onProgress)
{
    const Candidate white{255, 255, 255};
    const int count = int(list.size());
    int chosen = 0;
    int best = SquaredDistance(list[0], white);
    for (int k = 1; k < count; ++k) {
        const int d = SquaredDistance(list[size_t(k)], white);
        if (d < best) {
            best = d;
            chosen = k;
        }
    }
    static const InverseSquareTable inverse;
    std::vector<int64_t> score(size_t(count), 0);
    std::vector<uint8_t> duplicate(size_t(count), 0);
    for (int i = 0; i < colorCount; ++i) {
        reportedPercent = ReportProgress(nullptr, i, 0, reportedPercent, colorCount, onProgress);
        std::swap(list[size_t(i)], list[size_t(chosen)]);
        std::swap(score[size_t(i)], score[size_t(chosen)]);
        std::swap(duplicate[size_t(i)], duplicate[size_t(chosen)]);
        const Candidate placed = list[size_t(i)];
        int64_t bestScore = kDuplicateScore;
        chosen = i + 1;
        for (int k = i + 1; k < count; ++k) {
            const int d2 = SquaredDistance(list[size_t(k)], placed);
            if (d2 == 0)
                duplicate[size_t(k)] = 1;
            score[size_t(k)] += inverse(d2);
            const int64_t s = duplicate[size_t(k)] ? kDuplicateScore : score[size_t(k)];
            if (s < bestScore) {
                bestScore = s;
                chosen = k;
            }
        }
    }
}

} // namespace

void MakeOptimalPalette(const TDibGraphic &graphic, TMaxLogPalette &palette, uint16_t colorCount,
                        uint8_t &reportedPercent, const TTransformProgressEvent &onProgress)
{
    const int wanted = std::min<int>(colorCount, 256);
    const std::vector<uint16_t> histogram = Histogram(graphic);
    const int distinct = int(std::count_if(histogram.begin(), histogram.end(), [](uint16_t c) { return c > 0; }));
    const int threshold = Threshold(distinct);

    std::vector<Candidate> list;
    for (int index = 0; index < 32768; ++index) {
        if (histogram[size_t(index)] > threshold)
            list.push_back({uint8_t((index & 0x1F) << 3), uint8_t(((index >> 5) & 0x1F) << 3),
                            uint8_t(((index >> 10) & 0x1F) << 3)});
    }
    if (int(list.size()) > wanted)
        Select(list, wanted, reportedPercent, onProgress);

    std::memset(&palette, 0, sizeof palette);
    palette.palVersion = 0x0300;
    palette.palNumEntries = uint16_t(wanted);
    for (int k = 0; k < wanted && k < int(list.size()); ++k)
        palette.palPalEntry[k] = {list[size_t(k)].red, list[size_t(k)].green, list[size_t(k)].blue, 0};
}
