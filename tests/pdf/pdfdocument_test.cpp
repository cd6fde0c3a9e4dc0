// PDF files written from page images and words, read back by poppler's tools
// and checked by qpdf.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimeZone>

#include <random>

#include "image/dibgraphic.h"
#include "pdf/pdfdocument.h"
#include "pdf/pdferror.h"
#include "tests/pdf/poppler.h"
#include "tests/support/randomimage.h"

namespace {

// A palette whose first `count` entries are the given colours.
TMaxLogPalette Palette(std::initializer_list<uint32_t> colours)
{
    TMaxLogPalette p{};
    p.palVersion = 0x0300;
    p.palNumEntries = uint16_t(colours.size());
    int i = 0;
    for (uint32_t c : colours)
        p.palPalEntry[i++] = {uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c), 0};
    return p;
}

// Text-like 1-bit content: mostly background with runs of ink.
void FillLikeText(TDibGraphic &g, std::mt19937 &rng, uint32_t ink)
{
    std::uniform_int_distribution<int> d(0, 99);
    for (int y = 0; y < g.Height(); ++y)
        for (int x = 0; x < g.Width(); ++x)
            g.SetPixelIndex(x, y, (y % 12 < 7 && d(rng) < 40) ? ink : 1 - ink);
}

// Every pixel of the rendered page (or of its rows from `top` down) is the
// image's own colour.
void ExpectSamePixels(const TDibGraphic &g, const QImage &page, const char *what, int top = 0)
{
    ASSERT_EQ(page.width(), g.Width()) << what;
    ASSERT_EQ(page.height(), g.Height() - top) << what;
    int differ = 0;
    for (int y = top; y < g.Height(); ++y)
        for (int x = 0; x < g.Width(); ++x)
            if ((page.pixel(x, y - top) & 0xFFFFFF) != g.GetPixelRgb(x, y) && differ++ < 3)
                ADD_FAILURE() << what << ": pixel " << x << "," << y << " is " << std::hex
                              << (page.pixel(x, y - top) & 0xFFFFFF) << " not " << g.GetPixelRgb(x, y);
    EXPECT_EQ(differ, 0) << what;
}

class PdfDocumentTest : public ::testing::Test {
protected:
    QString File(const char *name) const { return dir.filePath(QString::fromLatin1(name)); }
    QTemporaryDir dir;
    std::mt19937 rng{27};
};

