// The viewer's File, Edit and View commands: save, print to PDF, scan through
// SANE's test backend, open, copy, paste, undo and the display options.
#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

#include <dlfcn.h>

#include "app/childwindows.h"
#include "app/mainform.h"
#include "platform/ui/dbgrid.h"
#include "print/printer.h"
#include "print/printoptionform.h"
#include "scan/scanner.h"
#include "tests/print/pdfcheck.h"
#include "tests/viewer/viewertest.h"
#include "viewer/picturedialog.h"

namespace {

// Expected text of the plain box Save shows when no image is on screen. The check compares it
// exactly, so it must match the viewer's wording character for character.
const QString kNoPage = QStringLiteral("ไม่มีเอกสารใดให้จัดเก็บ");
// Expected text of the plain box that both Scan and Select Scanner give when no scanner can be
// found.
const QString kNoScanner = QStringLiteral("A scanner is not configured on your computer");

// Save has three outcomes. A browsing row is edited, stored and posted. An empty view leaves the
// row in editing with a message. A store that fails because no image format is registered cancels
// without a message.
TEST_F(ViewerTest, SaveStoresAndPostsFromAnyState)
{
    // The stored page carries mark 1, so reading mark 9 later proves the replacement was stored
    // and not the original.
    AddPage(1);
    TViewForm &v = Open();
    // Browsing: Save puts the row into editing, stores the shown image, posts.
    TDibGraphic other;
    // A 30 by 20 page carrying mark 9, different from the stored page's mark, so the reads below
    // can tell which image ended up where.
    MakeMarkedPage(other, 30, 20, 9);
    v.ImageScrollBox->AssignGraphic(&other);
    // Called while the table is browsing, so Save itself has to put the row into editing before it
    // stores.
    v.SaveMenuClick();
    EXPECT_EQ(dm->ImageFileTable.State(), dsBrowse);
    EXPECT_EQ(PageMark(Shown()), 9);
    // Save replaces the current row's image; it adds no page.
    EXPECT_EQ(Pages(), 1);
    // Refresh re-reads the row from the database, so the blob decoded below is what was actually
    // stored.
    dm->ImageFileTable.Refresh();
    TMemoryStream back(dm->ImageFileTableIMAGES->AsBytes());
    TBitmapGraphic stored;
    stored.LoadFromStream(back);
    EXPECT_EQ(PageMark(stored), 9);

    // Nothing shown: the message, and the row stays in editing.
    v.ImageScrollBox->Clear();
    v.SaveMenuClick();
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, kNoPage);
    EXPECT_EQ(boxes.boxes[0].type, mtPlain);
    // Unlike the failing store below, the empty case leaves the edit open, so it is cancelled by
    // hand to start the next step from browsing.
    EXPECT_EQ(dm->ImageFileTable.State(), dsEdit);
    dm->ImageFileTable.Cancel();

    // A failing store cancels without a word.
    boxes.boxes.clear();
    v.ImageScrollBox->AssignGraphic(&other);
    // With no formats registered the image cannot be written, so the store fails. The startup
    // formats are registered again straight after so the rest of the run is unaffected.
    UnregisterFormats();
    v.SaveMenuClick();
    RegisterStartupFormats();
    // No box: the failure is handled by cancelling, not by telling the user.
    EXPECT_TRUE(boxes.boxes.empty());
    EXPECT_EQ(dm->ImageFileTable.State(), dsBrowse);
}

