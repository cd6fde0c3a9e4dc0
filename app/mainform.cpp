/*
 * The main window lists cabinets on the left and the folders of the current cabinet on the right,
 * with both grids bound to data sources of the data module. Each tool button and menu command runs
 * its handler through Guarded. The tables open on the first non-spontaneous show, after the
 * database path is set from the program folder. A folder opens through one of two callbacks,
 * OpenPageViewer or OpenAttachedFiles, chosen by its ISPASSWD field; either may be unset, and the
 * folder list is re-read afterwards. Folder details are edited in TDocumentForm and cabinet names
 * in an input box. Destroying the window removes the attached-files window's temporary copies.
 */
#include "app/mainform.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QScreen>
#include <QShowEvent>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/documentform.h"
#include "app/loginform.h"
#include "platform/ui/dbgrid.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/filterdialog.h"
#include "platform/ui/guard.h"
#include "platform/ui/hint.h"
#include "store/dmcenter.h"

namespace {
// Names are stored with at most 50 characters (not UTF-16 units).
QString cutName(const QString &name)
{
    // The name is counted in code points. For example, 30 characters outside the BMP (60 UTF-16
    // units) are kept whole, while 60 letters are cut to the first 50.
    QList<uint> cps = name.toUcs4();
    if (cps.size() <= 50)
        return name;
    cps.resize(50);
    // The cut list is read back as UTF-32; this relies on uint and char32_t both being 32 bits.
    return QString::fromUcs4(reinterpret_cast<const char32_t *>(cps.constData()), cps.size());
}

QToolButton *pictureButton(QWidget *parent, const QString &name, const QString &icon, const QString &hint)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(name);
    b->setAutoRaise(true); // flat
    // Icons come from the Qt resource folder :/icons/, so callers pass only a file name.
    b->setIcon(QIcon(QStringLiteral(":/icons/") + icon));
    b->setIconSize(QSize(20, 20));
    b->setFixedSize(26, 26);
    // The buttons never take focus, so clicking one leaves the focus in the grid where it was.
    b->setFocusPolicy(Qt::NoFocus);
    SetHint(b, hint);
    return b;
}
} // namespace

TMainForm::TMainForm(const QString &programFolder, QWidget *parent) : QMainWindow(parent), programFolder_(programFolder)
{
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(QStringLiteral("Borvane"));
    BuildToolPanel();
    BuildLists();
    BuildMenu();

    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Panel1);
    layout->addWidget(Splitter1, 1);
    Memo1 = new QPlainTextEdit(central);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->hide();
    layout->addWidget(Memo1, 1);
    setCentralWidget(central);
    // Maximized; where no window manager maximizes it, it still covers the screen.
    if (QScreen *screen = QGuiApplication::primaryScreen())
        resize(screen->availableSize());
    setWindowState(Qt::WindowMaximized);
    // The platform's Refresh key re-reads both lists through RefreshLists. The action sits on the
    // window, so the key works from either grid.
    RefreshAction = new QAction(this);
    RefreshAction->setShortcut(QKeySequence::Refresh);
    addAction(RefreshAction);
    connect(RefreshAction, &QAction::triggered, this, [this] { Guarded([this] { RefreshLists(); }); });
}

TMainForm::~TMainForm() { FormDestroy(); }

