// The page viewer window on a real embedded filing store: how pages travel
// between their rows and the view, the navigator, the enabling of commands,
// the zoom and page controls, closing and the command-line argument.
#include <cstring>

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QToolButton>

#include "formats/tiff/tiffgraphic.h"
#include "image/registry.h"
#include "platform/ui/updown.h"
#include "tests/viewer/viewertest.h"

namespace {

// The text of the plain message box the viewer shows when an inserted row is posted without an
// image. InsertThenPostWithoutImageIsRefused compares the recorded box against it.
const QString kNoPage = QStringLiteral("ไม่มีเอกสารใดให้จัดเก็บ");

// With no rows in the folder, the view is empty and no temporary file name is set. Image commands
// stay off until a row is inserted, while the commands that need no image are on from the start.
TEST_F(ViewerTest, EmptyFolderOpensEmptyWithImageCommandsOff)
{
    TViewForm &v = Open();
    EXPECT_EQ(v.windowTitle(), QStringLiteral("Image Viewer"));
    EXPECT_TRUE(Shown().Empty());
    EXPECT_TRUE(v.TempFileName.isEmpty());
    // The viewer hooks the application's idle handler while it exists; after it is destroyed at
    // the end, the hook must be gone.
    EXPECT_TRUE(HasApplicationIdle());
    // Command enabling is only checked after an idle pass, because the expectations below rely on
    // ApplicationIdle having run.
    Idle();
    for (QAction *a : {v.OpenMenu, v.SaveMenu, v.ScanMenu, v.Rotate90Menu, v.CropMenu, v.ResizeMenu, v.NegativeMenu,
                       v.RotateMenu->menuAction(), v.CopyMenu, v.PrintMenu, v.UndoMenu, v.AnimatedMenu})
        EXPECT_FALSE(a->isEnabled()) << a->objectName().toStdString();
    for (QToolButton *b : {v.OpenBtn, v.SaveBtn, v.ScanBtn, v.CopyBtn, v.PrintBtn})
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
    for (QAction *a : {v.PrintSetupMenu, v.SelectScannerMenu, v.ExitMenu, v.FullPageMenu, v.AntiAliasedMenu})
        EXPECT_TRUE(a->isEnabled()) << a->objectName().toStdString();

    // Inserting a row turns on the commands that bring in or change an image, even though nothing
    // is shown yet.
    v.wwDBNavigator1->BtnClick(nbInsert);
    Idle();
    for (QAction *a : {v.OpenMenu, v.SaveMenu, v.ScanMenu, v.Rotate90Menu, v.GammaMenu, v.BrightnessMenu->menuAction()})
        EXPECT_TRUE(a->isEnabled()) << a->objectName().toStdString();
    EXPECT_FALSE(v.CopyMenu->isEnabled()); // still nothing shown
    // The insert is cancelled so the table is back in browse state before the viewer is destroyed.
    dm->ImageFileTable.Cancel();
    viewer.reset();
    EXPECT_FALSE(HasApplicationIdle());
}

// Checks the fixed layout of a fresh viewer: panel and bar sizes, zoom limits of 5 to 999 with a
// three-character edit, and a five-character page edit whose up-down wraps. It also checks tool
// tips, navigator captions and hints, and every menu's entries in order.
TEST_F(ViewerTest, WindowControlsAndMenus)
{
    TViewForm &v = Open();
    EXPECT_EQ(v.Panel1->height(), 25);
    EXPECT_EQ(v.ZoomEdit->text(), QStringLiteral("100"));
    EXPECT_EQ(v.ZoomEdit->maxLength(), 3);
    EXPECT_EQ(v.ZoomUpDown->Min, 5);
    EXPECT_EQ(v.ZoomUpDown->Max, 999);
    EXPECT_EQ(v.PageEdit->text(), QStringLiteral("1"));
    EXPECT_EQ(v.PageEdit->maxLength(), 5);
    EXPECT_TRUE(v.PageUpDown->Wrap);
    EXPECT_EQ(v.PageUpDown->Max, 1);
    EXPECT_TRUE(v.ProgressBar->isHidden());
    EXPECT_EQ(v.ProgressBar->width(), 87);
    EXPECT_EQ(v.ByLbl->text(), QStringLiteral("x"));
    EXPECT_EQ(v.ImageScrollBox->toolTip(), QStringLiteral("เพิ่มเอกสารก่อนการ Scan ภาพ หรือก่อนเปิดไฟล์รูปภาพ"));
    EXPECT_EQ(v.ImageScrollBox->ZoomMode(), zmPercent);
    EXPECT_TRUE(v.DragMenu->isChecked());
    EXPECT_FALSE(v.SelectMenu->isChecked());
    EXPECT_FALSE(v.AntiAliasedMenu->isChecked());

    // Each tool button's expected hint, compared as Latin-1 text.
    const std::pair<QToolButton *, const char *> hints[] = {{v.OpenBtn, "Open"},   {v.SaveBtn, "Save"},
                                                            {v.PrintBtn, "Print"}, {v.ScanBtn, "Scan"},
                                                            {v.CopyBtn, "Copy"},   {v.PasteBtn, "Paste"}};
    for (const auto &[b, hint] : hints)
        EXPECT_EQ(b->toolTip(), QString::fromLatin1(hint));

    // For each navigator button kind, its expected caption and hint. Because the buttons show
    // icons only, the captions exist only as the buttons' text.
    const struct {
        TNavigateBtn kind;
        const char *caption, *hint;
    } nav[] = {
        {nbFirst, "แรก", "เอกสารแผ่นแรก"},     {nbPrior, "ก่อนหน้า", "เอกสารแผ่นก่อนหน้า"},
        {nbNext, "ถัดไป", "เอกสารแผ่นถัดไป"},    {nbLast, "ท้าย", "เอกสารแผ่นสุดท้าย"},
        {nbInsert, "เพิ่มเอกสาร", "เพิ่มเอกสาร"}, {nbEdit, "แก้ไขเอกสาร", "แก้ไขเอกสาร"},
        {nbDelete, "ลบเอกสาร", "ลบเอกสาร"},   {nbPost, "บันทึกเอกสาร", "บันทึกการเปลี่ยนแปลง"},
        {nbCancel, "ไม่บันทึก", "ไม่บันทึก"},
    };
    for (const auto &n : nav) {
        QToolButton *b = v.wwDBNavigator1->Button(n.kind);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->toolTip(), QString::fromUtf8(n.hint));
        EXPECT_EQ(b->text(), QString::fromUtf8(n.caption));
        EXPECT_EQ(b->toolButtonStyle(), Qt::ToolButtonIconOnly);
    }

