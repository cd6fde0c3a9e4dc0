/*
 * Checks the printing layout arithmetic without any printer. PrintRectangle turns a mode, sizes
 * and margins in inches, and an image's pixels and resolution into a rectangle in printer pixels,
 * measured from the printable area's corner. PrintOrientation picks the page orientation from the
 * image and the mode. Every rectangle case uses the same fixed metrics, so each expected rectangle
 * can be worked out by hand.
 */
#include <gtest/gtest.h>

#include "formats/bitmapgraphic.h"
#include "print/dibgraphicprinter.h"

#include <cstring>

namespace {

// A 600-dpi printer with a printable area of 8 x 10.6667 inches whose corner
// lies 100 pixels from the paper's left and top edges.
const TPrinterMetrics k600{4800, 6400, 600, 600, 100, 100};

struct RectCase {
    const char *name;
    TPrintMode mode;
    int w, h;     // image size
    uint16_t dpi; // image resolution
    double printW, printH, left, top;
    QRect expected;
};

TEST(PrintRectangleTest, LayoutArithmetic)
{
    // Worked margins: a left margin of 0.5 inch is 300 pixels at 600 dpi, and less the 100-pixel
    // border that gives x 200; a top margin of 1 inch gives 600 - 100 = 500. Margins of 0.1 and
    // 0.15 inch (60 and 90 pixels) fall inside the border and move nothing. Truncation: 1000 x
    // 3000 at the full height of 6400 gives a width of 6400 * 1000 / 3000 = 2133.33, kept as 2133.
    const RectCase cases[] = {
        {"full page, relatively wider than the page: full width", pmFullPage, 3000, 1000, 300, 5, 5, 0, 0,
         QRect(0, 0, 4800, 1600)},
        {"full page, relatively higher: full height, width truncated", pmFullPage, 1000, 3000, 300, 5, 5, 0, 0,
         QRect(0, 0, 2133, 6400)},
        {"full page ignores margins", pmFullPage, 3000, 1000, 300, 5, 5, 2, 2, QRect(0, 0, 4800, 1600)},
        {"original size: 300 dpi on 600 dpi doubles", pmOriginalSize, 600, 300, 300, 5, 5, 0, 0,
         QRect(0, 0, 1200, 600)},
        {"original size larger than the page shrinks by one factor", pmOriginalSize, 3000, 1000, 300, 5, 5, 0, 0,
         QRect(0, 0, 4800, 1600)},
        {"original size: the factor is single precision", pmOriginalSize, 2401, 100, 300, 5, 5, 0, 0,
         QRect(0, 0, 4799, 199)},
        {"specific width 5 inches", pmSpecificWidth, 3000, 1000, 300, 5, 9, 0, 0, QRect(0, 0, 3000, 1000)},
        {"specific width keeps the ratio, truncated", pmSpecificWidth, 700, 300, 300, 2, 9, 0, 0,
         QRect(0, 0, 1200, 514)},
        {"specific height", pmSpecificHeight, 3000, 1000, 300, 9, 2, 0, 0, QRect(0, 0, 3600, 1200)},
        {"specific width and height ignore the ratio", pmSpecificWidthAndHeight, 100, 100, 300, 5, 3, 0, 0,
         QRect(0, 0, 3000, 1800)},
        {"stretch covers the area less one pixel", pmStretchToPage, 10, 700, 300, 5, 5, 0, 0, QRect(0, 0, 4799, 6399)},
        {"stretch ignores margins", pmStretchToPage, 10, 700, 300, 5, 5, 1, 1, QRect(0, 0, 4799, 6399)},
        {"margins beyond the border move the image", pmSpecificWidth, 3000, 1000, 300, 5, 5, 0.5, 1.0,
         QRect(200, 500, 3000, 1000)},
        {"margins inside the border change nothing", pmSpecificHeight, 3000, 1000, 300, 5, 2, 0.1, 0.15,
         QRect(0, 0, 3600, 1200)},
        {"original size with margins", pmOriginalSize, 600, 300, 300, 5, 5, 1, 0.25, QRect(500, 50, 1200, 600)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TDibGraphic g;
        g.NewImage(c.w, c.h, ifBlackWhite, nullptr, c.dpi, c.dpi);
        const TPrintLayout layout{c.mode, c.printW, c.printH, c.left, c.top};
        // Whole rectangles are compared, so position and size must both match exactly, with no
        // tolerance for rounding.
        EXPECT_EQ(PrintRectangle(layout, k600, g), c.expected);
    }
}

TEST(PrintRectangleTest, EmptyImageAndMissingResolution)
{
    TDibGraphic empty;
    // A default TDibGraphic has no pixels, and PrintRectangle must raise for it whatever the
    // layout holds, here an all-default one.
    EXPECT_THROW(PrintRectangle({}, k600, empty), EVantrelError);

    // An image without a resolution (a BMP with zero pixels per metre) is
    // taken at the screen's rather than dividing by zero.
    TDibGraphic source;
    // The source is as many pixels wide and high as the screen's logical dpi, so at the screen's
    // resolution it measures one inch, 600 printer pixels, whatever that dpi is.
    source.NewImage(ScreenLogicalDpiX(), ScreenLogicalDpiY(), ifRgb24, nullptr, 300, 300);
    TMemoryStream bmp;
    WriteBmp(source, bmp);
    // Offset 38 is the 14-byte BMP file header plus 24 bytes into the info header, where the two
    // four-byte pixels-per-metre fields begin; hence eight zeroed bytes.
    std::memset(bmp.Memory() + 38, 0, 8); // biXPelsPerMeter, biYPelsPerMeter
    bmp.SetPosition(0);
    TBitmapGraphic g;
    g.LoadFromStream(bmp);
    ASSERT_EQ(g.XDotsPerInch(), 0);
    const TPrintLayout original{pmOriginalSize};
    EXPECT_EQ(PrintRectangle(original, k600, g), QRect(0, 0, 600, 600)); // one inch
}

TEST(PrintRectangleTest, Orientation)
{
    struct {
        int w, h;
        TPrintMode mode;
        double printW, printH;
        QPageLayout::Orientation expected;
    } const cases[] = {
        {300, 200, pmFullPage, 5, 5, QPageLayout::Landscape},
        {200, 300, pmFullPage, 5, 5, QPageLayout::Portrait},
        {200, 200, pmOriginalSize, 5, 5, QPageLayout::Portrait}, // as wide as high
        {200, 300, pmSpecificWidthAndHeight, 5, 3, QPageLayout::Landscape},
        {300, 200, pmSpecificWidthAndHeight, 3, 5, QPageLayout::Portrait},
        {300, 200, pmSpecificWidthAndHeight, 4, 4, QPageLayout::Portrait},
    };
    // For the size modes, orientation follows the requested print width and height rather than the
    // image: a 200 x 300 image asked for at 5 x 3 goes landscape. Equal sizes give portrait, as a
    // square image does.
    for (const auto &c : cases) {
        TDibGraphic g;
        g.NewImage(c.w, c.h, ifBlackWhite, nullptr, 100, 100);
        TPrintLayout layout;
        layout.Mode = c.mode;
        layout.PrintWidth = c.printW;
        layout.PrintHeight = c.printH;
        EXPECT_EQ(PrintOrientation(layout, g), c.expected) << c.w << "x" << c.h << " mode " << int(c.mode);
    }
}

} // namespace
