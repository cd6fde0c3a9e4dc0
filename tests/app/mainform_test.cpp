// The main window, the folder dialog and the password prompt, driven as a
// user would, on a real embedded filing store.
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QInputDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "app/aboutbox.h"
#include "app/documentform.h"
#include "app/loginform.h"
#include "app/mainform.h"
#include "platform/db/archive.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dbgrid.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/filterdialog.h"
#include "store/dmcenter.h"
#include "tests/support/mainwindowtest.h"
#include "tests/ui/uitest.h"

namespace {
// Caption the cabinet name prompt must carry, checked both through the recorded input request and
// on the real QInputDialog, so the two paths cannot drift apart.
const QString kCabinetCaption = QStringLiteral("เพิ่มตู้เก็บเอกสาร");

// Fixture helpers build test data in two ways. AddCabinet goes through the form's own menu
// handler, so names are cut and the row is made current as a user would see. AddFolder and
// AddPages post straight to the tables and skip the folder dialog, so folders can be given kinds
// the dialog never offers.
class MainFormTest : public MainWindowTest {
protected:
    // The answer is queued before the click because the handler takes it from boxes.inputAnswers
    // while it asks. With an empty queue the prompt acts as Cancel, as the last step of
    // NewCabinetIsAskedForCutTo50AndMadeCurrent shows.
    void AddCabinet(const QString &name)
    {
        boxes.inputAnswers.push_back(name);
        form->mnuInsertCabinetClick();
    }
    // kind goes into ISPASSWD unchanged. This lets tests store empty, null or lowercase values.
    // The default "N" is the kind that opens the page viewer.
    void AddFolder(const QString &name, const QVariant &kind = QStringLiteral("N"))
    {
        dm->DocumentTable.Insert();
        dm->DocumentTableDESCRIPT->SetAsString(name);
        dm->DocumentTableISPASSWD->SetValue(kind);
        dm->DocumentTable.Post();
    }
    void AddPages(int n)
    {
        for (int i = 0; i < n; ++i) {
            dm->ImageFileTable.Insert();
            dm->ImageFileTableIMAGES->SetAsBytes(QByteArray("BM page"));
            dm->ImageFileTable.Post();
        }
    }
    // Reads what the database actually holds rather than what the datasets show, so a post that
    // never reached the store is caught.
    int Count(const QString &sql) { return CountRows(dm->dbTambra, sql); }

    // Tests fill answers and inputAnswers before a command, and read boxes and inputs after it to
    // see which messages and prompts came up.
    BoxRecorder boxes;
    // Context object handed to WhenModal for the handlers each test installs.
    QObject watch;
};
} // namespace

TEST_F(MainFormTest, ShowsItsCaptionsHintsMenuAndColumns)
{
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Borvane"));
    // The main form opens maximised.
    EXPECT_TRUE(form->windowState() & Qt::WindowMaximized);
    // The database file sits in the fixture's temporary folder, named TAMBRA.GDB.
    EXPECT_EQ(dm->DatabasePath, folder.Path() + QStringLiteral("TAMBRA.GDB"));
    EXPECT_TRUE(dm->GroupFileTable.Active() && dm->DocumentTable.Active() && dm->ImageFileTable.Active());
    EXPECT_FALSE(form->Memo1->isVisible());

    // Each tool button is paired with the tooltip it must show. The status tip must stay empty, so
    // the hint appears only as a tooltip.
    const std::pair<QToolButton *, const char *> hints[] = {{form->NewDocBtn, "เพิ่มแฟ้มใหม่"},
                                                            {form->EditDocBtn, "แก้ไขแฟ้มเดิม"},
                                                            {form->AddImageBtn, "เพิ่มเอกสารเข้าแฟ้ม"},
                                                            {form->ExitBtn, "เลิกการทำงาน"}};
    for (const auto &[button, hint] : hints) {
        EXPECT_EQ(button->toolTip(), QString::fromUtf8(hint));
        EXPECT_TRUE(button->statusTip().isEmpty());
        EXPECT_FALSE(button->icon().isNull()) << hint; // pictures come with the program
        // A non-null icon can still give a null pixmap at a given size, so the icon is also
        // rendered at 20x20.
        EXPECT_FALSE(button->icon().pixmap(20, 20).isNull()) << hint;
    }

    // The whole menu bar is flattened into one '|'-joined string. Each top item is followed by its
    // entries, and separators become "-", so one comparison checks text, order and separators
    // together.
    QStringList menu;
    for (QAction *top : form->menuBar()->actions()) {
        menu << top->text();
        for (QAction *item : top->menu()->actions())
            menu << (item->isSeparator() ? QStringLiteral("-") : item->text());
    }
    EXPECT_EQ(menu.join(QLatin1Char('|')),
              QStringLiteral("เ&พิ่ม|เพิ่มตู้เอกสาร|เพิ่มแฟ้มเอกสาร|-|เลิกการทำงาน|"
                             "แ&ก้ไข|แก้ไขชื่อตู้เก็บเอกสาร|แก้ไขข้อมูลแฟ้มเอกสาร|ส่งออกแฟ้มเอกสารเป็น PDF ...|-|ทำลายตู้เก็บเอกสาร|ลบแฟ้มเก็บเอกสาร|"
                             "&ค้นหา|ค้นหาตู้เอกสาร|ค้นหาแฟ้มเอกสาร|ค้นหาข้อความในหน้าเอกสาร ...|-|แสดงตู้เอกสารทั้งหมด|แสดงแฟ้มเอกสารในตู้ทั้งหมด|"
                             "&หน้าที่พิเศษ|วิธีการใช้งาน|&About|-|สำรองข้อมูล|ดึงข้อมูลสำรองกลับมาใช้งาน|ล้างข้อมูลทิ้ง"));
    // The exit item keeps Alt+X as its key.
    EXPECT_EQ(form->mnuExit->shortcut(), QKeySequence(Qt::ALT | Qt::Key_X));

    // Headers of both grids are joined in one list. The cabinet grid gives one title and the
    // folder grid five, so a column added to or dropped from either grid breaks the join.
    QStringList titles;
    for (TDBGrid *grid : {form->GroupFileDBGrid, form->DocumentDBGrid})
        for (int c = 0; c < grid->Model()->columnCount(); ++c)
            titles << grid->Model()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    EXPECT_EQ(titles.join(QLatin1Char('|')), QStringLiteral("ชื่อตู้เก็บเอกสาร|แฟ้มเก็บเอกสาร|แฟ้มรูปภาพ?|"
                                                            "วันที่บันทึก|วันที่ในเอกสาร|จำนวนหน้า"));
    // The two filter dialogs are created with the form and carry their own titles.
    EXPECT_EQ(form->FilterGroupFileDlg->windowTitle(), QStringLiteral("ค้นหาตู้เอกสาร"));
    EXPECT_EQ(form->FilterDocumentDlg->windowTitle(), QStringLiteral("ค้นหาแฟ้มเอกสาร"));
}

