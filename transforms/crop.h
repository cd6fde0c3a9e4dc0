#pragma once
// TCropTransform: cuts CutTop rows, CutLeft columns, CutBottom rows and
// CutRight columns off the edges of an image; format, palette and resolution
// are kept. All four 0 copies the image.
//
// To keep a rectangle (right and bottom exclusive) of an image:
//   TCropTransform t;
//   t.SetRectangle(rect, image.Width(), image.Height());
//   t.ApplyOnDest(image, piece);
#include "transforms/transform.h"

class TCropTransform : public TImageTransform {
public:
    static constexpr const char *StaticClassName = "TCropTransform";
    const char *ClassName() const override { return StaticClassName; }

    int32_t CutTop = 0;
    int32_t CutLeft = 0;
    int32_t CutBottom = 0;
    int32_t CutRight = 0;

    // Keeps the pixels left <= x < right, top <= y < bottom of a
    // width x height image.
    void SetRectangle(int left, int top, int right, int bottom, int width, int height);

    // Raises EVantrelError "Invalid crop parameters", leaving dest untouched,
    // when the cut would leave no pixels or a field is negative (it would
    // reach outside the image). Progress per result row.
    void ApplyOnDest(const TDibGraphic &source, TDibGraphic &dest) override;
};
