#pragma once
// Printed text as a page image, for reading it back: lines drawn with a Thai
// font of fonts-thai-tlwg through Qt's own text shaping, black on white, at
// a given resolution. Needs a QGuiApplication (the offscreen platform does).
#include <QImage>
#include <QStringList>

// 8-bit grey; width in pixels, height as the lines need; resolution stored.
QImage RenderTextImage(const QStringList &lines, int widthPx, int dpi = 300, const QString &family = "Garuda",
                       int pointSize = 14);