// Paste makes an undo copy; opening a file does not. Undo brings back the page that was shown
// before the paste.
TEST_F(ViewerTest, UndoAfterPasteButNotAfterOpenOrScan)
{
    const QString file = WriteBmpFile("page.bmp", 2);
    TViewForm &v = Open();
    // Insert gives a fresh row, so OpenImageFile loads into a page not yet stored.
    v.wwDBNavigator1->BtnClick(nbInsert);
    v.OpenImageFile(file);
    // Idle runs the viewer's idle pass, where the enabled state of commands such as Undo and Paste
    // is refreshed, so each isEnabled check follows a call to it.
    Idle();
    EXPECT_FALSE(v.UndoMenu->isEnabled());

    QImage clip(12, 8, QImage::Format_RGB32);
    clip.fill(qRgb(200, 10, 10));
    // An image on the clipboard is what lets Paste be enabled at the next idle pass.
    QGuiApplication::clipboard()->setImage(clip);
    Idle();
    EXPECT_TRUE(v.PasteMenu->isEnabled());
    EXPECT_TRUE(v.PasteBtn->isEnabled());
    v.PasteMenuClick();
    EXPECT_EQ(Shown().Width(), 12);
    EXPECT_EQ(Shown().GetPixelRgb(3, 3), Rgb(200, 10, 10));
    // XLbl shows the width of the shown image, 12 after this paste.
    EXPECT_EQ(v.XLbl->text(), QStringLiteral("12"));
    EXPECT_EQ(dm->ImageFileTable.State(), dsInsert); // paste does not touch the row
    Idle();
    EXPECT_TRUE(v.UndoMenu->isEnabled());

    // Undo restores the opened file, whose mark is 2, and uses up the only undo copy, so Undo is
    // disabled at the next idle pass.
    v.UndoMenuClick();
    EXPECT_EQ(PageMark(Shown()), 2);
    Idle();
    EXPECT_FALSE(v.UndoMenu->isEnabled());
    dm->ImageFileTable.Cancel();

    // Copy puts the shown page on the clipboard.
    QGuiApplication::clipboard()->clear();
    // AddPage makes a 40 by 30 stored page current, and that is the page Copy puts on the
    // clipboard.
    AddPage(4);
    v.CopyMenuClick();
    const QImage copied = QGuiApplication::clipboard()->image();
    EXPECT_EQ(copied.size(), QSize(40, 30));
}

// On a new, empty row the undo copy is an empty image, and Undo must bring back that emptiness
// rather than refuse.
TEST_F(ViewerTest, UndoAfterPasteOntoANewPageEmptiesItAgain)
{
    AddPage(5);
    TViewForm &v = Open();
    v.wwDBNavigator1->BtnClick(nbInsert);
    ASSERT_TRUE(Shown().Empty());
    Idle();
    EXPECT_FALSE(v.UndoMenu->isEnabled());

    QImage clip(16, 6, QImage::Format_RGB32);
    clip.fill(qRgb(10, 200, 10));
    QGuiApplication::clipboard()->setImage(clip);
    Idle();
    // Triggering the action goes through its signal connection, the same path a menu choice takes.
    v.PasteMenu->trigger();
    ASSERT_EQ(Shown().Width(), 16);
    Idle();
    EXPECT_TRUE(v.UndoMenu->isEnabled());

    // Undo brings back what the new page showed before: nothing.
    v.UndoMenu->trigger();
    EXPECT_TRUE(Shown().Empty());
    Idle();
    EXPECT_FALSE(v.UndoMenu->isEnabled());
    // Neither the paste nor the undo posts or cancels the inserted row.
    EXPECT_EQ(dm->ImageFileTable.State(), dsInsert);
    dm->ImageFileTable.Cancel();
}