// Pages kept lossless are stored pixel for pixel, never resampled, and come
// back exactly when rendered at their own resolution: 1-bit pages of either
// palette order and of colours, 4- and 8-bit grey and palette pages and RGB
// pages; odd widths, unequal and missing resolutions.
TEST_F(PdfDocumentTest, LosslessPagesRenderBackExactly)
{
    struct Case {
        const char *what;
        TImageFormat format;
        int width, height, xDpi, yDpi;
        std::vector<uint32_t> palette; // empty: random (or none for RGB)
    };
    const Case cases[] = {
        {"1-bit black on white", ifBlackWhite, 203, 97, 300, 300, {0x000000, 0xFFFFFF}},
        {"1-bit white first", ifBlackWhite, 64, 40, 200, 100, {0xFFFFFF, 0x000000}},
        {"1-bit coloured", ifBlackWhite, 33, 21, 72, 72, {0x2040A0, 0xF0E010}},
        {"1-bit without resolution", ifBlackWhite, 50, 30, 0, 0, {0x000000, 0xFFFFFF}},
        {"4-bit grey", ifGray16, 31, 17, 150, 150, {}},
        {"8-bit grey", ifGray256, 40, 25, 100, 100, {}},
        {"16 colours", ifColor16, 29, 19, 96, 96, {}},
        {"256 colours", ifColor256, 45, 23, 150, 75, {}},
        {"RGB", ifRgb24, 37, 29, 120, 120, {}},
    };
    TPdfImageOptions options;
    options.Lossless = true;
    TPdfDocument doc(options);
    std::vector<std::unique_ptr<TDibGraphic>> pages;
    for (const Case &c : cases) {
        auto g = std::make_unique<TDibGraphic>();
        FillRandomImage(*g, c.width, c.height, c.format, rng);
        if (c.format == ifGray16 || c.format == ifGray256)
            for (int i = 0; i < (1 << ImageFormatBitCount(c.format)); ++i) {
                const uint8_t v = uint8_t(i * 255 / ((1 << ImageFormatBitCount(c.format)) - 1));
                g->LogPalette().palPalEntry[i] = {v, v, v, 0};
            }
        if (!c.palette.empty()) {
            const TMaxLogPalette p = Palette({c.palette[0], c.palette[1]});
            g->LogPalette() = p;
            FillLikeText(*g, rng, 0);
        }
        g->SetXDotsPerInch(uint16_t(c.xDpi));
        g->SetYDotsPerInch(uint16_t(c.yDpi));
        doc.AddPage(*g);
        pages.push_back(std::move(g));
    }
    const QString file = File("lossless.pdf");
    doc.Save(file, {});
    QString report;
    EXPECT_TRUE(QpdfCheckClean(file, &report)) << report.toStdString();
    const TPdfInfoRead info = ReadPdfInfo(file);
    ASSERT_TRUE(info.ok);
    ASSERT_EQ(info.pages, int(std::size(cases)));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case &c = cases[i];
        const int xDpi = c.xDpi ? c.xDpi : kPdfDefaultDpi;
        const int yDpi = c.yDpi ? c.yDpi : kPdfDefaultDpi;
        EXPECT_NEAR(info.sizes[i].width(), c.width * 72.0 / xDpi, 0.01) << c.what;
        EXPECT_NEAR(info.sizes[i].height(), c.height * 72.0 / yDpi, 0.01) << c.what;
        ExpectSamePixels(*pages[i], RenderPage(file, int(i) + 1, xDpi, yDpi), c.what);
        if (c.format != ifBlackWhite) // pdfimages writes 1-bit images black and white
            ExpectSamePixels(*pages[i], StoredImage(file, int(i) + 1), c.what);
    }
}

// An A4 page is A4 whatever its resolution.
TEST_F(PdfDocumentTest, PageSizeFollowsResolution)
{
    TPdfDocument doc;
    const struct {
        int width, height, dpi;
    } sizes[] = {{2480, 3508, 300}, {1240, 1754, 150}, {827, 1169, 100}};
    for (const auto &s : sizes) {
        TDibGraphic g;
        g.NewImage(s.width, s.height, ifBlackWhite, nullptr, uint16_t(s.dpi), uint16_t(s.dpi));
        doc.AddPage(g);
    }
    const QString file = File("a4.pdf");
    doc.Save(file, {});
    const TPdfInfoRead info = ReadPdfInfo(file);
    ASSERT_EQ(info.sizes.size(), 3u);
    for (const QSizeF &s : info.sizes) {
        EXPECT_NEAR(s.width(), 595.3, 0.5);
        EXPECT_NEAR(s.height(), 841.9, 0.5);
    }
}

