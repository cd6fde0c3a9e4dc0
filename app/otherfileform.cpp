/*
 * Lets the user attach whole files to a folder's record and open them again. Both the grid and the
 * navigator work on dmCenter->OtherFileDS. Load takes a path from OpenFileDlg, puts OtherFileTable
 * into editing and fills FILEDATA and FILETYPE. Open writes FILEDATA to a temporary file named
 * after the type and passes it to the installed shell-open handler, or else to xdg-open.
 * OpenFileDlg is a plain member function, so another chooser can replace the dialog.
 */
#include "app/otherfileform.h"

#include <QFileDialog>
#include <QGuiApplication>
#include <QHeaderView>
#include <QProcess>
#include <QScreen>
#include <QVBoxLayout>

#include "platform/ui/dbgrid.h"
#include "platform/ui/dbnavigator.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/filedialog.h"
#include "platform/ui/guard.h"
#include "store/dmcenter.h"

namespace {
// A function-local static, so the handler exists on first use; SetShellOpenHandler replaces it,
// and an empty handler sends OpenWithDesktop back to xdg-open.
TShellOpenHandler &ShellOpen()
{
    static TShellOpenHandler handler;
    return handler;
}

// Hands the file to xdg-open, the desktop's opener. It answers with its exit
// status: 0 when a program took the file, another value when none could be
// found for the type or starting it failed. failed() runs then, and when
// xdg-open itself cannot be started. The process belongs to the window: it
// ends early only if the window closes while a program it started still runs.
void OpenWithDesktop(const QString &path, QWidget *window, const std::function<void()> &failed)
{
    // With a handler installed, the file goes only there and failed is never called.
    if (ShellOpen()) {
        ShellOpen()(path);
        return;
    }
    auto *opener = new QProcess(window);
    // No pipes: a program started for the file may outlive the process object.
    opener->setStandardInputFile(QProcess::nullDevice());
    opener->setStandardOutputFile(QProcess::nullDevice());
    opener->setStandardErrorFile(QProcess::nullDevice());
    // finished comes for a normal exit and for a crash; either way the process object is deleted
    // later, and failed runs through Guarded unless the exit was normal with status 0.
    QObject::connect(opener, &QProcess::finished, window, [opener, failed](int status, QProcess::ExitStatus how) {
        opener->deleteLater();
        if (how != QProcess::NormalExit || status != 0)
            Guarded(failed);
    });
    // Only FailedToStart is handled here, because no finished signal follows it; for other errors
    // finished still arrives and deletes the process.
    QObject::connect(opener, &QProcess::errorOccurred, window, [opener, failed](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart)
            return;
        opener->deleteLater();
        Guarded(failed);
    });
    opener->start(QStringLiteral("xdg-open"), {path});
}
} // namespace

void SetShellOpenHandler(TShellOpenHandler handler) { ShellOpen() = std::move(handler); }

const QString TOtherFileForm::OpenFileDlgFilter =
    QStringLiteral("PDF (*.pdf);;Excel (*.xls);;Word (*.doc);;Power Point (*.ppt);;All File (*)");