void TMainForm::BuildToolPanel()
{
    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFixedHeight(28);
    auto *row = new QHBoxLayout(Panel1);
    row->setContentsMargins(2, 1, 2, 1);
    row->setSpacing(1);
    NewDocBtn = pictureButton(Panel1, QStringLiteral("NewDocBtn"), QStringLiteral("folder-new-symbolic.svg"),
                              QStringLiteral("เพิ่มแฟ้มใหม่|"));
    EditDocBtn = pictureButton(Panel1, QStringLiteral("EditDocBtn"), QStringLiteral("document-edit-symbolic.svg"),
                               QStringLiteral("แก้ไขแฟ้มเดิม|"));
    AddImageBtn = pictureButton(Panel1, QStringLiteral("AddImageBtn"), QStringLiteral("insert-image-symbolic.svg"),
                                QStringLiteral("เพิ่มเอกสารเข้าแฟ้ม|"));
    ExitBtn = pictureButton(Panel1, QStringLiteral("ExitBtn"), QStringLiteral("application-exit-symbolic.svg"),
                            QStringLiteral("เลิกการทำงาน|"));
    row->addWidget(NewDocBtn);
    row->addWidget(EditDocBtn);
    row->addWidget(AddImageBtn);
    row->addSpacing(24); // exit stands apart from the folder commands
    row->addWidget(ExitBtn);
    row->addStretch();
    connect(NewDocBtn, &QToolButton::clicked, this, [this] { Guarded([this] { NewDocBtnClick(); }); });
    connect(EditDocBtn, &QToolButton::clicked, this, [this] { Guarded([this] { EditDocBtnClick(); }); });
    // The add-image button does the same as a double-click on a folder. It opens the current
    // folder's page viewer or attached-files window.
    connect(AddImageBtn, &QToolButton::clicked, this, [this] { Guarded([this] { DocumentDBGridDblClick(); }); });
    connect(ExitBtn, &QToolButton::clicked, this, [this] { Guarded([this] { ExitBtnClick(); }); });
}

void TMainForm::BuildLists()
{
    Splitter1 = new QSplitter(Qt::Horizontal, this);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    Splitter1->setChildrenCollapsible(false);

    GroupFileDBGrid = new TDBGrid(Splitter1);
    GroupFileDBGrid->setObjectName(QStringLiteral("GroupFileDBGrid"));
    GroupFileDBGrid->SetDataSource(&dmCenter->GroupFileLinkDS);
    GroupFileDBGrid->SetColumns({{QStringLiteral("DESCRIPT"), 40, QStringLiteral("ชื่อตู้เก็บเอกสาร")}});
    QPalette silver = GroupFileDBGrid->palette();
    silver.setColor(QPalette::Base, QColor(192, 192, 192));
    GroupFileDBGrid->setPalette(silver);

    DocumentDBGrid = new TDBGrid(Splitter1);
    DocumentDBGrid->setObjectName(QStringLiteral("DocumentDBGrid"));
    DocumentDBGrid->SetDataSource(&dmCenter->DocumentDS);
    DocumentDBGrid->SetControlType({QLatin1String(TdmCenter::DocumentTableControlType)});
    DocumentDBGrid->SetColumns({{QStringLiteral("DESCRIPT"), 50, QStringLiteral("แฟ้มเก็บเอกสาร")},
                                {QStringLiteral("ISPASSWD"), 1, QStringLiteral("แฟ้มรูปภาพ?")},
                                {QStringLiteral("ONDATE"), 10, QStringLiteral("วันที่บันทึก")},
                                {QStringLiteral("DOCDATE"), 11, QStringLiteral("วันที่ในเอกสาร")},
                                {QStringLiteral("COUNTPAGE"), 10, QStringLiteral("จำนวนหน้า")}});
    QPalette info = DocumentDBGrid->palette();
    info.setColor(QPalette::Base, QColor(255, 255, 225));
    DocumentDBGrid->setPalette(info);
    DocumentDBGrid->OnDblClick = [this] { DocumentDBGridDblClick(); };

    // Names and folder details change only through the commands (a folder of
    // attached files only after its password), never by typing in a cell.
    GroupFileDBGrid->SetReadOnly(true);
    DocumentDBGrid->SetReadOnly(true);

    Splitter1->addWidget(GroupFileDBGrid);
    Splitter1->addWidget(DocumentDBGrid);
    // Only the folder list takes extra width when the window grows. The cabinet list starts at 277
    // pixels, and neither list can be collapsed to nothing.
    Splitter1->setStretchFactor(0, 0);
    Splitter1->setStretchFactor(1, 1);
    Splitter1->setSizes({277, 623});

    FilterGroupFileDlg = new TFilterDialog(QStringLiteral("FilterGroupFileDlg"), this);
    FilterGroupFileDlg->setWindowTitle(QStringLiteral("ค้นหาตู้เอกสาร"));
    FilterGroupFileDlg->SetDataSource(&dmCenter->GroupFileLinkDS);
    FilterGroupFileDlg->SetSelectedFields({QStringLiteral("DESCRIPT")});
    FilterGroupFileDlg->SearchField = QStringLiteral("DESCRIPT");

    FilterDocumentDlg = new TFilterDialog(QStringLiteral("FilterDocumentDlg"), this);
    FilterDocumentDlg->setWindowTitle(QStringLiteral("ค้นหาแฟ้มเอกสาร"));
    FilterDocumentDlg->SetDataSource(&dmCenter->DocumentDS);
    FilterDocumentDlg->SetSelectedFields(
        {QStringLiteral("DESCRIPT"), QStringLiteral("DOCDATE"), QStringLiteral("ONDATE")});
    FilterDocumentDlg->SearchField = QStringLiteral("DESCRIPT");
}