TEST_F(MainFormTest, CommandsOnEmptyListsAnswerWithTheirMessage)
{
    // Replacing both openers keeps any real window from appearing. The counter proves that no
    // command on an empty list tried to open one.
    int opened = 0;
    form->OpenPageViewer = [&] { ++opened; };
    form->OpenAttachedFiles = [&] { ++opened; };
    // withCabinet tells whether a cabinet must exist first. command is a member pointer, so every
    // case runs through the same checks.
    struct Case {
        bool withCabinet;
        void (TMainForm::*command)();
        TMsgDlgType type;
        const char *text;
    } cases[] = {
        {false, &TMainForm::NewDocBtnClick, mtPlain, "เพิ่มตู้เอกสารก่อน"},
        {false, &TMainForm::mnuEditCabinetClick, mtInformation, "ไม่มีตู้เอกสารให้แก้ไขชื่อ"},
        {true, &TMainForm::DocumentDBGridDblClick, mtInformation, "สร้างเอกสารใหม่ก่อน"},
        {true, &TMainForm::EditDocBtnClick, mtPlain, "ไม่มีแฟ้มเอกสารให้แก้ไข"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        // A cabinet is added once, on the first case that needs it. Later cases reuse it because
        // nothing empties the list between cases.
        if (c.withCabinet && dm->GroupFileTable.IsEmpty())
            AddCabinet(QStringLiteral("ตู้ว่าง"));
        // Cleared per case so that only the box of this command is counted. Exactly one OK-only
        // box is expected.
        boxes.boxes.clear();
        (form.get()->*c.command)();
        ASSERT_EQ(boxes.boxes.size(), 1u);
        EXPECT_EQ(boxes.boxes[0].type, c.type);
        EXPECT_EQ(boxes.boxes[0].text, QString::fromUtf8(c.text));
        EXPECT_EQ(boxes.boxes[0].buttons, std::vector<TModalResult>{mrOk});
    }
    // After every case no opener ran, no insert is left open, and no folder row was stored.
    EXPECT_EQ(opened, 0);
    EXPECT_EQ(dm->DocumentTable.State(), dsBrowse);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM DOCUMENT")), 0);
}

TEST_F(MainFormTest, NewCabinetIsAskedForCutTo50AndMadeCurrent)
{
    // One cabinet is added so the recorded prompt's caption, label and offered text can be read
    // back.
    AddCabinet(QStringLiteral("ข"));
    ASSERT_EQ(boxes.inputs.size(), 1u);
    EXPECT_EQ(boxes.inputs[0].caption, kCabinetCaption);
    EXPECT_EQ(boxes.inputs[0].prompt, QStringLiteral("ชื่อตู้ใบนี้"));
    EXPECT_EQ(boxes.inputs[0].text, QStringLiteral("กรุณาระบุชื่อตู้ที่ต้องการ"));

    // Sixty Thai characters are stored as their first fifty, and the new
    // cabinet is current although the list was reopened and sorted.
    QString sixty = QString(60, QChar(0x0E04)); // sorts after the first cabinet
    // The 50th character differs from the rest. A cut at 49 would lose it and a cut at 51 would
    // add an extra character, and either breaks the comparison with left(50).
    sixty[49] = QChar(0x0E05);
    AddCabinet(sixty);
    EXPECT_EQ(dm->GroupFileTableDESCRIPT->AsString(), sixty.left(50));
    // CHAR_LENGTH counts characters, not bytes. Fifty Thai characters take 150 bytes in UTF-8, so
    // this proves the stored value is 50 characters long.
    EXPECT_EQ(Count(QStringLiteral("SELECT CHAR_LENGTH(DESCRIPT) FROM GROUPFILE WHERE DESCRIPT STARTING WITH 'คค'")),
              50);

    // Of two equal names the first in list order becomes current.
    AddCabinet(QStringLiteral("ก"));
    // The list now holds four cabinets: the first, the long one and two equal names. The equal
    // names sort to positions 1 and 2.
    AddCabinet(QStringLiteral("ก"));
    EXPECT_EQ(dm->GroupFileTable.RecordCount(), 4);
    // RecNo 1 and grid row 0 show that the current row is the first of the two equal names,
    // whichever one was added last.
    EXPECT_EQ(dm->GroupFileTable.RecNo(), 1);
    EXPECT_EQ(dm->GroupFileTableDESCRIPT->AsString(), QStringLiteral("ก"));
    EXPECT_EQ(form->GroupFileDBGrid->currentIndex().row(), 0);

    // Cancel adds nothing.
    form->mnuInsertCabinetClick();
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM GROUPFILE")), 4);
}

namespace {

// Answers every input dialog that comes up, in turn, from answers: a text is
// typed over what the dialog offers and OK pressed; nullopt presses Cancel.
// offered collects what each dialog offered.
class InputDialogDriver {
public:
    // Answers are consumed front first, one per dialog that appears.
    explicit InputDialogDriver(std::deque<std::optional<QString>> answers) : answers_(std::move(answers))
    {
        // A timer polls because the dialog runs its own event loop inside the triggered command,
        // and the test's own code does not resume until that loop ends.
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            for (QWidget *w : QApplication::topLevelWidgets()) {
                auto *dialog = qobject_cast<QInputDialog *>(w);
                // The "answered" property marks a dialog already handled. A dialog still visible
                // on a later tick, for instance behind an error box, is then not answered twice,
                // and the queue is not consumed out of turn.
                if (!dialog || !dialog->isVisible() || dialog->property("answered").toBool())
                    continue;
                dialog->setProperty("answered", true);
                offered << dialog->textValue();
                // Once the queue is empty, every further dialog is cancelled.
                const std::optional<QString> a = answers_.empty() ? std::nullopt : answers_.front();
                if (!answers_.empty())
                    answers_.pop_front();
                if (!a) {
                    dialog->reject();
                    continue;
                }
                QLineEdit *edit = dialog->findChild<QLineEdit *>();
                // Select-all and Backspace clear the offered text with a real key event before the
                // answer is inserted.
                edit->selectAll();
                QTest::keyClick(edit, Qt::Key_Backspace);
                edit->insert(*a); // Thai text cannot be sent as key clicks
                // Return triggers the dialog's default OK button.
                QTest::keyClick(edit, Qt::Key_Return);
            }
        });
        // Ticks every 20 ms. timer_ is declared after answers_, so it is destroyed first, and no
        // tick can run after the queue is gone.
        timer_.start(20);
    }
    // Holds one entry per dialog answered, which lets a test assert that exactly one dialog came.
    QStringList offered;

private:
    std::deque<std::optional<QString>> answers_;
    QTimer timer_;
};

} // namespace

