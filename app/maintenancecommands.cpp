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

void TMaintenanceCommands::RunService(const std::function<void(TServiceReport &)> &run, bool reopenLists,
                                      const QString &doneMessage)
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
        run(report);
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
        throw EDatabaseError("The archive " + dm.Archive.DisplayName().toStdString()
                             + " is on a server: back it up and restore it there with borvane-admin");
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
    RunService([&](TServiceReport &report) { BackupDatabase(Backup1, dm_.dbTambra, folder_, report); }, false,
               QStringLiteral("สำรองข้อมูลเสร็จแล้ว"));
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
    RunService([&](TServiceReport &report) { RestoreDatabase(Restore1, dm_.dbTambra, folder_, report); }, true,
               QStringLiteral("ดึงข้อมูลที่สำรองกลับมาใช้เรียบร้อยแล้ว"));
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
