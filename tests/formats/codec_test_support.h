#pragma once
// Helpers shared by the TIFF, PNG and JPEG reader tests: fixture paths, the
// pixels another program read from a fixture, and comparing an image with them.
#include "image/dibgraphic.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QString>

#include <cstdlib>

inline QString CodecData(const char *folder, const char *file)
{
    return QStringLiteral(BORVANE_TEST_DATA "/%1/%2").arg(QLatin1String(folder), QLatin1String(file));
}

// Largest difference of any channel of any pixel between the image and a
// reference picture of the same size (PNM files written by ImageMagick or
// netpbm); negated compares with the reference's negative. -1 when the sizes differ.
inline int LargestDifference(const TDibGraphic &g, const QImage &reference, bool negated = false)
{
    if (reference.isNull() || reference.width() != g.Width() || reference.height() != g.Height())
        return -1;
    int worst = 0;
    for (int y = 0; y < g.Height(); ++y)
        for (int x = 0; x < g.Width(); ++x) {
            const uint32_t got = g.GetPixelRgb(x, y);
            QRgb want = reference.pixel(x, y);
            if (negated)
                want = qRgb(255 - qRed(want), 255 - qGreen(want), 255 - qBlue(want));
            worst = std::max({worst, std::abs(int(got >> 16 & 255) - qRed(want)),
                              std::abs(int(got >> 8 & 255) - qGreen(want)), std::abs(int(got & 255) - qBlue(want))});
        }
    return worst;
}
