// TDibGraphic::Draw: painting an image onto any QPainter.
//
// The pixels are read straight from the image memory and handed to the painter
// in bands of a few rows, so a draw never copies the whole image and a huge
// zoomed view costs only its visible part. Stretching goes through the one
// stretch of image/stretch.h: the nearest pixel for true-colour images (what
// a colour-on-colour stretch gives), a box average for palette images, which
// keeps a reduced page of black text readable as grey instead of dropping thin
// strokes.
#include "image/dibgraphic.h"
#include "image/stretch.h"

#include <QPaintDevice>
#include <QPainter>

#include <algorithm>

namespace {

// Rows handed to the painter at once.
constexpr int kBandRows = 64;

// The part of rect the painter can actually show: inside its clip and its
// device. Everything outside is not computed at all.
QRect VisiblePart(QPainter &canvas, const QRect &rect)
{
    QRect visible = rect;
    if (canvas.hasClipping())
        visible &= canvas.clipBoundingRect().toAlignedRect();
    if (QPaintDevice *device = canvas.device()) {
        bool invertible = false;
        const QTransform toLogical = canvas.combinedTransform().inverted(&invertible);
        if (invertible)
            visible &= toLogical.mapRect(QRect(0, 0, device->width(), device->height())).adjusted(-1, -1, 1, 1);
    }
    return visible;
}

void DrawStretched(QPainter &canvas, const TDibGraphic &image, const QRect &rect, const QRect &visible,
                   TStretchMode mode)
{
    TImageStretcher rows(image, rect.width(), rect.height(), mode, visible.left() - rect.left(), visible.width());
    for (int top = 0; top < visible.height(); top += kBandRows) {
        const int count = std::min(kBandRows, visible.height() - top);
        QImage band(visible.width(), count, QImage::Format_RGB32);
        for (int i = 0; i < count; ++i)
            rows.Row(visible.top() - rect.top() + top + i, reinterpret_cast<uint32_t *>(band.scanLine(i)));
        canvas.drawImage(QPoint(visible.left(), visible.top() + top), band);
    }
}

} // namespace

void TDibGraphic::Draw(QPainter &canvas, const QRect &rect)
{
    if (!Empty() && rect.width() > 0 && rect.height() > 0) {
        const QRect visible = VisiblePart(canvas, rect);
        if (!visible.isEmpty()) {
            // At the image's own size both modes give the pixels unchanged.
            const bool unscaled = rect.width() == Width() && rect.height() == Height();
            DrawStretched(canvas, *this, rect, visible,
                          unscaled || format_ == ifRgb24 ? TStretchMode::ColorOnColor : TStretchMode::Halftone);
        }
    }
    if (OnAfterDraw)
        OnAfterDraw(this);
}