// Each View entry sets the matching option of the scroll box, and Select and Drag act as an
// exclusive pair of checked items.
TEST_F(ViewerTest, ViewMenuSetsTheDisplay)
{
    AddPage(1, 400, 300);
    TViewForm &v = Open();
    // A fixed window size keeps the fit-based zoom values the same from run to run.
    v.resize(640, 480);
    v.AntiAliasedMenu->trigger();
    EXPECT_TRUE(v.ImageScrollBox->AntiAliased());
    v.CenteredMenu->trigger();
    EXPECT_TRUE(v.ImageScrollBox->Centered());
    v.SelectMenu->trigger();
    // Choosing Select checks it and unchecks Drag; choosing Drag below does the reverse.
    EXPECT_EQ(v.ImageScrollBox->MouseMode(), mmQuickSelect);
    EXPECT_TRUE(v.SelectMenu->isChecked());
    EXPECT_FALSE(v.DragMenu->isChecked());
    v.DragMenu->trigger();
    EXPECT_EQ(v.ImageScrollBox->MouseMode(), mmDrag);
    EXPECT_FALSE(v.SelectMenu->isChecked());
    // Each zoom action is paired with the mode it must select. The loop checks that mode and that
    // ZoomEdit shows the scroll box's zoom rounded to a whole number.
    const std::pair<QAction *, TZoomMode> modes[] = {{v.FullPageMenu, zmFullPage},
                                                     {v.FitWidthMenu, zmFitWidth},
                                                     {v.FitHeightMenu, zmFitHeight},
                                                     {v.ActualSizeMenu, zmOriginalSize}};
    for (const auto &[action, mode] : modes) {
        action->trigger();
        EXPECT_EQ(v.ImageScrollBox->ZoomMode(), mode);
        EXPECT_EQ(v.ZoomEdit->text().toInt(), int(std::nearbyint(v.ImageScrollBox->Zoom())));
    }
    // Actual size is last in the loop, so the edit ends at 100.
    EXPECT_EQ(v.ZoomEdit->text(), QStringLiteral("100"));
    // AntiAliased toggles, so a second trigger turns it off.
    v.AntiAliasedMenu->trigger();
    EXPECT_FALSE(v.ImageScrollBox->AntiAliased());

    // A file holding two frames, marked 1 and 2, so the animation option has more than one frame
    // to run through.
    v.OpenImageFile(Write("two.mbm", {1, 2}));
    v.AnimatedMenu->trigger();
    EXPECT_TRUE(v.ImageScrollBox->Animated());
    v.AnimatedMenu->trigger();
    EXPECT_FALSE(v.ImageScrollBox->Animated());
}

// Open shows the picture dialog with every file column, image filters and a preview, and loads the
// chosen file; cancelling it changes nothing.
TEST_F(ViewerTest, OpenCommandUsesThePictureDialog)
{
    const QString file = WriteBmpFile("chosen.bmp", 8);
    TViewForm &v = Open();
    v.wwDBNavigator1->BtnClick(nbInsert);
    QObject watch;
    QString filter;
    bool previewed = false;
    QString selected;
    // The handler runs once the dialog is shown, inside OpenMenuClick's modal loop. Results go
    // into locals that are checked afterwards, because an ASSERT in the lambda only returns from
    // the lambda.
    WhenModal(&watch, [&](QWidget *w) {
        auto *dialog = qobject_cast<QFileDialog *>(w);
        ASSERT_NE(dialog, nullptr);
        ExpectEveryFileColumnShown(dialog, folder.Path(), QStringLiteral("chosen.bmp"));
        filter = dialog->nameFilters().join(QStringLiteral(";;"));
        // Typed into the file name box, as a user may; the preview follows
        // the file made current in the list.
        auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        name->setText(file);
        // Setting the text does not move the list's current file, so currentChanged is emitted by
        // hand to drive the preview.
        emit dialog->currentChanged(file);
        // The preview is read only if the dialog is a TOpenPictureDialog; otherwise previewed
        // stays false and the check below fails.
        if (auto *picture = dynamic_cast<TOpenPictureDialog *>(dialog))
            previewed = !picture->Preview()->pixmap().isNull();
        selected = dialog->selectedFiles().join(QLatin1Char('|'));
        // done(Accepted) ends the modal loop as OK would, so OpenMenuClick goes on to load the
        // selected file.
        static_cast<QDialog *>(dialog)->done(QDialog::Accepted);
    });
    v.OpenMenuClick();
    EXPECT_EQ(selected, file);
    EXPECT_EQ(PageMark(Shown()), 8);
    // The combined image filter comes first, followed by per-format entries such as the bitmap
    // one.
    EXPECT_TRUE(filter.startsWith(QStringLiteral("All images (")));
    EXPECT_TRUE(filter.contains(QStringLiteral("Bitmap file (*.bmp)")));
    EXPECT_TRUE(previewed);

    // Cancelled: nothing changes.
    WhenModal(&watch, [](QWidget *w) { static_cast<QDialog *>(w)->reject(); });
    v.OpenMenuClick();
    EXPECT_EQ(PageMark(Shown()), 8);
    // Drops the inserted row that was left open.
    dm->ImageFileTable.Cancel();
}