void TMainForm::BuildMenu()
{
    // Each menu item is stored in the member given, named so it can be found by objectName, and
    // runs its handler through Guarded.
    auto add = [this](QMenu *menu, QAction *&action, const char *name, const QString &caption,
                      void (TMainForm::*handler)()) {
        action = menu->addAction(caption);
        action->setObjectName(QLatin1String(name));
        connect(action, &QAction::triggered, this,
                [this, handler] { Guarded([this, handler] { (this->*handler)(); }); });
    };
    mnuAdd = menuBar()->addMenu(QStringLiteral("เ&พิ่ม"));
    add(mnuAdd, mnuInsertCabinet, "mnuInsertCabinet", QStringLiteral("เพิ่มตู้เอกสาร"), &TMainForm::mnuInsertCabinetClick);
    add(mnuAdd, mnuInsertDocument, "mnuInsertDocument", QStringLiteral("เพิ่มแฟ้มเอกสาร"), &TMainForm::NewDocBtnClick);
    mnuAdd->addSeparator();
    add(mnuAdd, mnuExit, "mnuExit", QStringLiteral("เลิกการทำงาน"), &TMainForm::ExitBtnClick);
    mnuExit->setShortcut(QKeySequence(Qt::ALT | Qt::Key_X));

    mnuEdit = menuBar()->addMenu(QStringLiteral("แ&ก้ไข"));
    add(mnuEdit, mnuEditCabinet, "mnuEditCabinet", QStringLiteral("แก้ไขชื่อตู้เก็บเอกสาร"), &TMainForm::mnuEditCabinetClick);
    add(mnuEdit, mnuEditDocument, "mnuEditDocument", QStringLiteral("แก้ไขข้อมูลแฟ้มเอกสาร"), &TMainForm::EditDocBtnClick);
    add(mnuEdit, mnuExportPdf, "mnuExportPdf", QStringLiteral("ส่งออกแฟ้มเอกสารเป็น PDF ..."),
        &TMainForm::mnuExportPdfClick);
    mnuEdit->addSeparator();
    add(mnuEdit, mnuDeleteCabinet, "mnuDeleteCabinet", QStringLiteral("ทำลายตู้เก็บเอกสาร"),
        &TMainForm::mnuDeleteCabinetClick);
    add(mnuEdit, mnuDeleteDocument, "mnuDeleteDocument", QStringLiteral("ลบแฟ้มเก็บเอกสาร"),
        &TMainForm::mnuDeleteDocumentClick);

    mnuSearch = menuBar()->addMenu(QStringLiteral("&ค้นหา"));
    add(mnuSearch, N1, "N1", QStringLiteral("ค้นหาตู้เอกสาร"), &TMainForm::N1Click);
    add(mnuSearch, N2, "N2", QStringLiteral("ค้นหาแฟ้มเอกสาร"), &TMainForm::N2Click);
    mnuSearch->addSeparator();
    add(mnuSearch, N6, "N6", QStringLiteral("แสดงตู้เอกสารทั้งหมด"), &TMainForm::N6Click);
    add(mnuSearch, N7, "N7", QStringLiteral("แสดงแฟ้มเอกสารในตู้ทั้งหมด"), &TMainForm::N7Click);

    mnuSpecial = menuBar()->addMenu(QStringLiteral("&หน้าที่พิเศษ"));
    add(mnuSpecial, N8, "N8", QStringLiteral("วิธีการใช้งาน"), &TMainForm::N8Click);
    add(mnuSpecial, mnuAbout, "mnuAbout", QStringLiteral("&About"), &TMainForm::mnuAboutClick);
    mnuSpecial->addSeparator();
    add(mnuSpecial, mnuBackup, "mnuBackup", QStringLiteral("สำรองข้อมูล"), &TMainForm::mnuBackupClick);
    add(mnuSpecial, mnuRestore, "mnuRestore", QStringLiteral("ดึงข้อมูลสำรองกลับมาใช้งาน"), &TMainForm::mnuRestoreClick);
    add(mnuSpecial, mnuDeleteAll, "mnuDeleteAll", QStringLiteral("ล้างข้อมูลทิ้ง"), &TMainForm::mnuDeleteAllClick);
}

