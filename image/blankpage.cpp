#include "image/blankpage.h"

#include "image/ink.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr double kMmPerInch = 25.4;
constexpr double kA4WidthInches = 210 / kMmPerInch;
// Cells of four pixels at 300 dpi.
constexpr double kCellsPerInch = 75;
// Punch holes: 5 to 8 mm across in offices, seen within 25 mm of an edge;
// the bounds are a little wider for scans that blur or clip them.
constexpr double kHoleMin = 4.0, kHoleMax = 9.5, kHoleReach = 25.0;
constexpr double kHoleMinFill = 0.55;
constexpr double kBorderDepth = 15.0;

struct Blot {
    int64_t ink = 0;
    int64_t innerInk = 0; // in cells beyond the border band
    int left, top, right, bottom; // cells, inclusive
    bool touchesEdge = false;
};

} // namespace

TBlankVerdict TBlankTest::Judge(const TDibGraphic &page) const
{
    TBlankVerdict verdict;
    if (page.Empty())
        return verdict;
    const int width = page.Width();
    const int height = page.Height();
    double xDpi = page.XDotsPerInch();
    double yDpi = page.YDotsPerInch();
    if (xDpi <= 0 || yDpi <= 0)
        xDpi = yDpi = std::max(1.0, width / kA4WidthInches);

    const int cell = std::max(4, int(std::lround(xDpi / kCellsPerInch / 4)) * 4);
    const TInkReader ink(page);
    const int columns = ink.Groups(cell);
    const int rows = (height + cell - 1) / cell;
    std::vector<uint16_t> counts(size_t(columns) * size_t(rows), 0);
    for (int y = 0; y < height; ++y)
        ink.AddRow(y, cell, counts.data() + size_t(y / cell) * size_t(columns));
    // A lone dark pixel in a cell is grain, not a stroke.
    const int minCellInk = std::max(2, cell * cell / 8);

    // Dark borders reach in from the edges of the scan up to this far; of a
    // blot that touches an edge only what lies further in counts, so a
    // border is nothing and a picture printed to the edge still counts.
    const int bandColumns = int(std::ceil(kBorderDepth / kMmPerInch * xDpi / cell));
    const int bandRows = int(std::ceil(kBorderDepth / kMmPerInch * yDpi / cell));

    // Blots: 8-connected cells with ink, found with a stack.
    std::vector<int32_t> label(counts.size(), -1);
    std::vector<Blot> blots;
    std::vector<int32_t> stack;
    for (int start = 0; start < int(counts.size()); ++start) {
        if (counts[size_t(start)] < minCellInk || label[size_t(start)] >= 0)
            continue;
        const auto id = int32_t(blots.size());
        Blot b{0, 0, columns, rows, -1, -1, false};
        label[size_t(start)] = id;
        stack.push_back(start);
        while (!stack.empty()) {
            const int at = stack.back();
            stack.pop_back();
            const int cx = at % columns, cy = at / columns;
            b.ink += counts[size_t(at)];
            if (cx >= bandColumns && cy >= bandRows && cx < columns - bandColumns && cy < rows - bandRows)
                b.innerInk += counts[size_t(at)];
            b.left = std::min(b.left, cx);
            b.right = std::max(b.right, cx);
            b.top = std::min(b.top, cy);
            b.bottom = std::max(b.bottom, cy);
            if (cx == 0 || cy == 0 || cx == columns - 1 || cy == rows - 1)
                b.touchesEdge = true;
            for (int ny = std::max(0, cy - 1); ny <= std::min(rows - 1, cy + 1); ++ny)
                for (int nx = std::max(0, cx - 1); nx <= std::min(columns - 1, cx + 1); ++nx) {
                    const int n = ny * columns + nx;
                    if (label[size_t(n)] < 0 && counts[size_t(n)] >= minCellInk) {
                        label[size_t(n)] = id;
                        stack.push_back(n);
                    }
                }
        }
        blots.push_back(b);
    }

    const double mmPerCellX = cell / xDpi * kMmPerInch;
    const double mmPerCellY = cell / yDpi * kMmPerInch;
    const double mm2PerPixel = (kMmPerInch / xDpi) * (kMmPerInch / yDpi);
    const double pageWidthMm = width / xDpi * kMmPerInch;
    const double pageHeightMm = height / yDpi * kMmPerInch;
    double score = 0;
    for (const Blot &b : blots) {
        if (b.touchesEdge) {
            const double inner = double(b.innerInk) * mm2PerPixel;
            if (inner >= SpeckleArea)
                score += inner;
            continue;
        }
        const double area = double(b.ink) * mm2PerPixel;
        if (area < SpeckleArea)
            continue;
        const double left = b.left * mmPerCellX, right = (b.right + 1) * mmPerCellX;
        const double top = b.top * mmPerCellY, bottom = (b.bottom + 1) * mmPerCellY;
        const double toEdge = std::min({left, top, pageWidthMm - right, pageHeightMm - bottom});
        // Wholly within the band along one edge: the shadow of the sheet's edge.
        if (right <= EdgeMargin || bottom <= EdgeMargin || left >= pageWidthMm - EdgeMargin ||
            top >= pageHeightMm - EdgeMargin)
            continue;
        const double across = right - left, down = bottom - top;
        const bool holeSized = across >= kHoleMin && across <= kHoleMax && down >= kHoleMin && down <= kHoleMax;
        if (holeSized && toEdge < kHoleReach && area >= kHoleMinFill * across * down)
            continue;
        score += area;
    }
    verdict.Score = score;
    verdict.Blank = score < Threshold;
    return verdict;
}