// ---- printing

class ViewerPrintTest : public ViewerTest {
protected:
    // Sends the printer's output to a PDF in the test folder at 150 dpi on Letter paper with
    // half-inch margins, so positions in the file can be checked in printer pixels.
    void SetUp() override
    {
        ViewerTest::SetUp();
        QPrinter &device = printer.Device();
        device.setOutputFormat(QPrinter::PdfFormat);
        device.setResolution(150);
        device.setPageSize(QPageSize(QPageSize::Letter));
        // 12.7 mm is half an inch, which is 75 printer pixels at 150 dpi; the printable area
        // starts there in the checks below.
        device.setPageMargins(QMarginsF(12.7, 12.7, 12.7, 12.7), QPageLayout::Millimeter);
        pdf = folder.Path() + QStringLiteral("print.pdf");
        device.setOutputFileName(pdf);
    }
    // Opens the viewer with the fixture's configured printer.
    TViewForm &OpenWithPrinter()
    {
        // The viewer is handed the address of printer, a fixture member, so the printer lasts as
        // long as the viewer.
        viewer = std::make_unique<TViewForm>(folder.Path(), nullptr, QStringList{}, &printer);
        return *viewer;
    }
    TPrinter printer;
    QString pdf;
    QObject watch;
};

// Printing at a width of 2 inches gives a PDF with the title, one page, a line of text and the
// image at the printable area's corner.
TEST_F(ViewerPrintTest, PrintsTheShownPageWithTitleAndText)
{
    // A 2-inch print width keeps this page's 2:1 ratio.
    AddPage(1, 300, 150); // 300 dpi: one inch by half an inch
    TViewForm &v = OpenWithPrinter();
    WhenModal(&watch, [](QWidget *w) {
        auto *options = dynamic_cast<TPrintOptionForm *>(w);
        ASSERT_NE(options, nullptr);
        options->SpecificWidthRB->click();
        options->WidthFld->setText(QStringLiteral("2"));
        options->OkBtn->click();
    });
    v.PrintMenuClick();
    // The job has ended by the time PrintMenuClick returns.
    EXPECT_FALSE(printer.Printing());
    EXPECT_EQ(PdfInfoField(pdf, QStringLiteral("Title")), QStringLiteral("Vantrel Demo"));
    EXPECT_EQ(PdfInfoField(pdf, QStringLiteral("Pages")), QStringLiteral("1"));
    const QList<PdfWord> words = PdfWords(pdf);
    ASSERT_GE(words.size(), 3);
    QStringList text;
    for (const PdfWord &w : words)
        text << w.text;
    EXPECT_EQ(text.join(QLatin1Char(' ')), QStringLiteral("Vantrel Image Library"));
    // At (10, 10) of the printable area: 85 printer pixels from the paper's corner.
    EXPECT_NEAR(words[0].xMin, 85 * 72.0 / 150, 2.0);
    EXPECT_NEAR(words[0].yMin, 85 * 72.0 / 150, 4.0);
    // The page: 2 inches wide, ratio kept, at the printable area's corner.
    const QRect printed = DarkBoundingBox(pdf, 150);
    EXPECT_NEAR(printed.left(), 75, 1);
    // 2 inches at 150 dpi is 300 pixels.
    EXPECT_NEAR(printed.width(), 300, 2);
    // The text lies over the image's top rows; the image is 150 high.
    EXPECT_NEAR(printed.bottom() + 1, 75 + 150, 1);
}