// A refused name (empty, or blanks only) does not trap the user: the refused
// row stays in editing with the list's cursor on its name, and the next Add
// or rename drops it and works. Driven through the menu and the real input
// dialog.
TEST_F(MainFormTest, ARefusedCabinetNameGivesWayToTheNextAddOrRename)
{
    // The input recorder is switched off, so the real QInputDialog appears and the driver answers
    // it.
    SetInputHandler(nullptr);
    const QString mustHaveValue = QStringLiteral("Field 'ชื่อตู้เก็บเอกสาร' must have a value");
    // refused is the state the rejected row must be left in. good has blanks around it to show
    // that the stored name is trimmed.
    const struct {
        const char *name;
        QAction *command;
        TDataSetState refused;
        QString good;
    } cases[] = {
        {"new cabinet", form->mnuInsertCabinet, dsInsert, QStringLiteral("  ตู้ใหม่  ")},
        {"renamed cabinet", form->mnuEditCabinet, dsEdit, QStringLiteral(" ตู้เดิม ")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        boxes.boxes.clear();
        // The empty text and the blanks-only text are tried in turn. Each driver ends with its
        // scope, before the next trigger.
        for (const QString &blank : {QString(), QStringLiteral("   ")}) {
            InputDialogDriver driver({blank});
            c.command->trigger();
            // Only one dialog comes per trigger, even though the first refused row is still open
            // when the second command runs.
            ASSERT_EQ(driver.offered.size(), 1);
        }
        ASSERT_EQ(boxes.boxes.size(), 2u); // each refused, not the second refused for the first
        for (const TMessageRequest &box : boxes.boxes) {
            EXPECT_EQ(box.type, mtError);
            EXPECT_EQ(box.text, mustHaveValue);
        }
        EXPECT_EQ(dm->GroupFileTable.State(), c.refused);
        // RecNo counts from 1 and grid rows count from 0. The grid's current cell is on the
        // refused row's name column.
        EXPECT_EQ(form->GroupFileDBGrid->currentIndex().row(), dm->GroupFileTable.RecNo() - 1);
        EXPECT_EQ(form->GroupFileDBGrid->currentIndex().column(), 0);

        // The good name is tried on the same command. It must drop the refused row and succeed
        // without another error box.
        InputDialogDriver driver({c.good});
        c.command->trigger();
        EXPECT_EQ(boxes.boxes.size(), 2u);
        EXPECT_EQ(dm->GroupFileTable.State(), dsBrowse);
        EXPECT_EQ(dm->GroupFileTableDESCRIPT->AsString(), c.good.trimmed());
        // Only one stored row exists, and it has the trimmed name. For the rename case this is the
        // cabinet made by the first case, renamed in place.
        EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM GROUPFILE")), 1);
        EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM GROUPFILE WHERE DESCRIPT = '%1'").arg(c.good.trimmed())), 1);
    }
}

TEST_F(MainFormTest, RenameCabinetOffersTheNameAndKeepsItsPlace)
{
    AddCabinet(QStringLiteral("A"));
    AddCabinet(QStringLiteral("B"));
    ASSERT_EQ(dm->GroupFileTableDESCRIPT->AsString(), QStringLiteral("B"));
    // The answer is "0" followed by sixty x's, 61 characters in all. The stored name must be "0"
    // plus 49 x's.
    boxes.inputAnswers.push_back(QStringLiteral("0") + QString(60, QLatin1Char('x')));
    form->mnuEditCabinetClick();
    const TInputRequest &asked = boxes.inputs.back();
    EXPECT_EQ(asked.caption, QStringLiteral("แก้ไขชื่อตู้เก็บเอกสาร"));
    EXPECT_EQ(asked.prompt, QStringLiteral("เปลี่ยนเป็นชื่อ"));
    // The rename prompt offers the current name as its text.
    EXPECT_EQ(asked.text, QStringLiteral("B"));
    EXPECT_EQ(dm->GroupFileTable.RecNo(), 2); // not re-sorted until the list is reopened
    EXPECT_EQ(dm->GroupFileTableDESCRIPT->AsString().size(), 50);
    // The value starts with "0xxx", so the cut keeps the start of the name and drops the end.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM GROUPFILE WHERE DESCRIPT STARTING WITH '0xxx'")), 1);
}

// Five folders cover the kind values. Only an exact "Y" goes to the attached files. Empty, null
// and lowercase "y" all take the page viewer path.
TEST_F(MainFormTest, OpeningAFolderTakesThePathOfItsKind)
{
    AddCabinet(QStringLiteral("ตู้"));
    struct Case {
        const char *name;
        QVariant kind;
        bool attached;
    } cases[] = {
        {"a-pages", QStringLiteral("N"), false}, {"b-files", QStringLiteral("Y"), true},
        {"c-empty", QStringLiteral(""), false},  {"d-null", QVariant(), false},
        {"e-other", QStringLiteral("y"), false},
    };
    for (const Case &c : cases)
        AddFolder(QString::fromUtf8(c.name), c.kind);
    form->N7Click();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(dm->DocumentTable.Locate(QStringLiteral("DESCRIPT"), QString::fromUtf8(c.name)));
        qint64 docNo = dm->DocumentTableDOCNO->AsInteger();
        QString path;
        bool otherOpenForFolder = false;
        // The viewer stub adds two pages to the folder. The count expected afterwards shows that
        // the list re-read the folder row once the viewer returned.
        form->OpenPageViewer = [&] {
            path = QStringLiteral("viewer");
            AddPages(2); // the server counts them; the list shows the count afterwards
        };
        form->OpenAttachedFiles = [&] {
            path = QStringLiteral("files");
            // Records whether OtherFileTable was open, and set to this folder's DOCNO, at the
            // moment the files opener ran.
            otherOpenForFolder =
                dm->OtherFileTable.Active() && dm->OtherFileTable.Param(QStringLiteral("DOCNO")).toLongLong() == docNo;
        };
        boxes.boxes.clear();
        form->DocumentDBGridDblClick();
        EXPECT_EQ(path, c.attached ? QStringLiteral("files") : QStringLiteral("viewer"));
        EXPECT_TRUE(boxes.boxes.empty()); // no password, no message
        EXPECT_EQ(otherOpenForFolder, c.attached);
        // The attached-files table is closed again once the opener returns.
        EXPECT_FALSE(dm->OtherFileTable.Active());
        // The same DOCNO after the double click shows that the refresh kept the cursor on the
        // opened folder.
        EXPECT_EQ(dm->DocumentTableDOCNO->AsInteger(), docNo); // refreshed in place
        EXPECT_EQ(dm->DocumentTableCOUNTPAGE->AsInteger(), c.attached ? 0 : 2);
    }
}