void TMainForm::showEvent(QShowEvent *e)
{
    QMainWindow::showEvent(e);
    // Only the first show that is not spontaneous opens the tables. Later shows, such as restoring
    // from minimized, do nothing, so the tables are not reopened and the current rows are kept.
    if (shown_ || e->spontaneous())
        return;
    shown_ = true;
    Guarded([this] { FormShow(); });
    // Focus goes to the folder list once the tables have been opened.
    DocumentDBGrid->setFocus();
}

void TMainForm::FormShow()
{
    // The folder and the file name are joined directly, so programFolder_ must end with a
    // separator. For example, "/data/Borvane/" gives "/data/Borvane/TAMBRA.GDB".
    dmCenter->DatabasePath = programFolder_ + QStringLiteral("TAMBRA.GDB");
    dmCenter->GroupFileTable.Open();
    dmCenter->DocumentTable.Open();
    dmCenter->ImageFileTable.Open();
}

void TMainForm::FormDestroy()
{
    // The attached-files window writes "temp." and the stored type, which may
    // be in capitals ("temp.PDF"); names compare without regard to case.
    static const QStringList kTemp = {QStringLiteral("temp.pdf"), QStringLiteral("temp.doc"),
                                      QStringLiteral("temp.xls"), QStringLiteral("temp.ppt")};
    QDir dir(programFolder_);
    // The wildcard finds every temp.* file, hidden ones too, but only the four listed names are
    // removed. For example, temp.PDF is removed and temp.txt stays.
    for (const QString &name : dir.entryList({QStringLiteral("temp.*")}, QDir::Files | QDir::Hidden)) {
        if (kTemp.contains(name, Qt::CaseInsensitive))
            QFile::remove(dir.filePath(name));
    }
}

void TMainForm::ShowDocumentForm()
{
    // exec blocks until the form ends. The caller has already put the table into insert or edit.
    TDocumentForm form(this);
    form.exec();
    // Closed by its frame with the row unsaved and the question answered
    // Yes: the user gave the changes up, so they go.
    TDataSetState s = dmCenter->DocumentTable.State();
    if (s == dsEdit || s == dsInsert)
        dmCenter->DocumentTable.Cancel();
}

void TMainForm::NewDocBtnClick()
{
    // A folder must belong to a cabinet, so when there are no cabinets nothing is inserted.
    if (dmCenter->GroupFileTable.IsEmpty()) {
        ShowMessage(QStringLiteral("เพิ่มตู้เอกสารก่อน"));
        return;
    }
    // The insert starts before the form opens, so the form's bound fields show the new, empty row.
    dmCenter->DocumentTable.Insert();
    ShowDocumentForm();
}

void TMainForm::EditDocBtnClick()
{
    TdmCenter &dm = *dmCenter;
    if (dm.DocumentTable.IsEmpty()) {
        ShowMessage(QStringLiteral("ไม่มีแฟ้มเอกสารให้แก้ไข"));
        return;
    }
    // A folder marked "Y" can be edited only after its password is typed.
    if (!FolderPasswordGiven())
        return;
    dm.DocumentTable.Edit();
    ShowDocumentForm();
}

bool TMainForm::FolderPasswordGiven()
{
    TdmCenter &dm = *dmCenter;
    // Only "Y" means the folder has a password. Any other value, including empty, lets the command
    // go on without asking.
    if (dm.DocumentTableISPASSWD->AsString() != QLatin1String("Y"))
        return true;
    QString typed;
    if (!AskPassword(typed))
        return false;
    // The typed text is compared exactly, case included, with PASSWD. A Cancel in the password box
    // and a wrong password both return false, but only the wrong password is reported.
    if (typed != dm.DocumentTablePASSWD->AsString()) {
        MessageDlg(QStringLiteral("รหัสผ่านไม่ถูกต้อง"), mtWarning, {mrOk});
        return false;
    }
    return true;
}

