// A black-and-white page goes to the printer as the 1-bit picture it is, and
// a printer that refused a job takes other settings and prints the next one.
// Printed to PDF and read back with poppler's tools.
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTemporaryDir>

#include <cstring>

#include "print/dibgraphicprinter.h"
#include "tests/print/pdfcheck.h"
#include "tests/support/throws.h"

namespace {

// An A4 page at 300 dpi, white with one black bar a hundred pixels from the
// top-left corner, 1000 x 200 pixels.
void MakeA4Page(TDibGraphic &page)
{
    TMaxLogPalette palette{};
    palette.palVersion = 0x0300;
    palette.palNumEntries = 2;
    palette.palPalEntry[1] = {255, 255, 255, 0};
    page.NewImage(2480, 3508, ifBlackWhite, &palette, 300, 300);
    for (int y = 0; y < page.Height(); ++y)
        std::memset(page.ScanLine(y), 0xFF, size_t(page.BytesPerLine()));
    for (int y = 100; y < 300; ++y)
        std::memset(page.ScanLine(y) + 100 / 8 + 1, 0x00, 1000 / 8);
}

// The images of a PDF, as pdfimages -list lists them: type, width, height,
// colour space, bits per component.
QStringList PdfImages(const QString &pdf)
{
    QStringList images;
    const QStringList lines = RunTool(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf}).split(QLatin1Char('\n'));
    for (const QString &line : lines.mid(2)) {
        const QStringList f = line.simplified().split(QLatin1Char(' '));
        if (f.size() >= 9)
            images << QStringList{f[2], f[3], f[4], f[5], f[7]}.join(QLatin1Char(' '));
    }
    return images;
}

TEST(PrintOneBit, AnA4BlackAndWhitePageGoesAsItsOwnBitsOnce)
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("page.pdf"));
    TPrinter printer; // the printer's own resolution: 1200 dpi for PDF
    printer.Device().setOutputFormat(QPrinter::PdfFormat);
    printer.Device().setPageSize(QPageSize(QPageSize::A4));
    printer.Device().setOutputFileName(pdf);
    TDibGraphic page;
    MakeA4Page(page);
    TDibGraphicPrinter p(printer);
    p.SetPrintMode(pmFullPage);
    p.Print(page);

    // One image: the page's 2480 x 3508 pixels, one bit each.
    EXPECT_EQ(QStringList{QStringLiteral("image 2480 3508 gray 1")}, PdfImages(pdf));
    EXPECT_LT(QFileInfo(pdf).size(), 64 * 1024);
    // The bar lands where the page puts it, the page filling the printable width.
    const TPrinterMetrics m = printer.Metrics();
    const double scale = double(m.PageWidth) / page.Width() * 72.0 / m.PixelsPerInchX; // points per page pixel
    const QRect bar = DarkBoundingBox(pdf, 72);
    const double left = m.OffsetX * 72.0 / m.PixelsPerInchX + 104 * scale;
    const double top = m.OffsetY * 72.0 / m.PixelsPerInchY + 100 * scale;
    EXPECT_NEAR(bar.left(), left, 1.5);
    EXPECT_NEAR(bar.top(), top, 1.5);
    EXPECT_NEAR(bar.width(), 1000 * scale, 2);
    EXPECT_NEAR(bar.height(), 200 * scale, 2);
}

// A job refused (no printer on this desk, or a PDF file that cannot be
// made) leaves the printer ready for Print Setup's choice of a PDF file and
// the next job, as the first Print of a desk without a printer does.
TEST(PrintOneBit, APrinterThatRefusedAJobTakesANewFileAndPrints)
{
    QTemporaryDir dir;
    const struct {
        const char *why;
        bool native;
    } cases[] = {{"no printer on this desk", true}, {"a PDF file in a folder that does not exist", false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        if (c.native && !QPrinterInfo::availablePrinters().isEmpty())
            continue; // this desk has a printer: the first job would go to it
        TPrinter printer;
        if (!c.native) {
            printer.Device().setOutputFormat(QPrinter::PdfFormat);
            printer.Device().setOutputFileName(dir.filePath(QStringLiteral("no/such/folder/page.pdf")));
        }
        EXPECT_FALSE(printer.Ready() && c.native);
        EXPECT_TRUE(Throws<EPrinterError>([&] { printer.BeginDoc(); }, "Printer is not ready"));
        EXPECT_FALSE(printer.Printing());

        const QString pdf = dir.filePath(QStringLiteral("page-%1.pdf").arg(c.native));
        printer.Device().setOutputFileName(pdf);
        EXPECT_EQ(pdf, printer.Device().outputFileName());
        EXPECT_TRUE(printer.Ready());
        TDibGraphic page;
        MakeA4Page(page);
        TDibGraphicPrinter p(printer);
        p.SetPrintMode(pmFullPage);
        p.Print(page);
        EXPECT_EQ(QStringLiteral("1"), PdfInfoField(pdf, QStringLiteral("Pages")));
    }
}

} // namespace