TEST_F(MainFormTest, DeletingAFolderRemovesAllItsPages)
{
    AddCabinet(QStringLiteral("ตู้"));
    AddFolder(QStringLiteral("keep"));
    AddPages(1);
    AddFolder(QStringLiteral("gone"));
    AddPages(4);
    // The folder added last is current, so the delete commands aim at "gone".
    ASSERT_EQ(dm->DocumentTableDESCRIPT->AsString(), QStringLiteral("gone"));
    // With the page cursor on page 3 of 4, a delete that walked only from the cursor onward would
    // leave pages behind. The count check catches that.
    dm->ImageFileTable.SetRecNo(3); // the viewer was left on the third page
    qint64 docNo = dm->DocumentTableDOCNO->AsInteger();

    // The first answer is No. Nothing may be deleted, and all 1 + 4 = 5 pages remain.
    boxes.answers = {mrNo};
    form->mnuDeleteDocumentClick();
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].type, mtConfirmation);
    EXPECT_EQ(boxes.boxes[0].text, QStringLiteral("การลบจะทำให้เอกสารในแฟ้มถูกทำลายทั้งหมด\n"
                                                  "ตอบ Yes เพื่อยืนยันการลบแฟ้มที่ชื่อ\ngone"));
    EXPECT_EQ(boxes.boxes[0].buttons, (std::vector<TModalResult>{mrYes, mrNo}));
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM IMAGEFILE")), 5);

    // The second answer is Yes. Only the 4 pages of "gone" and its folder row go, leaving the
    // single page of "keep".
    boxes.answers = {mrYes};
    form->mnuDeleteDocumentClick();
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM IMAGEFILE WHERE DOCNO = %1").arg(docNo)), 0);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM DOCUMENT WHERE DOCNO = %1").arg(docNo)), 0);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM IMAGEFILE")), 1);
    EXPECT_EQ(boxes.boxes.back().type, mtPlain);
    EXPECT_EQ(boxes.boxes.back().text, QStringLiteral("ลบแฟ้มเอกสารเสร็จเรียบร้อยแล้ว"));
    // The current folder moves to the one that remains.
    EXPECT_EQ(dm->DocumentTableDESCRIPT->AsString(), QStringLiteral("keep"));
}

TEST_F(MainFormTest, DeletingACabinetRemovesEveryFolderAndPageOfIt)
{
    // The first cabinet holds one folder with one page. The second holds f1 with 2 pages and f2
    // with 3 pages.
    AddCabinet(QStringLiteral("อื่น"));
    AddFolder(QStringLiteral("other"));
    AddPages(1);
    AddCabinet(QStringLiteral("ก-ตู้"));
    AddFolder(QStringLiteral("f1"));
    AddPages(2);
    AddFolder(QStringLiteral("f2"));
    AddPages(3);
    // The current folder is f2, so the delete must reach every folder of the cabinet, not only the
    // current one.
    ASSERT_EQ(dm->DocumentTableDESCRIPT->AsString(), QStringLiteral("f2")); // not the first folder
    qint64 groupId = dm->GroupFileTableGROUPID->AsInteger();

    boxes.answers = {mrYes};
    form->mnuDeleteCabinetClick();
    // Two boxes come: the confirmation, then the done notice.
    ASSERT_EQ(boxes.boxes.size(), 2u);
    EXPECT_EQ(boxes.boxes[0].type, mtConfirmation);
    EXPECT_EQ(boxes.boxes[0].text, QStringLiteral("การทำลายตู้เก็บเอกสาร\nจะทำให้แฟ้มและเอกสารในตู้นี้ถูกทำลายทั้งหมด\n"
                                                  "ตอบ Yes เพื่อยืนยันการทำลายตู้เก็บที่ชื่อ\nก-ตู้"));
    EXPECT_EQ(boxes.boxes[1].type, mtPlain);
    EXPECT_EQ(boxes.boxes[1].text, QStringLiteral("ทำลายตู้เอกสารเสร็จเรียบร้อยแล้ว"));
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM GROUPFILE WHERE GROUPID = %1").arg(groupId)), 0);
    // Only the other cabinet's folder and its single page survive.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM DOCUMENT")), 1);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM IMAGEFILE")), 1);
    // The remaining cabinet becomes current, along with its folder.
    EXPECT_EQ(dm->GroupFileTableDESCRIPT->AsString(), QStringLiteral("อื่น"));
    EXPECT_EQ(dm->DocumentTableDESCRIPT->AsString(), QStringLiteral("other"));

    // On an empty list nothing is deleted, yet the question and the notice come.
    boxes.answers = {mrYes};
    // This call deletes the last cabinet. The call after it runs on an empty list, with the box
    // record cleared in between so it is counted alone.
    form->mnuDeleteCabinetClick();
    boxes.answers = {mrYes};
    boxes.boxes.clear();
    form->mnuDeleteCabinetClick();
    ASSERT_EQ(boxes.boxes.size(), 2u);
    // With no current cabinet the name is empty, so the question ends right after its prefix and
    // newline.
    EXPECT_TRUE(boxes.boxes[0].text.endsWith(QStringLiteral("ที่ชื่อ\n")));
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM GROUPFILE")), 0);
}

