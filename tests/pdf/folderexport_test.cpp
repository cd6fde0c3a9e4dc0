// Stored folders exported as PDF files, from the library and from the
// command-line tools, read back with poppler's tools.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <memory>
#include <random>

#include "formats/bitmapgraphic.h"
#include "image/stream.h"
#include "pdf/folderexport.h"
#include "pdf/pdferror.h"
#include "platform/db/database.h"
#include "store/dmcenter.h"
#include "store/pagetext.h"
#include "tests/pdf/poppler.h"
#include "tests/support/archivetest.h"
#include "tests/support/borvaneimg.h"
#include "tests/support/randomimage.h"
#include "tests/support/tempdb.h"

namespace {

// Launches the borvane-admin binary from the build's bin directory; the tests below read its
// exitCode, out and err.
TProgramRun RunAdmin(const QStringList &args)
{
    return RunProgram(QStringLiteral(BORVANE_BIN_DIR "/borvane-admin"), args);
}

// Each test starts with the filing tables open and one cabinet, "ตู้บัญชี", which every lookup
// below names. The tests expect pages added after AddFolder to belong to that newest folder,
// because StoredPageNumbers for it returns exactly those pages.
class FolderExportTest : public ArchiveTest {
protected:
    // The base fixture must be set up first, because opening the tables and adding the cabinet go
    // through its dm.
    void SetUp() override
    {
        ArchiveTest::SetUp();
        OpenFilingTables();
        AddCabinet(QStringLiteral("ตู้บัญชี"));
    }
    void TearDown() override
    {
        pages.clear();
        ArchiveTest::TearDown();
    }

    // Adds a folder row named by DESCRIPT. A protected folder gets ISPASSWD "Y", and an
    // unprotected one leaves the field as Insert set it.
    void AddFolder(const QString &name, bool protectedFolder = false)
    {
        dm->DocumentTable.Insert();
        dm->DocumentTableDESCRIPT->SetAsString(name);
        if (protectedFolder)
            dm->DocumentTableISPASSWD->SetAsString(QStringLiteral("Y"));
        dm->DocumentTable.Post();
    }
    // Stores the page as the viewer does (BMP data) and keeps the image.
    void AddPage(std::unique_ptr<TDibGraphic> page)
    {
        // The BMP bytes go into the IMAGES blob. The copy in pages keeps the order of adding, so
        // pages[i] is the i-th stored page, and rendered output can be compared with the exact
        // source pixels.
        TMemoryStream bmp;
        WriteBmp(*page, bmp);
        dm->ImageFileTable.Insert();
        dm->ImageFileTableIMAGES->SetAsBytes(
            QByteArray(reinterpret_cast<const char *>(bmp.Memory()), qsizetype(bmp.Size())));
        dm->ImageFileTable.Post();
        pages.push_back(std::move(page));
    }
    // Content comes from the fixture's seeded rng, so every run draws the same images. A dpi of 0
    // stores a page without a resolution.
    std::unique_ptr<TDibGraphic> Page(TImageFormat format, int width, int height, int dpi)
    {
        auto g = std::make_unique<TDibGraphic>();
        FillRandomImage(*g, width, height, format, rng);
        g->SetXDotsPerInch(uint16_t(dpi));
        g->SetYDotsPerInch(uint16_t(dpi));
        return g;
    }
    // Closes the program's own connection so the tools can open the file.
    void Disconnect() { dm->dbTambra.Disconnect(); }

    // Output paths lie inside the temporary directory, which is removed with the fixture.
    QString Out(const char *name) const { return out.filePath(QString::fromLatin1(name)); }

