/*
 * Mirrors an image into dest, either by reversing each row's pixels at the source's bit depth or
 * by copying whole rows to their mirrored position. Both methods return at once when RanInPlace
 * answers true. Otherwise they build dest with the source's size and format through NewImageLike,
 * then report 0, a count per row or per column, and finally 100.
 */
#include "transforms/flip.h"

#include "transforms/rows.h"

using namespace transforms_rows;

void TFlipHorizontalTransform::ApplyOnDest(const TDibGraphic &source, TDibGraphic &dest)
{
    if (RanInPlace(source, dest))
        return;
    RequirePixels(source);
    const int width = source.Width();
    const int height = source.Height();
    // A single column is its own mirror image, so a plain copy gives the result.
    if (width <= 1) {
        dest.Assign(&source);
        return;
    }
    NewImageLike(source, dest, width, height);
    const int bits = ImageFormatBitCount(source.ImageFormat());
    BeginRun();
    Report(0, 0, 100);
    ForRowBands(
        0, height,
        [&](int y0, int y1) {
            for (int y = y0; y < y1; ++y)
                ReverseRow(dest.ScanLine(y), source.ScanLine(y), width, bits);
        },
        [&](int y) { Report(y, 0, height - 1); });
    Report(100, 0, 100);
}

void TFlipVerticalTransform::ApplyOnDest(const TDibGraphic &source, TDibGraphic &dest)
{
    if (RanInPlace(source, dest))
        return;
    RequirePixels(source);
    const int width = source.Width();
    const int height = source.Height();
    if (height <= 1) {
        dest.Assign(&source);
        return;
    }
    NewImageLike(source, dest, width, height);
    // bits lets CopyRowPixels copy width pixels of any depth. Source row y lands on row height - 1
    // - y, so with height 3 rows 0 and 2 swap and row 1 stays where it is.
    const int bits = ImageFormatBitCount(source.ImageFormat());
    BeginRun();
    Report(0, 0, 100);
    // The result is made row by row; its progress is the column count.
    for (int y = 0; y < height; ++y)
        CopyRowPixels(dest.ScanLine(height - 1 - y), source.ScanLine(y), width, bits);
    for (int x = 0; x < width; ++x)
        Report(x, 0, width - 1);
    Report(100, 0, 100);
}