    // Every menu entry with its shortcut, in order ("-" a separator).
    const std::pair<QMenu *, QStringList> menus[] = {
        {v.FileMenu,
         {"&Open ...\tCtrl+O", "&Save\tCtrl+S", "Export PDF ...", "-", "&Print ...", "P&rint Setup ...", "-", "S&can ...",
          "Se&lect Scanner ...", "Scan Se&ttings ...", "-", "E&xit"}},
        {v.EditMenu, {"&Undo\tCtrl+Z", "-", "&Copy\tCtrl+C", "Paste New Image\tCtrl+V"}},
        {v.ViewMenu,
         {"Ant&i aliased", "&Centered", "&Mouse Mode", "-", "&Actual Size", "&Full Page", "Fit &Width", "Fit &Height",
          "-", "A&nimated"}},
        {v.MouseModeMenu, {"&Drag", "&Select"}},
        {v.ImageMenu,
         {"&Rotate", "&Flip", "&Negative", "&Crop ...", "&Sharpen", "S&mooth", "&Brightness", "&Contrast",
          "E&dge Detection", "&Emboss", "&Gamma ...", "Convert to Gra&y", "F&ormat Conversion ...", "Resi&ze ...",
          "-", "Straighten", "Turn upright"}},
        {v.RotateMenu, {"&90  Degrees", "&180 Degrees", "270 Degrees", "&Arbitrary"}},
        {v.FlipMenu, {"&Horizontal", "&Vertical"}},
        {v.BrightnessMenu, {"&Increase", "&Decrease"}},
        {v.ContrastMenu, {"&Increase", "&Decrease"}},
        {v.FindMenu,
         {"Find &Next\tF3", "Find &Previous\tShift+F3", "-", "Page &Text ...\tCtrl+T"}},
    };
    // Each action is rendered as "-" for a separator, as its text alone, or as its text, a tab and
    // the shortcut's string, so each expected list reads the way the menu looks.
    for (const auto &[menu, expected] : menus) {
        QStringList got;
        for (QAction *a : menu->actions()) {
            if (a->isSeparator())
                got << QStringLiteral("-");
            else if (a->shortcut().isEmpty())
                got << a->text();
            else
                got << a->text() + QLatin1Char('\t') + a->shortcut().toString();
        }
        EXPECT_EQ(got, expected) << menu->title().toStdString();
    }
    // The top-level menu bar must hold exactly these five titles in this order.
    QStringList titles;
    for (QAction *a : v.MainMenu->actions())
        titles << a->text();
    EXPECT_EQ(titles, (QStringList{"&File", "&Edit", "&View", "&Image", "&Search"}));
    // Copy and Paste start disabled, before the first idle call.
    EXPECT_FALSE(v.CopyMenu->isEnabled());
    EXPECT_FALSE(v.PasteMenu->isEnabled());
}

