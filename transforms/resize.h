#pragma once
// TResizeTransform: an image scaled to NewWidth x NewHeight.
//
//   TResizeTransform t;
//   t.NewWidth = 1240; t.NewHeight = 1754;
//   t.Filtered = true; t.FilterIndex = 4;         // Lanczos3
//   t.ApplyOnDest(page, half);
//
// Unfiltered (the default, and how the view control builds its zoomed copy)
// it is the stretch of image/stretch.h: whole pixels repeated or dropped, or,
// for a true-colour source of more than 1024 pixels, box averages. Filtered
// it resamples in two separable passes (rows into a true-colour temporary
// image, then columns) with one of ResizeFilters, in single precision, with
// the edges mirrored and the weights used as computed, not normalised: a
// uniform image may come out slightly uneven when it is reduced.
//
// The result has the source's format and palette, or TargetFormat with its
// default palette when ChangeFormat is set; colours land on the nearest
// palette entry.
#include "image/stretch.h"
#include "transforms/transform.h"

#include <array>
#include <cstdint>
#include <vector>

struct TResizeFilter {
    const char *Name;
    float (*Weight)(float x); // 0 at and beyond the support
    float Support;
};

// "Triangle", "Hermite", "Bell", "B-Spline", "Lanczos3", "Mitchell": the
// order of FilterIndex and of the resize dialog's list.
extern const std::array<TResizeFilter, 6> ResizeFilters;

// One output column (or row) of a resampling: the source positions that
// weigh in and their weights, in the order they are added.
struct TContributor {
    int Pixel;
    float Weight;
};
using TContributorList = std::vector<TContributor>;

// The contributors of output position i of a resampling from srcSize to
// scale * (srcSize - 1) + 1 positions (scale as Resample computes it).
TContributorList Contributors(int i, float scale, int srcSize, const TResizeFilter &filter);

// The stretch of the unfiltered resize: halftone box averages for true colour
// of more than 1024 pixels, whole pixels for everything else.
TStretchMode UnfilteredStretchMode(const TDibGraphic &source);

class TResizeTransform : public TImageTransform {
public:
    static constexpr const char *StaticClassName = "TResizeTransform";
    const char *ClassName() const override { return StaticClassName; }

    int NewWidth = 300;
    int NewHeight = 200;
    bool Filtered = false;
    bool ChangeFormat = false;
    TImageFormat TargetFormat = ifRgb24;
    uint8_t FilterIndex = 0;

    // Raises EVantrelError "Invalid filter index" for a filtered run with a
    // FilterIndex beyond ResizeFilters (before dest is touched); sizes that
    // NewImage refuses fail with "CreateDibSection failed".
    void ApplyOnDest(const TDibGraphic &source, TDibGraphic &dest) override;

    // The filtered resampling of source into dest, which already has its size,
    // format and palette. Raises "Source graphic too small" for an empty
    // source and "Destination graphic too small" when dest is 1 pixel wide or
    // high. Progress in four phases: horizontal contributors 0-20 %, rows
    // 20-40 %, vertical contributors 40-60 %, columns 60-100 %.
    void Resample(const TDibGraphic &source, TDibGraphic &dest, const TResizeFilter &filter);
};
