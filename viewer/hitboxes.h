#pragma once
// Where boxes drawn over a page (the words a search found) lie after an
// Image command changed the page: quarter turns, flips and crops move every
// pixel to a known place, so the boxes move with them; tone changes and
// format conversions leave pixels where they were; a resize scales them.
// Anything else (an arbitrary angle, straightening) moves pixels in ways a
// rectangle cannot follow, and the boxes are dropped.
//
//   if (auto moved = BoxesAfter(transform, before, after, boxes)) ... show *moved
//   else ... show none
//
// Boxes are in image pixels, x from the left and y from the top, as the
// page's words are stored. No windows.
#include <QRect>
#include <QSize>

#include <optional>
#include <vector>

class TImageTransform;

// Turned clockwise by quarterTurns quarter turns (any integer) on an image
// of size before.
std::vector<QRect> RotateBoxes(const std::vector<QRect> &boxes, QSize before, int quarterTurns);
// Mirrored left to right (Qt::Horizontal) or top to bottom (Qt::Vertical).
std::vector<QRect> FlipBoxes(const std::vector<QRect> &boxes, QSize before, Qt::Orientation flip);
// What is left of each box once `cut` pixels are taken off the left, top,
// right and bottom edges; boxes cut away entirely are dropped.
std::vector<QRect> CropBoxes(const std::vector<QRect> &boxes, QSize before, QMargins cut);
// Scaled with the image from size before to size after (edges rounded
// outwards, so a box never loses the word it covers).
std::vector<QRect> ScaleBoxes(const std::vector<QRect> &boxes, QSize before, QSize after);

// The boxes after transform turned an image of size before into one of size
// after; nothing when they cannot follow it.
std::optional<std::vector<QRect>> BoxesAfter(const TImageTransform &transform, QSize before, QSize after,
                                             const std::vector<QRect> &boxes);