// Opening on a folder with rows shows the current row's page, decoded from its stored BMP as a
// TBitmapGraphic, and writes the BMP into temp.BMP in the folder. The title carries the folder
// description set in SetUp, and the size labels follow the page: 40 by 30 for page 1, then a width
// of 50 for page 2.
TEST_F(ViewerTest, ShowsTheFirstPageAndMovesWithTheNavigator)
{
    AddPage(1);
    AddPage(2, 50, 20);
    // AddPage appends rows, which leaves the cursor on the last one; First moves it back so the
    // viewer opens on page 1.
    dm->ImageFileTable.First();
    TViewForm &v = Open();
    EXPECT_EQ(PageMark(Shown()), 1);
    EXPECT_STREQ(Shown().ClassName(), "TBitmapGraphic");
    EXPECT_EQ(v.windowTitle(), QStringLiteral("บันทึกเอกสารของแฟ้ม - Letters"));
    EXPECT_EQ(v.TempFileName, TempBmp());
    EXPECT_TRUE(QFile::exists(TempBmp()));
    EXPECT_EQ(v.XLbl->text(), QStringLiteral("40"));
    EXPECT_EQ(v.YLbl->text(), QStringLiteral("30"));
    EXPECT_TRUE(v.PageFileName.isEmpty());

    v.wwDBNavigator1->BtnClick(nbNext);
    EXPECT_EQ(PageMark(Shown()), 2);
    EXPECT_EQ(v.XLbl->text(), QStringLiteral("50"));
    Idle();
    EXPECT_TRUE(v.CopyMenu->isEnabled());
    EXPECT_TRUE(v.PrintMenu->isEnabled());
    EXPECT_FALSE(v.OpenMenu->isEnabled()); // browsing
    v.wwDBNavigator1->BtnClick(nbFirst);
    EXPECT_EQ(PageMark(Shown()), 1);

    // Destroying the viewer removes the temporary BMP it wrote.
    viewer.reset();
    EXPECT_FALSE(QFile::exists(TempBmp()));
}

// A row whose IMAGES blob holds zero bytes still opens, and the view stays empty.
TEST_F(ViewerTest, RowWithEmptyImagesShowsNothing)
{
    AddPage(1);
    // The blob is emptied through SQL rather than through the dataset. Refresh makes the open
    // table see the change.
    dm->dbTambra.ExecuteImmediate(QStringLiteral("UPDATE IMAGEFILE SET IMAGES = ''"));
    dm->ImageFileTable.Refresh();
    ASSERT_FALSE(dm->ImageFileTable.IsEmpty());
    ASSERT_EQ(dm->ImageFileTableIMAGES->BlobSize(), 0);
    Open();
    EXPECT_TRUE(Shown().Empty());
}

// Posting an inserted row without an image throws EDatabaseError and shows exactly one plain box.
// After Cancel the folder still holds its single row.
TEST_F(ViewerTest, InsertThenPostWithoutImageIsRefused)
{
    AddPage(3);
    TViewForm &v = Open();
    ASSERT_FALSE(Shown().Empty());
    v.wwDBNavigator1->BtnClick(nbInsert);
    EXPECT_TRUE(Shown().Empty());
    EXPECT_EQ(dm->ImageFileTable.State(), dsInsert);
    EXPECT_THROW(v.wwDBNavigator1->BtnClick(nbPost), EDatabaseError); // IMAGES is required
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].type, mtPlain);
    EXPECT_EQ(boxes.boxes[0].text, kNoPage);
    dm->ImageFileTable.Cancel();
    EXPECT_EQ(Pages(), 1);
}