// Neither cancelling the options nor a width that is not a number may start a job or leave a PDF.
TEST_F(ViewerPrintTest, CancelledOptionsPrintNothing)
{
    AddPage(1);
    TViewForm &v = OpenWithPrinter();
    // Clicking BitBtn1 closes the options without printing, as the checks after it require.
    WhenModal(&watch, [](QWidget *w) { static_cast<TPrintOptionForm *>(w)->BitBtn1->click(); });
    v.PrintMenuClick();
    EXPECT_FALSE(QFile::exists(pdf));
    EXPECT_FALSE(printer.Printing());

    // A size that is not a number fails before any job starts.
    WhenModal(&watch, [](QWidget *w) {
        auto *options = static_cast<TPrintOptionForm *>(w);
        // The field takes any text; it is only read after OK.
        options->WidthFld->setText(QStringLiteral("wide"));
        options->OkBtn->click();
    });
    // The failed conversion leaves PrintMenuClick as an Exception before the printer starts a job.
    EXPECT_THROW(v.PrintMenuClick(), Exception);
    EXPECT_FALSE(QFile::exists(pdf));
    EXPECT_FALSE(printer.Printing());
}

// Starting with no printer chosen, Print Setup selects the PDF printer and a file name. Setup only
// records the choice, and the next Print writes to that file.
TEST_F(ViewerTest, PrintSetupChoosesAPdfFileThatPrintGoesTo)
{
    AddPage(1, 300, 150);
    // A default TPrinter, unlike the fixture's printer that is set up for PDF output.
    TPrinter printer; // as the program starts: no printer chosen
    viewer = std::make_unique<TViewForm>(folder.Path(), nullptr, QStringList{}, &printer);
    TViewForm &v = *viewer;
    const QString pdf = folder.Path() + QStringLiteral("chosen.pdf");
    QObject watch;
    bool chose = false;
    WhenModal(&watch, [&](QWidget *w) {
        auto *dialog = qobject_cast<QPrintDialog *>(w);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Print Setup"));
        // These object names and the entry text belong to Qt's own print dialog. findChild gives
        // null if they are absent, which the assertion reports.
        auto *printers = dialog->findChild<QComboBox *>(QStringLiteral("printers"));
        auto *fileName = dialog->findChild<QLineEdit *>(QStringLiteral("filename"));
        auto *buttons = dialog->findChild<QDialogButtonBox *>();
        ASSERT_TRUE(printers && fileName && buttons);
        // findText returns -1 when the entry is missing.
        const int toPdf = printers->findText(QStringLiteral("Print to File (PDF)"));
        ASSERT_GE(toPdf, 0);
        printers->setCurrentIndex(toPdf);
        fileName->setText(pdf);
        EXPECT_EQ(buttons->button(QDialogButtonBox::Ok)->text(), QStringLiteral("OK"));
        chose = true;
        buttons->button(QDialogButtonBox::Ok)->click();
    });
    v.PrintSetupMenu->trigger();
    ASSERT_TRUE(chose);
    EXPECT_EQ(printer.Device().outputFormat(), QPrinter::PdfFormat);
    EXPECT_EQ(printer.Device().outputFileName(), pdf);
    // Setup alone must not create the file.
    EXPECT_FALSE(QFile::exists(pdf)); // chosen, not printed yet

    // The options are accepted unchanged.
    WhenModal(&watch, [](QWidget *w) { static_cast<TPrintOptionForm *>(w)->OkBtn->click(); });
    v.PrintMenuClick();
    EXPECT_TRUE(boxes.boxes.empty());
    ASSERT_TRUE(QFile::exists(pdf));
    EXPECT_EQ(PdfInfoField(pdf, QStringLiteral("Title")), QStringLiteral("Vantrel Demo"));
    // The "-" argument makes pdftotext write to standard output. simplified() joins line breaks
    // and runs of spaces, so the words compare as one line.
    EXPECT_EQ(RunTool(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}).simplified(),
              QStringLiteral("Vantrel Image Library"));
    // Rendering at 72 dpi is enough to show that something besides the text was drawn.
    EXPECT_FALSE(DarkBoundingBox(pdf, 72).isNull()); // and the page itself
}

// ---- scanning

