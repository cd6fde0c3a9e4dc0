// The attached-files window on a real embedded database, and the help and
// about windows.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include "app/aboutbox.h"
#include "app/childwindows.h"
#include "app/howtoform.h"
#include "app/mainform.h"
#include "app/otherfileform.h"
#include "platform/ui/dbnavigator.h"
#include "store/dmcenter.h"
#include "tests/support/mainwindowtest.h"
#include "tests/ui/uitest.h"

namespace {

// The warning shown when the current row holds no stored file, compared with the text of the
// recorded message box.
const QString kNoFile = QStringLiteral("ไม่พบข้อมูลที่จัดเก็บ กรุณาโหลดไฟล์มาเก็บใหม่");

class AttachedFiles : public MainWindowTest {
protected:
    void SetUp() override
    {
        // The base fixture's set-up runs first, as every step below works on the database it
        // prepares.
        MainWindowTest::SetUp();
        AddCabinet(QStringLiteral("ตู้"));
        docno = AddFolder(QStringLiteral("แฟ้มไฟล์"));
        // Each path handed to the desktop is recorded with the bytes it held right then, since
        // every open writes the same temporary name and a later open overwrites it.
        SetShellOpenHandler([this](const QString &path) {
            opened << path;
            openedBytes << ReadAll(path);
        });
        // The table is filtered to this folder and opened before the window is built, so the
        // window starts on its rows.
        dm->OtherFileTable.SetParam(QStringLiteral("DOCNO"), docno);
        dm->OtherFileTable.Open();
        // The window is given the program folder; the temporary copies it opens are written there.
        window = std::make_unique<TOtherFileForm>(folder.Path());
    }
    void TearDown() override
    {
        // The recording opener is removed and the window destroyed before the table is closed and
        // the base fixture tears down.
        SetShellOpenHandler(nullptr);
        window.reset();
        dm->OtherFileTable.Close();
        MainWindowTest::TearDown();
    }
    // Inserts and posts a document row and returns the DOCNO it was given.
    qlonglong AddFolder(const QString &name)
    {
        dm->DocumentTable.Insert();
        dm->DocumentTableDESCRIPT->SetAsString(name);
        dm->DocumentTableISPASSWD->SetAsString(QStringLiteral("Y"));
        dm->DocumentTable.Post();
        return dm->DocumentTableDOCNO->AsInteger();
    }
    // A missing or unreadable file reads as an empty array instead of failing, so callers can
    // compare files that may not exist.
    static QByteArray ReadAll(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // A file at folder + relative path (folders made as needed).
    QString MakeFile(const QString &relative, const QByteArray &bytes)
    {
        // folder.Path() ends in a separator, so the relative path is appended as it is.
        QString path = folder.Path() + relative;
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        // EXPECT rather than ASSERT, as ASSERT cannot be used in a function that returns a value.
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    // The file dialog is replaced by one that answers with the given path, then Load is pressed;
    // an empty path acts as a cancelled dialog.
    void Load(const QString &path)
    {
        window->OpenFileDlg = [path] { return path; };
        window->OtherFileNavigatorLoadClick();
    }

    // Message boxes shown during a test land in boxes.boxes; the answers they get are set in
    // boxes.answers.
    BoxRecorder boxes;
    std::unique_ptr<TOtherFileForm> window;
    qlonglong docno = 0;
    QStringList opened;
    QList<QByteArray> openedBytes;
};

} // namespace

TEST_F(AttachedFiles, ShowsItsCaptionColumnsAndButtons)
{
    EXPECT_EQ(window->windowTitle(), QStringLiteral("รายการไฟล์ในแฟ้ม"));
    EXPECT_EQ(window->OpenFileDlgFilter,
              QStringLiteral("PDF (*.pdf);;Excel (*.xls);;Word (*.doc);;Power Point (*.ppt);;All File (*)"));
    const std::pair<const char *, const char *> buttons[] = {
        {"OtherFileNavigatorInsert", "เพิ่ม"},    {"OtherFileNavigatorEdit", "แก้ไข"},
        {"OtherFileNavigatorDelete", "ลบ"},     {"OtherFileNavigatorPost", "บันทึก"},
        {"OtherFileNavigatorCancel", "ไม่บันทึก"}, {"OtherFileNavigatorLoad", "โหลดไฟล์"},
        {"OtherFileNavigatorOpen", "เปิดอ่าน"}};
    for (const auto &[name, caption] : buttons) {
        auto *b = window->findChild<QToolButton *>(QString::fromLatin1(name));
        ASSERT_NE(b, nullptr) << name;
        EXPECT_EQ(b->text(), QString::fromUtf8(caption)) << name;
    }
    EXPECT_EQ(window->OtherFileNavigator->height(), 36);
}

// The type is the three characters after the first dot anywhere in the full path, upper-cased:
// "my.files/report.pdf" gives "FIL" and "scan.jpeg" gives "JPE".
TEST_F(AttachedFiles, LoadTakesTheTypeFromTheFirstDotOfTheWholePath)
{
    const struct {
        const char *file;
        const char *type;
    } cases[] = {
        {"work/report.pdf", "PDF"},
        {"work/scan.jpeg", "JPE"},
        {"my.files/report.pdf", "FIL"}, // the first dot is in the folder's name
        {"work/nodot", "XXX"},          // no dot anywhere: the type stays
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        // The length 18 is given so the zero byte after "%PDF-1.4" is kept, showing the data is
        // stored whole and not cut at the first zero.
        const QByteArray bytes = QByteArray("%PDF-1.4\0bytes of ", 18) + c.file;
        const QString path = MakeFile(QString::fromLatin1(c.file), bytes);
        // The expected types hold only if every dot comes from the relative part, so the temporary
        // folder's path must have none.
        ASSERT_EQ(path.count(QLatin1Char('.')), QString::fromLatin1(c.file).count(QLatin1Char('.')))
            << "the temporary folder's own name must hold no dot";
        window->OtherFileNavigator->BtnClick(nbInsert);
        Load(path);
        EXPECT_EQ(dm->OtherFileTable.State(), dsInsert); // nothing is posted by loading
        EXPECT_EQ(dm->OtherFileTableFILETYPE->AsString(), QString::fromLatin1(c.type));
        EXPECT_EQ(dm->OtherFileTableFILEDATA->AsBytes(), bytes);
        dm->OtherFileTable.Post();
        // Posting fills DOCNO from the table's parameter and FILENAME with a default description.
        EXPECT_EQ(dm->OtherFileTableDOCNO->AsInteger(), docno);
        EXPECT_EQ(dm->OtherFileTableFILENAME->AsString(), QStringLiteral("ใส่รายละเอียดของไฟล์ที่เก็บ"));
    }
    // One posted row per case.
    EXPECT_EQ(CountRows(dm->dbTambra, QStringLiteral("SELECT COUNT(*) FROM OTHERFILE WHERE DOCNO = %1").arg(docno)), 4);
}

TEST_F(AttachedFiles, LoadOnAnEmptyListStartsARowAndCancelChangesNothing)
{
    // On an empty list a cancelled dialog starts nothing; a chosen file starts a row by itself,
    // with no Insert pressed first.
    window->OpenFileDlg = [] { return QString(); };
    window->OtherFileNavigatorLoadClick();
    EXPECT_EQ(dm->OtherFileTable.State(), dsBrowse);
    EXPECT_TRUE(dm->OtherFileTable.IsEmpty());

    Load(MakeFile(QStringLiteral("work/a.doc"), "doc"));
    EXPECT_EQ(dm->OtherFileTable.State(), dsInsert);
    EXPECT_EQ(dm->OtherFileTableFILETYPE->AsString(), QStringLiteral("DOC"));

    // A file that cannot be read raises, and the row keeps what it had.
    EXPECT_THROW(Load(folder.Path() + QStringLiteral("work/missing.xls")), std::exception);
    // The failed load threw before changing the row, so the type from the previous load is still
    // there.
    EXPECT_EQ(dm->OtherFileTableFILETYPE->AsString(), QStringLiteral("DOC"));
}

TEST_F(AttachedFiles, OpenWritesTempFileBesideTheProgramAndHandsItToTheDesktop)
{
    // With no row, Open neither hands anything to the desktop nor shows a box.
    window->OtherFileNavigatorOpenClick(); // empty list: nothing at all
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_TRUE(boxes.boxes.empty());

    const QByteArray first = "first pdf", second = "second pdf";
    // Both files are loaded from the same path and each is opened right after it is posted.
    for (const QByteArray &bytes : {first, second}) {
        dm->OtherFileTable.Insert();
        Load(MakeFile(QStringLiteral("work/report.pdf"), bytes));
        dm->OtherFileTable.Post();
        window->OtherFileNavigatorOpenClick();
    }
    // The same temporary name is used again, holding each file in turn.
    EXPECT_EQ(opened,
              (QStringList{folder.Path() + QStringLiteral("temp.PDF"), folder.Path() + QStringLiteral("temp.PDF")}));
    EXPECT_EQ(openedBytes, (QList<QByteArray>{first, second}));

    // A row without a file answers with the warning and opens nothing.
    dm->OtherFileTable.Insert();
    // A row posted without loading a file has no data to open.
    dm->OtherFileTable.Post();
    window->OtherFileNavigatorOpenClick();
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, kNoFile);
    EXPECT_EQ(boxes.boxes[0].type, mtWarning);
    EXPECT_EQ(boxes.boxes[0].buttons, std::vector<TModalResult>{mrOk});
    // Still two: the row without a file opened nothing.
    EXPECT_EQ(opened.size(), 2);
}

TEST_F(AttachedFiles, LoadDialogShowsEveryColumnOfTheList)
{
    // Built again without replacing OpenFileDlg, so the real QFileDialog comes up; the modal
    // handler inspects it and rejects it.
    window.reset();
    window = std::make_unique<TOtherFileForm>(folder.Path()); // with its own file dialog
    MakeFile(QStringLiteral("work/report.pdf"), "pdf");
    QObject watch;
    bool seen = false;
    WhenModal(&watch, [&](QWidget *w) {
        auto *dialog = qobject_cast<QFileDialog *>(w);
        ASSERT_NE(dialog, nullptr);
        seen = true;
        ExpectEveryFileColumnShown(dialog, folder.Path() + QStringLiteral("work"), QStringLiteral("report.pdf"));
        EXPECT_EQ(dialog->nameFilters().join(QStringLiteral(";;")), TOtherFileForm::OpenFileDlgFilter);
        dialog->reject();
    });
    window->OtherFileNavigatorLoadClick();
    EXPECT_TRUE(seen);
    // Rejecting the dialog leaves the table browsing, with no row started.
    EXPECT_EQ(dm->OtherFileTable.State(), dsBrowse); // cancelled: nothing started
}

TEST_F(AttachedFiles, OpeningWarnsWhenTheDesktopHasNoProgramForTheType)
{
    SetShellOpenHandler(nullptr); // the desktop's own opener, xdg-open
    dm->OtherFileTable.Insert();
    Load(MakeFile(QStringLiteral("work/report.pdf"), "stored pdf"));
    dm->OtherFileTable.Post();
    const qlonglong item = dm->OtherFileTableITEMNO->AsInteger();

    // xdg-open answers 0 when a program took the file, 3 when it found none for
    // the type, 4 when starting it failed; without xdg-open nothing can open it.
    QTemporaryDir bin;
    // Each fake xdg-open is a shell script that writes its first argument to this file and exits
    // with the case's status.
    const QString handed = bin.filePath(QStringLiteral("handed"));
    const QByteArray path = qgetenv("PATH");
    const struct {
        const char *name;
        int status; // -1: no xdg-open at all
        bool warned;
    } cases[] = {{"opened", 0, false}, {"no program", 3, true}, {"failed", 4, true}, {"no opener", -1, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The last round's script and output are removed so neither can satisfy this round's
        // checks; in the -1 case no script is written and PATH holds no xdg-open.
        QFile::remove(bin.filePath(QStringLiteral("xdg-open")));
        QFile::remove(handed);
        if (c.status >= 0) {
            QFile opener(bin.filePath(QStringLiteral("xdg-open")));
            ASSERT_TRUE(opener.open(QIODevice::WriteOnly));
            opener.write(
                QStringLiteral("#!/bin/sh\nprintf '%s' \"$1\" > '%1'\nexit %2\n").arg(handed).arg(c.status).toUtf8());
            opener.close();
            opener.setPermissions(opener.permissions() | QFileDevice::ExeOwner);
        }
        // PATH is cut down to the fake opener's folder for the click only and restored as soon as
        // it returns.
        qputenv("PATH", QFile::encodeName(bin.path()));
        boxes.boxes.clear();
        window->OtherFileNavigatorOpenClick();
        qputenv("PATH", path);
        // The opener's answer comes back while the window goes on.
        EXPECT_TRUE(QTest::qWaitFor([&] { return window->findChildren<QProcess *>().isEmpty(); }, 10000));
        if (c.status >= 0) {
            EXPECT_EQ(ReadAll(handed), QFile::encodeName(folder.Path() + QStringLiteral("temp.PDF")));
        }
        if (c.warned) {
            ASSERT_EQ(boxes.boxes.size(), 1u);
            EXPECT_EQ(boxes.boxes[0].type, mtWarning);
            EXPECT_EQ(boxes.boxes[0].text, QStringLiteral("ไม่พบโปรแกรมสำหรับเปิดไฟล์ประเภท PDF"));
            EXPECT_EQ(boxes.boxes[0].buttons, std::vector<TModalResult>{mrOk});
        } else {
            EXPECT_TRUE(boxes.boxes.empty());
        }
        // The stored file is as it was.
        EXPECT_EQ(dm->OtherFileTable.State(), dsBrowse);
        // Opening, with or without a warning, leaves the stored bytes in the temporary copy and
        // the row in browse state.
        EXPECT_EQ(ReadAll(folder.Path() + QStringLiteral("temp.PDF")), QByteArray("stored pdf"));
    }
    EXPECT_EQ(CountRows(dm->dbTambra, QStringLiteral("SELECT COUNT(*) FROM OTHERFILE WHERE ITEMNO = %1 AND "
                                                     "FILETYPE = 'PDF' AND FILEDATA IS NOT NULL")
                                          .arg(item)),
              1);
    // Refresh re-reads the row from the database, so the bytes compared are the stored ones.
    dm->OtherFileTable.Refresh();
    EXPECT_EQ(dm->OtherFileTableFILEDATA->AsBytes(), QByteArray("stored pdf"));
}

// A type taken from the first dot can hold '/' or start with '.'; TempFileName turns '/' into '_',
// e.g. "/p/" and "B/C" give "/p/temp.B_C".
TEST_F(AttachedFiles, TheTemporaryFileNeverLeavesTheProgramsFolder)
{
    // "a.b/c" stores the type "B/C", "d./e" stores "/E" and "..q/r" stores
    // ".Q/": each would put the temporary copy elsewhere.
    for (const char *relative : {"a.b/c", "d./e", "..q/r"}) {
        SCOPED_TRACE(relative);
        const QString path = MakeFile(QString::fromLatin1(relative), "bytes");
        dm->OtherFileTable.Insert();
        Load(path);
        dm->OtherFileTable.Post();
        window->OtherFileNavigatorOpenClick();
        ASSERT_FALSE(opened.isEmpty());
        const QFileInfo temp(opened.last());
        // Whatever the type, the copy's folder must be the program folder itself.
        EXPECT_EQ(temp.absolutePath() + QLatin1Char('/'), folder.Path());
        EXPECT_TRUE(temp.fileName().startsWith(QStringLiteral("temp.")));
        EXPECT_EQ(openedBytes.last(), QByteArray("bytes"));
    }
    EXPECT_EQ(TOtherFileForm::TempFileName(QStringLiteral("/p/"), QStringLiteral("B/C")),
              QStringLiteral("/p/temp.B_C"));
}

TEST_F(AttachedFiles, TheMainWindowOpensThemForFoldersOfFilesAndDeletingTheFolderDropsThem)
{
    dm->OtherFileTable.Insert();
    Load(MakeFile(QStringLiteral("work/report.pdf"), "pdf"));
    dm->OtherFileTable.Post();
    // Table closed and window destroyed so the main window's double-click opens both itself.
    dm->OtherFileTable.Close();
    window.reset();

    WireChildWindows(*form);
    int rowsSeen = -1;
    QObject watch;
    // While the attached-files window is up its row count is taken, then it is accepted.
    WhenModal(&watch, [&](QWidget *w) {
        auto *files = dynamic_cast<TOtherFileForm *>(w);
        ASSERT_NE(files, nullptr);
        rowsSeen = dm->OtherFileTable.RecordCount();
        files->accept();
    });
    form->DocumentDBGridDblClick();
    EXPECT_EQ(rowsSeen, 1);
    // Closing the window closes the table again.
    EXPECT_FALSE(dm->OtherFileTable.Active());

    // Yes answers the delete confirmation; deleting the folder removes its OTHERFILE rows as well.
    boxes.answers = {mrYes};
    form->mnuDeleteDocumentClick();
    EXPECT_EQ(CountRows(dm->dbTambra, QStringLiteral("SELECT COUNT(*) FROM OTHERFILE")), 0);
    // Opened again because TearDown closes it.
    dm->OtherFileTable.Open(); // for TearDown
}

TEST(HelpWindows, ShowTheirTextReadOnlyAndCloseOnEnter)
{
    const struct {
        std::function<TTextWindow *()> make;
        QString caption, heading;
    } cases[] = {
        {[] { return new THowtoForm; }, QStringLiteral("วิธีการใช้งาน"), QStringLiteral("วิธีใช้งาน")},
        {[] { return new TAboutBox; }, QStringLiteral("About"), QStringLiteral("การอนุญาตให้ใช้โปรแกรม")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.caption.toStdString());
        std::unique_ptr<TTextWindow> w(c.make());
        EXPECT_EQ(w->windowTitle(), c.caption);
        EXPECT_EQ(w->width(), 544);
        EXPECT_TRUE(w->Memo1->isReadOnly());
        EXPECT_TRUE(w->Memo1->toPlainText().startsWith(c.heading));
        EXPECT_FALSE(w->Image1->pixmap().isNull()); // the logo is stored with the program
        EXPECT_TRUE(w->OKButton->isDefault());
        w->show();
        // Shown, activated and given events so layout is done: the scroll range is only known
        // then, and Return reaches the default OK button.
        QApplication::setActiveWindow(w.get());
        QApplication::processEvents();
        EXPECT_GT(w->Memo1->verticalScrollBar()->maximum(), 0); // longer than the window: it scrolls
        QTest::keyClick(w.get(), Qt::Key_Return);
        EXPECT_EQ(w->result(), QDialog::Accepted);
        EXPECT_FALSE(w->isVisible());
    }
    // The guide text is also checked through the static GuideText, without building a window.
    EXPECT_TRUE(THowtoForm::GuideText().contains(QStringLiteral("คุณสมบัติ")));
    EXPECT_TRUE(THowtoForm::GuideText().contains(QStringLiteral("วิธีการการบันทึกข้อมูล")));
    EXPECT_TRUE(THowtoForm::GuideText().contains(QStringLiteral("9. ")));
}
