#pragma once
// MeasureSkew: how far the lines of text on a page are turned from level.
//
// A projection-profile search: the page's ink is counted per row in narrow
// vertical strips; for a trial angle each strip's counts slide up or down by
// the rise of a line of that slope at the strip's place, and the summed
// profile is scored by the sum of squares of its row-to-row differences,
// which peaks when the lines of text fall into single rows. A coarse sweep
// over the whole range on rows taken in fours is followed by a fine one at
// full height around its best angle and a parabola through the best three.
//
//   TSkewMeasure m = MeasureSkew(page);
//   if (m.Found) turn the page by -m.Degrees
#include "image/dibgraphic.h"

struct TSkewMeasure {
    // Whether the page holds enough lines of text for an answer; Degrees is
    // 0 when it does not.
    bool Found = false;
    // Positive when the lines fall to the right, that is when the page was
    // turned clockwise by that much.
    double Degrees = 0;
    // Best score over the lowest of the sweep: about 1 for a page without
    // lines, several for text.
    double Confidence = 0;
};

// Searches -maxDegrees..maxDegrees (at most 30; nothing for 0, a negative
// or not-a-number range). Works on every pixel format; an empty page answers
// not found.
TSkewMeasure MeasureSkew(const TDibGraphic &page, double maxDegrees = 10.0);
