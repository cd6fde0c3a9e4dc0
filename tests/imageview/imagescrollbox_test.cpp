/*
 * Tests TImageScrollBox. It checks loading single and multi-image files through the registered
 * formats or Qt readers, counting images, failed loads, saving by extension, animation, zoom
 * modes, the cached display copy, painting, centring, anti-aliasing and mouse modes.
 * ImageScrollBoxTest registers the formats and writes temporary files: a three-page and a one-page
 * multi-image file whose pages carry marks 1 to 3, and a BMP of page 3. Display tests show a
 * frameless 200 x 200 view and record every zoom it reports. Most display checks compare a grab of
 * the viewport with DisplayCopy or with an unfiltered resize.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyle>
#include <QTemporaryDir>
#include <QThread>

#include <cstring>

#include "formats/formats.h"
#include "image/registry.h"
#include "imageview/imagescrollbox.h"
#include "tests/imageview/multibmp.h"
#include "tests/support/randomimage.h"
#include "tests/support/throws.h"
#include "transforms/resize.h"

namespace {

class ImageScrollBoxTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        RegisterStartupFormats();
        RegisterMultiBmp();
        TDibGraphic p1, p2, p3;
        // Pages 1 and 3 are 40 x 30 and page 2 is 50 x 20, so page width tells page 2 apart from
        // the others.
        MakeMarkedPage(p1, 40, 30, 1);
        MakeMarkedPage(p2, 50, 20, 2);
        MakeMarkedPage(p3, 40, 30, 3);
        WriteMultiBmp(Path("three.mbm"), {&p1, &p2, &p3});
        WriteMultiBmp(Path("one.mbm"), {&p2});
        // page.bmp is written twice. The bytes from WriteBmp, written last, are the file the tests
        // read.
        p3.SaveToFile(Path("page.bmp"));
        TMemoryStream bmp;
        WriteBmp(p3, bmp);
        bmp.SaveToFile(Path("page.bmp"));
    }
    void TearDown() override { UnregisterFormats(); }
    QString Path(const char *name) const { return dir.filePath(QString::fromLatin1(name)); }

    QTemporaryDir dir;
    TImageScrollBox view;
};

TEST_F(ImageScrollBoxTest, CountsImagesByRegisteredClass)
{
    // Counting goes by the class registered for the extension. An unregistered extension counts as
    // one image without its contents being read, and a missing file for a registered class raises
    // EFOpenError.
    EXPECT_EQ(view.GetImageCount(Path("three.mbm")), 3);
    EXPECT_EQ(view.GetImageCount(Path("page.bmp")), 1);
    // Garbage under an unregistered extension: answered without any reader.
    TMemoryStream junk;
    junk.WriteBuffer("junk", 4);
    junk.SaveToFile(Path("data.xyz"));
    EXPECT_EQ(view.GetImageCount(Path("data.xyz")), 1);
    EXPECT_THROW(view.GetImageCount(Path("missing.bmp")), EFOpenError);
}

TEST_F(ImageScrollBoxTest, LoadsAllImagesOrOne)
{
    // An index of 0 loads every image, and ImageIndex starts at 1. A positive index loads only
    // that image and leaves ImageCount at 0. Asking for frame 4 of three raises an error that
    // names the frame.
    view.LoadFromFile(Path("three.mbm"), 0);
    EXPECT_EQ(view.ImageCount(), 3);
    EXPECT_EQ(view.ImageIndex(), 1);
    EXPECT_STREQ(view.Graphic()->ClassName(), "TMultiBmpGraphic");
    EXPECT_EQ(PageMark(*view.Graphic()), 1);
    view.SetImageIndex(2);
    EXPECT_EQ(PageMark(*view.Graphic()), 2);
    EXPECT_EQ(view.Graphic()->Width(), 50);
    EXPECT_TRUE(Throws<EVantrelError>([&] { view.SetImageIndex(4); }, "Frame 4 does not exist"));

    view.LoadFromFile(Path("three.mbm"), 2);
    EXPECT_EQ(view.ImageCount(), 0);
    EXPECT_EQ(PageMark(*view.Graphic()), 2);

    // A one-image file asked for all its images is loaded singly.
    view.LoadFromFile(Path("one.mbm"), 0);
    EXPECT_EQ(view.ImageCount(), 0);
    EXPECT_EQ(PageMark(*view.Graphic()), 2);
    EXPECT_TRUE(view.FileName().isEmpty()); // loads do not set FileName
}

TEST_F(ImageScrollBoxTest, FailedLoadKeepsTheImageAndResumesAnimation)
{
    // Neither a read error from truncated data nor a missing file replaces the shown graphic. The
    // graphic pointer, the image count and the running animation all stay as they were.
    view.LoadFromFile(Path("three.mbm"), 0);
    view.SetAnimated(true);
    ASSERT_TRUE(view.Animated());
    TDibGraphic *before = view.Graphic();
    TMemoryStream bad;
    bad.WriteBuffer("MBM1\x09\0\0\0", 8); // says 9 images, holds none
    bad.SaveToFile(Path("bad.mbm"));
    EXPECT_TRUE(Throws<EReadError>([&] { view.LoadFromFile(Path("bad.mbm"), 5); }, "Stream read error"));
    EXPECT_THROW(view.LoadFromFile(Path("gone.mbm"), 1), EFOpenError);
    EXPECT_EQ(view.Graphic(), before);
    EXPECT_EQ(view.ImageCount(), 3);
    EXPECT_TRUE(view.Animated());
    view.SetAnimated(false);
}

TEST_F(ImageScrollBoxTest, UnregisteredExtensionGoesThroughQtReaders)
{
    QImage picture(7, 5, QImage::Format_RGB32);
    picture.fill(qRgb(10, 200, 30));
    ASSERT_TRUE(picture.save(Path("picture.ppm"), "PPM"));
    view.LoadFromFile(Path("picture.ppm"), 1);
    EXPECT_EQ(view.Graphic()->Width(), 7);
    EXPECT_EQ(view.Graphic()->GetPixelRgb(3, 2), Rgb(10, 200, 30));

    TMemoryStream junk;
    junk.WriteBuffer("junk", 4);
    junk.SaveToFile(Path("data.xyz"));
    EXPECT_TRUE(Throws<EInvalidGraphic>([&] { view.LoadFromFile(Path("data.xyz"), 1); },
                                        Path("data.xyz").toStdString() + ": Unsupported image format"));
    EXPECT_EQ(view.Graphic()->Width(), 7);
}

TEST_F(ImageScrollBoxTest, SavesThroughTheClassOfTheExtension)
{
    // Loads only page 3. Both "BMP" and ".bmp" pick the bitmap class, which OnBeforeSave sees
    // before anything is written.
    view.LoadFromFile(Path("three.mbm"), 3);
    const char *savedClass = nullptr;
    view.OnBeforeSave = [&](TImageScrollBox *sender, TDibGraphic *g) {
        EXPECT_EQ(sender, &view);
        savedClass = g->ClassName();
    };
    for (const char *ext : {"BMP", ".bmp"}) {
        SCOPED_TRACE(ext);
        TMemoryStream out;
        view.SaveToStream(out, QString::fromLatin1(ext));
        EXPECT_STREQ(savedClass, "TBitmapGraphic");
        ASSERT_GT(out.Size(), 62);
        uint32_t offset = 0;
        // Bytes 10 to 13 of a BMP file header hold the offset of the pixel data. For a 1-bit image
        // that is 14 (file header) + 40 (info header) + 2 * 4 (palette) = 62.
        std::memcpy(&offset, out.Memory() + 10, 4);
        EXPECT_EQ(offset, 62u); // 1-bit page: headers and two palette entries
        TBitmapGraphic back;
        out.SetPosition(0);
        back.LoadFromStream(out);
        EXPECT_EQ(back.ImageFormat(), ifBlackWhite);
        EXPECT_EQ(PageMark(back), 3);
        EXPECT_EQ(back.XDotsPerInch(), 300);
    }
    TMemoryStream none;
    // An unknown extension throws, and nothing is written to the stream.
    EXPECT_TRUE(ThrowsContaining<EVantrelError>([&] { view.SaveToStream(none, QStringLiteral("XYZ")); },
                                                "format are not supported or not registered"));
    EXPECT_EQ(none.Size(), 0);
}

TEST_F(ImageScrollBoxTest, ClearAssignAndFileName)
{
    // The test expects three redraws across SetFileName, Clear and AssignGraphic. Unlike
    // LoadFromFile, SetFileName loads the file (page 1 first) and records its name.
    int redraws = 0;
    int lastWidth = -1;
    view.OnRedraw = [&](TDibGraphic *g) {
        ++redraws;
        lastWidth = g->Width();
    };
    view.SetFileName(Path("three.mbm"));
    EXPECT_EQ(view.FileName(), Path("three.mbm"));
    EXPECT_EQ(PageMark(*view.Graphic()), 1);
    EXPECT_EQ(lastWidth, 40);
    view.Clear();
    EXPECT_TRUE(view.Graphic()->Empty());
    EXPECT_TRUE(view.FileName().isEmpty());
    TDibGraphic other;
    MakeMarkedPage(other, 9, 9, 4);
    view.AssignGraphic(&other);
    EXPECT_EQ(PageMark(*view.Graphic()), 4);
    EXPECT_EQ(lastWidth, 9);
    EXPECT_EQ(redraws, 3);
    // An empty file name empties the shown image.
    view.SetFileName(QString());
    EXPECT_TRUE(view.Graphic()->Empty());
}

TEST_F(ImageScrollBoxTest, AnimationNeedsTwoImagesAndStepsFrames)
{
    // Only one image is loaded, so ImageCount is 0 and animation is refused.
    view.LoadFromFile(Path("three.mbm"), 1);
    view.SetAnimated(true);
    EXPECT_FALSE(view.Animated());

    view.LoadFromFile(Path("three.mbm"), 0);
    view.Graphic()->FrameDelay = 5;
    view.SetAnimated(true);
    ASSERT_TRUE(view.Animated());
    std::vector<int> seen{view.ImageIndex()};
    // Polls up to 400 times, sleeping 2 ms and processing events between checks. It records each
    // change of ImageIndex until four values are seen: frames 1, 2 and 3, then the wrap back to 1.
    for (int i = 0; i < 400 && seen.size() < 4; ++i) {
        QThread::msleep(2);
        QCoreApplication::processEvents();
        if (seen.back() != view.ImageIndex())
            seen.push_back(view.ImageIndex());
    }
    ASSERT_GE(seen.size(), 4u);
    EXPECT_EQ(seen[0], 1);
    EXPECT_EQ(seen[1], 2);
    EXPECT_EQ(seen[2], 3);
    EXPECT_EQ(seen[3], 1); // wraps after the last frame
    view.SetAnimated(false);
    EXPECT_FALSE(view.Animated());
}

// ---- display

class ImageScrollBoxDisplayTest : public testing::Test {
protected:
    void SetUp() override
    {
        // No frame, so the scroll bars alone decide the room left for the image in the 200 x 200
        // widget.
        view.setFrameStyle(QFrame::NoFrame);
        view.resize(200, 200);
        view.show();
        QCoreApplication::processEvents();
        view.OnZoomChange = [this](TImageScrollBox *, float z) { zooms.push_back(z); };
    }
    // A blank image at 96 dpi. AssignGraphic resets the view to actual size, as the later tests
    // assert 100%.
    void ShowImage(int w, int h, TImageFormat format = ifRgb24)
    {
        TDibGraphic g;
        g.NewImage(w, h, format, nullptr, 96, 96);
        view.AssignGraphic(&g);
    }
    TImageScrollBox view;
    std::vector<float> zooms;
};

TEST_F(ImageScrollBoxDisplayTest, ZoomModes)
{
    // In 200 x 200, the 400 x 100 image fits the width at 200 / 400 = 50%. At that zoom it is 50
    // high, so no vertical bar is needed. Fit height needs 200 / 100 = 200%, which makes it too
    // wide, so the height left under the horizontal bar sets the zoom.
    ShowImage(400, 100);
    const int bar = view.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &view);
    struct {
        TZoomMode mode;
        float percent;
    } const cases[] = {
        {zmFullPage, 50.0f}, // limited by the width
        {zmFitToPage, 50.0f},
        {zmFitWidth, 50.0f},                          // 50 high: no vertical bar needed
        {zmFitHeight, 100.0f * (200 - bar) / 100.0f}, // too wide: leaves room for the bar
        {zmOriginalSize, 100.0f},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.mode));
        view.SetZoomMode(c.mode);
        EXPECT_FLOAT_EQ(view.Zoom(), c.percent);
    }
    // 20 x 10 fits at 200 / 20 = 1000% by width. Fit to page stops at 100%, while full page
    // enlarges.
    ShowImage(20, 10);
    view.SetZoomMode(zmFitToPage);
    EXPECT_FLOAT_EQ(view.Zoom(), 100.0f); // never above actual size
    view.SetZoomMode(zmFullPage);
    EXPECT_FLOAT_EQ(view.Zoom(), 1000.0f);
}

TEST_F(ImageScrollBoxDisplayTest, ZoomPercentRulesAndEvents)
{
    // Without an image, the percent is ignored and no event fires. 3% is accepted while 0.1% is
    // rejected, and repeating the current factor sends no event.
    view.SetZoomPercent(50);
    EXPECT_EQ(view.ZoomMode(), zmOriginalSize); // nothing shown: ignored
    EXPECT_TRUE(zooms.empty());
    ShowImage(100, 100);
    view.SetZoomPercent(3);
    EXPECT_EQ(view.ZoomMode(), zmPercent);
    EXPECT_FLOAT_EQ(view.Zoom(), 3.0f);
    view.SetZoomPercent(0.1f);
    EXPECT_FLOAT_EQ(view.Zoom(), 3.0f);
    view.SetZoomPercent(3); // unchanged factor: no event
    view.SetZoomPercent(250);
    EXPECT_EQ(zooms, (std::vector<float>{3.0f, 250.0f}));
    // Fit modes follow the window size.
    view.SetZoomMode(zmFullPage);
    // A 100 x 300 window holds the 100 x 100 image at 100% by width, and the zoom event follows
    // the resize.
    view.resize(100, 300);
    QCoreApplication::processEvents();
    EXPECT_FLOAT_EQ(view.Zoom(), 100.0f);
    EXPECT_FLOAT_EQ(zooms.back(), 100.0f);
}

TEST_F(ImageScrollBoxDisplayTest, DisplayCopyIsBuiltPerZoomNotPerPaint)
{
    // 1000 x 800 at 50% gives a 500 x 400 copy and at 25% a 250 x 200 copy. DisplayBuilds counts
    // rebuilds: repaints, scrolling, Redraw(false) and the same zoom again must not rebuild, and
    // only the new zoom does.
    ShowImage(1000, 800);
    view.SetZoomPercent(50);
    const int builds = view.DisplayBuilds();
    EXPECT_EQ(view.DisplayCopy().size(), QSize(500, 400));
    view.viewport()->repaint();
    view.horizontalScrollBar()->setValue(100);
    view.verticalScrollBar()->setValue(50);
    view.viewport()->repaint();
    view.Redraw(false); // nothing changed: the copy stays
    view.SetZoomPercent(50);
    EXPECT_EQ(view.DisplayBuilds(), builds);
    EXPECT_EQ(view.ImageRectInViewport().topLeft(), QPoint(-100, -50));
    view.SetZoomPercent(25);
    EXPECT_EQ(view.DisplayBuilds(), builds + 1);
    EXPECT_EQ(view.DisplayCopy().size(), QSize(250, 200));
}

// The expected colour is what GetPixelRgb reports for the stored pixel, so any palette mapping in
// SetPixelRgb cannot cause a mismatch. Besides the set pixels, (1, 0) and (0, 6) check untouched
// neighbours.
TEST_F(ImageScrollBoxDisplayTest, ActualSizeCopyShowsTheImagesColours)
{
    for (TImageFormat f : {ifBlackWhite, ifGray16, ifGray256, ifColor16, ifColor256, ifRgb24}) {
        SCOPED_TRACE(ImageFormatDescription(f));
        TDibGraphic g;
        g.NewImage(13, 7, f, nullptr, 96, 96);
        g.SetPixelRgb(0, 0, Rgb(255, 255, 255));
        g.SetPixelRgb(12, 6, Rgb(255, 255, 255));
        g.SetPixelRgb(5, 3, f == ifRgb24 ? Rgb(10, 120, 230) : Rgb(255, 255, 255));
        view.AssignGraphic(&g);
        ASSERT_FLOAT_EQ(view.Zoom(), 100.0f);
        const QImage &copy = view.DisplayCopy();
        ASSERT_EQ(copy.size(), QSize(13, 7));
        for (auto [x, y] : {std::pair{0, 0}, std::pair{12, 6}, std::pair{5, 3}, std::pair{1, 0}, std::pair{0, 6}}) {
            const uint32_t want = g.GetPixelRgb(x, y);
            EXPECT_EQ(copy.pixel(x, y) & 0xFFFFFF, want) << x << "," << y;
        }
    }
}

TEST_F(ImageScrollBoxDisplayTest, ActualSizeIsPaintedFromTheImagesRows)
{
    // Scrolled to odd offsets, so painted parts start inside a byte of a
    // 1- or 4-bit row; plain and anti-aliased.
    std::mt19937 rng(23);
    for (TImageFormat f : kAllFormats)
        for (bool antiAliased : {false, true}) {
            SCOPED_TRACE(testing::Message() << ImageFormatDescription(f) << " anti-aliased " << antiAliased);
            TDibGraphic g;
            FillRandomImage(g, 317, 251, f, rng);
            view.SetAntiAliased(antiAliased);
            view.AssignGraphic(&g);
            ASSERT_FLOAT_EQ(view.Zoom(), 100.0f);
            view.horizontalScrollBar()->setValue(13);
            view.verticalScrollBar()->setValue(7);
            // What was actually painted. Each viewport pixel maps to image coordinates by
            // subtracting the image's top-left corner, and pixels past the image edge are skipped.
            const QImage shown = view.viewport()->grab().toImage();
            const QImage &copy = view.DisplayCopy(); // what the view shows, made on request
            const QRect image = view.ImageRectInViewport();
            ASSERT_EQ(image.topLeft(), QPoint(-13, -7));
            int wrong = 0, compared = 0;
            for (int y = 0; y < shown.height(); ++y)
                for (int x = 0; x < shown.width(); ++x) {
                    const QPoint p = QPoint(x, y) - image.topLeft();
                    if (p.x() >= 317 || p.y() >= 251)
                        continue;
                    ++compared;
                    wrong += (shown.pixel(x, y) & 0xFFFFFF) != (copy.pixel(p) & 0xFFFFFF);
                    // Anti-aliasing may change colours, so only the plain view is also compared
                    // with the image pixels themselves.
                    if (!antiAliased)
                        wrong += (shown.pixel(x, y) & 0xFFFFFF) != g.GetPixelRgb(p.x(), p.y());
                }
            // Requires more than 10,000 compared pixels, so a grab that missed most of the image
            // cannot pass.
            EXPECT_GT(compared, 100 * 100);
            EXPECT_EQ(wrong, 0);
        }
}

// The unfiltered resize of g to width x height into resized: what a zoomed
// view shows.
void Resize(const TDibGraphic &g, int width, int height, TDibGraphic &resized)
{
    TResizeTransform resize;
    resize.NewWidth = width;
    resize.NewHeight = height;
    resize.ApplyOnDest(g, resized);
}

TEST_F(ImageScrollBoxDisplayTest, ZoomedCopyIsTheUnfilteredResize)
{
    std::mt19937 rng(12);
    for (TImageFormat f : kAllFormats) {
        SCOPED_TRACE(ImageFormatDescription(f));
        TDibGraphic g;
        FillRandomImage(g, 61, 47, f, rng); // above 1024 pixels: true colour is averaged
        view.AssignGraphic(&g);
        // 61 x 47 at 40% is 24.4 x 18.8, which the expected copy of 24 x 19 shows rounded to the
        // nearest pixel.
        view.SetZoomPercent(40);
        TDibGraphic expected;
        Resize(g, 24, 19, expected);
        const QImage &copy = view.DisplayCopy();
        ASSERT_EQ(copy.size(), QSize(24, 19));
        int wrong = 0;
        for (int y = 0; y < 19; ++y)
            for (int x = 0; x < 24; ++x)
                wrong += (copy.pixel(x, y) & 0xFFFFFF) != expected.GetPixelRgb(x, y);
        EXPECT_EQ(wrong, 0);
        // Resets the zoom so the next format's image starts from actual size.
        view.SetZoomMode(zmOriginalSize);
    }
}

TEST_F(ImageScrollBoxDisplayTest, ZoomedTrueColourIsPaintedAsTheResizeWhereverScrolled)
{
    // The zoomed copy of a true-colour page is made as it is painted: each
    // part painted after scrolling, and the whole copy, are the resize.
    std::mt19937 rng(31);
    TDibGraphic g;
    FillRandomImage(g, 900, 1300, ifRgb24, rng);
    view.AssignGraphic(&g);
    // 900 x 1300 at 70% gives 630 x 910. The scroll positions place painted parts at the origin,
    // in the middle and near the far corner.
    view.SetZoomPercent(70);
    TDibGraphic expected;
    Resize(g, 630, 910, expected);
    for (QPoint scroll : {QPoint(0, 0), QPoint(13, 300), QPoint(430, 710), QPoint(200, 77)}) {
        view.horizontalScrollBar()->setValue(scroll.x());
        view.verticalScrollBar()->setValue(scroll.y());
        const QImage shown = view.viewport()->grab().toImage();
        const QRect image = view.ImageRectInViewport();
        ASSERT_EQ(image.topLeft(), -scroll);
        int wrong = 0, compared = 0;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x) {
                const QPoint p = QPoint(x, y) - image.topLeft();
                if (p.x() >= 630 || p.y() >= 910)
                    continue;
                ++compared;
                wrong += (shown.pixel(x, y) & 0xFFFFFF) != expected.GetPixelRgb(p.x(), p.y());
            }
        EXPECT_GT(compared, 150 * 150) << scroll.x() << "," << scroll.y();
        EXPECT_EQ(wrong, 0) << scroll.x() << "," << scroll.y();
    }
    const QImage &copy = view.DisplayCopy();
    ASSERT_EQ(copy.size(), QSize(630, 910));
    int wrong = 0;
    for (int y = 0; y < 910; ++y)
        wrong += std::memcmp(copy.constScanLine(y), expected.ScanLine(y), 3 * 630) != 0;
    EXPECT_EQ(wrong, 0);
}

TEST_F(ImageScrollBoxDisplayTest, CentredWhenSmallerThanTheView)
{
    // Uncentred, the image sits at the viewport's top left. Centred, it sits at ((200 - 50) / 2,
    // (200 - 20) / 2) = (75, 90).
    ShowImage(50, 20);
    EXPECT_EQ(view.ImageRectInViewport(), QRect(0, 0, 50, 20));
    view.SetCentered(true);
    EXPECT_EQ(view.ImageRectInViewport(), QRect(75, 90, 50, 20));
}

TEST_F(ImageScrollBoxDisplayTest, AntiAliasedBlackAndWhiteShowsGreys)
{
    TDibGraphic g;
    g.NewImage(8, 8, ifBlackWhite, nullptr, 96, 96);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            g.SetPixelIndex(x, y, (x + y) & 1); // checkerboard: every 2 x 2 block half set
    view.AssignGraphic(&g);
    // Without anti-aliasing a checkerboard pixel shows pure black or pure white. With it, the
    // averaged 2 x 2 area shows a neutral grey, with red equal to green, between 60 and 200.
    const QRgb plain = view.DisplayCopy().pixel(0, 0);
    EXPECT_TRUE(plain == qRgb(0, 0, 0) || plain == qRgb(255, 255, 255));
    view.SetAntiAliased(true);
    const QRgb grey = view.DisplayCopy().pixel(0, 0);
    EXPECT_EQ(qRed(grey), qGreen(grey));
    EXPECT_GT(qRed(grey), 60);
    EXPECT_LT(qRed(grey), 200);
    EXPECT_EQ(view.Graphic()->ImageFormat(), ifBlackWhite); // only the display changes
}

// The event's button is the left button except for moves, which carry none. The buttons argument
// gives the buttons held, and the global position is mapped from the widget.
void SendMouse(QWidget *w, QEvent::Type type, QPoint pos, Qt::MouseButtons buttons)
{
    QMouseEvent e(type, QPointF(pos), w->mapToGlobal(QPointF(pos)),
                  type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
}

TEST_F(ImageScrollBoxDisplayTest, MouseModes)
{
    ShowImage(600, 600);
    QWidget *vp = view.viewport();
    // Drag scrolls the image with the mouse.
    SendMouse(vp, QEvent::MouseButtonPress, {100, 100}, Qt::LeftButton);
    SendMouse(vp, QEvent::MouseMove, {60, 80}, Qt::LeftButton);
    SendMouse(vp, QEvent::MouseButtonRelease, {60, 80}, Qt::NoButton);
    EXPECT_EQ(view.horizontalScrollBar()->value(), 40);
    EXPECT_EQ(view.verticalScrollBar()->value(), 20);

    // Quick select reports the rectangle in image pixels.
    view.horizontalScrollBar()->setValue(0);
    view.verticalScrollBar()->setValue(0);
    view.SetZoomPercent(50);
    view.SetMouseMode(mmQuickSelect);
    view.Graphic()->SetPixelRgb(20, 40, Rgb(1, 2, 3)); // the corners of the selection below
    view.Graphic()->SetPixelRgb(61, 121, Rgb(4, 5, 6));
    QRect selected;
    TDibGraphic piece;
    view.OnQuickSelect = [&](TImageScrollBox *, TDibGraphic *g, const QRect &r) {
        selected = r;
        piece.Assign(g);
    };
    // At 50% each viewport pixel covers two image pixels. Viewport (10, 20) maps to image (20,
    // 40), and viewport (30, 60) covers image columns 60 to 61 and rows 120 to 121. That gives a
    // width of 61 - 20 + 1 = 42 and a height of 121 - 40 + 1 = 82.
    SendMouse(vp, QEvent::MouseButtonPress, {10, 20}, Qt::LeftButton);
    SendMouse(vp, QEvent::MouseMove, {30, 60}, Qt::LeftButton);
    SendMouse(vp, QEvent::MouseButtonRelease, {30, 60}, Qt::NoButton);
    EXPECT_EQ(selected, QRect(20, 40, 42, 82));
    // The handler gets that piece of the image.
    ASSERT_EQ(piece.Width(), 42);
    ASSERT_EQ(piece.Height(), 82);
    EXPECT_EQ(piece.ImageFormat(), view.Graphic()->ImageFormat());
    EXPECT_EQ(piece.GetPixelRgb(0, 0), Rgb(1, 2, 3));
    EXPECT_EQ(piece.GetPixelRgb(41, 81), Rgb(4, 5, 6));

    // None: nothing scrolls or selects, but the mouse events still arrive.
    view.SetMouseMode(mmNone);
    selected = {};
    int downX = -1, downY = -1;
    view.OnImageMouseDown = [&](QMouseEvent *, int x, int y) {
        downX = x;
        downY = y;
    };
    // In mmNone the press still reaches OnImageMouseDown in image pixels: viewport (10, 20) at 50%
    // is image (20, 40).
    SendMouse(vp, QEvent::MouseButtonPress, {10, 20}, Qt::LeftButton);
    SendMouse(vp, QEvent::MouseMove, {50, 50}, Qt::LeftButton);
    SendMouse(vp, QEvent::MouseButtonRelease, {50, 50}, Qt::NoButton);
    EXPECT_TRUE(selected.isNull());
    EXPECT_EQ(view.horizontalScrollBar()->value(), 0);
    EXPECT_EQ(downX, 20);
    EXPECT_EQ(downY, 40);
}

} // namespace
