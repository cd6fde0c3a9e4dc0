#pragma once
// What ImageMagick reads from a fixture, kept beside it as a binary PPM, and
// the comparison of an image with it pixel by pixel.
#include "image/dibgraphic.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QList>

struct Ppm {
    int width = 0, height = 0;
    QByteArray rgb;
};

inline Ppm ReadPpm(const QString &name)
{
    QFile f(name);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray all = f.readAll();
    // "P6\n<w> <h>\n255\n" then the pixels
    const QList<QByteArray> head = all.left(64).split('\n');
    Ppm p;
    if (head.size() < 3 || head[0] != "P6")
        return {};
    const QList<QByteArray> size = head[1].split(' ');
    p.width = size.value(0).toInt();
    p.height = size.value(1).toInt();
    const qsizetype start = head[0].size() + head[1].size() + head[2].size() + 3;
    p.rgb = all.mid(start);
    return p;
}

// Every pixel of g equals the PPM's; reports the first few that do not.
inline void ExpectSamePixels(const TDibGraphic &g, const Ppm &expected)
{
    ASSERT_GT(expected.width, 0);
    ASSERT_EQ(expected.rgb.size(), 3 * expected.width * expected.height);
    ASSERT_EQ(g.Width(), expected.width);
    ASSERT_EQ(g.Height(), expected.height);
    int mismatches = 0;
    for (int y = 0; y < g.Height(); ++y)
        for (int x = 0; x < g.Width(); ++x) {
            const auto *p = reinterpret_cast<const uint8_t *>(expected.rgb.constData()) + 3 * (y * expected.width + x);
            if (g.GetPixelRgb(x, y) != Rgb(p[0], p[1], p[2]) && mismatches++ < 5)
                ADD_FAILURE() << "pixel " << x << "," << y << ": " << std::hex << g.GetPixelRgb(x, y)
                              << " != " << Rgb(p[0], p[1], p[2]);
        }
    EXPECT_EQ(mismatches, 0);
}