TEST_F(ViewerTest, NoScannerAnswersForScanAndSelect)
{
    // With no source manager present, the scanner reports that it is unavailable.
    TViewForm &v = Open(); // the program folder holds no source manager
    v.wwDBNavigator1->BtnClick(nbInsert);
    // Both commands run one after the other. Each must answer with the same plain box and leave
    // the window enabled.
    v.ScanMenuClick();
    v.SelectScannerMenuClick();
    ASSERT_EQ(boxes.boxes.size(), 2u);
    for (const auto &b : boxes.boxes) {
        EXPECT_EQ(b.text, kNoScanner);
        EXPECT_EQ(b.type, mtPlain);
    }
    EXPECT_TRUE(v.isEnabled());
    dm->ImageFileTable.Cancel();
}

// SANE's test backend, configured from a folder of our own; SANE reads
// SANE_CONFIG_DIR once per process.
QString SaneConfig()
{
    // RTLD_NODELETE keeps the test backend in memory after any dlclose, for the rest of the
    // process. As a static, it is loaded only at the first call.
    static void *keep = dlopen(SANE_BACKEND_DIR "/libsane-test.so.1", RTLD_NOW | RTLD_NODELETE);
    (void)keep;
    // The folder is static, so it exists as long as the process and the environment variable never
    // points to a deleted folder.
    static QTemporaryDir dir;
    // The initializer of a function-local static runs once, so the files are written and the
    // variable set only at the first call. Later calls just return the path.
    static bool written = [] {
        QFile dll(dir.filePath(QStringLiteral("dll.conf")));
        dll.open(QIODevice::WriteOnly);
        // dll.conf names only the test backend, so SANE loads no other backend.
        dll.write("test\n");
        QFile conf(dir.filePath(QStringLiteral("test.conf")));
        conf.open(QIODevice::WriteOnly);
        // One gray, 8-bit device whose scan area runs from (0,0) to (30,40); the scan test reads
        // that as 30 by 40 mm.
        conf.write("number_of_devices 1\nmode Gray\ndepth 8\nresolution 50.0\n"
                   "test-picture \"Color pattern\"\n"
                   "geometry_min 0.0\ngeometry_max 300.0\ngeometry_quant 1.0\n"
                   "tl_x 0.0\ntl_y 0.0\nbr_x 30.0\nbr_y 40.0\n");
        // The third argument, 1, overwrites any SANE_CONFIG_DIR already set in the environment.
        setenv("SANE_CONFIG_DIR", QFile::encodeName(dir.path()).constData(), 1);
        return true;
    }();
    (void)written;
    return dir.path();
}

// Scans into a new page and saves it. The viewer is then reopened to check that the stored page
// has the same width, resolution and sample pixel.
TEST_F(ViewerTest, ScanIntoAStoredPageEndToEnd)
{
    SaneConfig();
    TViewForm &v = OpenNewPageToScan();
    v.ScanMenuClick();
    EXPECT_TRUE(boxes.boxes.empty());
    EXPECT_TRUE(v.isEnabled());
    ASSERT_FALSE(Shown().Empty());
    EXPECT_EQ(Shown().XDotsPerInch(), 100);
    // 30 x 40 mm at 100 dpi.
    EXPECT_NEAR(Shown().Width(), 118, 1);
    EXPECT_NEAR(Shown().Height(), 157, 1);
    const int width = Shown().Width();
    // A pixel in the middle of row 20, kept to compare with the reopened page.
    const uint32_t probe = Shown().GetPixelRgb(width / 2, 20);
    Idle();
    EXPECT_FALSE(v.UndoMenu->isEnabled());           // scanning leaves no undo copy
    EXPECT_EQ(dm->ImageFileTable.State(), dsInsert); // nothing stored yet

    v.SaveMenuClick();
    EXPECT_EQ(dm->ImageFileTable.State(), dsBrowse);
    ASSERT_EQ(Pages(), 1);
    // Destroying the viewer closes it before it is opened again.
    viewer.reset();

    // Reopened: the page comes back from the database.
    Open();
    ASSERT_FALSE(Shown().Empty());
    EXPECT_EQ(Shown().Width(), width);
    EXPECT_EQ(Shown().XDotsPerInch(), 100);
    EXPECT_EQ(Shown().GetPixelRgb(width / 2, 20), probe);
}

// ---- the main window opens the viewer

