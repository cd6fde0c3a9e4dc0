/*
 * Moves the word boxes marked on a page through the page's Image commands. BoxesAfter chooses a
 * mapping from the transform's dynamic type, checks that the sizes before and after fit that
 * mapping, and hands the work to RotateBoxes, FlipBoxes, CropBoxes or ScaleBoxes. Each of these
 * depends only on the boxes and the sizes it is given. An unknown transform, or sizes that do not
 * fit, gives no boxes.
 */
#include "viewer/hitboxes.h"

#include <QMargins>

#include <cmath>

#include "ocr/upright.h"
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

std::vector<QRect> RotateBoxes(const std::vector<QRect> &boxes, QSize before, int quarterTurns)
{
    // Reduces any integer to 0..3: -1 gives ((-1 % 4) + 4) % 4 = 3, so one counter-clockwise
    // quarter turn is three clockwise ones.
    const int turns = ((quarterTurns % 4) + 4) % 4;
    const int w = before.width(), h = before.height();
    std::vector<QRect> out;
    out.reserve(boxes.size());
    for (const QRect &b : boxes) {
        // Edges as [left, right) and [top, bottom): pixel (x, y) goes to
        // (h-1-y, x) at a quarter turn, so column range [l, r) becomes rows
        // [l, r) and row range [t, b) becomes columns [h-b, h-t).
        const int l = b.left(), t = b.top(), r = b.left() + b.width(), bt = b.top() + b.height();
        switch (turns) {
        case 0: out.push_back(b); break;
        // For example, on a 100x50 image (h 50), a box at (10, 5) of size 20x10 has bt 15 and r
        // 30, and it becomes (50-15, 10) = (35, 10) with size 10x20 on the 50x100 result.
        case 1: out.emplace_back(QPoint(h - bt, l), QSize(bt - t, r - l)); break;
        // A half turn mirrors both axes and keeps the box's size.
        case 2: out.emplace_back(QPoint(w - r, h - bt), QSize(r - l, bt - t)); break;
        // Pixel (x, y) goes to (y, w-1-x), so rows [t, bt) become columns and columns [l, r)
        // become rows [w-r, w-l).
        case 3: out.emplace_back(QPoint(t, w - r), QSize(bt - t, r - l)); break;
        }
    }
    return out;
}

std::vector<QRect> FlipBoxes(const std::vector<QRect> &boxes, QSize before, Qt::Orientation flip)
{
    std::vector<QRect> out;
    out.reserve(boxes.size());
    for (const QRect &b : boxes) {
        // The right edge, left + width, becomes the new left edge at width minus that edge, and
        // the size is kept.
        if (flip == Qt::Horizontal)
            out.emplace_back(QPoint(before.width() - b.left() - b.width(), b.top()), b.size());
        else
            out.emplace_back(QPoint(b.left(), before.height() - b.top() - b.height()), b.size());
    }
    return out;
}

std::vector<QRect> CropBoxes(const std::vector<QRect> &boxes, QSize before, QMargins cut)
{
    // The surviving area in the old coordinates. Boxes are clipped to it and shifted by the left
    // and top cut, so that corner becomes the new origin.
    const QRect kept = QRect(QPoint(0, 0), before).marginsRemoved(cut);
    std::vector<QRect> out;
    for (const QRect &b : boxes) {
        const QRect left = b & kept;
        if (!left.isEmpty())
            out.push_back(left.translated(-cut.left(), -cut.top()));
    }
    return out;
}

std::vector<QRect> ScaleBoxes(const std::vector<QRect> &boxes, QSize before, QSize after)
{
    // Callers must pass a before with positive width and height; BoxesAfter checks this before
    // calling.
    const double sx = double(after.width()) / before.width();
    const double sy = double(after.height()) / before.height();
    std::vector<QRect> out;
    out.reserve(boxes.size());
    for (const QRect &b : boxes) {
        // Rounds left and top down and right and bottom up. With sx 1.5, a box at left 3 of width
        // 3 gives l 4 and r 9, so width 5. The max keeps every box at least one pixel each way.
        const int l = int(std::floor(b.left() * sx)), t = int(std::floor(b.top() * sy));
        const int r = int(std::ceil((b.left() + b.width()) * sx)), bt = int(std::ceil((b.top() + b.height()) * sy));
        out.emplace_back(QPoint(l, t), QSize(std::max(1, r - l), std::max(1, bt - t)));
    }
    return out;
}

namespace {

// A fold over dynamic_cast, true when t is any of T or derives from one.
template <class... T> bool IsOneOf(const TImageTransform &t) { return (... || (dynamic_cast<const T *>(&t) != nullptr)); }

} // namespace

std::optional<std::vector<QRect>> BoxesAfter(const TImageTransform &transform, QSize before, QSize after,
                                             const std::vector<QRect> &boxes)
{
    // An empty size on either side gives no answer, which also keeps ScaleBoxes from dividing by
    // zero.
    if (before.isEmpty() || after.isEmpty())
        return std::nullopt;
    auto turned = [&](int degrees) -> std::optional<std::vector<QRect>> {
        const bool across = degrees == 90 || degrees == 270;
        // Only non-negative whole quarter turns are followed, and the sizes must agree. A 100x50
        // page turned by 90 must come out 50x100, and one turned by 180 must stay 100x50.
        if (degrees < 0 || degrees % 90 != 0 || after != (across ? before.transposed() : before))
            return std::nullopt;
        return RotateBoxes(boxes, before, degrees / 90);
    };
    if (auto *r = dynamic_cast<const TRotateTransform *>(&transform))
        return turned(WholeDegrees(r->Degrees));
    // Follows the angle the upright turn measured; a measure that was not found counts as no turn
    // and needs an unchanged size.
    if (auto *u = dynamic_cast<const TUprightTransform *>(&transform))
        return turned(u->Measured.Found ? u->Measured.Degrees : 0);
    // When the size changed, only crop and resize can be followed. A crop or resize that changes
    // nothing falls through to the same-size list below and keeps the boxes as they are.
    if (after != before) {
        if (auto *c = dynamic_cast<const TCropTransform *>(&transform))
            return CropBoxes(boxes, before, QMargins(c->CutLeft, c->CutTop, c->CutRight, c->CutBottom));
        if (IsOneOf<TResizeTransform>(transform))
            return ScaleBoxes(boxes, before, after);
        return std::nullopt;
    }
    // Flips are checked only once the sizes agree, since a flip keeps them.
    if (IsOneOf<TFlipHorizontalTransform>(transform))
        return FlipBoxes(boxes, before, Qt::Horizontal);
    if (IsOneOf<TFlipVerticalTransform>(transform))
        return FlipBoxes(boxes, before, Qt::Vertical);
    // Same size: a crop of nothing or a resize to the same size moves nothing.
    if (IsOneOf<TCropTransform, TResizeTransform, TNegativeTransform, TBrightnessTransform, TContrastTransform,
                TGammaTransform, TConvertToGrayTransform, TConvolutionTransform, TImageFormatTransform>(transform))
        return boxes;
    // Every other type gives nothing, even at the same size, so a new transform must be listed
    // here for the marks to survive it.
    return std::nullopt;
}