TEST_F(MainFormTest, SearchThenShowAll)
{
    for (const char *name : {"Alpha", "Beta", "Alps"})
        AddCabinet(QString::fromUtf8(name));
    // The handler runs on the filter dialog that N1Click opens modally. It types the value and
    // accepts.
    WhenModal(&watch, [&](QWidget *w) {
        EXPECT_EQ(w, form->FilterGroupFileDlg);
        form->FilterGroupFileDlg->ValueEdit()->setText(QStringLiteral("al"));
        form->FilterGroupFileDlg->accept();
    });
    form->N1Click();
    // "al" keeps Alpha and Alps but not Beta, so the match ignores case.
    EXPECT_EQ(dm->GroupFileTable.RecordCount(), 2);
    // N6Click drops the filter, and all three cabinets come back.
    form->N6Click();
    EXPECT_EQ(dm->GroupFileTable.RecordCount(), 3);

    AddFolder(QStringLiteral("one"));
    AddFolder(QStringLiteral("two"));
    WhenModal(&watch, [&](QWidget *) {
        form->FilterDocumentDlg->ValueEdit()->setText(QStringLiteral("tw"));
        form->FilterDocumentDlg->accept();
    });
    form->N2Click();
    // The filter "tw" keeps only "two". The grid's model row count must follow the dataset.
    EXPECT_EQ(dm->DocumentTable.RecordCount(), 1);
    EXPECT_EQ(form->DocumentDBGrid->Model()->rowCount(), 1);
    // N7Click brings both folders back, in the dataset and in the grid.
    form->N7Click();
    EXPECT_EQ(dm->DocumentTable.RecordCount(), 2);
    EXPECT_EQ(form->DocumentDBGrid->Model()->rowCount(), 2);
}

TEST_F(MainFormTest, EndingRemovesTheFourTemporaryCopiesOnly)
{
    // These four exact names must be deleted. The kept names differ in extension, stem or trailing
    // suffix, so matching must be on whole names.
    const QStringList removed = {QStringLiteral("temp.pdf"), QStringLiteral("temp.DOC"), QStringLiteral("temp.Xls"),
                                 QStringLiteral("temp.ppt")};
    const QStringList kept = {QStringLiteral("temp.BMP"), QStringLiteral("temp.jpe"), QStringLiteral("other.pdf"),
                              QStringLiteral("temp.pdf.bak")};
    for (const QString &name : removed + kept) {
        QFile f(folder.Path() + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // Destroying the form runs the cleanup done at the end.
    form.reset();
    for (const QString &name : removed)
        EXPECT_FALSE(QFile::exists(folder.Path() + name)) << name.toStdString();
    for (const QString &name : kept)
        EXPECT_TRUE(QFile::exists(folder.Path() + name)) << name.toStdString();
    // The database file in the same folder is never touched.
    EXPECT_TRUE(QFile::exists(folder.DatabasePath()));
}

namespace {
// How the password prompt is answered.
enum class Answer { TypeAndEnter, TypeAndOk, CancelButton, Escape };
} // namespace

TEST_F(MainFormTest, PasswordRulesBeforeEditingAFolderOfAttachedFiles)
{
    AddCabinet(QStringLiteral("ตู้"));
    AddFolder(QStringLiteral("files"), QStringLiteral("Y"));
    AddFolder(QStringLiteral("nopass"), QStringLiteral("Y"));
    // The folder just added is current, so this clears its password. That gives a folder whose
    // password is empty.
    dm->DocumentTable.Edit();
    dm->DocumentTablePASSWD->Clear();
    dm->DocumentTable.Post();
    AddFolder(QStringLiteral("pages"), QStringLiteral("N"));

    // prompt, dialog and warning tell whether the password prompt, the folder dialog and the
    // wrong-password box are expected. "470 " with a trailing space is refused, so the typed text
    // is compared untrimmed.
    struct Case {
        const char *folder;
        const char *typed;
        Answer answer;
        bool prompt;
        bool dialog;
        bool warning;
    } cases[] = {
        {"files", "470", Answer::TypeAndEnter, true, true, false},
        {"files", "470", Answer::TypeAndOk, true, true, false},
        {"files", "470 ", Answer::TypeAndEnter, true, false, true},
        {"files", "", Answer::TypeAndOk, true, false, true},
        {"files", "470", Answer::CancelButton, true, false, false},
        {"files", "470", Answer::Escape, true, false, false},
        {"nopass", "", Answer::TypeAndOk, true, true, false},
        {"nopass", "x", Answer::TypeAndOk, true, false, true},
        {"pages", "", Answer::TypeAndOk, false, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.folder) + " '" + c.typed + "' answer " + std::to_string(int(c.answer)));
        ASSERT_TRUE(dm->DocumentTable.Locate(QStringLiteral("DESCRIPT"), QString::fromUtf8(c.folder)));
        bool prompted = false, dialogShown = false;
        // Records whether the folder dialog came, checks that the row is in edit while it is open,
        // and cancels it so the loop can go on.
        auto answerDialog = [&](QWidget *w) {
            dialogShown = dynamic_cast<TDocumentForm *>(w) != nullptr;
            EXPECT_EQ(dm->DocumentTable.State(), dsEdit);
            if (auto *f = dynamic_cast<TDocumentForm *>(w))
                f->btnCancel->click();
        };
        WhenModal(&watch, [&](QWidget *w) {
            auto *login = dynamic_cast<TMyLoginForm *>(w);
            if (!login) { // no prompt: the folder dialog came straight away
                answerDialog(w);
                return;
            }
            prompted = true;
            EXPECT_EQ(login->windowTitle(), QStringLiteral("Please Enter Password..."));
            EXPECT_EQ(login->edtPassword->echoMode(), QLineEdit::Password);
            // The style hint confirms that each typed character is shown as '*'.
            EXPECT_EQ(login->edtPassword->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr,
                                                             login->edtPassword),
                      '*');
            QTest::keyClicks(login->edtPassword, QString::fromUtf8(c.typed));
            // The folder dialog opens later, from the same command, once the prompt has closed.
            // Its handler is therefore registered here, before the prompt is answered.
            if (c.dialog)
                WhenModal(&watch, answerDialog);
            switch (c.answer) {
            case Answer::TypeAndEnter: QTest::keyClick(login->edtPassword, Qt::Key_Return); break;
            case Answer::TypeAndOk: login->btnOK->click(); break;
            case Answer::CancelButton: login->btnCancel->click(); break;
            case Answer::Escape: QTest::keyClick(login->edtPassword, Qt::Key_Escape); break;
            }
        });
        boxes.boxes.clear();
        form->EditDocBtnClick();
        EXPECT_EQ(prompted, c.prompt);
        EXPECT_EQ(dialogShown, c.dialog);
        if (c.warning) {
            ASSERT_EQ(boxes.boxes.size(), 1u);
            EXPECT_EQ(boxes.boxes[0].type, mtWarning);
            EXPECT_EQ(boxes.boxes[0].text, QStringLiteral("รหัสผ่านไม่ถูกต้อง"));
            EXPECT_EQ(boxes.boxes[0].buttons, std::vector<TModalResult>{mrOk});
        } else {
            EXPECT_TRUE(boxes.boxes.empty());
        }
        // Every path ends in browse state: the folder dialog was cancelled, or editing never
        // started.
        EXPECT_EQ(dm->DocumentTable.State(), dsBrowse);
    }
}

