#include "transforms/skew.h"

#include "image/ink.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace {

// Ink below this share of the measured area leaves no lines to measure.
constexpr double kMinInkShare = 0.0005;
// A best score that does not stand this far above the lowest is no line.
constexpr double kMinConfidence = 1.6;
// Strips are about an eightieth of the page wide, a whole number of bytes
// of a 1-bit row.
constexpr int kStripsPerPage = 80;
// Dark scanner borders lie within this share of each edge.
constexpr double kEdgeShare = 0.02;
constexpr double kCoarseStep = 0.1;
constexpr double kFineStep = 0.01;
constexpr double kFineHalfRange = 0.15;
constexpr double kLargestSkew = 30;

double Radians(double degrees) { return degrees * std::numbers::pi / 180; }

// Ink counts per strip and row, strip by strip, with rows taken `rowsPerBin`
// at a time.
struct Profile {
    int strips = 0;
    int bins = 0;
    int rowsPerBin = 1;
    std::vector<double> stripCentre; // in pixels from the page's centre
    std::vector<float> counts;       // counts[s * bins + b]
};

Profile Bin(const Profile &full, int rowsPerBin)
{
    Profile p;
    p.strips = full.strips;
    p.rowsPerBin = rowsPerBin;
    p.bins = (full.bins + rowsPerBin - 1) / rowsPerBin;
    p.stripCentre = full.stripCentre;
    p.counts.assign(size_t(p.strips) * size_t(p.bins), 0.f);
    for (int s = 0; s < p.strips; ++s)
        for (int y = 0; y < full.bins; ++y)
            p.counts[size_t(s) * size_t(p.bins) + size_t(y / rowsPerBin)] += full.counts[size_t(s) * size_t(full.bins) + size_t(y)];
    return p;
}

// The sum of squared row-to-row differences of the profile sheared by angle.
double Score(const Profile &p, double degrees, std::vector<double> &sum)
{
    const double slope = std::tan(Radians(degrees)) / p.rowsPerBin;
    double maxShift = 0;
    for (double c : p.stripCentre)
        maxShift = std::max(maxShift, std::fabs(c * slope));
    const int pad = int(std::ceil(maxShift)) + 2;
    sum.assign(size_t(p.bins + 2 * pad), 0.0);
    for (int s = 0; s < p.strips; ++s) {
        // A line through this strip at row y0 + c * slope lands on y0.
        const double shift = -p.stripCentre[size_t(s)] * slope + pad;
        const double base = std::floor(shift);
        const auto w1 = float(shift - base);
        const float w0 = 1.f - w1;
        double *out = sum.data() + ptrdiff_t(base);
        const float *in = p.counts.data() + size_t(s) * size_t(p.bins);
        for (int b = 0; b < p.bins; ++b) {
            out[b] += in[b] * w0;
            out[b + 1] += in[b] * w1;
        }
    }
    double score = 0;
    for (size_t i = 0; i + 1 < sum.size(); ++i) {
        const double d = sum[i + 1] - sum[i];
        score += d * d;
    }
    return score;
}

struct Sweep {
    double best = 0;
    double bestScore = 0;
    double lowestScore = 0;
};

// Scores from..to in steps; the best angle refined by a parabola through
// it and its neighbours.
Sweep Search(const Profile &p, double from, double to, double step)
{
    std::vector<double> work;
    const int n = int(std::lround((to - from) / step)) + 1;
    std::vector<double> scores(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        scores[size_t(i)] = Score(p, from + i * step, work);
    const auto top = std::max_element(scores.begin(), scores.end());
    const int k = int(top - scores.begin());
    Sweep sweep;
    sweep.bestScore = *top;
    sweep.lowestScore = *std::min_element(scores.begin(), scores.end());
    sweep.best = from + k * step;
    if (k > 0 && k + 1 < n) {
        const double a = scores[size_t(k - 1)], b = scores[size_t(k)], c = scores[size_t(k + 1)];
        const double curve = a - 2 * b + c;
        if (curve < 0)
            sweep.best += step * 0.5 * (a - c) / curve;
    }
    return sweep;
}

} // namespace

TSkewMeasure MeasureSkew(const TDibGraphic &page, double maxDegrees)
{
    TSkewMeasure result;
    if (page.Empty() || page.Width() < 16 || page.Height() < 16 || !(maxDegrees > 0))
        return result;
    // Beyond this a shear no longer follows a turn closely enough.
    maxDegrees = std::min(maxDegrees, kLargestSkew);
    const int width = page.Width();
    const int height = page.Height();
    const int span = std::max(8, (width / kStripsPerPage + 7) / 8 * 8);
    const int firstRow = int(height * kEdgeShare);
    const int lastRow = height - firstRow;
    const TInkReader ink(page);
    const int groups = ink.Groups(span);
    const int firstGroup = int(groups * kEdgeShare);
    const int lastGroup = groups - firstGroup;

    Profile full;
    full.strips = lastGroup - firstGroup;
    full.bins = lastRow - firstRow;
    full.counts.resize(size_t(full.strips) * size_t(full.bins));
    for (int s = 0; s < full.strips; ++s)
        full.stripCentre.push_back((firstGroup + s + 0.5) * span - width / 2.0);
    std::vector<uint16_t> row(static_cast<size_t>(groups));
    double inkTotal = 0;
    for (int y = firstRow; y < lastRow; ++y) {
        ink.CountRow(y, span, row.data());
        for (int s = 0; s < full.strips; ++s) {
            const float c = row[size_t(firstGroup + s)];
            full.counts[size_t(s) * size_t(full.bins) + size_t(y - firstRow)] = c;
            inkTotal += c;
        }
    }
    if (inkTotal < kMinInkShare * double(full.bins) * full.strips * span)
        return result;

    // Coarse rows about a quarter of a text line's stroke apart at 300 dpi.
    const Profile coarse = Bin(full, std::max(1, height / 900));
    const Sweep wide = Search(coarse, -maxDegrees, maxDegrees, kCoarseStep);
    result.Confidence = wide.lowestScore > 0 ? wide.bestScore / wide.lowestScore : 0;
    if (result.Confidence < kMinConfidence)
        return result;
    const double centre = std::clamp(std::round(wide.best / kFineStep) * kFineStep, -maxDegrees, maxDegrees);
    const Sweep fine = Search(full, centre - kFineHalfRange, centre + kFineHalfRange, kFineStep);
    result.Found = true;
    result.Degrees = std::clamp(fine.best, -maxDegrees, maxDegrees);
    return result;
}