// A BMP opened from disk during an insert is shown with its mark and its 300 dpi. After posting,
// the row holds BMP bytes, and the page shown is decoded from those bytes.
TEST_F(ViewerTest, StoredPageIsShownFromTheStoredBmpData)
{
    const QString file = WriteBmpFile("scan.bmp", 5, 64, 48);
    TViewForm &v = Open();
    v.wwDBNavigator1->BtnClick(nbInsert);
    v.OpenImageFile(file);
    EXPECT_EQ(PageMark(Shown()), 5);
    EXPECT_TRUE(Shown().XDotsPerInch() == 300);
    v.wwDBNavigator1->BtnClick(nbPost);
    EXPECT_EQ(dm->ImageFileTable.State(), dsBrowse);
    ASSERT_EQ(Pages(), 1);

    // The row holds a BMP file, and what is shown was read back from it; once
    // the viewer is idle, the temporary file holds it too.
    const QByteArray stored = dm->ImageFileTableIMAGES->AsBytes();
    // "BM" is the BMP file signature, so the row holds a whole BMP file.
    ASSERT_TRUE(stored.startsWith("BM"));
    // The temporary file is only compared after the idle pass.
    Idle();
    QFile temp(TempBmp());
    ASSERT_TRUE(temp.open(QIODevice::ReadOnly));
    EXPECT_EQ(temp.readAll(), stored);
    EXPECT_STREQ(Shown().ClassName(), "TBitmapGraphic");
    EXPECT_EQ(PageMark(Shown()), 5);
    EXPECT_EQ(Shown().Width(), 64);

    // Editing: a new image written into IMAGES is shown again at once.
    v.wwDBNavigator1->BtnClick(nbEdit);
    // StorePageImage writes the scroll box's graphic into IMAGES, and the view is reloaded from
    // that field, which is why the class is TBitmapGraphic again.
    TDibGraphic other;
    MakeMarkedPage(other, 20, 10, 7);
    v.ImageScrollBox->AssignGraphic(&other);
    v.StorePageImage();
    EXPECT_EQ(PageMark(Shown()), 7);
    EXPECT_STREQ(Shown().ClassName(), "TBitmapGraphic");
    // Cancelling the edit brings back the row's stored page, mark 5.
    v.wwDBNavigator1->BtnClick(nbCancel);
    EXPECT_EQ(PageMark(Shown()), 5);
}

// When the page cannot be written as a BMP because no format class is registered, posting leaves
// the table in browse state, shows no box and adds no row.
TEST_F(ViewerTest, FailedStoreCancelsSilently)
{
    AddPage(1);
    TViewForm &v = Open();
    v.wwDBNavigator1->BtnClick(nbEdit);
    UnregisterFormats(); // no class for "BMP": storing fails
    TDibGraphic other;
    MakeMarkedPage(other, 20, 10, 7);
    v.ImageScrollBox->AssignGraphic(&other);
    v.wwDBNavigator1->BtnClick(nbPost);
    EXPECT_EQ(dm->ImageFileTable.State(), dsBrowse);
    EXPECT_TRUE(boxes.boxes.empty());
    // The start-up formats are registered again so the remaining steps run with the usual
    // registry.
    RegisterStartupFormats();
    EXPECT_EQ(Pages(), 1);
}

// Delete needs two confirmations: the viewer's own Yes/No box, then the navigator's "Delete
// record?" question. A row goes only when both are accepted. Each case queues the answers the
// recorder gives, in order.
TEST_F(ViewerTest, DeleteAsksTwice)
{
    AddPage(1);
    AddPage(2);
    dm->ImageFileTable.First();
    TViewForm &v = Open();
    struct {
        std::deque<TModalResult> answers;
        // The number of boxes the case should record.
        size_t questions;
        int pagesAfter;
    } const cases[] = {
        {{mrNo}, 1, 2},            // the viewer's question stops it
        {{mrYes, mrCancel}, 2, 2}, // the navigator's own question stops it
        {{mrYes, mrOk}, 2, 1},
    };
    // The cases run in order on one viewer, so only the third one deletes. It removes page 1 and
    // leaves page 2 current, as the last check expects.
    for (const auto &c : cases) {
        boxes.boxes.clear();
        boxes.answers = c.answers;
        v.wwDBNavigator1->BtnClick(nbDelete);
        // The viewer's question is always the first box recorded.
        ASSERT_EQ(boxes.boxes.size(), c.questions);
        EXPECT_EQ(boxes.boxes[0].text, QStringLiteral("ตอบ Yes ถ้าต้องการลบ"));
        EXPECT_EQ(boxes.boxes[0].type, mtConfirmation);
        EXPECT_EQ(boxes.boxes[0].buttons, (std::vector<TModalResult>{mrYes, mrNo}));
        if (c.questions == 2) {
            EXPECT_EQ(boxes.boxes[1].text, QStringLiteral("Delete record?"));
        }
        EXPECT_EQ(Pages(), c.pagesAfter);
    }
    EXPECT_EQ(PageMark(Shown()), 2); // the next row is shown
}