TEST_F(MainFormTest, FolderDialogCreatesAFolderAndMovesOnWithEnter)
{
    AddCabinet(QStringLiteral("ตู้"));
    bool seen = false;
    WhenModal(&watch, [&](QWidget *w) {
        auto *f = dynamic_cast<TDocumentForm *>(w);
        ASSERT_NE(f, nullptr);
        seen = true;
        EXPECT_EQ(f->windowTitle(), QStringLiteral("รายละเอียดของเอกสาร"));
        EXPECT_EQ(f->BtnSave->toolTip(), QStringLiteral("บันทึกข้อมูล"));
        EXPECT_EQ(f->btnCancel->toolTip(), QStringLiteral("เปลี่ยนใจไม่บันทึก"));
        // The dialog opens on a row being inserted. Both dates default to today in dd/MM/yyyy, and
        // the kind defaults to the combo's first text.
        EXPECT_EQ(dm->DocumentTable.State(), dsInsert);
        const QString today = QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
        EXPECT_EQ(f->wwDBDateTimePicker1->LineEdit()->text(), today);
        EXPECT_EQ(f->wwDBDateTimePicker2->LineEdit()->text(), today);
        EXPECT_EQ(f->wwDBComboBox1->currentText(), QStringLiteral("ไฟล์รูปภาพ"));

        // A post refused for the empty name keeps the dialog and the row.
        f->BtnSave->click();
        EXPECT_EQ(boxes.boxes.back().type, mtError);
        EXPECT_TRUE(f->isVisible());
        EXPECT_EQ(dm->DocumentTable.State(), dsInsert);

        // Enter moves through the fields in tab order, the combo box included.
        f->wwDBEdit1->setFocus();
        QTest::keyClicks(f->wwDBEdit1, QStringLiteral("new folder"));
        QTest::keyClick(f->wwDBEdit1, Qt::Key_Return);
        EXPECT_EQ(QApplication::focusWidget(), f->wwDBDateTimePicker1->LineEdit());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_EQ(QApplication::focusWidget(), f->wwDBDateTimePicker2->LineEdit());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_EQ(QApplication::focusWidget(), f->wwDBComboBox1);
        // Index 1 is the second kind. The stored row must have ISPASSWD 'Y' and PASSWD '470'.
        f->wwDBComboBox1->Choose(1);
        QTest::keyClick(f->wwDBComboBox1, Qt::Key_Return);
        // Enter on the combo also moves focus on, as in the fields before it.
        EXPECT_NE(QApplication::focusWidget(), f->wwDBComboBox1);
        EXPECT_TRUE(f->isVisible());
        EXPECT_EQ(dm->DocumentTable.State(), dsInsert); // Enter did not post
        f->BtnSave->click();
    });
    form->NewDocBtnClick();
    ASSERT_TRUE(seen);
    EXPECT_EQ(dm->DocumentTable.State(), dsBrowse);
    // The posted row carries the typed name, the chosen kind, the password 470 and today's date.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM DOCUMENT WHERE DESCRIPT = 'new folder' AND ISPASSWD = 'Y' "
                                   "AND PASSWD = '470' AND ONDATE = CURRENT_DATE")),
              1);

    // From now on opening it shows its attached files.
    bool files = false;
    form->OpenAttachedFiles = [&] { files = true; };
    form->DocumentDBGridDblClick();
    EXPECT_TRUE(files);
}