void TMainForm::DocumentDBGridDblClick()
{
    TdmCenter &dm = *dmCenter;
    if (dm.DocumentTable.IsEmpty()) {
        MessageDlg(QStringLiteral("สร้างเอกสารใหม่ก่อน"), mtInformation, {mrOk});
        return;
    }
    // A folder not marked "Y" holds page images and opens in the page viewer. The folder list is
    // re-read when the viewer returns.
    if (dm.DocumentTableISPASSWD->AsString() != QLatin1String("Y")) {
        if (OpenPageViewer)
            OpenPageViewer();
        dm.DocumentTable.Refresh();
        return;
    }
    // The attached-files query is closed first if it is still open, then reopened with the current
    // folder's DOCNO as its parameter, so the window lists only that folder's files.
    if (dm.OtherFileTable.Active())
        dm.OtherFileTable.Close();
    dm.OtherFileTable.SetParam(QStringLiteral("DOCNO"), dm.DocumentTableDOCNO->Value());
    dm.OtherFileTable.Open();
    if (OpenAttachedFiles)
        OpenAttachedFiles();
    // The query is closed again after the window returns, even when no callback was set.
    dm.OtherFileTable.Close();
    dm.DocumentTable.Refresh();
}

void TMainForm::ExitBtnClick() { close(); }

void TMainForm::mnuInsertCabinetClick()
{
    TdmCenter &dm = *dmCenter;
    // A row whose name was refused before gives way to this one instead of
    // being posted, and refused, again.
    DropRefusedCabinetRow();
    // The box starts with a prompt as its text, which the user types over. Cancel returns before
    // anything is inserted, so no empty row is left.
    QString name = QStringLiteral("กรุณาระบุชื่อตู้ที่ต้องการ");
    if (!InputQuery(QStringLiteral("เพิ่มตู้เก็บเอกสาร"), QStringLiteral("ชื่อตู้ใบนี้"), name))
        return;
    dm.GroupFileTable.Insert();
    // Blanks around a name are not part of it: a name of blanks only is
    // refused like an empty one.
    QString stored = cutName(name.trimmed());
    // For example, "  Letters  " is stored as "Letters", and a 60-letter name keeps its first 50
    // letters. The stored value is what Locate searches for below.
    dm.GroupFileTableDESCRIPT->SetAsString(stored);
    // If the post throws, the exception leaves this method, and the reopen and locate below are
    // skipped.
    PostCabinetName();
    // Reopened so the list is sorted again; the new cabinet is found by the
    // name as stored (a longer typed name would never be found).
    dm.GroupFileTable.Close();
    dm.GroupFileTable.Open();
    dm.GroupFileTable.Locate(QStringLiteral("descript"), stored);
}

void TMainForm::mnuEditCabinetClick()
{
    TdmCenter &dm = *dmCenter;
    // A cabinet row left unposted by an earlier refused name is cancelled first, so the name read
    // below is the stored one.
    DropRefusedCabinetRow();
    if (dm.GroupFileTable.IsEmpty()) {
        MessageDlg(QStringLiteral("ไม่มีตู้เอกสารให้แก้ไขชื่อ"), mtInformation, {mrOk});
        return;
    }
    QString name = dm.GroupFileTableDESCRIPT->AsString();
    if (!InputQuery(QStringLiteral("แก้ไขชื่อตู้เก็บเอกสาร"), QStringLiteral("เปลี่ยนเป็นชื่อ"), name))
        return;
    dm.GroupFileTable.Edit();
    dm.GroupFileTableDESCRIPT->SetAsString(cutName(name.trimmed()));
    PostCabinetName();
}

void TMainForm::PostCabinetName()
{
    try {
        dmCenter->GroupFileTable.Post();
    } catch (...) {
        // The refused row stays in editing, with the cursor on its name in the
        // list (Esc there drops it), and the next Add or rename drops it.
        GroupFileDBGrid->setFocus();
        // The grid row is RecNo less one and never below 0. For example, RecNo 3 selects row 2.
        GroupFileDBGrid->setCurrentIndex(
            GroupFileDBGrid->Model()->index(std::max(0, dmCenter->GroupFileTable.RecNo() - 1), 0));
        // The exception is rethrown so the caller's remaining steps are skipped and the error goes
        // on up.
        throw;
    }
}