// Closing asks a question only while the row is being edited. Answering No keeps the row in edit
// state and the window open; Yes closes the window and leaves the table in browse state.
TEST_F(ViewerTest, CloseQuestionWhileEditing)
{
    AddPage(1);
    TViewForm &v = Open();
    // In browse state the close query passes without showing any box.
    EXPECT_TRUE(v.FormCloseQuery());
    EXPECT_TRUE(boxes.boxes.empty());

    v.wwDBNavigator1->BtnClick(nbEdit);
    boxes.answers = {mrNo};
    EXPECT_FALSE(v.FormCloseQuery());
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, QStringLiteral("ข้อมูลยังไม่ได้บันทึก\rตอบ Yes ถ้าต้องจบการทำงาน"));
    EXPECT_EQ(dm->ImageFileTable.State(), dsEdit);

    // The shown window asks on close and stays up on No.
    v.show();
    boxes.answers = {mrNo};
    // close() goes through the close query, so the queued No keeps the window visible.
    v.close();
    EXPECT_TRUE(v.isVisible());
    boxes.answers = {mrYes};
    v.close();
    EXPECT_FALSE(v.isVisible());
    EXPECT_EQ(dm->ImageFileTable.State(), dsBrowse);
    // Three boxes in all: one from the direct FormCloseQuery call and one from each close().
    EXPECT_EQ(boxes.boxes.size(), 3u);
}

// A number typed into the zoom edit becomes the percentage as typed, even below the up-down
// minimum of 5, so "3" gives 3. Text that is not a number, including empty text, gives 100.
TEST_F(ViewerTest, ZoomEditRules)
{
    AddPage(1, 400, 300);
    TViewForm &v = Open();
    struct {
        const char *text;
        float zoom;
    } const cases[] = {{"50", 50}, {"abc", 100}, {"3", 3}, {"", 100}, {"250", 250}};
    for (const auto &c : cases) {
        v.ZoomEdit->setText(QString::fromLatin1(c.text));
        EXPECT_FLOAT_EQ(v.ImageScrollBox->ZoomPercent(), c.zoom) << c.text;
    }
    // Fit modes write the zoom into the edit without feeding it back.
    v.resize(800, 600);
    v.FullPageMenuClick();
    EXPECT_EQ(v.ImageScrollBox->ZoomMode(), zmFullPage);
    // The edit shows the fitted zoom rounded to a whole percent, and writing that text does not
    // switch the box back to percent mode, as the following check confirms.
    EXPECT_EQ(v.ZoomEdit->text().toInt(), int(std::nearbyint(v.ImageScrollBox->Zoom())));
    EXPECT_EQ(v.ImageScrollBox->ZoomMode(), zmFullPage);
    // A newly opened page comes up at the edit's percentage.
    v.ZoomEdit->setText(QStringLiteral("40"));
    v.FitWidthMenuClick();
    const QString shownZoom = v.ZoomEdit->text();
    v.OpenImageFile(WriteBmpFile("x.bmp", 2, 400, 300));
    EXPECT_EQ(v.ImageScrollBox->ZoomMode(), zmPercent);
    EXPECT_FLOAT_EQ(v.ImageScrollBox->Zoom(), shownZoom.toFloat());
}

// One pass of a multi-image test: the answer given to the load-all question and the image count
// expected in the scroll box afterwards, 3 when every page is loaded and 0 when pages are read one
// at a time.
struct MultiCase {
    TModalResult answer;
    int imagesInMemory;
};

