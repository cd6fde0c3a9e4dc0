// The main window's offer to export the selected folder as a PDF file: the
// proposed name, the password of a protected folder first.
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "app/loginform.h"
#include "app/mainform.h"
#include "formats/bitmapgraphic.h"
#include "store/dmcenter.h"
#include "tests/pdf/poppler.h"
#include "tests/support/mainwindowtest.h"
#include "tests/ui/uitest.h"
#include "viewer/pdfexport.h"

namespace {

// Each test starts with one cabinet made through the menu, and with the PDF file dialog replaced
// by a hook that records the proposed name and answers with that name inside a temporary folder.
class MainFormExportPdf : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        // Restored in TearDown, so that the hook, which captures this fixture, is not left in
        // place after the fixture is gone.
        saved = AskPdfFileName;
        AskPdfFileName = [this](QWidget *, const QString &, const QString &proposed) {
            asked.push_back(proposed);
            return out.filePath(proposed);
        };
        // Queued before the click, because the cabinet menu asks for the new cabinet's name in an
        // input box while it runs; the box takes this answer.
        boxes.inputAnswers.push_back(QStringLiteral("ตู้"));
        form->mnuInsertCabinetClick();
    }
    void TearDown() override
    {
        AskPdfFileName = saved;
        MainWindowTest::TearDown();
    }
    // Adds a folder to the current cabinet, then its pages. The kind goes into ISPASSWD, where the
    // tests use "Y" for a protected folder. Page i is a black-and-white bitmap 50 + i wide and 70
    // high, so 3 pages give widths 50, 51 and 52.
    void AddFolder(const QString &name, const QString &kind, int pages)
    {
        dm->DocumentTable.Insert();
        dm->DocumentTableDESCRIPT->SetAsString(name);
        dm->DocumentTableISPASSWD->SetAsString(kind);
        dm->DocumentTable.Post();
        for (int i = 0; i < pages; ++i) {
            TDibGraphic page;
            page.NewImage(50 + i, 70, ifBlackWhite, nullptr, 100, 100);
            TMemoryStream bmp;
            WriteBmp(page, bmp);
            dm->ImageFileTable.Insert();
            dm->ImageFileTableIMAGES->SetAsBytes(
                QByteArray(reinterpret_cast<const char *>(bmp.Memory()), qsizetype(bmp.Size())));
            dm->ImageFileTable.Post();
        }
    }

    // Records every message box shown and supplies the queued input answers; an empty list means
    // no warning was shown.
    BoxRecorder boxes;
    // Context object that the WhenModal handlers are attached to.
    QObject watch;
    QTemporaryDir out;
    QStringList asked;
    std::function<QString(QWidget *, const QString &, const QString &)> saved;
};

TEST_F(MainFormExportPdf, SelectedFolderIsExportedUnderItsName)
{
    AddFolder(QStringLiteral("ใบเสร็จ"), QStringLiteral("N"), 3);
    EXPECT_TRUE(form->mnuEdit->actions().contains(form->mnuExportPdf));
    EXPECT_EQ(form->mnuExportPdf->text(), QStringLiteral("ส่งออกแฟ้มเอกสารเป็น PDF ..."));
    form->mnuExportPdf->trigger();
    EXPECT_EQ(asked, QStringList{QStringLiteral("ใบเสร็จ.pdf")});
    // The hook's answer was this path, so the PDF written there proves the export went through to
    // its end.
    const TPdfInfoRead info = ReadPdfInfo(out.filePath(QStringLiteral("ใบเสร็จ.pdf")));
    EXPECT_EQ(info.pages, 3);
    EXPECT_EQ(info.title, QStringLiteral("ใบเสร็จ"));
    EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(MainFormExportPdf, FolderWithoutPagesIsNotOffered)
{
    AddFolder(QStringLiteral("ว่าง"), QStringLiteral("N"), 0);
    form->mnuExportPdf->trigger();
    EXPECT_TRUE(asked.isEmpty());
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, QStringLiteral("แฟ้มเอกสารนี้ไม่มีภาพเอกสาร"));
}

// A protected folder asks its password first: a wrong one is refused with
// the same warning as editing it, Cancel stops silently, "470" exports.
TEST_F(MainFormExportPdf, ProtectedFolderNeedsItsPassword)
{
    AddFolder(QStringLiteral("ลับ"), QStringLiteral("Y"), 2);
    const QString file = out.filePath(QStringLiteral("ลับ.pdf"));
    const struct {
        const char *typed;
        bool ok;
        bool exported;
        bool warning;
    } cases[] = {{"471", true, false, true}, {"470", false, false, false}, {"470", true, true, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        bool prompted = false;
        // Answers the login dialog when it opens modally; prompted shows that it was opened for
        // every case.
        WhenModal(&watch, [&](QWidget *w) {
            auto *login = dynamic_cast<TMyLoginForm *>(w);
            ASSERT_NE(login, nullptr);
            prompted = true;
            QTest::keyClicks(login->edtPassword, QString::fromUtf8(c.typed));
            (c.ok ? login->btnOK : login->btnCancel)->click();
        });
        // Cleared before each case, so that the counts below belong to that case alone.
        boxes.boxes.clear();
        asked.clear();
        form->mnuExportPdf->trigger();
        EXPECT_TRUE(prompted);
        EXPECT_EQ(QFile::exists(file), c.exported);
        EXPECT_EQ(asked.size(), c.exported ? 1 : 0);
        ASSERT_EQ(boxes.boxes.size(), c.warning ? 1u : 0u);
        if (c.warning) {
            EXPECT_EQ(boxes.boxes[0].text, QStringLiteral("รหัสผ่านไม่ถูกต้อง"));
        }
    }
    // The file is the one written by the last case, and it holds both pages of the folder.
    EXPECT_EQ(ReadPdfInfo(file).pages, 2);
}

} // namespace