// Readers take no page side past 200 inches (14,400 points). A page longer
// than that, a long strip or a page of a few dots per inch, is measured in
// the smallest whole /UserUnit that brings it within the limit: the file is
// still well-formed, each side times the unit is the page's true size, and
// rendered at its resolution times the unit (poppler ignores the unit) the
// page gives its pixels back unresampled, its words at their boxes.
TEST_F(PdfDocumentTest, PagesPastTwoHundredInchesTakeALargerUnit)
{
    const struct {
        const char *what;
        int width, height, dpi, unit;
    } cases[] = {
        {"strip of 80,000 rows at 300 dpi", 100, 80000, 300, 2},
        {"exactly 200 inches at 10 dpi", 400, 2000, 10, 1},
        {"a row past 200 inches at 10 dpi", 400, 2001, 10, 2},
        {"wide page at 10 dpi", 2100, 300, 10, 2},
        {"1 dpi", 40, 1000, 1, 5},
    };
    TPdfImageOptions options;
    options.Lossless = true;
    TPdfDocument doc(options);
    std::vector<std::unique_ptr<TDibGraphic>> pages;
    for (const auto &c : cases) {
        auto g = std::make_unique<TDibGraphic>();
        g->NewImage(c.width, c.height, ifBlackWhite, nullptr, uint16_t(c.dpi), uint16_t(c.dpi));
        g->LogPalette() = Palette({0x000000, 0xFFFFFF});
        FillLikeText(*g, rng, 0);
        // A word at the far corner of the page.
        doc.AddPage(*g, {{QStringLiteral("ท้ายหน้า"), QRect(c.width / 2, c.height - 20, c.width / 2, 16)}});
        pages.push_back(std::move(g));
    }
    const QString file = File("long.pdf");
    doc.Save(file, {});
    QString report;
    EXPECT_TRUE(QpdfCheckClean(file, &report)) << report.toStdString();
    EXPECT_TRUE(RunProgram(QStringLiteral("pdfinfo"), {file}).out.contains(QRegularExpression(
        QStringLiteral("PDF version: +1\\.[6-9]"))));
    const std::vector<int> units = PageUserUnits(file);
    const TPdfInfoRead info = ReadPdfInfo(file);
    ASSERT_EQ(info.pages, int(std::size(cases)));
    ASSERT_EQ(units.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto &c = cases[i];
        EXPECT_EQ(units[i], c.unit) << c.what;
        EXPECT_LE(info.sizes[i].width(), 14400) << c.what;
        EXPECT_LE(info.sizes[i].height(), 14400) << c.what;
        EXPECT_NEAR(info.sizes[i].width() * units[i], c.width * 72.0 / c.dpi, 0.05) << c.what;
        EXPECT_NEAR(info.sizes[i].height() * units[i], c.height * 72.0 / c.dpi, 0.05) << c.what;
        const int page = int(i) + 1;
        // The last rows: any scaling of the image would move them.
        const int top = std::max(0, c.height - 500);
        ExpectSamePixels(*pages[i],
                         RenderPage(file, page, c.dpi * c.unit, c.dpi * c.unit, QRect(0, top, c.width, c.height - top)),
                         c.what, top);
        const QString text = PdfText(file, {QStringLiteral("-bbox"), QStringLiteral("-f"), QString::number(page),
                                            QStringLiteral("-l"), QString::number(page)});
        static const QRegularExpression word(
            QStringLiteral("<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"[\\d.]+\" yMax=\"[\\d.]+\">ท้ายหน้า</word>"));
        const auto m = word.match(text);
        ASSERT_TRUE(m.hasMatch()) << c.what << text.toStdString();
        const double pointsPerPixel = 72.0 / c.dpi / c.unit;
        EXPECT_NEAR(m.captured(1).toDouble(), c.width / 2 * pointsPerPixel, 1.0) << c.what;
        EXPECT_NEAR(m.captured(2).toDouble(), (c.height - 20) * pointsPerPixel, 16 * pointsPerPixel / 5 + 0.5)
            << c.what;
    }
}

// Grey and RGB pages go in as JPEG by default: close to the page, not equal,
// and smaller at a lower quality.
TEST_F(PdfDocumentTest, JpegPagesStayCloseToThePage)
{
    for (TImageFormat format : {ifGray256, ifRgb24}) {
        TDibGraphic g;
        g.NewImage(120, 80, format, nullptr, 100, 100);
        for (int y = 0; y < g.Height(); ++y)
            for (int x = 0; x < g.Width(); ++x) {
                const uint8_t v = uint8_t(x + y);
                if (format == ifRgb24)
                    g.SetPixelRgb(x, y, Rgb(v, uint8_t(255 - v), uint8_t(y * 3)));
                else
                    g.SetPixelIndex(x, y, v);
            }
        qint64 bytes[2];
        for (int quality : {85, 20}) {
            TPdfImageOptions options;
            options.JpegQuality = quality;
            TPdfDocument doc(options);
            doc.AddPage(g);
            const QString file = File(quality == 85 ? "q85.pdf" : "q20.pdf");
            doc.Save(file, {});
            bytes[quality == 85 ? 0 : 1] = QFileInfo(file).size();
            EXPECT_TRUE(QpdfCheckClean(file));
            const QString list = RunProgram(QStringLiteral("pdfimages"), {QStringLiteral("-list"), file}).out;
            EXPECT_TRUE(list.contains(QLatin1String(" jpeg "))) << list.toStdString();
            const QImage page = RenderPage(file, 1, 100, 100);
            ASSERT_EQ(page.size(), QSize(120, 80));
            double error = 0;
            for (int y = 0; y < g.Height(); ++y)
                for (int x = 0; x < g.Width(); ++x) {
                    const QRgb p = page.pixel(x, y);
                    const uint32_t c = g.GetPixelRgb(x, y);
                    error += std::abs(qRed(p) - int(c >> 16 & 0xFF)) + std::abs(qGreen(p) - int(c >> 8 & 0xFF))
                             + std::abs(qBlue(p) - int(c & 0xFF));
                }
            EXPECT_LT(error / (120 * 80 * 3), quality == 85 ? 3.0 : 12.0) << "format " << int(format);
        }
        EXPECT_LT(bytes[1], bytes[0]);
    }
}

