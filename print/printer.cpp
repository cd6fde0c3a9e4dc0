/*
 * Wraps one high-resolution QPrinter and the painter of its open job. BeginDoc creates the
 * painter, EndDoc and Abort end it and release it, and Printing() is just whether that painter
 * exists. Metrics reports the device's printable area in device pixels. After a refused job,
 * ReplaceDevice swaps in a new QPrinter carrying the old one's settings. The destructor aborts any
 * job still open.
 */
#include "print/printer.h"

#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

TPrinter::TPrinter() : device_(std::make_unique<QPrinter>(QPrinter::HighResolution)) {}

TPrinter::~TPrinter()
{
    if (Printing())
        Abort();
}

TPrinterMetrics TPrinter::Metrics() const
{
    TPrinterMetrics m;
    // With fullPage off the device's own rectangle is the printable area.
    m.PageWidth = device_->width();
    m.PageHeight = device_->height();
    m.PixelsPerInchX = device_->logicalDpiX();
    m.PixelsPerInchY = device_->logicalDpiY();
    // The printable area's top-left minus the paper's top-left, both in device pixels, is the
    // unprintable border that the margin calculations subtract.
    const QPointF offset =
        device_->pageRect(QPrinter::DevicePixel).topLeft() - device_->paperRect(QPrinter::DevicePixel).topLeft();
    m.OffsetX = int32_t(offset.x());
    m.OffsetY = int32_t(offset.y());
    return m;
}

QPageLayout::Orientation TPrinter::Orientation() const { return device_->pageLayout().orientation(); }

void TPrinter::SetOrientation(QPageLayout::Orientation orientation) { device_->setPageOrientation(orientation); }

void TPrinter::BeginDoc()
{
    if (Printing())
        throw EPrinterError("Printing in progress");
    device_->setDocName(Title);
    // The painter stays local until begin succeeds, so Printing() remains false after a failed
    // start.
    auto canvas = std::make_unique<QPainter>();
    if (!canvas->begin(device_.get())) {
        // A device that refused a job may stay "active" for good, and Qt then
        // ignores every later setting (Print Setup's PDF file among them):
        // a fresh device with the same settings takes its place.
        canvas.reset();
        ReplaceDevice();
        throw EPrinterError("Printer is not ready");
    }
    canvas_ = std::move(canvas);
}

bool TPrinter::Ready() const
{
    if (device_->outputFormat() == QPrinter::PdfFormat)
        return !device_->outputFileName().isEmpty();
    return !device_->printerName().isEmpty() && !QPrinterInfo::printerInfo(device_->printerName()).isNull();
}

void TPrinter::ReplaceDevice()
{
    auto fresh = std::make_unique<QPrinter>(QPrinter::HighResolution);
    fresh->setResolution(device_->resolution());
    if (device_->outputFormat() == QPrinter::NativeFormat)
        fresh->setPrinterName(device_->printerName());
    fresh->setOutputFormat(device_->outputFormat());
    fresh->setOutputFileName(device_->outputFileName());
    fresh->setPageLayout(device_->pageLayout());
    fresh->setColorMode(device_->colorMode());
    fresh->setCopyCount(device_->copyCount());
    fresh->setDocName(device_->docName());
    device_ = std::move(fresh);
}

void TPrinter::EndDoc()
{
    if (!Printing())
        throw EPrinterError("Printer is not printing");
    // The painter is released even when end fails, so the printer leaves the printing state either
    // way.
    const bool finished = canvas_->end();
    canvas_.reset();
    if (!finished)
        throw EPrinterError("Printing failed");
}

void TPrinter::Abort()
{
    // Without an open job Abort does nothing, so calling it twice, or from the destructor after
    // EndDoc, has no effect.
    if (!Printing())
        return;
    device_->abort();
    canvas_->end();
    canvas_.reset();
}

TPrinter &Printer()
{
    static TPrinter printer;
    return printer;
}