TEST_F(MainFormTest, ClosingTheFolderDialogByItsFrameAsksFirst)
{
    AddCabinet(QStringLiteral("ตู้"));
    AddFolder(QStringLiteral("old"));
    WhenModal(&watch, [&](QWidget *w) {
        auto *f = dynamic_cast<TDocumentForm *>(w);
        ASSERT_NE(f, nullptr);
        // Text is appended to the name "old", so the row has unsaved changes.
        QTest::keyClicks(f->wwDBEdit1, QStringLiteral("-changed"));
        boxes.answers = {mrNo};
        // Closing while the answer is No returns false and the dialog stays visible.
        EXPECT_FALSE(f->close());
        ASSERT_EQ(boxes.boxes.size(), 1u);
        EXPECT_EQ(boxes.boxes[0].type, mtConfirmation);
        EXPECT_EQ(boxes.boxes[0].text, QStringLiteral("ข้อมูลยังไม่บันทึก ตอบ Yes ถ้าต้องการเลิกการทำงาน"));
        EXPECT_EQ(boxes.boxes[0].buttons, (std::vector<TModalResult>{mrYes, mrNo}));
        EXPECT_TRUE(f->isVisible());
        boxes.answers = {mrYes};
        // With the answer Yes, Esc closes the dialog after a second question.
        QTest::keyClick(f->wwDBEdit1, Qt::Key_Escape); // Esc closes as the frame does
        EXPECT_EQ(boxes.boxes.size(), 2u);
    });
    form->EditDocBtnClick();
    // The changes the user gave up are not kept.
    EXPECT_EQ(dm->DocumentTable.State(), dsBrowse);
    EXPECT_EQ(dm->DocumentTableDESCRIPT->AsString(), QStringLiteral("old"));
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM DOCUMENT WHERE DESCRIPT = 'old'")), 1);

    // After a post the dialog closes without a question.
    boxes.boxes.clear();
    // Save closes the dialog at once, so no question box is recorded.
    WhenModal(&watch, [&](QWidget *w) {
        auto *f = dynamic_cast<TDocumentForm *>(w);
        f->BtnSave->click();
        EXPECT_FALSE(f->isVisible());
    });
    form->EditDocBtnClick();
    EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(MainFormTest, RefreshShowsWhatAnotherConnectionAddedAndKeepsTheCurrentRows)
{
    AddCabinet(QStringLiteral("ตู้ 2"));
    AddFolder(QStringLiteral("Folder B"));
    const qlonglong current = dm->DocumentTableDOCNO->AsInteger();
    // Another desk's connection files a cabinet and a folder that sort first.
    TIBDatabase other;
    other.Path = dm->dbTambra.Path;
    other.UserName = dm->dbTambra.UserName;
    other.Password = dm->dbTambra.Password;
    // GEN_ID draws the next key from the generator. Values are given in the table's column order:
    // key, then name.
    other.ExecuteImmediate(QStringLiteral("INSERT INTO GROUPFILE VALUES (GEN_ID(GEN_GROUPID, 1), 'ตู้ 1')"));
    // The new folder is placed in the cabinet the form has current, and its dates are set to now.
    other.ExecuteImmediate(
        QStringLiteral("INSERT INTO DOCUMENT (DOCNO, GROUPID, DESCRIPT, ONDATE, DOCDATE, ISPASSWD, COUNTPAGE) "
                       "SELECT GEN_ID(GEN_DOCNO, 1), GROUPID, 'Folder A', CURRENT_TIMESTAMP, CURRENT_TIMESTAMP, 'N', 0 "
                       "FROM GROUPFILE WHERE DESCRIPT = 'ตู้ 2'"));
    other.Disconnect();
    // Before the refresh the form still sees one cabinet.
    EXPECT_EQ(dm->GroupFileTable.RecordCount(), 1);

    EXPECT_EQ(form->RefreshAction->shortcut(), QKeySequence(QKeySequence::Refresh));
    form->RefreshAction->trigger();
    // After the refresh there are two cabinets and two folders. The current rows stay on the
    // cabinet and folder held before, though the new ones sort first.
    EXPECT_EQ(dm->GroupFileTable.RecordCount(), 2);
    EXPECT_EQ(dm->GroupFileTableDESCRIPT->AsString(), QStringLiteral("ตู้ 2"));
    EXPECT_EQ(dm->DocumentTable.RecordCount(), 2);
    EXPECT_EQ(dm->DocumentTableDOCNO->AsInteger(), current);
    EXPECT_EQ(dm->DocumentTableDESCRIPT->AsString(), QStringLiteral("Folder B"));
}

TEST_F(MainFormTest, AnEmptyNameIsRefusedAndTheRowStaysOpen)
{
    // A single stored cabinet named "ก" is renamed and added against.
    AddCabinet(QStringLiteral("ก"));
    struct Case {
        const char *name;
        QAction *command;
        TDataSetState left; // what the refused post leaves the cabinet row in
    } cases[] = {
        {"new cabinet", form->mnuInsertCabinet, dsInsert},
        {"renamed cabinet", form->mnuEditCabinet, dsEdit},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        boxes.boxes.clear();
        // An empty answer means the offered text was cleared and OK pressed. Exactly one error
        // naming the field follows.
        boxes.inputAnswers.push_back(QString()); // the offered text cleared, OK
        c.command->trigger();
        ASSERT_EQ(boxes.boxes.size(), 1u);
        EXPECT_EQ(boxes.boxes[0].type, mtError);
        EXPECT_TRUE(boxes.boxes[0].text.contains(QStringLiteral("ชื่อตู้เก็บเอกสาร")));
        EXPECT_TRUE(boxes.boxes[0].text.contains(QStringLiteral("must have a value")));
        EXPECT_EQ(dm->GroupFileTable.State(), c.left);
        // The test cancels the open row itself. The stored count stays 1, and the rename case
        // leaves the name "ก" unchanged.
        dm->GroupFileTable.Cancel();
        EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM GROUPFILE")), 1);
        EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM GROUPFILE WHERE DESCRIPT = 'ก'")), 1);
        EXPECT_EQ(dm->GroupFileTableDESCRIPT->AsString(), QStringLiteral("ก"));
    }

    // A folder name typed and then rubbed out is as empty as one never typed.
    WhenModal(&watch, [&](QWidget *w) {
        auto *f = dynamic_cast<TDocumentForm *>(w);
        ASSERT_NE(f, nullptr);
        // Two characters typed and two Backspaces leave the edit empty. Save must be refused just
        // as for a name never typed.
        QTest::keyClicks(f->wwDBEdit1, QStringLiteral("ab"));
        QTest::keyClick(f->wwDBEdit1, Qt::Key_Backspace);
        QTest::keyClick(f->wwDBEdit1, Qt::Key_Backspace);
        boxes.boxes.clear();
        f->BtnSave->click();
        ASSERT_EQ(boxes.boxes.size(), 1u);
        EXPECT_EQ(boxes.boxes[0].type, mtError);
        EXPECT_TRUE(f->isVisible());
        EXPECT_EQ(dm->DocumentTable.State(), dsInsert);
        f->btnCancel->click();
    });
    form->NewDocBtnClick();
    // The cancelled insert leaves no folder row.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM DOCUMENT")), 0);
}

TEST_F(MainFormTest, FolderSearchWithALeadingWildcardFindsTheTextAnywhere)
{
    AddCabinet(QStringLiteral("ตู้"));
    // Three folders: one with the word inside, one starting with it, and one without it.
    for (const char *name : {"เอกสารแนบ PDF", "แนบท้ายสัญญา", "สัญญาเช่า"})
        AddFolder(QString::fromUtf8(name));
    const struct {
        const char *typed;
        QStringList found;
    } cases[] = {
        {"%แนบ", {QStringLiteral("เอกสารแนบ PDF"), QStringLiteral("แนบท้ายสัญญา")}},
        {"%PDF", {QStringLiteral("เอกสารแนบ PDF")}},
        {"แนบ", {QStringLiteral("แนบท้ายสัญญา")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        WhenModal(&watch, [&](QWidget *) {
            // Before any typing, the folder filter matches from the start of the value.
            EXPECT_EQ(form->FilterDocumentDlg->Match(), TFilterMatch::StartOfValue);
            // A leading % makes the text match anywhere. Without it only values that start with
            // the text are kept, so the plain search finds one folder and the wildcard search
            // finds two.
            form->FilterDocumentDlg->ValueEdit()->setText(QString::fromUtf8(c.typed));
            form->FilterDocumentDlg->accept();
        });
        form->N2Click();
        QStringList shown;
        for (int r = 0; r < form->DocumentDBGrid->Model()->rowCount(); ++r)
            shown << form->DocumentDBGrid->Model()->CellText(r, 0);
        QStringList found = c.found;
        // Both lists are sorted because the grid's order is not under test.
        shown.sort();
        found.sort();
        EXPECT_EQ(shown, found);
        // The filter is cleared before the next case.
        form->N7Click();
    }
}

TEST_F(MainFormTest, CabinetNameBoxShowsFiftyThaiCharactersWhole)
{
    SetInputHandler(nullptr); // the real input dialog
    // The first 50 characters of a long Thai name fill the field to its limit.
    const QString name = QString(QStringLiteral("ตู้เอกสารสัญญาเช่าอาคารสำนักงานใหญ่กรุงเทพมหานครฝ่ายบัญชีและการเงิน")).left(50);
    ASSERT_EQ(name.size(), 50);
    bool seen = false;
    WhenModal(&watch, [&](QWidget *w) {
        auto *dialog = qobject_cast<QInputDialog *>(w);
        ASSERT_NE(dialog, nullptr);
        seen = true;
        EXPECT_EQ(dialog->windowTitle(), kCabinetCaption);
        EXPECT_EQ(dialog->labelText(), QStringLiteral("ชื่อตู้ใบนี้"));
        auto *edit = dialog->findChild<QLineEdit *>();
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->text(), QStringLiteral("กรุณาระบุชื่อตู้ที่ต้องการ"));
        edit->selectAll();
        // insert over the selection replaces the offered text, just as typing would.
        edit->insert(name); // typed over the offered text
        // With the cursor after the last character the first one is still in
        // sight: the text has not scrolled.
        EXPECT_EQ(edit->cursorPosition(), 50);
        // The cursor's centre must lie past the full width of the text and inside the edit. If the
        // text had scrolled, the cursor would sit left of the text's full advance and the first
        // check would fail.
        const QRect cursor = edit->inputMethodQuery(Qt::ImCursorRectangle).toRect();
        EXPECT_GE(cursor.center().x(), QFontMetrics(edit->font()).horizontalAdvance(name));
        EXPECT_LE(cursor.center().x(), edit->width());
        dialog->accept();
    });
    form->mnuInsertCabinet->trigger();
    ASSERT_TRUE(seen);
    // The full 50 characters are stored.
    EXPECT_EQ(dm->GroupFileTableDESCRIPT->AsString(), name);
}

TEST_F(MainFormTest, EnterIntoTheKindOfFolderShowsItsFocusFrameAsTabDoes)
{
    AddCabinet(QStringLiteral("ตู้"));
    QImage byEnter, byTab, unfocused;
    WhenModal(&watch, [&](QWidget *w) {
        auto *f = dynamic_cast<TDocumentForm *>(w);
        ASSERT_NE(f, nullptr);
        // Focus is set with OtherFocusReason, so only the final key press decides how the combo
        // got its focus.
        f->wwDBEdit1->setFocus(Qt::OtherFocusReason);
        // Three Returns step from the name through both dates to the combo.
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        ASSERT_EQ(QApplication::focusWidget(), f->wwDBComboBox1);
        byEnter = f->wwDBComboBox1->grab().toImage();
        // The same combo is then reached by one Tab from the second date.
        f->wwDBDateTimePicker2->LineEdit()->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), f->wwDBComboBox1);
        byTab = f->wwDBComboBox1->grab().toImage();
        f->wwDBEdit1->setFocus(Qt::OtherFocusReason);
        // A grab with focus elsewhere gives the plain look, so the frame is shown to differ from
        // it.
        unfocused = f->wwDBComboBox1->grab().toImage();
        f->btnCancel->click();
    });
    form->NewDocBtnClick();
    ASSERT_FALSE(byEnter.isNull());
    EXPECT_NE(byTab, unfocused); // the frame is there to be seen
    // Reaching the combo with Enter must draw exactly the pixels that Tab does.
    EXPECT_EQ(byEnter, byTab);
}