// Words are found by pdftotext in the order given, Thai included, each at
// its box; more distinct characters than one font holds still come back.
TEST_F(PdfDocumentTest, InvisibleWordsAreFoundAtTheirBoxes)
{
    TDibGraphic g;
    g.NewImage(1200, 600, ifBlackWhite, nullptr, 150, 150);
    const std::vector<TPdfWord> words = {
        {QStringLiteral("ใบแจ้งหนี้"), QRect(100, 100, 300, 50)},
        {QStringLiteral("Invoice"), QRect(450, 100, 250, 50)},
        {QStringLiteral("ภาษีมูลค่าเพิ่ม"), QRect(100, 300, 400, 60)},
        {QStringLiteral("2024"), QRect(600, 300, 150, 60)},
    };
    // 300 distinct ideographs: more than a single font's 255 codes.
    QString many;
    for (char32_t c = 0x4E00; c < 0x4E00 + 300; ++c)
        many += QString::fromUcs4(&c, 1);
    std::vector<TPdfWord> page2 = {{many, QRect(10, 400, 1180, 40)}};
    TPdfDocument doc;
    doc.AddPage(g, words);
    doc.AddPage(g, page2);
    const QString file = File("words.pdf");
    doc.Save(file, {});
    EXPECT_TRUE(QpdfCheckClean(file));

    const QString text = PdfText(file, {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1")})
                             .simplified();
    EXPECT_EQ(text, QStringLiteral("ใบแจ้งหนี้ Invoice ภาษีมูลค่าเพิ่ม 2024"));
    EXPECT_EQ(PdfText(file, {QStringLiteral("-f"), QStringLiteral("2")}).simplified(), many);

    // The page itself shows none of them.
    const QImage shown = RenderPage(file, 1, 150, 150);
    EXPECT_EQ(shown.convertToFormat(QImage::Format_Mono).convertToFormat(QImage::Format_RGB888), shown);
    bool allBlack = true;
    for (int y = 0; y < shown.height() && allBlack; y += 7)
        for (int x = 0; x < shown.width(); x += 7)
            allBlack = allBlack && (shown.pixel(x, y) & 0xFFFFFF) == 0;
    EXPECT_TRUE(allBlack) << "the default 1-bit palette is black; text must not paint";

    // Boxes: pdftotext -bbox gives each word's box in points.
    const QString boxes = PdfText(file, {QStringLiteral("-bbox"), QStringLiteral("-f"), QStringLiteral("1"),
                                         QStringLiteral("-l"), QStringLiteral("1")});
    static const QRegularExpression word(QStringLiteral(
        "<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">([^<]*)</word>"));
    auto it = word.globalMatch(boxes);
    size_t n = 0;
    for (; it.hasNext(); ++n) {
        const auto m = it.next();
        ASSERT_LT(n, words.size());
        const QRectF expected(words[n].Box.x() * 72.0 / 150, words[n].Box.y() * 72.0 / 150,
                              words[n].Box.width() * 72.0 / 150, words[n].Box.height() * 72.0 / 150);
        EXPECT_EQ(m.captured(5), words[n].Text);
        EXPECT_NEAR(m.captured(1).toDouble(), expected.left(), 1.0) << n;
        EXPECT_NEAR(m.captured(3).toDouble(), expected.right(), 1.0) << n;
        // Readers take the box from the font's ascent and descent: allow a
        // fifth of the height.
        EXPECT_NEAR(m.captured(2).toDouble(), expected.top(), expected.height() / 5) << n;
        EXPECT_NEAR(m.captured(4).toDouble(), expected.bottom(), expected.height() / 5) << n;
    }
    EXPECT_EQ(n, words.size());
}

// Word boxes follow their ink: Thai pieces of one line stand at different
// heights and sizes, a hair apart. Set on their line, they read back as that
// line's text, sara am as one character.
TEST_F(PdfDocumentTest, WordsOfUnevenHeightStayOnTheirLine)
{
    TDibGraphic g;
    g.NewImage(1200, 400, ifBlackWhite, nullptr, 150, 150);
    const std::vector<TPdfWord> words = {
        {QStringLiteral("สัญญ"), QRect(100, 100, 120, 50)}, {QStringLiteral("า"), QRect(220, 112, 30, 38)},
        {QStringLiteral("ซื้อ"), QRect(250, 88, 90, 72)},   {QStringLiteral("ขาย"), QRect(400, 110, 100, 40)},
        {QStringLiteral("ที่ดิน"), QRect(100, 250, 160, 60)},
        // OCR's sara am as nikhahit + (tone mark) + sara aa, a hair gap apart.
        {QStringLiteral("จ\u0E4D\u0E32นวน"), QRect(300, 250, 150, 60)},
        {QStringLiteral("ท\u0E4D\u0E49\u0E32"), QRect(453, 250, 60, 60)},
    };
    TPdfDocument doc;
    doc.AddPage(g, words);
    const QString file = File("uneven.pdf");
    doc.Save(file, {});
    const QStringList lines = PdfText(file).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_GE(lines.size(), 2);
    EXPECT_EQ(lines[0].simplified(), QStringLiteral("สัญญาซื้อ ขาย"));
    EXPECT_EQ(lines[1].simplified(), QStringLiteral("ที่ดิน จำนวนท้ำ"));
}

TEST_F(PdfDocumentTest, InformationNamesTheFolder)
{
    TDibGraphic g;
    g.NewImage(10, 10, ifBlackWhite, nullptr, 300, 300);
    TPdfDocument doc;
    doc.AddPage(g);
    TPdfInfo info;
    info.Title = QStringLiteral("สัญญาเช่า 2567");
    info.Author = QStringLiteral("สมชาย");
    info.Created = QDateTime(QDate(2024, 3, 5), QTime(9, 30, 0), QTimeZone(7 * 3600));
    const QString file = File("info.pdf");
    doc.Save(file, info);
    const TPdfInfoRead read = ReadPdfInfo(file);
    EXPECT_EQ(read.title, info.Title);
    EXPECT_EQ(read.author, info.Author);
    EXPECT_TRUE(read.creationDate.startsWith(QStringLiteral("2024-03-05T09:30:00+07"))) << read.creationDate.toStdString();
    EXPECT_TRUE(QpdfCheckClean(file));
}

TEST_F(PdfDocumentTest, FailuresLeaveNoFile)
{
    TDibGraphic empty;
    TPdfDocument doc;
    EXPECT_THROW(doc.AddPage(empty), EPdfError);
    TDibGraphic g;
    g.NewImage(10, 10, ifRgb24, nullptr, 300, 300);
    TPdfImageOptions bad;
    bad.JpegQuality = 0;
    TPdfDocument badQuality(bad);
    EXPECT_THROW(badQuality.AddPage(g), EPdfError);

    // A file that cannot be written is reported, and nothing is left beside it.
    doc.AddPage(g);
    const QString missing = File("no-such-folder/out.pdf");
    EXPECT_THROW(doc.Save(missing, {}), EPdfError);
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files | QDir::NoDotAndDotDot).isEmpty());

    // An older file of the name is replaced whole.
    const QString file = File("old.pdf");
    QFile old(file);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write(QByteArray(100000, 'x'));
    old.close();
    TPdfDocument again;
    again.AddPage(g);
    again.Save(file, {});
    EXPECT_TRUE(QpdfCheckClean(file));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 1);
}

} // namespace