TEST_F(ViewerTest, MainWindowOpensTheViewerForPageFolders)
{
    AddPage(3);
    TMainForm main(folder.Path());
    // WireChildWindows sets main.OpenPageViewer; without it the double click would have no viewer
    // to open.
    WireChildWindows(main);
    ASSERT_TRUE(static_cast<bool>(main.OpenPageViewer));
    QObject watch;
    QString title;
    int mark = -1;
    WhenModal(&watch, [&](QWidget *w) {
        auto *v = dynamic_cast<TViewForm *>(w);
        ASSERT_NE(v, nullptr);
        title = v->windowTitle();
        // Mark 3 shows that the viewer loaded the page added above.
        mark = PageMark(*v->ImageScrollBox->Graphic());
        // Closing ends the modal run, so DocumentDBGridDblClick returns.
        v->close();
    });
    main.DocumentDBGridDblClick();
    EXPECT_EQ(title, QStringLiteral("บันทึกเอกสารของแฟ้ม - Letters"));
    EXPECT_EQ(mark, 3);
    // The viewer's idle hook must be gone once it has closed.
    EXPECT_FALSE(HasApplicationIdle());
    EXPECT_FALSE(QFile::exists(TempBmp()));
}

// An installed program keeps its archive and temporary files in the user's
// data folder, away from the TWAIN source manager beside the program: the
// viewer the main window opens still finds the scanner there.
TEST_F(ViewerTest, ViewerOpenedFromTheMainWindowFindsTheScannerBesideTheProgram)
{
    // The test folder holds no TWAIN library, so finding a scanner shows that the viewer looks
    // beside the program and not in the data folder.
    ASSERT_FALSE(QFile::exists(folder.Path() + QString::fromLatin1(TScanner::kTwainLibraryName)));
    TMainForm main(folder.Path());
    WireChildWindows(main);
    QObject watch;
    bool available = false;
    WhenModal(&watch, [&](QWidget *w) {
        auto *v = dynamic_cast<TViewForm *>(w);
        ASSERT_NE(v, nullptr);
        // Read while the viewer is still shown, before it is closed.
        available = v->Scanner->ScannerAvailable();
        v->close();
    });
    main.DocumentDBGridDblClick();
    EXPECT_TRUE(available);
}

} // namespace

// Another desk deletes the folder while a page of it is open here: File >
// Save and the navigator's Post each say so in Thai, and the page stays on
// screen in editing, to be copied before it is given up.
TEST_F(ViewerTest, SavingIntoAFolderDeletedElsewhereKeepsThePageAndSaysWhy)
{
    TViewForm &v = Open();
    v.wwDBNavigator1->BtnClick(nbInsert);
    TDibGraphic page;
    MakeMarkedPage(page, 30, 20, 7);
    v.ImageScrollBox->AssignGraphic(&page);

    // A second connection with the same path and credentials, so the delete is made outside the
    // viewer's own connection.
    TIBDatabase other;
    other.Path = dm->dbTambra.Path;
    other.UserName = dm->dbTambra.UserName;
    other.Password = dm->dbTambra.Password;
    // The page being inserted belongs to the Letters folder, so inserting it now breaks the
    // foreign key to DOCUMENT.
    other.ExecuteImmediate(QStringLiteral("DELETE FROM DOCUMENT WHERE DESCRIPT = 'Letters'"));

    // Both ways of saving are tried on the same inserted row. Each must leave the row in insert
    // state so that the next way meets the same conditions.
    const struct {
        const char *how;
        std::function<void()> save;
    } ways[] = {
        {"File > Save", [&] { v.SaveMenu->trigger(); }},
        {"navigator Post", [&] { v.wwDBNavigator1->Button(nbPost)->click(); }},
    };
    for (const auto &way : ways) {
        SCOPED_TRACE(way.how);
        boxes.boxes.clear();
        way.save();
        ASSERT_EQ(boxes.boxes.size(), 1u);
        const TMessageRequest &box = boxes.boxes[0];
        EXPECT_EQ(box.type, mtError);
        // The message begins with the Thai explanation and also carries the constraint name from
        // the database error.
        EXPECT_TRUE(box.text.startsWith(QStringLiteral("จัดเก็บหน้านี้ไม่ได้ เพราะแฟ้มเอกสารนี้ไม่มีอยู่แล้ว")))
            << box.text.toStdString();
        EXPECT_TRUE(box.text.contains(QLatin1String("FK_IMAGEFILE_DOCUMENT"))) << box.text.toStdString();
        EXPECT_EQ(dm->ImageFileTable.State(), dsInsert);
        ASSERT_FALSE(Shown().Empty());
        EXPECT_EQ(PageMark(Shown()), 7);
        // After the failure, Copy and Print stay enabled at the next idle pass, so the page can
        // still be kept some other way.
        Idle();
        EXPECT_TRUE(v.CopyMenu->isEnabled());
        EXPECT_TRUE(v.PrintMenu->isEnabled());
    }
    // Neither attempt stored a page.
    EXPECT_EQ(Pages(), 0);
    dm->ImageFileTable.Cancel();
}