TEST_F(ViewerTest, MultiImageFileWithYesAndNo)
{
    // A real three-page TIFF; its pages are 13, 40 and 24 pixels wide.
    const QString file = folder.Path() + QStringLiteral("three.tif");
    ASSERT_TRUE(QFile::copy(QStringLiteral(BORVANE_TEST_DATA "/tiff/three_pages.tif"), file));
    // Identifies the shown page by its width, since the three pages of this file differ in width;
    // any other width gives 0.
    auto pageShown = [this] {
        switch (Shown().Width()) {
        case 13: return 1;
        case 40: return 2;
        case 24: return 3;
        default: return 0;
        }
    };
    // Each pass opens a fresh viewer and resets it at the end, so the question is asked again on
    // the second pass.
    for (const MultiCase c : {MultiCase{mrYes, 3}, MultiCase{mrNo, 0}}) {
        SCOPED_TRACE(c.answer == mrYes ? "Yes" : "No");
        TViewForm &v = Open();
        boxes.boxes.clear();
        boxes.answers = {c.answer};
        v.OpenImageFile(file);
        ASSERT_EQ(boxes.boxes.size(), 1u);
        EXPECT_EQ(boxes.boxes[0].text,
                  QStringLiteral("The file contains 3 images.\rNote that for animations, all "
                                 "images\rmust be loaded in memory.\rLoad all images in memory?\r"));
        EXPECT_EQ(boxes.boxes[0].buttons, (std::vector<TModalResult>{mrYes, mrNo}));
        // With Yes, all three pages are held in memory. With No, the count stays 0 and pages are
        // read from PageFileName when they are wanted.
        EXPECT_EQ(v.ImageScrollBox->ImageCount(), c.imagesInMemory);
        EXPECT_EQ(v.PageFileName, file);
        EXPECT_EQ(v.PageUpDown->Min, 1);
        EXPECT_EQ(v.PageUpDown->Max, 3);
        EXPECT_EQ(v.PageEdit->text(), QStringLiteral("1"));
        EXPECT_EQ(pageShown(), 1);
        Idle();
        // The animation command is offered only when every image is in memory.
        EXPECT_EQ(v.AnimatedMenu->isEnabled(), c.answer == mrYes);

        v.PageEdit->setText(QStringLiteral("2"));
        EXPECT_EQ(pageShown(), 2);
        EXPECT_EQ(v.ImageScrollBox->ImageCount(), c.imagesInMemory);
        v.PageEdit->setText(QStringLiteral("1,2")); // 12: beyond the range, ignored
        EXPECT_EQ(pageShown(), 2);
        // A trailing space is accepted, so "3 " shows page 3.
        v.PageEdit->setText(QStringLiteral("3 "));
        EXPECT_EQ(pageShown(), 3);
        v.PageEdit->setText(QStringLiteral("two"));
        // Calling PageEditChange directly on text that is not a number throws, and the page shown
        // stays as it was.
        EXPECT_THROW(v.PageEditChange(), Exception);
        EXPECT_EQ(pageShown(), 3);
        viewer.reset();
    }
}

// A DCX of 1-bit PCX pages (40 x 30) whose top rows carry the marks.
static QString WriteDcx(const QString &path, const std::vector<int> &marks)
{
    // Writes a 16-bit value low byte first at a fixed offset, overwriting header bytes.
    auto put16 = [](QByteArray &b, int at, int v) {
        b[at] = char(v & 0xFF);
        b[at + 1] = char(v >> 8);
    };
    // Appends a 32-bit value low byte first.
    auto put32 = [](QByteArray &b, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b.append(char(v >> (8 * i)));
    };
    std::vector<QByteArray> pages;
    for (int mark : marks) {
        // A zeroed 128-byte PCX header. Byte 0 is the PCX manufacturer byte (10), then version 5,
        // run-length encoding and 1 bit per pixel.
        QByteArray pcx(128, '\0');
        pcx[0] = 10;
        pcx[1] = 5;
        pcx[2] = 1;
        pcx[3] = 1;
        // The inclusive maximum X of 39 and maximum Y of 29 make the page 40 by 30. Offsets 12 and
        // 14 hold a resolution of 200 by 200, which the DCX test reads back as XDotsPerInch.
        put16(pcx, 8, 39);
        put16(pcx, 10, 29);
        put16(pcx, 12, 200);
        put16(pcx, 14, 200);
        // One colour plane with 6 bytes per line: 40 pixels need 5 bytes, and the line is padded
        // to the even length PCX requires.
        pcx[65] = 1;
        put16(pcx, 66, 6);
        for (int y = 0; y < 30; ++y)
            for (int byte = 0; byte < 6; ++byte) {
                int bits = 0;
                // Only row 0 carries the mark: its first `mark` pixels are set, most significant
                // bit first. For mark 5, byte 0 becomes 0xF8 and the other bytes stay 0.
                for (int k = 0; k < 8; ++k)
                    if (y == 0 && 8 * byte + k < mark)
                        bits |= 0x80 >> k;
                pcx.append(char(0xC1)); // a run of one, so any value may follow
                pcx.append(char(bits));
            }
        pages.push_back(pcx);
    }
    // The DCX header is its magic number, one offset per page, then a zero that ends the list.
    QByteArray dcx;
    put32(dcx, 987654321);
    // The first page starts after the 4-byte magic and one 4-byte entry per page plus the
    // terminating zero: for three pages, 4 + 16 = 20.
    uint32_t offset = uint32_t(4 + 4 * (pages.size() + 1));
    for (const QByteArray &p : pages) {
        put32(dcx, offset);
        offset += uint32_t(p.size());
    }
    put32(dcx, 0);
    for (const QByteArray &p : pages)
        dcx.append(p);
    QFile f(path);
    // A failed or short write records a test failure, but the path is still returned.
    if (!f.open(QIODevice::WriteOnly) || f.write(dcx) != dcx.size())
        ADD_FAILURE() << "cannot write " << path.toStdString();
    return path;
}