// The About window names the archive that is open: the file on this desk, or
// the server's archive.
TEST_F(MainFormTest, AboutNamesTheOpenArchive)
{
    auto aboutText = [this] {
        QString text;
        // The timer is queued before the command runs its modal box. It therefore fires inside the
        // box's event loop, reads the text and accepts. text outlives it because the modal loop
        // ends before the lambda returns.
        QTimer::singleShot(0, [&text] {
            auto *box = dynamic_cast<TAboutBox *>(QApplication::activeModalWidget());
            // With no About box active the text stays empty, and the checks below fail.
            if (!box)
                return;
            text = box->Memo1->toPlainText();
            box->accept();
        });
        form->mnuAboutClick();
        return text;
    };
    const QString local = aboutText();
    // The text starts with the label, the open file's full path and a newline.
    EXPECT_TRUE(local.startsWith(QStringLiteral("ฐานข้อมูลที่เปิดอยู่: ") + folder.Path() + QStringLiteral("TAMBRA.GDB\n")))
        << local.toStdString();
    EXPECT_TRUE(local.contains(QStringLiteral("การอนุญาตให้ใช้โปรแกรม"))); // the terms follow

    // A server archive is set from its string form, so the About text names that instead of the
    // local file.
    dm->Archive = ParseArchive(QStringLiteral("filer/3051:borvane"));
    const QString server = aboutText();
    // The archive is set back to its empty value as soon as the text is read.
    dm->Archive = {};
    EXPECT_TRUE(server.startsWith(QStringLiteral("ฐานข้อมูลที่เปิดอยู่: filer/3051:borvane\n"))) << server.toStdString();
}