// Print on a desk with no printer and none chosen: the printer selection
// comes up first instead of a failure, and the page goes where it says.
TEST_F(ViewerTest, PrintWithNoPrinterAsksForOneFirst)
{
    // Where a system printer exists, Print would have no reason to ask for one, so the test is
    // skipped.
    if (!QPrinterInfo::availablePrinters().isEmpty())
        GTEST_SKIP() << "this desk has a printer";
    AddPage(1, 300, 150);
    TPrinter printer; // as the program starts: no printer chosen
    viewer = std::make_unique<TViewForm>(folder.Path(), nullptr, QStringList{}, &printer);
    TViewForm &v = *viewer;
    const QString pdf = folder.Path() + QStringLiteral("first.pdf");
    QObject watch;
    QStringList asked;
    // Each modal window's title is recorded in order. This handler answers the setup dialog and
    // then arms the options handler before pressing OK, so that handler is ready when the options
    // form opens.
    WhenModal(&watch, [&](QWidget *w) {
        asked << w->windowTitle();
        auto *dialog = qobject_cast<QPrintDialog *>(w);
        ASSERT_NE(dialog, nullptr);
        auto *printers = dialog->findChild<QComboBox *>(QStringLiteral("printers"));
        auto *fileName = dialog->findChild<QLineEdit *>(QStringLiteral("filename"));
        ASSERT_TRUE(printers && fileName);
        printers->setCurrentIndex(printers->findText(QStringLiteral("Print to File (PDF)")));
        fileName->setText(pdf);
        // Then the print options, as for any Print.
        WhenModal(&watch, [&](QWidget *o) {
            asked << o->windowTitle();
            auto *options = dynamic_cast<TPrintOptionForm *>(o);
            ASSERT_NE(options, nullptr);
            options->OkBtn->click();
        });
        dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
    });
    v.PrintMenu->trigger();
    EXPECT_TRUE(boxes.boxes.empty());
    // Exactly two windows came up: setup first, then the options.
    ASSERT_EQ(asked.size(), 2);
    EXPECT_EQ(asked[0], QStringLiteral("Print Setup"));
    ASSERT_TRUE(QFile::exists(pdf));
    EXPECT_EQ(PdfInfoField(pdf, QStringLiteral("Pages")), QStringLiteral("1"));
    EXPECT_FALSE(DarkBoundingBox(pdf, 72).isNull());

    // Cancelling the selection prints nothing and says nothing.
    QFile::remove(pdf);
    viewer.reset();
    // A second fresh printer, so nothing chosen in the first part carries over.
    TPrinter none;
    viewer = std::make_unique<TViewForm>(folder.Path(), nullptr, QStringList{}, &none);
    WhenModal(&watch, [&](QWidget *w) {
        // Rejecting the setup must end Print without a box and without a job.
        if (auto *dialog = qobject_cast<QPrintDialog *>(w))
            dialog->reject();
    });
    viewer->PrintMenu->trigger();
    EXPECT_TRUE(boxes.boxes.empty());
    EXPECT_FALSE(none.Printing());
}
