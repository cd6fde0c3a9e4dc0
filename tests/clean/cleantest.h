#pragma once
// Shared by the page-cleaning test programs: comparing pages pixel for
// pixel, and SANE's test backend showing a chosen test picture.
#include "image/dibgraphic.h"

#include <QFile>
#include <QTemporaryDir>

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

inline bool SamePixels(const TDibGraphic &a, const TDibGraphic &b)
{
    return a.Width() == b.Width() && a.Height() == b.Height() && a.ImageFormat() == b.ImageFormat() &&
           a.ImageSize() == b.ImageSize() && std::memcmp(a.Bits(), b.Bits(), a.ImageSize()) == 0;
}

// SANE's test backend showing `picture` ("Solid white", "Grid" ...) on an
// A6 sheet, configured from a folder of our own: SANE reads SANE_CONFIG_DIR
// once per process, the backend its file at each start. The backend is kept
// loaded so that the leak checker can name its frames.
inline void SanePicture(const char *picture)
{
    static void *keep = dlopen(SANE_BACKEND_DIR "/libsane-test.so.1", RTLD_NOW | RTLD_NODELETE);
    (void)keep;
    static QTemporaryDir dir;
    static bool pointed = (setenv("SANE_CONFIG_DIR", QFile::encodeName(dir.path()).constData(), 1), true);
    (void)pointed;
    QFile dll(dir.filePath(QStringLiteral("dll.conf")));
    ASSERT_TRUE(dll.open(QIODevice::WriteOnly | QIODevice::Truncate));
    dll.write("test\n");
    dll.close();
    QFile conf(dir.filePath(QStringLiteral("test.conf")));
    ASSERT_TRUE(conf.open(QIODevice::WriteOnly | QIODevice::Truncate));
    conf.write(QStringLiteral("number_of_devices 1\nmode Gray\ndepth 8\nresolution 50.0\n"
                              "test-picture \"%1\"\n"
                              "geometry_min 0.0\ngeometry_max 300.0\ngeometry_quant 1.0\n"
                              "tl_x 0.0\ntl_y 0.0\nbr_x 105.0\nbr_y 148.0\n")
                   .arg(QLatin1String(picture))
                   .toUtf8());
}
