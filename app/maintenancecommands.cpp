#include "app/maintenancecommands.h"

#include <QPlainTextEdit>
#include <QWidget>

#include "platform/db/database.h"
#include "platform/ui/dialogs.h"
#include "store/dmcenter.h"

TMaintenanceCommands::TMaintenanceCommands(TdmCenter &dm, const QString &programFolder, QPlainTextEdit *memo,
                                           QWidget *grid, QWidget *listArea)
    : dm_(dm), folder_(programFolder), memo_(memo), grid_(grid), listArea_(listArea)
{}

void TMaintenanceCommands::AppendReportLine(const QString &line)
{
    if (!memo_)
        return;
    memo_->appendPlainText(line);
    if (++lines_ >= kReportLinesKept) {
        memo_->clear();
        lines_ = 0;
    }
    // The window does not answer while a service runs, but the report shows.
    if (memo_->isVisible())
        memo_->repaint();
}

void TMaintenanceCommands::ShowReport()
{
    lines_ = 0;
    if (grid_)
        grid_->hide();
    // The memo takes the whole list area while the lists stand aside.
    if (listArea_)
        listArea_->hide();
    if (memo_) {
        memo_->clear();
        memo_->show();
        memo_->raise();
    }
}

void TMaintenanceCommands::HideReport()
{
    if (memo_)
        memo_->hide();
    if (listArea_)
        listArea_->show();
}

void TMaintenanceCommands::ReopenLists()
{
    dm_.GroupFileTable.Open();
    dm_.DocumentTable.Open();
    dm_.ImageFileTable.Open();
}

void TMaintenanceCommands::RunService(const std::function<QString(TServiceReport &)> &run, bool reopenLists)
{
    bool shown = false;
    TServiceReport report;
    report.Started = [&] {
        ShowReport();
        shown = true;
    };
    report.Line = [&](const QString &line) { AppendReportLine(line); };
    // Once the service has been reached the memo goes and (after a restore)
    // the lists come back whatever happens; before that nothing changed.
    auto cleanUp = [&] {
        if (!shown)
            return;
        HideReport();
        if (reopenLists)
            ReopenLists();
        if (grid_)
            grid_->show();
    };
    try {
        const QString doneMessage = run(report);
        MessageDlg(doneMessage, mtInformation, {mrOk});
    } catch (...) {
        try {
            cleanUp();
        } catch (...) {
            // The service's own error says more than a failed reopen.
            if (grid_)
                grid_->show();
        }
        throw;
    }
    cleanUp();
}

namespace {

// The server's files are not this desk's to name or replace: a shared archive
// is backed up and restored on the server with borvane-admin.
void RefuseOnServer(const TdmCenter &dm)
{
    if (!dm.Archive.IsLocal())
        throw EDatabaseError(QStringLiteral("ข้อมูลชุดนี้อยู่ที่เครื่องแม่ข่าย จึงสำรองหรือดึงกลับจากเครื่องนี้ไม่ได้ "
                                            "กรุณาให้ผู้ดูแลระบบทำที่เครื่องแม่ข่ายด้วย borvane-admin\n\n")
                                 .toStdString()
                             + "The archive " + dm.Archive.DisplayName().toStdString()
                             + " is on a server: back it up and restore it there with borvane-admin");
}

// The completion message of a restore, with where the replaced archive went.
QString RestoredMessage(const TRestoreResult &r)
{
    QString text = QStringLiteral("ดึงข้อมูลที่สำรองกลับมาใช้เรียบร้อยแล้ว");
    if (!r.KeptArchive.isEmpty())
        text += QStringLiteral("\r\nข้อมูลชุดเดิมเก็บไว้ที่ ") + r.KeptArchive;
    if (!r.Verified)
        text += QStringLiteral("\r\nแฟ้มสำรองนี้ไม่มีแฟ้มรับรอง จึงตรวจไม่ได้ว่าข้อมูลครบตามที่สำรองไว้");
    return text;
}

} // namespace

void TMaintenanceCommands::mnuBackupClick()
{
    RefuseOnServer(dm_);
    if (MessageDlg(QStringLiteral("ระบบจะทำการจัดระเบียบและสำรองข้อมูลเพื่อเพิ่มประสิทธิภาพโปรแกรม\r\n"
                                  "ตอบ YES เพื่อยืนยันการทำงาน"),
                   mtInformation, {mrYes, mrNo})
        != mrYes)
        return;
    RunService(
        [&](TServiceReport &report) {
            BackupDatabase(Backup1, dm_.dbTambra, folder_, report);
            return QStringLiteral("สำรองข้อมูลเสร็จแล้ว");
        },
        false);
}

void TMaintenanceCommands::mnuRestoreClick()
{
    RefuseOnServer(dm_);
    if (MessageDlg(QStringLiteral("ระบบจะทำการดึงข้อมูลที่สำรองและจัดระเบียบไว้กลับมาใช้งาน\r\n"
                                  "ตอบ YES เพื่อยืนยันการทำงาน"),
                   mtInformation, {mrYes, mrNo})
        != mrYes)
        return;
    dm_.dbTambra.Disconnect();
    RunService(
        [&](TServiceReport &report) {
            return RestoredMessage(RestoreDatabase(Restore1, dm_.dbTambra, folder_, report));
        },
        true);
}

void TMaintenanceCommands::mnuDeleteAllClick()
{
    if (MessageDlg(QStringLiteral("ตอบ Yes ถ้าต้องการล้างข้อมูลทิ้ง\r\n"
                                  "ข้อมูลจะถูกลบทั้งหมด ไม่สามารถกู้กลับคืนมาได้"),
                   mtWarning, {mrYes, mrNo})
        != mrYes)
        return;
    EmptyAllData(dm_.spClearAllData);
    ReopenLists();
}
