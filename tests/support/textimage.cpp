/*
 * Renders lines of black text on a white greyscale image with a quarter-inch margin, one and a
 * half line spacings a line, and records the given resolution in it.
 */
#include "tests/support/textimage.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>

QImage RenderTextImage(const QStringList &lines, int widthPx, int dpi, const QString &family, int pointSize)
{
    QFont font(family);
    // Points to pixels at the image's resolution: 12 pt at 300 dpi gives 12 * 300 / 72 = 50
    // pixels.
    font.setPixelSize(pointSize * dpi / 72);
    QFontMetrics metrics(font);
    const int margin = dpi / 4;
    const int lineHeight = metrics.lineSpacing() * 3 / 2;
    QImage image(widthPx, 2 * margin + lineHeight * int(lines.size()), QImage::Format_Grayscale8);
    image.fill(Qt::white);
    // Inches to metres, rounded: 300 dpi gives 11811 dots per metre.
    const int dpm = int(dpi / 0.0254 + 0.5);
    image.setDotsPerMeterX(dpm);
    image.setDotsPerMeterY(dpm);
    QPainter p(&image);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setFont(font);
    p.setPen(Qt::black);
    for (int i = 0; i < lines.size(); ++i)
        p.drawText(margin, margin + metrics.ascent() + i * lineHeight, lines[i]);
    return image;
}
