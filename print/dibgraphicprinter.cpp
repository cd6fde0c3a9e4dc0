/*
 * Turns a print layout and the printer's metrics into the rectangle an image is drawn into,
 * chooses the page orientation, and runs the print job. Print sets the orientation before it reads
 * the metrics, so the rectangle from PrintRectangle fits the page as it will come out. A
 * black-and-white image is drawn as a 1-bit picture; every other image is drawn through the
 * graphic's own Draw. With ManageDocument set, Print opens and closes the job itself and aborts it
 * before passing any exception on.
 */
#include "print/dibgraphicprinter.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "image/waitcursor.h"

namespace {
int32_t Trunc(double value) { return static_cast<int32_t>(std::trunc(value)); }

// An image that carries no resolution is taken at the screen's.
double DotsPerInch(uint16_t dpi, int screen) { return dpi != 0 ? double(dpi) : double(screen); }

// A black-and-white page as the 1-bit picture it is. Drawn into the rectangle
// the printer scales it: the job carries the page's own bits once, not the
// page stretched to printer pixels as colour (which made an A4 page at 1200
// dpi take seconds and megabytes).
QImage OneBitPicture(const TDibGraphic &graphic)
{
    QImage picture(graphic.Width(), graphic.Height(), QImage::Format_Mono);
    const TMaxLogPalette &palette = graphic.LogPalette();
    QList<QRgb> colours;
    // Only the first two palette entries are read, one for each value a 1-bit pixel can take.
    for (int i = 0; i < 2; ++i) {
        const auto &e = palette.palPalEntry[i];
        colours << qRgb(e.peRed, e.peGreen, e.peBlue);
    }
    picture.setColorTable(colours);
    // Only as many bytes per row are copied as both buffers hold, so a source row that is wider or
    // padded differently cannot overrun the picture's scan line.
    const size_t bytes = std::min<size_t>(size_t(picture.bytesPerLine()), size_t(graphic.BytesPerLine()));
    for (int y = 0; y < graphic.Height(); ++y)
        std::memcpy(picture.scanLine(y), graphic.ScanLine(y), bytes);
    return picture;
}
} // namespace

QRect PrintRectangle(const TPrintLayout &layout, const TPrinterMetrics &m, const TDibGraphic &graphic)
{
    if (graphic.Empty())
        throw EVantrelError("Cannot print an empty image");
    const double iw = graphic.Width();
    const double ih = graphic.Height();
    int32_t w = 0, h = 0;
    switch (layout.Mode) {
    case pmOriginalSize: {
        // Printer pixels per image dot: a 300 dpi image on a printer with 600 pixels per inch
        // gives 2.0, so each dot covers two printer pixels.
        const double sx = m.PixelsPerInchX / DotsPerInch(graphic.XDotsPerInch(), ScreenLogicalDpiX());
        const double sy = m.PixelsPerInchY / DotsPerInch(graphic.YDotsPerInch(), ScreenLogicalDpiY());
        w = Trunc(iw * sx);
        h = Trunc(ih * sy);
        // One factor for both sides, held in single precision.
        const float s = std::min(float(double(m.PageWidth) / w), float(double(m.PageHeight) / h));
        // The image only ever shrinks, so one smaller than the printable area keeps its original
        // size. A result of 2,400 by 3,600 on a page of 1,200 by 1,800 gives 0.5 for both ratios,
        // and the image becomes 1,200 by 1,800.
        if (s < 1.0f) {
            // The product in double: float arithmetic would round 4799.9998 up.
            w = Trunc(double(w) * s);
            h = Trunc(double(h) * s);
        }
        break;
    }
    case pmFullPage:
        w = m.PageWidth;
        // The width is fitted first; when the height that follows reaches the page height, the
        // height is fitted instead and the width taken from it, keeping the aspect ratio either
        // way.
        h = Trunc(ih * m.PageWidth / iw);
        if (h >= m.PageHeight) {
            h = m.PageHeight;
            w = Trunc(iw * m.PageHeight / ih);
        }
        break;
    case pmSpecificWidth:
        w = Trunc(m.PixelsPerInchX * layout.PrintWidth);
        // The height follows from the width by the image's aspect ratio: a 1,000 by 500 image at 5
        // inches and 600 pixels per inch gives 3,000 by 1,500.
        h = Trunc(ih * w / iw);
        break;
    case pmSpecificHeight:
        h = Trunc(m.PixelsPerInchY * layout.PrintHeight);
        w = Trunc(iw * h / ih);
        break;
    case pmSpecificWidthAndHeight:
        w = Trunc(m.PixelsPerInchX * layout.PrintWidth);
        h = Trunc(m.PixelsPerInchY * layout.PrintHeight);
        break;
    case pmStretchToPage:
        w = m.PageWidth - 1;
        h = m.PageHeight - 1;
        break;
    }
    QRect rect(0, 0, w, h);
    // The full-page and stretched layouts ignore the margins and stay at the printable area's
    // origin.
    if (layout.Mode != pmFullPage && layout.Mode != pmStretchToPage) {
        // Margins count from the paper's edge; inside the unprintable border
        // they change nothing.
        const int32_t dx = Trunc(m.PixelsPerInchX * layout.LeftMargin) - m.OffsetX;
        const int32_t dy = Trunc(m.PixelsPerInchY * layout.TopMargin) - m.OffsetY;
        // A 0.5-inch left margin at 600 pixels per inch, with a 100-pixel unprintable border,
        // moves the image right by 200; a margin inside the border gives a negative shift, which
        // max turns into 0.
        rect.translate(std::max(0, dx), std::max(0, dy));
    }
    return rect;
}