// A DCX of three pages with marks 5, 2 and 7 goes through the same question and page controls. The
// page shown follows the page edit, and the 200 dpi from the PCX header comes through.
TEST_F(ViewerTest, DcxPagesThroughTheMultiImageQuestionAndPageControls)
{
    const QString file = WriteDcx(folder.Path() + QStringLiteral("fax.dcx"), {5, 2, 7});
    for (const MultiCase c : {MultiCase{mrYes, 3}, MultiCase{mrNo, 0}}) {
        SCOPED_TRACE(c.answer == mrYes ? "Yes" : "No");
        TViewForm &v = Open();
        boxes.boxes.clear();
        boxes.answers = {c.answer};
        v.OpenImageFile(file);
        ASSERT_EQ(boxes.boxes.size(), 1u);
        EXPECT_TRUE(boxes.boxes[0].text.startsWith(QStringLiteral("The file contains 3 images.\r")));
        EXPECT_EQ(v.ImageScrollBox->ImageCount(), c.imagesInMemory);
        EXPECT_EQ(v.PageUpDown->Max, 3);
        EXPECT_EQ(PageMark(Shown()), 5);
        EXPECT_EQ(Shown().XDotsPerInch(), 200);
        v.PageEdit->setText(QStringLiteral("3"));
        EXPECT_EQ(PageMark(Shown()), 7);
        v.PageEdit->setText(QStringLiteral("2"));
        EXPECT_EQ(PageMark(Shown()), 2);
        viewer.reset();
    }
}

// A real three-page fax TIFF: Yes holds every page in memory, No reads page 1
// and each later page from the file. Either way the page shown is stored as
// the BMP data of the page the TIFF reader decodes.
TEST_F(ViewerTest, ThreePageTiffWithYesAndNoStoresTheDecodedPages)
{
    const QString file = folder.Path() + QStringLiteral("three.tif");
    ASSERT_TRUE(QFile::copy(QStringLiteral(BORVANE_TEST_DATA "/tiff/three_pages.tif"), file));
    // The Open dialog offers the start-up formats, TIFF first.
    const QString filter = GraphicFilter();
    EXPECT_TRUE(filter.contains(QStringLiteral(";;TIFF file (*.tif);;TIFF file (*.tiff);;JPEG (*.jpg);;JPEG (*.jpeg)")))
        << filter.toStdString();
    EXPECT_TRUE(filter.contains(QStringLiteral("Portable Network Graphic (*.png)")));
    // Counts the rows posted so far, since each pass adds one more row to the same folder.
    int rows = 0;
    for (const MultiCase c : {MultiCase{mrYes, 3}, MultiCase{mrNo, 0}}) {
        SCOPED_TRACE(c.answer == mrYes ? "Yes" : "No");
        TViewForm &v = Open();
        boxes.boxes.clear();
        boxes.answers = {c.answer};
        v.wwDBNavigator1->BtnClick(nbInsert);
        v.OpenImageFile(file);
        ASSERT_EQ(boxes.boxes.size(), 1u);
        EXPECT_TRUE(boxes.boxes[0].text.startsWith(QStringLiteral("The file contains 3 images.")));
        EXPECT_EQ(v.ImageScrollBox->ImageCount(), c.imagesInMemory);
        EXPECT_EQ(v.PageUpDown->Max, 3);
        EXPECT_EQ(Shown().Width(), 13);

        // For pages 2 and 3, the shown pixels are compared byte for byte with the page an
        // independent TTiffGraphic reads from the file, so both the Yes and the No loading path
        // must match the TIFF reader.
        for (int pageNo : {2, 3}) {
            v.PageEdit->setText(QString::number(pageNo));
            TTiffGraphic page;
            TFileStream in(file, TFileStream::fmOpenRead);
            page.LoadImageFromStream(in, pageNo);
            ASSERT_EQ(Shown().Width(), page.Width());
            ASSERT_EQ(Shown().ImageSize(), page.ImageSize());
            EXPECT_EQ(0, std::memcmp(Shown().Bits(), page.Bits(), page.ImageSize()));
        }
        // Page 3 is the page shown when the row is posted, so the expected row bytes are the BMP
        // written from page 3 as decoded.
        TTiffGraphic last;
        TFileStream in(file, TFileStream::fmOpenRead);
        last.LoadImageFromStream(in, 3);
        TMemoryStream expected;
        WriteBmp(last, expected);

        v.wwDBNavigator1->BtnClick(nbPost);
        ASSERT_EQ(Pages(), ++rows);
        EXPECT_EQ(dm->ImageFileTableIMAGES->AsBytes(),
                  QByteArray(reinterpret_cast<const char *>(expected.Memory()), int(expected.Size())));
        EXPECT_EQ(Shown().Width(), 24); // read back from the stored BMP data
        viewer.reset();
    }
}