    QTemporaryDir out;
    std::vector<std::unique_ptr<TDibGraphic>> pages;
    std::mt19937 rng{2027};
};

// A mixed folder (1-bit, palette, RGB, several sizes and resolutions, one
// without a resolution) exported lossless: the pages in filing order, each
// of its size, every pixel as stored; words where the page has them.
TEST_F(FolderExportTest, MixedFolderComesBackPageForPage)
{
    AddFolder(QStringLiteral("ใบแจ้งหนี้ 2567"));
    AddPage(Page(ifBlackWhite, 250, 350, 300));
    AddPage(Page(ifColor256, 120, 90, 150));
    AddPage(Page(ifRgb24, 80, 60, 72));
    // This page has no resolution, so its expected size below falls back to 300 dpi.
    AddPage(Page(ifGray16, 70, 100, 0));
    AddPage(Page(ifColor16, 66, 44, 200));

    TIBDatabase &db = dm->dbTambra;
    const TStoredFolder stored = FindStoredFolder(db, QStringLiteral("ตู้บัญชี"), QStringLiteral("ใบแจ้งหนี้ 2567"));
    EXPECT_FALSE(stored.Protected);
    // Page numbers come in filing order, so numbers[1] is the second page added.
    const std::vector<int64_t> numbers = StoredPageNumbers(db, stored.DocNo);
    ASSERT_EQ(numbers.size(), 5u);
    TFolderExport how;
    how.Image.Lossless = true;
    how.Author = QStringLiteral("สมหญิง");
    // The callback gets a stored page number. It returns two words for the second page and an
    // empty list for every other page, so page 1 must come out with no text (checked at the end).
    how.Words = [&](int64_t pageNo) {
        std::vector<TPdfWord> words;
        if (pageNo == numbers[1])
            words = {{QStringLiteral("ยอดรวม"), QRect(10, 10, 50, 12)}, {QStringLiteral("1,250"), QRect(70, 10, 30, 12)}};
        return words;
    };
    std::vector<int> progress;
    // Progress is called once before the first page (done 0) and once after each page, always with
    // total 5. Returning true lets the export go on.
    how.Progress = [&](int done, int total) {
        EXPECT_EQ(total, 5);
        progress.push_back(done);
        return true;
    };
    const QString file = Out("folder.pdf");
    ASSERT_TRUE(ExportFolderPdf(db, stored, file, how));
    EXPECT_EQ(progress, (std::vector<int>{0, 1, 2, 3, 4, 5}));

    EXPECT_TRUE(QpdfCheckClean(file));
    const TPdfInfoRead info = ReadPdfInfo(file);
    EXPECT_EQ(info.title, stored.Name);
    EXPECT_EQ(info.author, how.Author);
    // The PDF creation date must begin with today's date in yyyy-MM-dd form.
    EXPECT_TRUE(info.creationDate.startsWith(QDate::currentDate().toString(Qt::ISODate)));
    ASSERT_EQ(info.pages, 5);
    for (int i = 0; i < 5; ++i) {
        const TDibGraphic &page = *pages[i];
        // A missing resolution counts as 300 dpi. For example, the 70-pixel-wide grey page is
        // expected to be 70 × 72 / 300 = 16.8 points wide.
        const int xDpi = page.XDotsPerInch() ? page.XDotsPerInch() : 300;
        // Width in points is pixels × 72 / dpi. For example, page 1 is 250 × 72 / 300 = 60 points.
        EXPECT_NEAR(info.sizes[i].width(), page.Width() * 72.0 / xDpi, 0.01) << "page " << i + 1;
        // Rendering at the page's own dpi gives one output pixel per stored pixel, so the rendered
        // size must equal the image size.
        const QImage shown = RenderPage(file, i + 1, xDpi, xDpi);
        ASSERT_EQ(shown.size(), QSize(page.Width(), page.Height())) << "page " << i + 1;
        int differ = 0;
        for (int y = 0; y < page.Height(); ++y)
            for (int x = 0; x < page.Width(); ++x)
                differ += (shown.pixel(x, y) & 0xFFFFFF) != page.GetPixelRgb(x, y);
        EXPECT_EQ(differ, 0) << "page " << i + 1;
    }
    // -f 2 -l 2 limits pdftotext to page 2. simplified() collapses the line breaks and spacing
    // between the two words into a single space.
    EXPECT_EQ(PdfText(file, {QStringLiteral("-f"), QStringLiteral("2"), QStringLiteral("-l"), QStringLiteral("2")})
                  .simplified(),
              QStringLiteral("ยอดรวม 1,250"));
    EXPECT_EQ(PdfText(file, {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1")})
                  .simplified(),
              QString());
}

// Without words of its own the export takes the words the store holds: on
// pages read and unchanged since, not on a page written after its reading.
TEST_F(FolderExportTest, StoredWordsBecomeTheTextLayer)
{
    AddFolder(QStringLiteral("อ่านแล้ว"));
    AddPage(Page(ifBlackWhite, 400, 300, 100));
    AddPage(Page(ifBlackWhite, 400, 300, 100));
    TIBDatabase &db = dm->dbTambra;
    const TStoredFolder stored = FindStoredFolder(db, QStringLiteral("ตู้บัญชี"), QStringLiteral("อ่านแล้ว"));
    const std::vector<int64_t> numbers = StoredPageNumbers(db, stored.DocNo);
    ASSERT_EQ(numbers.size(), 2u);
    // Each string is split at its space into words. Each word gets a box 20 pixels per character
    // wide with a 15-pixel gap. For example, "page" spans x 20 to 100 and "two" starts at 115.
    const QString read[] = {QStringLiteral("สัญญาซื้อขาย ที่ดิน"), QStringLiteral("page two")};
    for (int i = 0; i < 2; ++i) {
        TOcrResult result;
        result.Text = read[i];
        int x = 20;
        for (const QString &w : read[i].split(QLatin1Char(' '))) {
            result.Words.push_back({w, QRect(x, 40, 20 * int(w.size()), 30), 90});
            x += 20 * int(w.size()) + 15;
        }
        // Locate moves the table cursor onto this page's row, so IMAGES holds this page's bytes.
        // PageImageSum of those bytes ties the stored text to this exact image.
        ASSERT_TRUE(dm->ImageFileTable.Locate(QStringLiteral("PAGENO"), qlonglong(numbers[i])));
        ASSERT_TRUE(StorePageText(db, int(stored.DocNo), int(numbers[i]), QStringLiteral("test"),
                                  PageImageSum(dm->ImageFileTableIMAGES->Value().toByteArray()), result));
    }
    const QString file = Out("read.pdf");
    // With default options there is no Words callback, so the export takes the words held in the
    // store.
    ASSERT_TRUE(ExportFolderPdf(db, stored, file, {}));
    // pdftotext separates pages with a form feed.
    const QStringList pagesText = PdfText(file).split(QLatin1Char('\f'));
    ASSERT_GE(pagesText.size(), 2);
    EXPECT_EQ(pagesText[0].simplified(), read[0]);
    EXPECT_EQ(pagesText[1].simplified(), read[1]);

    // Page 2 written again: its words no longer lie on it.
    ASSERT_TRUE(dm->ImageFileTable.Locate(QStringLiteral("PAGENO"), qlonglong(numbers[1])));
    // Overwriting the page with a new random image changes its bytes, so the sum stored with its
    // text no longer matches. StoredPageWords then returns nothing for it.
    dm->ImageFileTable.Edit();
    TMemoryStream bmp;
    WriteBmp(*Page(ifBlackWhite, 400, 300, 100), bmp);
    dm->ImageFileTableIMAGES->SetAsBytes(QByteArray(reinterpret_cast<const char *>(bmp.Memory()), qsizetype(bmp.Size())));
    dm->ImageFileTable.Post();
    EXPECT_TRUE(StoredPageWords(db, stored.DocNo, numbers[1]).empty());
    ASSERT_TRUE(ExportFolderPdf(db, stored, file, {}));
    EXPECT_EQ(PdfText(file).split(QLatin1Char('\f'))[1].simplified(), QString());
}

// Cancelling at any page writes nothing and leaves an older file as it was.
TEST_F(FolderExportTest, CancelLeavesNoFile)
{
    AddFolder(QStringLiteral("สัญญา"));
    for (int i = 0; i < 3; ++i)
        AddPage(Page(ifBlackWhite, 100, 140, 150));
    const TStoredFolder stored =
        FindStoredFolder(dm->dbTambra, QStringLiteral("ตู้บัญชี"), QStringLiteral("สัญญา"));
    const QString file = Out("cancelled.pdf");
    const QString older = Out("older.pdf");
    QFile f(older);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("older");
    f.close();
    // cancelAt 0 stops at the first call (done 0), before any page. Cancelling at 2 stops after
    // the second page. Cancelling at 3 stops after the last of the three pages, so even a fully
    // written export is discarded.
    for (int cancelAt : {0, 2, 3}) {
        TFolderExport how;
        how.Progress = [cancelAt](int done, int) { return done < cancelAt; };
        // The target did not exist, and a cancelled export must not create it.
        EXPECT_FALSE(ExportFolderPdf(dm->dbTambra, stored, file, how)) << cancelAt;
        // The target already holds "older", and a cancelled export must leave those bytes
        // unchanged.
        EXPECT_FALSE(ExportFolderPdf(dm->dbTambra, stored, older, how)) << cancelAt;
        // The directory must still hold only older.pdf, with no partial or temporary file beside
        // it.
        EXPECT_EQ(QDir(out.path()).entryList(QDir::Files), QStringList{QStringLiteral("older.pdf")});
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), QByteArray("older"));
        f.close();
    }
}

// An unknown cabinet or folder name makes FindStoredFolder throw. A folder with no pages is found,
// but exporting it throws and creates no file.
TEST_F(FolderExportTest, MissingNamesAndEmptyFoldersAreRefused)
{
    AddFolder(QStringLiteral("ว่าง"));
    TIBDatabase &db = dm->dbTambra;
    EXPECT_THROW(FindStoredFolder(db, QStringLiteral("ไม่มี"), QStringLiteral("ว่าง")), EPdfError);
    EXPECT_THROW(FindStoredFolder(db, QStringLiteral("ตู้บัญชี"), QStringLiteral("ไม่มี")), EPdfError);
    const TStoredFolder empty = FindStoredFolder(db, QStringLiteral("ตู้บัญชี"), QStringLiteral("ว่าง"));
    EXPECT_THROW(ExportFolderPdf(db, empty, Out("empty.pdf"), {}), EPdfError);
    EXPECT_FALSE(QFile::exists(Out("empty.pdf")));
}

// borvane-admin export-pdf: the stored folder by its names; a folder under a
// password only with that password (every folder made by the program has
// "470").
TEST_F(FolderExportTest, AdminCommandExportsAndGuardsProtectedFolders)
{
    // The open folder holds a 1-bit page and an RGB page. The protected folder holds one 1-bit
    // page.
    AddFolder(QStringLiteral("เปิด"));
    AddPage(Page(ifBlackWhite, 100, 140, 150));
    AddPage(Page(ifRgb24, 60, 40, 100));
    AddFolder(QStringLiteral("ลับ"), true);
    AddPage(Page(ifBlackWhite, 100, 140, 150));
    Disconnect();
    const QString program = folder.Path();
    const QString cabinet = QStringLiteral("ตู้บัญชี");

    const QString open = Out("open.pdf");
    // Arguments are the command, the program's folder, the cabinet name, the folder name and the
    // output file. Exit code 0 means the PDF was written.
    TProgramRun run = RunAdmin({QStringLiteral("export-pdf"), program, cabinet, QStringLiteral("เปิด"), open});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(QpdfCheckClean(open));
    TPdfInfoRead info = ReadPdfInfo(open);
    EXPECT_EQ(info.pages, 2);
    EXPECT_EQ(info.title, QStringLiteral("เปิด"));
    // By default the RGB page is stored as JPEG, which shows in pdfimages -list as a " jpeg "
    // entry. After --lossless no page may be JPEG.
    EXPECT_TRUE(RunProgram(QStringLiteral("pdfimages"), {QStringLiteral("-list"), open}).out.contains(QLatin1String(" jpeg ")));
    run = RunAdmin({QStringLiteral("export-pdf"), program, cabinet, QStringLiteral("เปิด"), open,
                    QStringLiteral("--lossless")});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_FALSE(RunProgram(QStringLiteral("pdfimages"), {QStringLiteral("-list"), open}).out.contains(QLatin1String(" jpeg ")));

    const QString secret = Out("secret.pdf");
    // Only the exact password opens the folder: none, "471" and "470" with a trailing space all
    // fail with 1, so the value is not trimmed. Because the successful case comes last, the file
    // must be absent after each failure and present only after it.
    const struct {
        QStringList extra;
        int status;
    } guarded[] = {
        {{}, 1},
        {{QStringLiteral("--password"), QStringLiteral("471")}, 1},
        {{QStringLiteral("--password"), QStringLiteral("470 ")}, 1},
        {{QStringLiteral("--password"), QStringLiteral("470")}, 0},
    };
    for (const auto &c : guarded) {
        run = RunAdmin(QStringList{QStringLiteral("export-pdf"), program, cabinet, QStringLiteral("ลับ"), secret}
                       + c.extra);
        EXPECT_EQ(run.exitCode, c.status) << c.extra.join(' ').toStdString() << run.err.toStdString();
        EXPECT_EQ(QFile::exists(secret), c.status == 0) << c.extra.join(' ').toStdString();
    }

    // An unknown folder fails with 1. A missing output path and a JPEG quality of 101 are refused
    // with 2.
    const struct {
        QStringList args;
        int status;
    } refused[] = {
        {{QStringLiteral("export-pdf"), program, cabinet, QStringLiteral("ไม่มี"), Out("x.pdf")}, 1},
        {{QStringLiteral("export-pdf"), program, cabinet, QStringLiteral("เปิด")}, 2},
        {{QStringLiteral("export-pdf"), program, cabinet, QStringLiteral("เปิด"), Out("x.pdf"),
          QStringLiteral("--jpeg-quality"), QStringLiteral("101")},
         2},
    };
    for (const auto &c : refused) {
        run = RunAdmin(c.args);
        EXPECT_EQ(run.exitCode, c.status) << c.args.join(' ').toStdString();
    }
    // None of the refused runs may have created x.pdf.
    EXPECT_FALSE(QFile::exists(Out("x.pdf")));
}

// borvane-img pdf: every image of every input, one page each.
TEST(ImageFilesPdf, EveryImageOfEveryInputIsAPage)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("files.pdf"));
    // Output comes first, then the inputs. The three-page TIFF plus one JPEG should give four
    // pages.
    const TToolRun run = RunBorvaneImg({QStringLiteral("pdf"), file,
                                        QStringLiteral(BORVANE_TEST_DATA "/tiff/three_pages.tif"),
                                        QStringLiteral(BORVANE_TEST_DATA "/jpeg/baseline.jpg"),
                                        QStringLiteral("--lossless")});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(QpdfCheckClean(file));
    const TPdfInfoRead info = ReadPdfInfo(file);
    EXPECT_EQ(info.pages, 4);
    // The title is the output file's base name without its extension.
    EXPECT_EQ(info.title, QStringLiteral("files"));
    // The second page of the TIFF is page2.pbm, pixel for pixel.
    const QImage expected = QImage(QStringLiteral(BORVANE_TEST_DATA "/tiff/page2.pbm")).convertToFormat(QImage::Format_RGB888);
    // The resolution of the TIFF's second image is read from the tool's info output. A 0 there
    // falls back to 300, as the export does, so rendering at that resolution yields the image's
    // own pixels.
    const QString dpi = RunBorvaneImg({QStringLiteral("info"), QStringLiteral(BORVANE_TEST_DATA "/tiff/three_pages.tif")}).out;
    const QRegularExpression image2(QStringLiteral("image 2: .* (\\d+) x (\\d+) dpi"));
    const auto m = image2.match(dpi);
    ASSERT_TRUE(m.hasMatch()) << dpi.toStdString();
    const int xDpi = m.captured(1).toInt() ? m.captured(1).toInt() : 300;
    const int yDpi = m.captured(2).toInt() ? m.captured(2).toInt() : 300;
    EXPECT_EQ(RenderPage(file, 2, xDpi, yDpi), expected);

    // With no input images the command is refused with 2. An unreadable input fails with 1 and
    // leaves no bad.pdf.
    EXPECT_EQ(RunBorvaneImg({QStringLiteral("pdf"), file}).exitCode, 2);
    EXPECT_EQ(RunBorvaneImg({QStringLiteral("pdf"), dir.filePath(QStringLiteral("bad.pdf")),
                             QStringLiteral(BORVANE_TEST_DATA "/jpeg/not_jpeg.jpg")})
                  .exitCode,
              1);
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("bad.pdf"))));
}

} // namespace