QPageLayout::Orientation PrintOrientation(const TPrintLayout &layout, const TDibGraphic &graphic)
{
    const bool landscape = layout.Mode == pmSpecificWidthAndHeight ? layout.PrintWidth > layout.PrintHeight
                                                                   : graphic.Width() > graphic.Height();
    return landscape ? QPageLayout::Landscape : QPageLayout::Portrait;
}

TDibGraphicPrinter::TDibGraphicPrinter(TPrinter &printer) : printer_(printer), metrics_(printer.Metrics()) {}

void TDibGraphicPrinter::SetPrintMode(TPrintMode mode)
{
    // The metrics are read again so that Metrics() reflects the printer's current page settings.
    metrics_ = printer_.Metrics();
    mode_ = mode;
}

void TDibGraphicPrinter::Print(TDibGraphic &graphic)
{
    // The orientation is set before the metrics are read, because the printable width and height
    // depend on it.
    if (ManageDocument)
        printer_.SetOrientation(PrintOrientation(Layout(), graphic));
    metrics_ = printer_.Metrics();
    const QRect rect = PrintRectangle(Layout(), metrics_, graphic);
    // The rectangle is stored before the job starts, so LastRectangle holds it even when drawing
    // fails afterwards.
    lastRect_ = rect;

    TWaitCursor wait;
    if (ManageDocument) {
        printer_.Title = Title;
        printer_.BeginDoc();
    }
    try {
        if (!printer_.Canvas())
            throw EPrinterError("Printer is not printing");
        if (graphic.ImageFormat() == ifBlackWhite) {
            printer_.Canvas()->drawImage(QRectF(rect), OneBitPicture(graphic));
            // This path does not go through graphic.Draw, so it calls the OnAfterDraw hook itself
            // when one is set.
            if (graphic.OnAfterDraw)
                graphic.OnAfterDraw(&graphic);
        } else {
            graphic.Draw(*printer_.Canvas(), rect);
        }
        if (ManageDocument)
            printer_.EndDoc();
    } catch (...) {
        // Only a job this object opened is aborted; a job the caller manages is left for the
        // caller to end.
        if (ManageDocument)
            printer_.Abort();
        throw;
    }
}