// With no PageFileName (the page came from the database), the page edit's handler ignores any
// text, even text that is not a number, and does not throw.
TEST_F(ViewerTest, PageControlsIgnoreSingleImageFiles)
{
    AddPage(4);
    TViewForm &v = Open();
    EXPECT_TRUE(v.PageFileName.isEmpty());
    v.PageEdit->setText(QStringLiteral("oops"));
    EXPECT_NO_THROW(v.PageEditChange());
    EXPECT_EQ(PageMark(Shown()), 4);
}

// A file given after the program name is shown in place of the current row's page, in every viewer
// opened and not only the first. A file whose extension has no registered format, or no argument
// at all, leaves the row's page (mark 1) shown.
TEST_F(ViewerTest, CommandLineArgumentReplacesTheFirstPage)
{
    AddPage(1);
    const QString file = WriteBmpFile("arg.bmp", 6);
    for (int time = 0; time < 2; ++time) { // every viewer opened shows it
        Open({QStringLiteral("borvane"), file});
        EXPECT_EQ(PageMark(Shown()), 6);
        viewer.reset();
    }
    QFile::copy(file, folder.Path() + QStringLiteral("arg.xyz"));
    Open({QStringLiteral("borvane"), folder.Path() + QStringLiteral("arg.xyz")});
    EXPECT_EQ(PageMark(Shown()), 1);
    viewer.reset();
    Open({QStringLiteral("borvane")});
    EXPECT_EQ(PageMark(Shown()), 1);
}

// After the formats are unregistered, each viewer opened registers BMP, ICO, WMF and EMF. Opening
// twice must leave each one findable and listed exactly once in the Open filter.
TEST_F(ViewerTest, RegistersItsFormatsOnce)
{
    UnregisterFormats();
    for (int time = 0; time < 2; ++time) {
        Open();
        viewer.reset();
    }
    for (const char *name : {"a.bmp", "a.ico", "a.wmf", "a.emf"})
        EXPECT_NE(GraphicClassForFile(QString::fromLatin1(name)), nullptr) << name;
    const QString filter = GraphicFilter();
    for (const char *entry :
         {"Bitmap file (*.bmp)", "Windows icon (*.ico)", "Windows meta file (*.wmf)", "Enhanced meta file (*.emf)"})
        EXPECT_EQ(filter.count(QString::fromLatin1(entry)), 1) << entry;
}

// TransformProgress shows the bar when progress starts at 0, sets it to each percentage, and hides
// it again at 100.
TEST_F(ViewerTest, ProgressBarFollowsTransforms)
{
    TViewForm &v = Open();
    v.TransformProgress(nullptr, 0);
    EXPECT_FALSE(v.ProgressBar->isHidden());
    v.TransformProgress(nullptr, 40);
    EXPECT_EQ(v.ProgressBar->value(), 40);
    v.TransformProgress(nullptr, 100);
    EXPECT_TRUE(v.ProgressBar->isHidden());
}

} // namespace
