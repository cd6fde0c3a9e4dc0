// The viewer's "Export PDF ...": the folder's stored pages or the page shown,
// under the name proposed from the folder, read back with poppler's tools.
#include <gtest/gtest.h>

#include <QMenu>
#include <QProgressDialog>
#include <QTemporaryDir>
#include <QTimer>

#include "pdf/folderexport.h"
#include "tests/pdf/poppler.h"
#include "tests/viewer/viewertest.h"
#include "viewer/pdfexport.h"

namespace {

// Replaces AskPdfFileName with a recorder that notes the proposed name and returns answer, so no
// save dialog opens. TearDown puts the original back.
class ViewerExportPdf : public ViewerTest {
protected:
    void SetUp() override
    {
        ViewerTest::SetUp();
        // Kept so that TearDown can restore the global function even after a failing test.
        saved = AskPdfFileName;
        AskPdfFileName = [this](QWidget *, const QString & /*caption*/, const QString &proposed) {
            asked.push_back(proposed);
            // An empty answer is treated like a cancelled save dialog, and no file is written.
            return answer;
        };
    }
    void TearDown() override
    {
        AskPdfFileName = saved;
        ViewerTest::TearDown();
    }
    std::function<QString(QWidget *, const QString &, const QString &)> saved;
    QStringList asked;
    QString answer;
    QTemporaryDir out;
    BoxRecorder boxes;
};

// Export PDF sits third in the File menu, right after Save.
TEST_F(ViewerExportPdf, FileMenuOffersItAfterSave)
{
    TViewForm &v = Open();
    const QList<QAction *> entries = v.FileMenu->actions();
    ASSERT_GE(entries.size(), 3);
    EXPECT_EQ(entries[2], v.ExportPdfMenu);
    EXPECT_EQ(v.ExportPdfMenu->text(), QStringLiteral("Export PDF ..."));
}

// Yes exports every stored page, No the page shown; Cancel in either the
// question or the save dialog writes nothing.
TEST_F(ViewerExportPdf, AllPagesOrThePageShown)
{
    // Three pages marked 3, 5 and 7; only the second is 60 by 20.
    AddPage(3);
    AddPage(5, 60, 20);
    AddPage(7);
    TViewForm &v = Open();
    ASSERT_FALSE(Shown().Empty());
    const struct {
        TModalResult question;
        bool fileChosen;
        int pages; // 0: no file
    } cases[] = {{mrYes, true, 3}, {mrNo, true, 1}, {mrCancel, true, 0}, {mrYes, false, 0}};
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(n);
        const QString file = out.filePath(QStringLiteral("export%1.pdf").arg(n++));
        answer = c.fileChosen ? file : QString();
        asked.clear();
        boxes.boxes.clear();
        // The reply given to the Yes/No/Cancel question.
        boxes.answers = {c.question};
        v.ExportPdfMenu->trigger();
        ASSERT_EQ(boxes.boxes.size(), 1u);
        EXPECT_EQ(boxes.boxes[0].buttons, (std::vector<TModalResult>{mrYes, mrNo, mrCancel}));
        // The name is asked for only after Yes or No, and the proposal is the folder name plus
        // .pdf.
        EXPECT_EQ(asked, c.question == mrCancel ? QStringList() : QStringList{QStringLiteral("Letters.pdf")});
        EXPECT_EQ(QFile::exists(file), c.pages > 0);
        if (c.pages) {
            const TPdfInfoRead info = ReadPdfInfo(file);
            EXPECT_EQ(info.pages, c.pages);
            EXPECT_EQ(info.title, QStringLiteral("Letters"));
            // qpdf's check must find no structural problem.
            EXPECT_TRUE(QpdfCheckClean(file));
        }
    }
    // The page shown is the first one: 40 x 30.
    const QImage current = RenderPage(out.filePath(QStringLiteral("export1.pdf")), 1, Shown().XDotsPerInch(),
                                      Shown().YDotsPerInch());
    EXPECT_EQ(current.size(), QSize(40, 30));
}

// A folder with no pages gets a message and never asks for a file name.
TEST_F(ViewerExportPdf, NothingToExportIsSaid)
{
    TViewForm &v = Open();
    v.ExportPdfMenu->trigger();
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, QStringLiteral("There are no pages to export"));
    EXPECT_TRUE(asked.isEmpty());
}

// Cancel in the progress dialog stops the export: no file is left.
TEST_F(ViewerExportPdf, CancelInTheProgressDialogLeavesNoFile)
{
    for (int i = 0; i < 4; ++i)
        AddPage(i + 1);
    Open();
    const TStoredFolder folder = StoredFolderOf(dm->DocumentTable);
    QWidget parent;
    // With a 0 delay the call runs at the first event loop turn inside the export and cancels
    // every progress dialog under parent.
    QTimer::singleShot(0, &parent, [&parent] {
        for (QProgressDialog *p : parent.findChildren<QProgressDialog *>())
            p->cancel();
    });
    const QString file = out.filePath(QStringLiteral("cancelled.pdf"));
    // A cancelled export returns false and leaves no partial file behind.
    EXPECT_FALSE(ExportFolderWithProgress(&parent, dm->dbTambra, folder, file, {QStringLiteral("..."), {}}));
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_TRUE(QDir(out.path()).isEmpty());
    // The single-shot timer has already fired, so this second run completes and writes all four
    // pages.
    EXPECT_TRUE(ExportFolderWithProgress(&parent, dm->dbTambra, folder, file, {QStringLiteral("..."), {}}));
    EXPECT_EQ(ReadPdfInfo(file).pages, 4);
}

// A '/' becomes '-', leading dots are dropped, and Thai letters, digits and spaces are kept. A
// name that is only blanks falls back to a default.
TEST(ProposedPdfFileName, IsTheFolderNameMadeSafe)
{
    const std::pair<const char *, const char *> cases[] = {
        {"ใบแจ้งหนี้ 2567", "ใบแจ้งหนี้ 2567.pdf"},
        {"บัญชี 1/2567", "บัญชี 1-2567.pdf"},
        {"..hidden", "hidden.pdf"},
        {"  ", "Borvane.pdf"},
    };
    for (const auto &[name, expected] : cases)
        EXPECT_EQ(ProposedPdfFileName(QString::fromUtf8(name)), QString::fromUtf8(expected)) << name;
}

} // namespace
