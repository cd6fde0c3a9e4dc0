/*
 * Converts a kept rectangle into four edge cuts, then copies the kept span of each source row into
 * a new image of the source's format.
 */
#include "transforms/crop.h"

#include "transforms/rows.h"

using namespace transforms_rows;

void TCropTransform::SetRectangle(int left, int top, int right, int bottom, int width, int height)
{
    CutTop = top;
    CutLeft = left;
    // Right and bottom are exclusive: a 100-wide image kept from x = 10 to x = 60 gets CutLeft 10
    // and CutRight 40.
    CutBottom = height - bottom;
    CutRight = width - right;
}

void TCropTransform::ApplyOnDest(const TDibGraphic &source, TDibGraphic &dest)
{
    if (RanInPlace(source, dest))
        return;
    RequirePixels(source);
    if (CutTop == 0 && CutLeft == 0 && CutBottom == 0 && CutRight == 0) {
        dest.Assign(&source);
        return;
    }
    // Sums in 64 bits: the fields are whatever a caller typed.
    const int64_t right = int64_t(source.Width()) - CutRight;
    const int64_t bottom = int64_t(source.Height()) - CutBottom;
    const bool negative = CutTop < 0 || CutLeft < 0 || CutBottom < 0 || CutRight < 0;
    // At least one row and one column must remain: height 10 with CutTop 4 and CutBottom 6 fails,
    // since bottom 4 is not above CutTop 4.
    if (negative || !(bottom > CutTop && CutLeft < right))
        throw EVantrelError("Invalid crop parameters");
    const int width = int(right - CutLeft);
    const int height = int(bottom - CutTop);
    NewImageLike(source, dest, width, height);
    const int bits = ImageFormatBitCount(source.ImageFormat());
    const int sourceBytes = PixelBytes(source.Width(), bits);
    BeginRun();
    Report(0, 0, 100);
    for (int y = 0; y < height; ++y) {
        CopyRowSpan(dest.ScanLine(y), source.ScanLine(y + CutTop), sourceBytes, CutLeft, width, bits);
        Report(y, 0, height - 1);
    }
    Report(100, 0, 100);
}
