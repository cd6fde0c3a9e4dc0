/*
 * Compares two images on their size, format, palette, resolution and pixel bytes, and reports the
 * first mismatch as a gtest failure message. The pixel memory sizes must agree before the byte
 * loop runs, so the loop never indexes past the end of either buffer.
 */
#pragma once
// gtest helper: same size, format, palette, resolution and every byte of the
// pixel memory, or the first difference:
//   EXPECT_TRUE(SameImage(expected, actual));
#include <gtest/gtest.h>

#include "image/dibgraphic.h"

#include <cstring>

inline ::testing::AssertionResult SameImage(const TDibGraphic &expected, const TDibGraphic &actual)
{
    if (expected.Width() != actual.Width() || expected.Height() != actual.Height())
        return ::testing::AssertionFailure() << "size " << actual.Width() << " x " << actual.Height() << ", expected "
                                             << expected.Width() << " x " << expected.Height();
    if (expected.ImageFormat() != actual.ImageFormat())
        return ::testing::AssertionFailure()
               << "format " << int(actual.ImageFormat()) << ", expected " << int(expected.ImageFormat());
    // The whole TMaxLogPalette struct is compared, so entries beyond palNumEntries count too.
    if (std::memcmp(&expected.LogPalette(), &actual.LogPalette(), sizeof(TMaxLogPalette)) != 0)
        return ::testing::AssertionFailure() << "palettes differ";
    if (expected.XPelsPerMeter() != actual.XPelsPerMeter() || expected.YPelsPerMeter() != actual.YPelsPerMeter())
        return ::testing::AssertionFailure() << "resolutions differ";
    if (expected.ImageSize() != actual.ImageSize())
        return ::testing::AssertionFailure() << "pixel memory sizes differ";
    // The reported row is the byte offset divided by BytesPerLine: byte 250 with 100 bytes a line
    // is in row 2, counted from the bottom as the message says.
    for (size_t i = 0; i < expected.ImageSize(); ++i)
        if (expected.Bits()[i] != actual.Bits()[i])
            return ::testing::AssertionFailure()
                   << "pixel byte " << i << " (row " << i / size_t(expected.BytesPerLine()) << " from the bottom) is "
                   << int(actual.Bits()[i]) << ", expected " << int(expected.Bits()[i]);
    return ::testing::AssertionSuccess();
}