void TMainForm::DropRefusedCabinetRow()
{
    TDataSet &cabinets = dmCenter->GroupFileTable;
    // When the cabinets are only being browsed this has no effect, so every cabinet command can
    // call it first.
    if (cabinets.State() == dsInsert || cabinets.State() == dsEdit)
        cabinets.Cancel();
}

namespace {
// Deletes every page of the current folder, from the first.
void deletePages(TDataSet &pages)
{
    // A page table that is not open has nothing to delete.
    if (!pages.Active())
        return;
    pages.First();
    // Each Delete removes the current row, so the loop ends when the current folder has no pages
    // left.
    while (!pages.IsEmpty())
        pages.Delete();
}
} // namespace

void TMainForm::mnuDeleteCabinetClick()
{
    TdmCenter &dm = *dmCenter;
    QString text = QStringLiteral("การทำลายตู้เก็บเอกสาร\nจะทำให้แฟ้มและเอกสารในตู้นี้ถูกทำลายทั้งหมด\n"
                                  "ตอบ Yes เพื่อยืนยันการทำลายตู้เก็บที่ชื่อ\n")
                   + dm.GroupFileTableDESCRIPT->AsString();
    // Any answer but Yes, including closing the box, deletes nothing.
    if (MessageDlg(text, mtConfirmation, {mrYes, mrNo}) != mrYes)
        return;
    // Pages before their folder, folders before their cabinet.
    if (dm.DocumentTable.Active()) {
        // Each pass empties the current folder's pages and then deletes that folder, until the
        // cabinet has no folders left.
        dm.DocumentTable.First();
        while (!dm.DocumentTable.IsEmpty()) {
            deletePages(dm.ImageFileTable);
            dm.DocumentTable.Delete();
        }
    }
    // An empty cabinet table has nothing to delete, but the done message still shows.
    if (!dm.GroupFileTable.IsEmpty())
        dm.GroupFileTable.Delete();
    ShowMessage(QStringLiteral("ทำลายตู้เอกสารเสร็จเรียบร้อยแล้ว"));
}

void TMainForm::mnuDeleteDocumentClick()
{
    TdmCenter &dm = *dmCenter;
    QString text = QStringLiteral("การลบจะทำให้เอกสารในแฟ้มถูกทำลายทั้งหมด\nตอบ Yes เพื่อยืนยันการลบแฟ้มที่ชื่อ\n")
                   + dm.DocumentTableDESCRIPT->AsString();
    if (MessageDlg(text, mtConfirmation, {mrYes, mrNo}) != mrYes)
        return;
    // The pages go first, then the folder. With no folder, nothing is deleted but the done message
    // still shows.
    deletePages(dm.ImageFileTable);
    if (!dm.DocumentTable.IsEmpty())
        dm.DocumentTable.Delete();
    ShowMessage(QStringLiteral("ลบแฟ้มเอกสารเสร็จเรียบร้อยแล้ว"));
}

void TMainForm::N1Click() { FilterGroupFileDlg->Execute(); }

void TMainForm::N2Click() { FilterDocumentDlg->Execute(); }

void TMainForm::N6Click()
{
    // Closing and reopening the table re-reads the cabinet list from its first row.
    dmCenter->GroupFileTable.Close();
    dmCenter->GroupFileTable.Open();
}

void TMainForm::RefreshLists()
{
    TdmCenter &dm = *dmCenter;
    // Re-listing the cabinets re-queries the folders, which would start again
    // at the first one: the current folder is found again by its key.
    const QVariant docNo = dm.DocumentTable.IsEmpty() ? QVariant() : dm.DocumentTableDOCNO->Value();
    dm.GroupFileTable.Refresh();
    dm.DocumentTable.Refresh();
    if (docNo.isValid())
        dm.DocumentTable.Locate(QStringLiteral("DOCNO"), docNo);
}

void TMainForm::N7Click()
{
    // Closing and reopening the table re-reads the folder list from its first row.
    dmCenter->DocumentTable.Close();
    dmCenter->DocumentTable.Open();
}