TOtherFileForm::TOtherFileForm(const QString &programFolder, QWidget *parent) : QDialog(parent), folder_(programFolder)
{
    setObjectName(QStringLiteral("OtherFileForm"));
    setWindowTitle(QStringLiteral("รายการไฟล์ในแฟ้ม"));

    wwDBGrid1 = new TDBGrid(this);
    wwDBGrid1->setObjectName(QStringLiteral("wwDBGrid1"));
    wwDBGrid1->SetDataSource(&dmCenter->OtherFileDS);
    wwDBGrid1->SetColumns({{QStringLiteral("FILENAME"), 50, QStringLiteral("รายละเอียดของไฟล์ที่เก็บ"), false},
                           {QStringLiteral("FILETYPE"), 3, QStringLiteral("ประเภทไฟล์"), true}});
    wwDBGrid1->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);

    OtherFileNavigator = new TDBNavigator(QStringLiteral("OtherFileNavigator"), this);
    OtherFileNavigator->SetDataSource(&dmCenter->OtherFileDS);
    OtherFileNavigator->SetVisibleButtons({nbInsert, nbEdit, nbDelete, nbPost, nbCancel});
    OtherFileNavigator->SetButton(nbInsert, QStringLiteral("เพิ่ม"), QStringLiteral("Insert new record"));
    OtherFileNavigator->SetButton(nbEdit, QStringLiteral("แก้ไข"), QStringLiteral("Edit current record"));
    OtherFileNavigator->SetButton(nbDelete, QStringLiteral("ลบ"), QStringLiteral("Delete current record"));
    OtherFileNavigator->SetButton(nbPost, QStringLiteral("บันทึก"), QStringLiteral("Post changes of current record"));
    OtherFileNavigator->SetButton(nbCancel, QStringLiteral("ไม่บันทึก"),
                                  QStringLiteral("Cancel changes made to current record"));
    OtherFileNavigator->AddButton(QStringLiteral("Load"), QStringLiteral("โหลดไฟล์"), QString(),
                                  [this] { OtherFileNavigatorLoadClick(); });
    OtherFileNavigator->AddButton(QStringLiteral("Open"), QStringLiteral("เปิดอ่าน"), QString(),
                                  [this] { OtherFileNavigatorOpenClick(); });
    OtherFileNavigator->SetShowCaptions(true);
    OtherFileNavigator->setFixedHeight(36);

    // The default chooser gives an empty string when the dialog is cancelled or returns no
    // selection, which Load treats as nothing to do.
    OpenFileDlg = [this] {
        QFileDialog dialog(this);
        dialog.setObjectName(QStringLiteral("OpenFileDlg"));
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setNameFilter(OpenFileDlgFilter);
        ShowAllFileColumns(dialog);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return QString();
        return dialog.selectedFiles().constFirst();
    };

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(wwDBGrid1, 1);
    layout->addWidget(OtherFileNavigator);
    resize(640, 360);
    // Centres the window on the primary screen; with no screen it stays where Qt put it.
    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

QString TOtherFileForm::FileTypeOf(const QString &path)
{
    // The first dot of the whole path counts: "/home/x/report.pdf" gives "PDF", but
    // "/srv/a.b/c.pdf" gives "B/C.PDF".
    int dot = path.indexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : path.mid(dot + 1).toUpper();
}

QString TOtherFileForm::TempFileName(const QString &programFolder, const QString &fileType)
{
    // The type comes from the whole path, so it may hold "/" or ".." ("B/C"
    // from "/srv/a.b/c"): only letters and digits go into the file name.
    QString safe = fileType;
    // Each character that is not a letter or digit becomes "_": "B/C.PDF" turns into
    // "temp.B_C_PDF" in the program folder.
    for (QChar &c : safe)
        if (!c.isLetterOrNumber())
            c = QLatin1Char('_');
    return programFolder + QStringLiteral("temp.") + safe;
}

void TOtherFileForm::OtherFileNavigatorLoadClick()
{
    const QString path = OpenFileDlg ? OpenFileDlg() : QString();
    if (path.isEmpty())
        return;
    TIBQuery &table = dmCenter->OtherFileTable;
    // Edit is called only outside editing and inserting, so a record just inserted keeps its
    // insert state until it is posted.
    if (table.State() != dsEdit && table.State() != dsInsert)
        table.Edit();
    dmCenter->OtherFileTableFILEDATA->LoadFromFile(path);
    // Without a dot in the path, the previous FILETYPE stays as it was while FILEDATA is replaced.
    if (path.contains(QLatin1Char('.')))
        dmCenter->OtherFileTableFILETYPE->SetAsString(FileTypeOf(path));
}

void TOtherFileForm::OtherFileNavigatorOpenClick()
{
    TIBQuery &table = dmCenter->OtherFileTable;
    // An empty table has no current record whose file could be written out.
    if (table.IsEmpty())
        return;
    const QString type = dmCenter->OtherFileTableFILETYPE->AsString();
    // A type of "XXX", in any case, shows a warning and writes no file.
    if (type.toUpper() == QLatin1String("XXX")) {
        MessageDlg(QStringLiteral("ไม่พบข้อมูลที่จัดเก็บ กรุณาโหลดไฟล์มาเก็บใหม่"), mtWarning, {mrOk});
        return;
    }
    const QString temp = TempFileName(folder_, type);
    // Files of the same type share one name, so each open overwrites the file an earlier open of
    // that type wrote.
    dmCenter->OtherFileTableFILEDATA->SaveToFile(temp);
    // The stored file stays as it is; only the user is told.
    OpenWithDesktop(temp, this,
                    [type] { MessageDlg(QStringLiteral("ไม่พบโปรแกรมสำหรับเปิดไฟล์ประเภท ") + type, mtWarning, {mrOk}); });
}
